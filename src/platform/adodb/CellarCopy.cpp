#include "platform/adodb/CellarCopy.h"

#include "platform/adodb/Engine.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/CopyIn.h"
#include "platform/adodb/pg/Errors.h"
#include "platform/adodb/pg/Keeper.h"
#include "platform/adodb/pg/Login.h"
#include "platform/adodb/pg/Roles.h"
#include "platform/adodb/pg/Schema.h"
#include "platform/vb/Error.h"

#include <limits>

namespace adodb {

namespace {

// Rows read in pages of this many, by their ids.
constexpr int kCopyPage = 5000;

QString quotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

// A server's refusal: in use, denied (refused), unreachable, or a failure.
CopyRefusal refusalOf(const pg::Error& e, CopyRefusal::Kind refused)
{
    using Kind = CopyRefusal::Kind;
    if (e.kind == pg::ErrorKind::Busy)
        return {Kind::InUse, e.description};
    if (e.kind == pg::ErrorKind::Denied)
        return {refused, e.description};
    if (e.kind == pg::ErrorKind::Unprepared && e.values.value(0).isEmpty() && !e.values.value(1).isEmpty())
        return {Kind::NotAlone, e.values.value(1)};
    if (e.kind == pg::ErrorKind::Unprepared)
        return {Kind::Unprepared, e.values.value(0)};
    if (e.kind == pg::ErrorKind::ConnectionLost || e.kind == pg::ErrorKind::NotFound)
        return {Kind::Unreachable, e.description};
    return {Kind::Failed, e.description};
}

// As the login given for the address, if any; a password typed for the
// session goes to the client alone.
void connect(pg::Connection& cnx, const QString& address)
{
    try {
        cnx.Open(pg::SessionConninfo(address));
    } catch (const pg::Error& e) {
        throw refusalOf(e, CopyRefusal::Kind::Unreachable);
    }
}

// A database a cellar may be copied into: none of the program's tables, and
// no role named as its cellar's still in use (those an earlier database of
// that name left are made anew with the accounts).
void checkTargetFree(pg::Connection& cnx, const QStringList& tables)
{
    QStringList taken;
    const QStringList present = pg::Tables(cnx);
    for (const QString& t : tables)
        if (present.contains(pg::ServerName(t)))
            taken << pg::ServerName(t);
    if (!taken.isEmpty() || pg::SchemaVersion(cnx) != 0)
        throw CopyRefusal{CopyRefusal::Kind::Exists, taken.join(QStringLiteral(", "))};
    const QString database = cnx.Scalar(QStringLiteral("SELECT current_database()")).toString();
    const QStringList inUse = pg::ExistingRoles(cnx, pg::RolePrefix(database)).inUse;
    if (!inUse.isEmpty())
        throw CopyRefusal{CopyRefusal::Kind::AccountsTaken, inUse.join(QStringLiteral(", "))};
}

// Refused while another session holds the cellar: named where the server tells who.
[[noreturn]] void refuseHeld(pg::Connection& cnx)
{
    const QStringList who = cnx.HoldersOfCellar();
    throw CopyRefusal{who.isEmpty() ? CopyRefusal::Kind::InUse : CopyRefusal::Kind::HeldBy,
                      who.join(QStringLiteral(", "))};
}

// The target closed to other logins, those still connected ended where the
// copy may: refused, naming them, where any is left.
void closeToOthers(pg::Connection& cnx)
{
    const QStringList left = pg::CloseToOthers(cnx);
    if (!left.isEmpty())
        throw CopyRefusal{CopyRefusal::Kind::OthersIn, left.join(QStringLiteral(", "))};
}

}  // namespace

CopyRefusal RefusalOf(const vb::Error& e)
{
    if (const auto* server = dynamic_cast<const pg::Error*>(&e))
        return refusalOf(*server, CopyRefusal::Kind::Denied);
    switch (FaultOf(e)) {
    case Fault::Busy:
        return {CopyRefusal::Kind::InUse, e.description};
    case Fault::Denied:
        return {CopyRefusal::Kind::Denied, e.description};
    default:
        return {CopyRefusal::Kind::Failed, e.description};
    }
}

LongWait::LongWait(int answerMs) : m_bounds(std::make_unique<pg::WaitBounds>(answerMs)) {}
LongWait::~LongWait() = default;

struct CellarReader::Impl {
    QString address;
    pg::Connection cnx;
};

CellarReader::CellarReader(const QString& address) : d(std::make_unique<Impl>())
{
    d->address = address;
}

CellarReader::~CellarReader()
{
    d->cnx.Close();
}

int CellarReader::Open()
{
    using Kind = CopyRefusal::Kind;
    connect(d->cnx, d->address);
    try {
        // Held against a step that needs the cellar alone; others may go on.
        if (!pg::TryLockCellar(d->cnx, false) && pg::HeldAloneByItsOwner(d->cnx))
            refuseHeld(d->cnx);
        const int version = pg::DesignOfSchema(pg::SchemaVersion(d->cnx));
        if (version == 0)
            throw CopyRefusal{Kind::Absent, {}};
        if (version > pg::kSchemaVersion)
            throw CopyRefusal{Kind::NotACellar, QStringLiteral("its schema is at version %1, this program's at %2")
                                                    .arg(version)
                                                    .arg(pg::kSchemaVersion)};
        // Every table as of one moment, whatever others save meanwhile.
        d->cnx.ExecuteScript(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        return version;
    } catch (const pg::Error& e) {
        throw refusalOf(e, Kind::Denied);
    }
}

void CellarReader::Rows(const QString& table, const QStringList& columns, const QString& idColumn,
                        const std::function<void(const QVariantList&)>& row)
{
    QStringList cols;
    for (const QString& c : columns)
        cols << quotedName(pg::ServerName(c));
    const QString id = quotedName(pg::ServerName(idColumn));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > $1::bigint ORDER BY %3 LIMIT %4")
                            .arg(cols.join(u','), quotedName(pg::ServerName(table)), id)
                            .arg(kCopyPage);
    const qsizetype idAt = columns.indexOf(idColumn);
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const pg::Result page = d->cnx.Execute(sql, {after});
        for (const QVariantList& r : page.rows)
            row(r);
        if (int(page.rows.size()) < kCopyPage)
            break;
        after = page.rows.back().value(idAt).toLongLong();
    }
}

std::optional<qint64> CellarReader::Numbering(const QString& table)
{
    return pg::Numbering(d->cnx, table);
}

void CellarReader::ImportedLines(const std::function<void(const QVariantList&)>& row)
{
    const QString t = QLatin1String(pg::kImportedLinesTable);
    if (!d->cnx.Scalar(QStringLiteral("SELECT to_regclass(quote_ident($1)) IS NOT NULL"), {t}).toBool())
        return;
    for (const QVariantList& r :
         d->cnx
             .Execute(QStringLiteral(
                          "SELECT cle, least(sum(nombre), 2147483647), liste FROM %1 GROUP BY cle, liste")
                          .arg(t))
             .rows)
        row(r);
}

struct CellarWriter::Impl {
    QString address;
    QString firstAdmin;
    QString password;
    QStringList tables;
    pg::Connection cnx;
    std::unique_ptr<pg::CopyIn> copy;
};

CellarWriter::CellarWriter(const QString& address, const QString& firstAdmin, const QString& password)
    : d(std::make_unique<Impl>())
{
    d->address = address;
    d->firstAdmin = firstAdmin;
    d->password = password;
}

CellarWriter::~CellarWriter()
{
    d->copy.reset();
    try {
        if (d->cnx.InTransaction())
            d->cnx.Rollback();
    } catch (...) {
    }
    d->cnx.Close();
}

void CellarWriter::Open(const std::vector<TableSpec>& tables)
{
    connect(d->cnx, d->address);
    for (const TableSpec& t : tables)
        d->tables << t.name;
    try {
        // Nobody else reads what it writes, nor keeps it waiting.
        closeToOthers(d->cnx);
        if (!pg::TryLockCellar(d->cnx, true))
            refuseHeld(d->cnx);
        d->cnx.Begin();
        // Checked in the transaction that writes: two copies cannot both find it empty.
        checkTargetFree(d->cnx, d->tables);
        // The keys once the rows are in: checked then in one pass per key.
        pg::CreateSchema(d->cnx, tables, {});
        // The cellar's accounts before any row: a login without the rights
        // to make them is refused before the copy begins. Only the
        // cellar's roles may then connect to it.
        pg::InstallRoles(d->cnx, d->firstAdmin, d->password);
    } catch (const pg::Error& e) {
        throw refusalOf(e, CopyRefusal::Kind::Denied);
    }
}

void CellarWriter::Begin(const QString& table, const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns)
        names << pg::ServerName(c);
    d->copy = std::make_unique<pg::CopyIn>(d->cnx, pg::ServerName(table), names);
}

void CellarWriter::Row(const QVariantList& values)
{
    d->copy->Row(values);
}

void CellarWriter::End()
{
    d->copy->Finish();
    d->copy.reset();
}

void CellarWriter::Finish(const std::vector<ForeignKeySpec>& keys,
                          const std::vector<std::pair<QString, qint64>>& numbering)
{
    for (const ForeignKeySpec& k : keys)
        pg::AddKey(d->cnx, k);
    // The rows copied as they were written; what is written from now on, refused out of range.
    for (const QString& t : d->tables)
        pg::GuardNumbers(d->cnx, t, true);
    // No id given again: the source's numbering goes on.
    pg::SetIdentitiesPastLargest(d->cnx);
    for (const auto& [table, reached] : numbering)
        pg::NumberPast(d->cnx, table, reached);
    pg::ShowNumbering(d->cnx);
    // One who came in as the copy began is ended too, or named.
    try {
        closeToOthers(d->cnx);
    } catch (const pg::Error& e) {
        throw refusalOf(e, CopyRefusal::Kind::Denied);
    }
    d->cnx.Commit();
    // The planner's statistics at once: the server's own maintenance gathers
    // them a while later, and until then the first reports are planned blind.
    // The copy is whole already: a failure here costs only that.
    try {
        QStringList names;
        for (const QString& t : d->tables)
            names << quotedName(pg::ServerName(t));
        d->cnx.ExecuteScript(QStringLiteral("ANALYZE ") + names.join(QStringLiteral(", ")));
    } catch (const vb::Error&) {
    }
    pg::UnlockCellar(d->cnx, true);
}

void CheckCellarToRead(const QString& address)
{
    pg::Connection cnx;
    connect(cnx, address);
    try {
        if (pg::SchemaVersion(cnx) == 0)
            throw CopyRefusal{CopyRefusal::Kind::Absent, {}};
    } catch (const pg::Error& e) {
        throw refusalOf(e, CopyRefusal::Kind::Denied);
    }
}

void CheckCellarToWrite(const QString& address, const QStringList& tables, const QString& firstAdmin)
{
    pg::Connection cnx;
    connect(cnx, address);
    try {
        checkTargetFree(cnx, tables);
        // The accounts made on trial, and undone: a login without the
        // rights to make them is refused now.
        cnx.Begin();
        pg::InstallRoles(cnx, firstAdmin, {});
        cnx.Rollback();
    } catch (const pg::Error& e) {
        throw refusalOf(e, CopyRefusal::Kind::Denied);
    } catch (const vb::Error& e) {
        if (e.number != vb::ErrDbPermission)
            throw;
        throw CopyRefusal{CopyRefusal::Kind::Denied, e.description};
    }
}

}  // namespace adodb
