// The server engine's work on the cellar as a whole: held among the program's
// users, transactions that take turns, its design's version and upgrade
// steps, its upkeep, an index made, the numbering of a table's new rows.
#include "platform/adodb/PgEngine.h"

#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Keeper.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"

namespace adodb::pgengine {

bool PgEngine::HoldCellar(bool exclusive, bool wait)
{
    return raisedAsIs([&] {
        if (!wait)
            return pg::TryLockCellar(m_cnx, exclusive);
        pg::LockCellar(m_cnx, exclusive);
        return true;
    });
}

void PgEngine::ReleaseCellar(bool exclusive)
{
    raised([&] { pg::UnlockCellar(m_cnx, exclusive); });
}

bool PgEngine::BeginInTurn(const QString& name)
{
    const qint64 key = pg::TurnKey(name);
    const bool kept = raisedAsIs([&] {
        const pg::TurnState s = pg::StateOfTurn(m_cnx, key);
        if (s.held && !s.awaited)
            return true;
        // Another session waits: its transaction goes first, this one after it.
        if (s.held)
            pg::LeaveTurn(m_cnx, key);
        pg::TakeTurn(m_cnx, key);
        return false;
    });
    Begin();
    return kept;
}

void PgEngine::LeaveTurn(const QString& name)
{
    raised([&] { pg::LeaveTurn(m_cnx, pg::TurnKey(name)); });
}

void PgEngine::SetLockWait(int ms)
{
    // lock_timeout 0 would wait for ever.
    const int wait = ms < 0 ? BusyTimeout() : std::max(ms, 1);
    raised([&] {
        m_cnx.ExecuteScript(QStringLiteral("SET lock_timeout = %1").arg(wait));
        m_cnx.NoteLockWait(wait);
    });
}

int PgEngine::DesignVersion(int stored) const
{
    return pg::DesignOfSchema(stored);
}

bool PgEngine::UpgradeDesign(DesignStep step)
{
    raised(
        [&] {
            switch (step) {
            case DesignStep::ChangeNotices:
            case DesignStep::ChangeMarks:
            case DesignStep::ChangeLog:
                pg::InstallChangeLog(m_cnx);
                break;
            case DesignStep::ChangedRows:
                pg::InstallChangeLog(m_cnx);
                pg::RefuseFormerMarks(m_cnx);
                break;
            case DesignStep::ImportedLines:
                pg::InstallImportedLines(m_cnx);
                pg::InstallSaveTokens(m_cnx);
                break;
            case DesignStep::OrderIndexes:
                pg::InstallOrderIndexes(m_cnx);
                break;
            case DesignStep::AccountChecks:
                pg::UpgradeRoles(m_cnx);
                break;
            case DesignStep::AccountsKept:
                pg::KeepAccounts(m_cnx);
                break;
            }
        },
        true);
    return true;
}

bool PgEngine::Upkeep()
{
    return raised([&] {
        // The server would skip, with a mere warning, the tables of another owner.
        if (!m_cnx.Scalar(QStringLiteral("SELECT r.rolsuper OR pg_has_role(current_user, d.datdba, 'USAGE') "
                                         "FROM pg_roles r, pg_database d "
                                         "WHERE r.rolname = current_user AND d.datname = current_database()"))
                 .toBool())
            return false;
        // A vacuum of a large table outlasts the bound of an answer; the
        // keepalives still tell a dead link.
        const pg::WaitBounds longWait(60 * 60 * 1000);
        for (const QString& t : pg::Tables(m_cnx))
            m_cnx.ExecuteScript(QStringLiteral("VACUUM (ANALYZE) \"%1\"")
                                    .arg(QString(t).replace(u'"', QLatin1String("\"\""))));
        return true;
    });
}

QStringList PgEngine::HoldersOfCellar()
{
    try {
        return m_cnx.HoldersOfCellar();
    } catch (const std::exception&) {
        return {};
    }
}

QStringList PgEngine::HoldersOfLastWait()
{
    try {
        return m_cnx.HoldersOfLastWait();
    } catch (const std::exception&) {
        return {};
    }
}

void PgEngine::OwnersUpkeep()
{
    raised([&] {
        try {
            pg::RenewOwnersKeeper(m_cnx);
        } catch (const pg::Error& e) {
            if (e.kind == pg::ErrorKind::ConnectionLost)
                throw;
        }
        // A cellar an earlier release copied here: its numbering shown to
        // the administrators who copy it out.
        try {
            pg::ShowNumbering(m_cnx);
        } catch (const pg::Error& e) {
            if (e.kind == pg::ErrorKind::ConnectionLost)
                throw;
        }
    });
}

// Not inside a save: a failed statement there would end its transaction.
// Only the owner of the table may make it: nobody else asks.
void PgEngine::EnsureIndex(const QString& name, const QString& index, const QStringList& columns)
{
    if (m_cnx.InTransaction())
        return;
    const Table* t = table(name);
    if (!t || !t->owned)
        return;
    raised([&] {
        for (const IndexSpec& i : pg::Indexes(m_cnx, name))
            if (i.name.compare(index, Qt::CaseInsensitive) == 0)
                return;
        pg::AddIndex(m_cnx, name, IndexSpec{index, columns});
    });
}

std::optional<qint64> PgEngine::Numbering(const QString& table)
{
    return raised([&] { return pg::Numbering(m_cnx, table); });
}

void PgEngine::NumberPast(const QString& table, qint64 reached)
{
    raised([&] { pg::NumberPast(m_cnx, table, reached); }, true);
}

}  // namespace adodb::pgengine
