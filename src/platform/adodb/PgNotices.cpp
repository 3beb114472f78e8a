// The server engine's news of changes: the tables' marks, which move with
// the commit of a change whoever makes it, and the listener, told from the
// event loop of the marks others moved while a window listens.
#include "platform/adodb/PgEngine.h"

#include <QtCore/QTimer>

#include "platform/adodb/pg/Schema.h"

namespace adodb::pgengine {

namespace {

// Rows of the log of changes past which a reading folds it (pg/Schema.h).
constexpr qint64 kLogRowsFolded = 256;

}  // namespace

void PgEngine::SetChangeListener(ChangeListener listener)
{
    const bool starts = listener && !m_listener;
    m_listener = std::move(listener);
    if (!m_listener) {
        stopWatching();
        return;
    }
    if (!m_cnx.Handle())
        return;
    // What others changed before it listened is not its news.
    if (starts && !m_cnx.InTransaction()) {
        try {
            knowMarks();
        } catch (const pg::Error&) {
            // Lost: told as such (lost()).
        }
    }
    watch();
}

PgEngine::Marks PgEngine::marksOf(const pg::Result& r)
{
    Marks m;
    for (const QVariantList& row : r.rows) {
        const QString t = row.value(0).toString();
        m.all.insert(t, row.value(1).toLongLong());
        m.others.insert(t, row.value(2).toLongLong());
        m.logRows += row.value(3).toLongLong();
        m.design = std::max(m.design, pg::DesignOfSchema(row.value(4).toInt()));
    }
    return m;
}

// A cellar brought to a newer design while this session had it open: this
// release reads it no more, and says why.
void PgEngine::refuseNewer(int design)
{
    if (design <= kDesignVersion)
        return;
    pg::Error e(pg::ErrorKind::Other, QString(),
                QStringLiteral("The cellar was brought up to design %1 by a newer release of the program while "
                               "this one had it open.")
                    .arg(design));
    e.fault = int(Fault::NewerDesign);
    e.values = {QString::number(design)};
    throw e;
}

PgEngine::Marks PgEngine::readMarks()
{
    const Marks m = marksOf(m_cnx.Read(pg::MarksQuery()));
    // The log folded, by whoever reads it first past its bound; what a
    // reading gives is the same before and after.
    if (m.logRows > kLogRowsFolded && !m_cnx.InTransaction()) {
        try {
            m_cnx.Execute(QStringLiteral("SELECT %1()").arg(QLatin1String(pg::kFoldFunction)));
        } catch (const pg::Error& e) {
            if (e.kind == pg::ErrorKind::ConnectionLost)
                throw;
        }
    }
    return m;
}

void PgEngine::checkLog()
{
    if (m_logDesigns == m_cnx.DesignRuns() && m_logKnown)
        return;
    m_logDesigns = m_cnx.DesignRuns();
    m_hasLog = m_cnx.Read(pg::HasChangeLogQuery()).rows.front().value(0).toBool();
    m_logKnown = true;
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
    // A cellar of a design before the log (its upgrade to come): the change mark serves.
    raised([this] { checkLog(); });
    if (!m_hasLog)
        return std::nullopt;
    // The marks serve the lists one operation reads together (a window
    // opening), read before their rows: until the event loop runs again or a
    // reading asks the change mark, as long as this session writes nothing.
    if (!m_marksRead) {
        // A design past this release's, found since the opening checked it, is no longer read.
        m_marks = raised([this] {
                      Marks m = readMarks();
                      refuseNewer(m.design);
                      return m.all;
                  });
        m_marksRead = true;
        QMetaObject::invokeMethod(&m_context, [this] { m_marksRead = false; }, Qt::QueuedConnection);
    }
    std::vector<quint64> out{m_markFloor};
    for (const QString& t : tables)
        out.push_back(quint64(m_marks.value(pg::ServerName(t), -1)));
    return out;
}

// Each table's mark as others moved it, as the listener knows it from now on.
void PgEngine::knowMarks()
{
    m_seen.clear();
    checkLog();
    if (m_hasLog)
        m_seen = readMarks().others;
}

// What a reading of the marks aside brought: the tables whose marks others
// moved since the listener last knew them.
void PgEngine::told(const pg::Result& r)
{
    const Marks m = marksOf(r);
    m_foldDue = m.logRows > kLogRowsFolded;
    // A newer design moves every table: the window's next reading says why.
    const bool newer = m.design > kDesignVersion && m.design != std::exchange(m_seenDesign, m.design);
    QStringList moved;
    for (auto t = m.others.cbegin(); t != m.others.cend(); ++t)
        if (m_seen.value(t.key(), t.value()) != t.value() || newer)
            moved << t.key();
    m_seen = m.others;
    if (moved.isEmpty() || !m_listener)
        return;
    moved.sort();
    const ChangeListener listener = m_listener;
    listener(moved);
}

// The answer of the marks read aside, when it has come.
void PgEngine::takeMarks()
{
    pg::Result r;
    if (m_cnx.TakeAside(&r) != pg::Connection::Aside::Done)
        return;
    // The answer of a fold says nothing of the marks.
    if (!std::exchange(m_foldAside, false))
        told(r);
}

void PgEngine::poll()
{
    if (!m_listener || !m_cnx.Handle())
        return;
    takeMarks();
    // Found lost meanwhile: told as such (lost()); one reading at a time.
    if (!m_cnx.Handle() || !m_hasLog)
        return;
    // The log found grown at the last reading is folded first, whoever else
    // reads or folds it; the marks are read at the next turn.
    if (m_foldDue) {
        m_foldAside = m_cnx.SendAside(
            QStringLiteral("SELECT count(*) FROM (SELECT %1()) f").arg(QLatin1String(pg::kFoldFunction)));
        m_foldDue = !m_foldAside;
        if (m_foldAside)
            return;
    }
    m_cnx.SendAside(pg::MarksQuery());
}

// Lost: what others changed meanwhile is not known; the listener hears it
// (no table named) from the event loop.
void PgEngine::lost()
{
    m_foldAside = false;
    ++m_markFloor;
    m_marksRead = false;
    m_logKnown = false;
    stopWatching();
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

// While a listener is set: the marks read aside every few seconds, and the
// socket watched, by which their answer comes and a connection the server
// ended is known lost at once.
void PgEngine::watch()
{
    if (!m_listener || m_timer || !m_cnx.Handle())
        return;
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_cnx.Handle()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, &m_context, [this] {
        if (m_cnx.ConsumeInput())
            takeMarks();
    });
    m_timer = std::make_unique<QTimer>();
    QObject::connect(m_timer.get(), &QTimer::timeout, &m_context, [this] { poll(); });
    m_timer->start(kWatchMs);
}

void PgEngine::stopWatching()
{
    // Deleted from the event loop: this may run from one of their own signals.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
}

}  // namespace adodb::pgengine
