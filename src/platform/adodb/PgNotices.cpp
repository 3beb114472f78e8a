// The server engine's news of other users' changes: the tables' marks, the
// notices of the cellar's channel, the listener told from the event loop.
#include "platform/adodb/PgEngine.h"

#include <cstring>

#include "platform/adodb/pg/Schema.h"

namespace adodb::pgengine {

namespace {

// A text[] value of names.
QString TextArray(const QSet<QString>& names)
{
    QStringList l;
    for (QString n : names)
        l << u'"' + n.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")) + u'"';
    return u'{' + l.join(u',') + u'}';
}

}  // namespace

// Other users' changes. The server tells every session listening on the
// cellar's channel, this one included, when a change commits (never
// while this session is inside a transaction); libpq keeps what it read
// meanwhile, so each statement's end collects too, not only the socket.
void PgEngine::SetChangeListener(ChangeListener listener)
{
    m_listener = std::move(listener);
    if (!m_listener)
        stopListening();
    else if (m_cnx.IsOpen())
        listen();
}

QHash<QString, qint64> PgEngine::readMarks()
{
    QHash<QString, qint64> marks;
    for (const QVariantList& row : m_cnx.Execute(pg::MarksQuery()).rows)
        marks.insert(row.value(0).toString(), row.value(1).toLongLong());
    // Notices read with the answer are taken in: the socket has no more to say of them.
    drain();
    return marks;
}

std::optional<std::vector<quint64>> PgEngine::TableMarks(const QStringList& tables)
{
    if (m_cnx.DesignRuns() != m_markDesigns) {
        m_markDesigns = m_cnx.DesignRuns();
        ++m_markFloor;
        m_marksRead = false;
    }
    // Rows read in a transaction are of its snapshot, which the marks are
    // not: never given again.
    if (m_cnx.InTransaction())
        return std::vector<quint64>{++m_markFloor};
    // The marks serve the lists one operation reads together (a window
    // opening), read before their rows: until the event loop runs again or a
    // reading asks the change mark, as long as this session writes nothing.
    if (!m_marksRead) {
        m_marks = raised([this] { return readMarks(); });
        m_marksRead = true;
        QMetaObject::invokeMethod(&m_context, [this] { m_marksRead = false; }, Qt::QueuedConnection);
    }
    std::vector<quint64> out{m_markFloor};
    for (const QString& t : tables)
        out.push_back(quint64(m_marks.value(pg::ServerName(t), -1)));
    return out;
}

void PgEngine::touch()
{
    if (m_toTouch.isEmpty() || !m_cnx.Handle() || m_cnx.InTransaction())
        return;
    const QSet<QString> tables = std::exchange(m_toTouch, {});
    try {
        const pg::Result r = m_cnx.Execute(
            QStringLiteral("SELECT tbl, mark FROM %1($1::text[])").arg(QLatin1String(pg::kTouchFunction)),
            {TextArray(tables)});
        for (const QVariantList& row : r.rows)
            m_seen.insert(row.value(0).toString(), row.value(1).toLongLong());
    } catch (const vb::Error&) {
        // The marks moved with the change already; only the notices are missed.
    }
    Collect();
}

void PgEngine::drain()
{
    pg_conn* c = m_cnx.Handle();
    if (!c)
        return;
    const int own = PQbackendPID(c);
    while (PGnotify* n = PQnotifies(c)) {
        if (m_listening && n->be_pid != own)
            if (const auto t = m_payloads.constFind(QByteArray::fromRawData(n->extra, qsizetype(std::strlen(n->extra))));
                t != m_payloads.cend() && std::strcmp(n->relname, pg::kChangeChannel) == 0)
                m_heard.insert(*t);
        PQfreemem(n);
    }
}

// Takes in what libpq has read of the notices: only those that name a table
// of the cellar, by another session, are kept (their tables, at most once
// each); whatever else comes is dropped as it comes.
void PgEngine::Collect()
{
    drain();
    if (!m_listening || m_heard.isEmpty() || m_queued || m_cnx.InTransaction())
        return;
    // From the event loop: the listener may use this connection.
    m_queued = true;
    QMetaObject::invokeMethod(
        m_notifier.get(),
        [this] {
            m_queued = false;
            if (m_cnx.InTransaction() || !m_listener || !m_cnx.Handle())
                return;  // kept until the transaction ends; lost, told as such
            // A notice says no more than that a change may have come: told
            // only for the tables whose mark moved since.
            QHash<QString, qint64> marks;
            try {
                marks = readMarks();
            } catch (const vb::Error&) {
                return;  // lost: the listener hears it as such
            }
            QStringList told;
            for (const QString& t : std::exchange(m_heard, {})) {
                const qint64 m = marks.value(t, -1);
                if (m != m_seen.value(t, -1)) {
                    m_seen.insert(t, m);
                    told << t;
                }
            }
            if (told.isEmpty())
                return;
            told.sort();
            const ChangeListener listener = m_listener;
            listener(told);
        },
        Qt::QueuedConnection);
}

// Lost: no notice comes any more, and what others changed meanwhile is
// not known; the listener hears it (no table named) from the event loop.
void PgEngine::lost()
{
    ++m_markFloor;
    m_marksRead = false;
    stopListening();
    if (!m_listener)
        return;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            if (m_listener)
                m_listener({});
        },
        Qt::QueuedConnection);
}

// The notices watched on the socket from the event loop, for the listener.
void PgEngine::listen()
{
    if (!m_listener || m_listening || !m_cnx.Handle())
        return;
    m_listening = true;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_cnx.Handle()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        // A connection the server ended is known lost at once.
        if (m_cnx.ConsumeInput())
            Collect();
    });
}

void PgEngine::stopListening()
{
    m_notifier.reset();  // before its socket closes; a delivery queued goes with it
    m_listening = false;
    m_queued = false;
    m_heard.clear();
}

}  // namespace adodb::pgengine
