// The PostgreSQL engine: a cellar on a server, through one libpq connection
// (pg/Connection.h), its statements prepared once and kept by their text,
// results read in binary form, errors with the faults the engines share.
// Its parts: PgEngine.h.
#include "platform/adodb/PgEngine.h"

#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Schema.h"

namespace adodb::pgengine {

void PgEngine::Open(const QString& address, bool)
{
    Close();
    // A connection lost is opened again at its next use, its session made again.
    m_cnx.SetReconnect(true);
    // Whoever keeps one of its statements waiting is named.
    m_cnx.SetWatchWaits(true);
    m_cnx.SetOnOpen([this] {
        if (m_started)
            startSession();
    });
    m_cnx.SetOnLost([this] { lost(); });
    try {
        // As the login given for the address, if any; a password typed for
        // this session goes to libpq only, never into the address.
        m_cnx.Open(pg::SessionConninfo(address));
    } catch (pg::Error& e) {
        e.source = QString::fromLatin1(kPgSource);
        e.description = QStringLiteral("Cannot open '%1': %2").arg(Redacted(address), e.description);
        throw;
    }
}

void PgEngine::Close()
{
    m_started = false;
    stopWatching();
    m_cnx.SetOnLost({});
    m_cnx.SetOnOpen({});
    m_cnx.Close();
    m_tables.clear();
    m_byNumber.clear();
    m_uniquesRead = false;
    m_guard = {};
}

std::unique_ptr<Statement> PgEngine::Prepare(const QString& sql, const char* source)
{
    QString text = serverSql(sql);
    bool returnsId = false;
    if (firstWord(text) == QLatin1String("INSERT") &&
        !text.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive)) {
        const QString key = keyOf(writtenTable(text));
        if (!key.isEmpty()) {
            text += QStringLiteral(" RETURNING ") + key;
            returnsId = true;
        }
    }
    return std::make_unique<PgStatement>(*this, text, source, returnsId);
}

// The session's settings and the marks known, at the opening and at each one again.
void PgEngine::startSession()
{
    raised([this] {
        // Another user's lock is waited for as long as a file's would be, then busy.
        // No compilation of a plan: it costs the program's short queries
        // more (up to seconds) than it saves them.
        m_cnx.ExecuteScript(QStringLiteral("SET lock_timeout = %1; SET jit = off").arg(BusyTimeout()));
        m_cnx.NoteLockWait(BusyTimeout());
        m_schema = m_cnx.Scalar(QStringLiteral("SELECT current_schema()")).toString();
        m_logKnown = false;
        knowMarks();
    });
    watch();
}

}  // namespace adodb::pgengine

namespace adodb {

using pgengine::PgEngine;

void SetServerHooks(std::function<void()> wait, std::function<bool(const vb::Error&)> prompt,
                    std::function<void()> reconnected)
{
    pg::SetWaitHook(std::move(wait));
    pg::SetReconnectPrompt(std::move(prompt));
    pg::SetReconnectedHook(std::move(reconnected));
}

bool PgEngineHas(Feature f)
{
    return f == Feature::SharedByUsers || f == Feature::EngineRights;
}

std::unique_ptr<Engine> MakePgEngine()
{
    return std::make_unique<PgEngine>();
}

pg::Connection* ServerConnectionOf(Engine& engine)
{
    auto* e = dynamic_cast<PgEngine*>(&engine);
    return e ? &e->Cnx() : nullptr;
}

}  // namespace adodb
