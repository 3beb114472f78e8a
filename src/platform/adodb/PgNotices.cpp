// The server engine's news of other users' changes: the notices of the
// cellar's channel, the tables' marks, the listener told from the event loop.
#include "platform/adodb/PgEngine.h"

#include <cstring>

#include "platform/adodb/pg/Schema.h"

namespace adodb::pgengine {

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

// Takes in what libpq has read of the notices: each table told is
// marked changed, and, with a listener, other sessions' are handed over.
void PgEngine::Collect()
{
    pg_conn* c = m_cnx.Handle();
    if (!c)
        return;
    const int own = PQbackendPID(c);
    while (PGnotify* n = PQnotifies(c)) {
        const QString said = QString::fromUtf8(n->extra);
        const qsizetype dot = said.lastIndexOf(u'.');
        if (std::strcmp(n->relname, pg::kChangeChannel) == 0 && dot > 0 &&
            QStringView(said).left(dot) == m_schema) {
            const QString table = said.mid(dot + 1);
            m_marks[table] = ++m_markCount;
            if (m_listening && n->be_pid != own && !m_heard.contains(table))
                m_heard << table;
        }
        PQfreemem(n);
    }
    if (!m_listening || m_heard.isEmpty() || m_queued || m_cnx.InTransaction())
        return;
    // From the event loop: the listener may use this connection.
    m_queued = true;
    QMetaObject::invokeMethod(
        m_notifier.get(),
        [this] {
            m_queued = false;
            if (m_cnx.InTransaction() || !m_listener)
                return;  // kept until the transaction ends
            const ChangeListener listener = m_listener;
            listener(std::exchange(m_heard, {}));
        },
        Qt::QueuedConnection);
}

// What the server told of others' commits is taken in first (no round
// trip: what has come on the socket); a schema changed by this
// connection, or the connection lost, moves every table's mark.
std::optional<quint64> PgEngine::TableMark(const QString& table)
{
    if (m_cnx.Handle() && m_cnx.ConsumeInput())
        Collect();
    if (m_cnx.DesignRuns() != m_markDesigns) {
        m_markDesigns = m_cnx.DesignRuns();
        m_markFloor = ++m_markCount;
    }
    return std::max(m_marks.value(pg::ServerName(table)), m_markFloor);
}

// Lost: no notice comes any more, and what others changed meanwhile is
// not known; the listener hears it (no table named) from the event loop.
void PgEngine::lost()
{
    m_markFloor = ++m_markCount;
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
