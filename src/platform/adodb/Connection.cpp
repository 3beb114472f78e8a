/*
 * Puts one connection in front of either a SQLite file or a server, picked from the address given
 * to Open(). A statement passes through prepare(), bind() and start(), which reuse cached prepared
 * statements, and is then stepped under a Reset that frees it on every way out. Batches go to the
 * engine first and fall back to one statement per row where it declines them. Rows kept by
 * QueryKept() count as current while their marks match; oublis, one of those marks, moves when the
 * connection drops what it kept. Statements and transactions need an open connection and raise an
 * error otherwise.
 */
#include "platform/adodb/Connection.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/adodb/Address.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/LockFiles.h"
#include "platform/adodb/SideFiles.h"
#include "platform/vb/Error.h"

namespace adodb {

namespace {

// The same name in two forms: vb::Error is given a QString, the engine's Prepare() a plain C
// string.
const QString kConnectionSource = QStringLiteral("adodb.Connection");
const char* const kSourceName = "adodb.Connection";

// Prepared statements kept per connection; beyond this many, the cache starts over.
constexpr int kCacheLimit = 256;
// One flag for the whole process, on at the start. Setting it calls no engine;
// Connection::SyncWrites() is the call that reaches one.
bool gSyncedWrites = true;

// The layer's own errors (no engine code).
[[noreturn]] void raiseConnection(long number, const QString& description)
{
    throw vb::Error(number, description, kConnectionSource);
}

// A value as the trace shows it. Quotes inside a text are not doubled, so the output is for
// reading and not for running again; a blob shows only its size, which keeps raw bytes off stderr.
QString describe(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString)
        return u'\'' + v.toString() + u'\'';
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<blob %1 bytes>").arg(v.toByteArray().size());
    return v.toString();
}

}  // namespace

using lockfiles::libere;
using lockfiles::partage;

// Only the first character counts: "1" and "10" turn the trace on, "true" does not. Open() reads
// it once, so a later change of the variable waits for the next Open().
bool traceEnabled()
{
    const char* v = std::getenv("VADU_TRACE_SQL");
    return v && v[0] == '1';
}

void SetSyncedWrites(bool on)
{
    gSyncedWrites = on;
}

bool SyncedWrites()
{
    return gSyncedWrites;
}

struct Connection::Impl {
    // What a connection asks of every write it prepares: the guard (the user's
    // rights), and a schema whose writes wait for a release first.
    struct Ecritures {
        WriteGuard guard;
        QString retenu;
        std::function<bool()> liberation;
        bool actifs() const { return guard || liberation; }
        // The release is tried first, and only for the held schema, compared without case. If it
        // answers false the write is refused and the guard is not asked; if it answers true the
        // guard still has its say. With neither set, everything is allowed.
        bool permet(WriteKind kind, const QString& schema, const QString& table) const
        {
            if (liberation && schema.compare(retenu, Qt::CaseInsensitive) == 0 && !liberation())
                return false;
            return !guard || guard(kind, schema, table);
        }
    };
    std::unique_ptr<Engine> engine = MakeSqliteEngine();
    bool server = false;  // the engine is the server's, not the file engine
    QString file;
    // A prepared statement and the UTF-8 texts bound to it.
    struct Prepare {
        std::unique_ptr<Statement> s;
        std::vector<QByteArray> textes;
    };
    // This table owns its Prepare objects, while parAdresse only points at them. The two must
    // therefore be emptied together, as clearCache() does.
    QHash<QString, Prepare*> cache;
    // The same statements by where their text is stored: a text given again
    // (a literal, a kept string) is found without reading it. The entry's own
    // copy keeps that storage alive and unchanged (no statement text is made
    // over raw data it does not own).
    struct Connu {
        QString sql;
        Prepare* p;
    };
    QHash<const void*, Connu> parAdresse;

    // A text made anew for each call is never found again: the entries are
    // bounded as the statements are.
    void retient(const QString& sql, Prepare* p)
    {
        // Emptying this table loses only the shortcut: the statement is still in cache, and
        // prepare() finds it there by its text and enters it here again.
        if (parAdresse.size() >= kCacheLimit)
            parAdresse.clear();
        parAdresse.insert(sql.constData(), {sql, p});
    }
    // The rows of queries kept (QueryKept), by their text and values, with
    // the marks of the tables they read when they ran; the tables each text names.
    struct Gardee {
        std::vector<QVariantList> rows;
        std::vector<quint64> marks;
    };
    QHash<QString, Gardee> gardees;
    QHash<QString, QStringList> tablesLues;
    // Lock files this connection holds a shared lock on, by alias.
    QHash<QString, QString> locked;
    bool trace = false;
    // What the caller believes, where InTransaction() asks the engine. The two differ when the
    // engine has ended a transaction by itself, and RollbackTrans() relies on that difference.
    bool began = false;             // BeginTrans called and not ended
    quint64 begun = 0;              // transactions begun so far
    std::vector<Reading> auCommit;  // writes run with the COMMIT (ExecuteAtCommit)
    bool open = false;
    Ecritures ecritures;
    Engine::ChangeListener auditeur;  // given to each engine the connection takes
    HeldPrompt attente;               // the same

    // Every write prepared from now on is asked, and statements prepared
    // before are prepared again.
    void installeEcritures()
    {
        // The callback reads ecritures when it is called, so it follows later changes of the guard
        // or the release. It holds a pointer to this Impl, which owns the engine.
        if (ecritures.actifs())
            engine->SetWriteGuard([this](WriteKind kind, const QString& schema, const QString& table) {
                return ecritures.permet(kind, schema, table);
            });
        else
            engine->SetWriteGuard({});
    }
    quint64 serial = 0;

    // The count is shared by all connections of the process and starts at 1, so two openings never
    // have the same number and 0 is left to mean closed.
    void newSerial()
    {
        static quint64 serials = 0;
        serial = ++serials;
    }

    void clearCache()
    {
        for (Prepare* p : std::as_const(cache))
            delete p;
        cache.clear();
        parAdresse.clear();
        oublie();
    }
    // The rows kept are dropped, and what callers keep by KeptMarks too.
    quint64 oublis = 0;
    // Raising oublis makes marks handed out earlier by KeptMarks() compare unequal, so rows that
    // callers keep on their own go stale along with those dropped here.
    void oublie()
    {
        gardees.clear();
        ++oublis;
    }

    void requireOpen() const
    {
        if (!open)
            raiseConnection(vb::ErrDbUnspecified, QStringLiteral("The connection is closed."));
    }

    // Looks by storage address, then by text, and only then asks the engine. The returned pointer
    // belongs to the cache and dies with clearCache(), so it must not be kept beyond the call at
    // hand.
    Prepare* prepare(const QString& sql)
    {
        requireOpen();
        // Two texts may begin at the same address with different lengths, so the length is
        // compared as well before the entry is taken as a match.
        if (const auto connu = parAdresse.constFind(sql.constData());
            connu != parAdresse.cend() && connu->sql.size() == sql.size())
            return connu->p;
        if (Prepare* p = cache.value(sql)) {
            retient(sql, p);
            return p;
        }
        auto made = std::make_unique<Prepare>();
        made->s = engine->Prepare(sql, kSourceName);
        // The new statement is still held by made and not yet in the cache, so starting over does
        // not delete it. Preparing comes first, so a text the engine refuses leaves the cache as
        // it was.
        if (cache.size() >= kCacheLimit)
            clearCache();
        Prepare* p = made.release();
        cache.insert(sql, p);
        retient(sql, p);
        return p;
    }

    // The number of values must equal the number of parameters exactly; a shorter list is not
    // filled up with nulls.
    void bind(Prepare& p, const QVariantList& params)
    {
        Statement& s = *p.s;
        const int expected = s.ParameterCount();
        if (expected != params.size()) {
            s.Reset();
            raiseConnection(vb::ErrDbSyntax, QStringLiteral("The statement expects %1 values, %2 were given.")
                                       .arg(expected)
                                       .arg(params.size()));
        }
        // Texts are bound in place from this statement's own buffers, which
        // stay until its bindings are cleared: a statement still stepping (run
        // again from inside its own loop) keeps its values.
        if (!params.isEmpty() && s.Busy())
            raiseConnection(vb::ErrDbUnspecified, QStringLiteral("A statement being read cannot take new values."));
        // The buffers only grow, so a statement run again and again reuses them. They are resized
        // after the check above, when no running statement reads from them.
        if (p.textes.size() < size_t(params.size()))
            p.textes.resize(size_t(params.size()));
        // The engine counts parameters from 1, the list from 0: params[0] goes to parameter 1 and
        // uses textes[0].
        for (int i = 0; i < params.size(); ++i)
            s.Bind(i + 1, params[i], &p.textes[size_t(i)]);
    }

    // Returns a bound statement that has not been stepped. The caller must put it under a Reset at
    // once. If bind() raises, no Reset exists yet, so a loop already reading the same statement is
    // not cut short by the refusal.
    Statement* start(const QString& sql, const QVariantList& params)
    {
        Prepare* p = prepare(sql);
        // Traced after preparing and before binding: a text the engine cannot prepare is not
        // printed, but one given the wrong number of values is.
        if (trace) {
            QStringList vals;
            for (const QVariant& v : params)
                vals << describe(v);
            std::fprintf(
                stderr, "SQL: %s%s\n", sql.toUtf8().constData(),
                vals.isEmpty()
                    ? ""
                    : (QStringLiteral(" [") + vals.join(QLatin1String(", ")) + u']').toUtf8().constData());
        }
        bind(*p, params);
        return p->s.get();
    }

    // Resets the statement whatever happens, so a cached statement never stays busy.
    struct Reset {
        Statement* s;
        ~Reset() { s->Reset(true); }
    };
};

Connection::Connection() : d(new Impl) {}

// Close() deletes the cached statements, which the cache holds as plain pointers; deleting d alone
// would not free them.
Connection::~Connection()
{
    Close();
    delete d;
}

// Any earlier opening is closed first. The engine object is kept when the new address is of the
// same kind and replaced otherwise, with the listener and the prompt handed on to the new one.
void Connection::Open(const QString& file, bool create)
{
    Close();
    // A cellar on a server is the server's to keep: no file, no lock file beside it.
    const bool server = IsServerAddress(file);
    if (server != d->server) {
        d->engine = server ? MakePgEngine() : MakeSqliteEngine();
        d->server = server;
        d->engine->SetChangeListener(d->auditeur);
        d->engine->SetHeldPrompt(d->attente);
    }
    if (!server && !create && !QFileInfo::exists(file))
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("Could not find file '%1'.").arg(file));
    d->engine->Open(file, create);
    try {
        if (!server)
            d->locked.insert(QStringLiteral("main"), partage(file));
    } catch (...) {
        // The connection is not marked open yet, so Close() would return without doing anything;
        // the engine has to be closed directly.
        d->engine->Close();
        throw;
    }
    // Marked open before Start(), so that a failing Start() can be undone by Close(), lock
    // included.
    d->open = true;
    d->file = file;
    d->trace = traceEnabled();
    d->newSerial();
    try {
        d->engine->Start();
    } catch (const vb::Error& e) {
        Close();
        // The connection is already closed when this error leaves. ErrDbSyntax becomes the general
        // number, since the caller gave no statement of its own; other numbers pass unchanged.
        vb::Error f(e.number == vb::ErrDbSyntax ? vb::ErrDbUnspecified : e.number,
                    (server ? QStringLiteral("Cannot open the cellar on the server: %2")
                            : QStringLiteral("Cannot open '%1': %2"))
                        .arg(file, e.description),
                    kConnectionSource);
        f.lastDllError = e.lastDllError;
        f.fault = e.fault;
        throw f;
    }
}

// May be called again on a closed connection, where it does nothing. The statements go before the
// engine that made them, and the file locks are given back only once the engine has closed the
// files.
void Connection::Close()
{
    if (!d->open)
        return;
    d->clearCache();
    d->engine->Close();
    d->open = false;
    for (const QString& f : std::as_const(d->locked))
        libere(f);
    d->locked.clear();
    d->file.clear();
    d->began = false;
    d->serial = 0;
    // The guard and the held schema last for one opening and must be set again after the next
    // Open(). A callback still installed in the engine then finds both empty and allows
    // everything.
    d->ecritures = {};
}

bool Connection::IsOpen() const
{
    return d->open;
}

bool Connection::IsLost() const
{
    return d->open && d->engine->IsLost();
}

QString Connection::File() const
{
    return d->file;
}

// This and the name, version and dialect below also answer on a closed connection, from the engine
// it last had or the SQLite one it was made with.
bool Connection::Has(Feature f) const
{
    return d->engine->Has(f);
}

bool Connection::HoldCellar(bool exclusive, bool wait)
{
    return Driver().HoldCellar(exclusive, wait);
}

void Connection::ReleaseCellar(bool exclusive)
{
    Driver().ReleaseCellar(exclusive);
}

int Connection::DesignVersion(int stored) const
{
    return Driver().DesignVersion(stored);
}

bool Connection::UpgradeDesign(DesignStep step)
{
    return Driver().UpgradeDesign(step);
}

void Connection::CompactInto(const QString& file)
{
    Driver().CompactInto(file);
}

void Connection::SyncWrites(bool on)
{
    Driver().SyncWrites(on);
}

bool Connection::Upkeep()
{
    return Driver().Upkeep();
}

void Connection::OwnersUpkeep()
{
    Driver().OwnersUpkeep();
}

// Unlike the other calls that go through Driver(), this one and the next answer with an empty list
// on a closed connection instead of raising.
QStringList Connection::HoldersOfLastWait()
{
    return IsOpen() ? Driver().HoldersOfLastWait() : QStringList();
}

QStringList Connection::HoldersOfCellar()
{
    return IsOpen() ? Driver().HoldersOfCellar() : QStringList();
}

void Connection::EnsureIndex(const QString& table, const QString& name, const QStringList& columns)
{
    Driver().EnsureIndex(table, name, columns);
}

std::optional<qint64> Connection::Numbering(const QString& table)
{
    return Driver().Numbering(table);
}

void Connection::NumberPast(const QString& table, qint64 reached)
{
    Driver().NumberPast(table, reached);
}

bool AddressHas(const QString& address, Feature f)
{
    return IsServerAddress(address) ? PgEngineHas(f) : SqliteEngineHas(f);
}

QString Connection::EngineName() const
{
    return d->engine->Name();
}

QString Connection::EngineVersion() const
{
    return d->engine->Version();
}

const Dialect& Connection::Sql() const
{
    return d->engine->Sql();
}

void Connection::Attach(const QString& file, const QString& alias)
{
    d->requireOpen();
    if (d->server)
        d->engine->Attach(file, alias);  // refused: a server cellar links no file
    if (!QFileInfo::exists(file))
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("Could not find file '%1'.").arg(file));
    // Statements name schemas that come and go.
    d->clearCache();
    // The lock is taken before the engine opens the file and given back if that fails, so locked
    // lists only files that are attached.
    const QString verrou = partage(file);
    try {
        d->engine->Attach(file, alias);
    } catch (...) {
        libere(verrou);
        d->newSerial();
        throw;
    }
    d->locked.insert(alias, verrou);
    d->newSerial();
}

void Connection::Detach(const QString& alias)
{
    d->requireOpen();
    // Cached statements may refer to the schema about to leave, so they are deleted first. The
    // lock goes last: if the engine refuses to detach, the file stays attached and locked.
    d->clearCache();
    d->engine->Detach(alias);
    d->newSerial();
    if (d->locked.contains(alias))
        libere(d->locked.take(alias));
}

QString Connection::AttachedFile(const QString& alias) const
{
    return d->open ? d->engine->AttachedFile(alias) : QString();
}

// Runs the statement to its end and drops the rows it may return. The engine's total is compared
// before and after, because its count of the last change would otherwise still be that of an
// earlier write.
long long Connection::Execute(const QString& sql, const QVariantList& params)
{
    Statement* s = d->start(sql, params);
    Impl::Reset guard{s};
    const quint64 before = d->engine->TotalChanges();
    while (s->Step()) {
    }
    // A statement that wrote nothing (a query, a schema change) reports 0, not the previous count.
    return d->engine->TotalChanges() == before ? 0 : d->engine->Changes();
}

// A null variant comes back both when there is no row and when the value itself is null. Further
// rows are not read.
QVariant Connection::Scalar(const QString& sql, const QVariantList& params)
{
    Statement* s = d->start(sql, params);
    Impl::Reset guard{s};
    if (!s->Step() || s->ColumnCount() == 0)
        return QVariant();
    return s->Value(0);
}

std::vector<QVariantList> Connection::Query(const QString& sql, const QVariantList& params)
{
    Statement* s = d->start(sql, params);
    Impl::Reset guard{s};
    std::vector<QVariantList> rows;
    // Its columns known once it has run (a server prepares a new read with its first run).
    int n = -1;
    while (s->Step()) {
        if (n < 0)
            n = s->ColumnCount();
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(s->Value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The same Row is passed each time and reads from the statement's current row, so it must not be
// kept after the callback returns. An exception from the callback ends the loop, and the Reset
// still frees the statement.
void Connection::Each(const QString& sql, const QVariantList& params,
                      const std::function<void(const Row&)>& row)
{
    Statement* s = d->start(sql, params);
    Impl::Reset guard{s};
    const Row r(s);
    while (s->Step())
        row(r);
}

bool Connection::First(const QString& sql, const QVariantList& params,
                       const std::function<void(const Row&)>& row)
{
    Statement* s = d->start(sql, params);
    Impl::Reset guard{s};
    if (!s->Step())
        return false;
    row(Row(s));
    return true;
}

bool Row::IsNull(int i) const
{
    return m_s->Type(i) == ValueType::Null;
}

qint64 Row::Int(int i) const
{
    return m_s->Integer(i);
}

double Row::Double(int i) const
{
    return m_s->Real(i);
}

QString Row::Text(int i) const
{
    return m_s->Text(i);
}

QVariant Row::Value(int i) const
{
    return m_s->Value(i);
}

namespace {

// The tables a statement names after FROM and JOIN (and after a comma in a FROM list).
QStringList TablesNamed(const QString& sql)
{
    static const QRegularExpression after(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_][A-Za-z0-9_]*)((?:\\s*(?:AS\\s+)?[A-Za-z_][A-Za-z0-9_]*)?"
                       "(?:\\s*,\\s*[A-Za-z_][A-Za-z0-9_]*(?:\\s+(?:AS\\s+)?[A-Za-z_][A-Za-z0-9_]*)?)*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression next(QStringLiteral(",\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList tables;
    for (auto m = after.globalMatch(sql); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        tables << t.captured(1).toLower();
        // The tail holds an alias and the rest of a comma list. For "FROM Caves c, Vins v" the
        // first capture is "Caves" and the tail " c, Vins v", which adds "vins".
        for (auto n = next.globalMatch(t.captured(2)); n.hasNext();)
            tables << n.next().captured(1).toLower();
    }
    tables.removeDuplicates();
    return tables;
}

}  // namespace

// An empty result means that no table was found in the text and the rows cannot be kept. Otherwise
// it is never empty, because oublis is added at the end.
std::vector<quint64> Connection::KeptMarks(const QString& sql)
{
    d->requireOpen();
    auto lues = d->tablesLues.find(sql);
    if (lues == d->tablesLues.end()) {
        if (d->tablesLues.size() >= kCacheLimit)
            d->tablesLues.clear();
        // Entries here depend on the text alone, so attaching, rolling back or closing does not
        // clear them.
        lues = d->tablesLues.insert(sql, TablesNamed(sql));
    }
    const QStringList tables = *lues;
    if (tables.isEmpty())
        return {};
    // The tables' marks now, before their rows are read; an engine that keeps none, its change mark.
    std::optional<std::vector<quint64>> marquees = d->engine->TableMarks(tables);
    std::vector<quint64> marks = marquees ? std::move(*marquees) : std::vector<quint64>{ChangeMark()};
    // And what this connection dropped since (a rollback, a lost link).
    marks.push_back(d->oublis);
    return marks;
}

// Reuses the stored rows while the marks are equal, otherwise reads again and replaces the entry.
// The marks are taken before reading, so a write that falls between the two makes the entry look
// old and costs one more read, not a wrong answer.
std::vector<QVariantList> Connection::QueryKept(const QString& sql, const QVariantList& params)
{
    std::vector<quint64> marks = KeptMarks(sql);
    if (marks.empty())
        return Query(sql, params);
    QString cle = sql;
    // The type number keeps values apart that print alike: the integer 1 and the text "1" give
    // different keys.
    for (const QVariant& v : params)
        cle += QChar(0x1F) + QString::number(v.typeId()) + u':' + v.toString();
    if (const auto k = d->gardees.constFind(cle); k != d->gardees.cend() && k->marks == marks)
        return k->rows;
    std::vector<QVariantList> rows = Query(sql, params);
    if (d->gardees.size() >= kCacheLimit)
        d->gardees.clear();
    // If Query() made the statement cache start over, oublis has moved since the marks were taken.
    // This entry then never matches, and the next call reads again.
    d->gardees.insert(cle, {rows, std::move(marks)});
    return rows;
}

// Only a hint, dropped without an error when the connection is closed, traced or in a transaction.
// The trace is printed by start(), which these reads do not pass through.
void Connection::ReadAhead(const std::vector<Reading>& reads)
{
    if (d->open && !d->trace && !InTransaction())
        d->engine->ReadAhead(reads);
}

// Gives one list of rows for each entry of values, in the same order, whichever way they are read.
std::vector<std::vector<QVariantList>> Connection::QueryEach(const QString& sql,
                                                             const std::vector<QVariantList>& values)
{
    d->requireOpen();
    std::vector<std::vector<QVariantList>> rows;
    if (!d->trace && d->engine->QueryEach(sql, values, rows))
        return rows;
    // The engine may have filled in part of the result before declining, so it is emptied before
    // the queries are run one by one.
    rows.clear();
    rows.reserve(values.size());
    for (const QVariantList& v : values)
        rows.push_back(Query(sql, v));
    return rows;
}

void Connection::InsertRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                            std::vector<qint64>* ids)
{
    d->requireOpen();
    if (ids)
        ids->clear();
    if (rows.empty())
        return;
    if (!d->trace && d->engine->InsertRows(table, columns, rows, ids))
        return;
    // At least one column is needed. Three columns give "(?" followed by ",?" twice and ")", that
    // is (?,?,?).
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                            .arg(table, columns.join(u','), QStringLiteral(",?").repeated(columns.size() - 1));
    // No transaction is opened here. If the third row fails, the first two stay written unless the
    // caller began one, and ids holds just those two.
    for (const QVariantList& r : rows) {
        Execute(sql, r);
        if (ids)
            ids->push_back(LastInsertId());
    }
}

// Here the callback supplies the values row by row, so a file engine never needs all n rows in
// memory at once. The callback is given an empty list and must append one value per column, in
// column order.
void Connection::InsertRows(const QString& table, const QStringList& columns, size_t n,
                            const std::function<void(size_t, QVariantList&)>& row, std::vector<qint64>* ids)
{
    d->requireOpen();
    if (ids)
        ids->clear();
    if (n == 0)
        return;
    // A server's engine takes the rows in one go.
    if (d->server || d->trace) {
        std::vector<QVariantList> rows(n);
        for (size_t i = 0; i < n; ++i)
            row(i, rows[i]);
        InsertRows(table, columns, rows, ids);
        return;
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                            .arg(table, columns.join(u','), QStringLiteral(",?").repeated(columns.size() - 1));
    QVariantList values;
    values.reserve(columns.size());
    for (size_t i = 0; i < n; ++i) {
        values.clear();
        row(i, values);
        Execute(sql, values);
        if (ids)
            ids->push_back(LastInsertId());
    }
}

// In each row the key comes first, followed by the values in the order of columns.
void Connection::UpdateRows(const QString& table, const QString& key, const QStringList& columns,
                            const std::vector<QVariantList>& rows)
{
    d->requireOpen();
    if (rows.empty())
        return;
    if (!d->trace && d->engine->UpdateRows(table, key, columns, rows))
        return;
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, columns.join(QLatin1String(" = ?, ")));
    sql += QStringLiteral(" WHERE %1 = ?").arg(key);
    for (const QVariantList& r : rows) {
        // The key stands first in the row but last in the statement, so it is moved: with columns
        // a and b, the row (7, x, y) is bound as (x, y, 7) to SET a = ?, b = ? WHERE key = ?.
        QVariantList v = r.mid(1);
        v << r.value(0);
        Execute(sql, v);
    }
}

long long Connection::LastInsertId() const
{
    return d->open ? d->engine->LastInsertId() : 0;
}

void Connection::BeginTrans()
{
    d->requireOpen();
    if (InTransaction())
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("A transaction is already open on this connection."));
    if (d->trace)
        std::fprintf(stderr, "SQL: BEGIN IMMEDIATE\n");
    // The fields below change only once the engine has begun, so a begin that fails leaves began
    // and begun as they were. The writes queued for a COMMIT start out empty.
    d->engine->Begin();
    d->began = true;
    ++d->begun;
    d->auCommit.clear();
}

void Connection::BeginTransFor(const QString& schema, const QString& table)
{
    d->requireOpen();
    if (InTransaction())
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("A transaction is already open on this connection."));
    if (d->trace)
        std::fprintf(stderr, "SQL: BEGIN (writing %s.%s)\n", qPrintable(schema), qPrintable(table));
    d->engine->BeginFor(schema, table);
    d->began = true;
    ++d->begun;
    d->auCommit.clear();
}

bool Connection::BeginTransInTurn(const QString& name)
{
    d->requireOpen();
    if (InTransaction())
        raiseConnection(vb::ErrDbUnspecified,
                        QStringLiteral("A transaction is already open on this connection."));
    if (d->trace)
        std::fprintf(stderr, "SQL: BEGIN (in the turn of %s)\n", qPrintable(name));
    const bool kept = d->engine->BeginInTurn(name);
    d->began = true;
    ++d->begun;
    d->auCommit.clear();
    return kept;
}

void Connection::LeaveTurn(const QString& name)
{
    d->requireOpen();
    d->engine->LeaveTurn(name);
}

void Connection::SetLockWait(int ms)
{
    d->requireOpen();
    d->engine->SetLockWait(ms);
}

// The write is only queued: an error in it shows up in CommitTrans(), and until then reads on this
// connection do not see its effect.
void Connection::ExecuteAtCommit(const QString& sql, const QVariantList& params)
{
    d->requireOpen();
    if (!InTransaction())
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("No transaction is open."));
    d->auCommit.push_back({sql, params});
}

void Connection::CommitTrans()
{
    d->requireOpen();
    if (!InTransaction())
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("No transaction is open."));
    // The list is emptied before anything runs, so committing again after a failure does not run
    // these writes twice.
    const std::vector<Reading> ecritures = std::exchange(d->auCommit, {});
    if (d->trace)
        for (const Reading& e : ecritures)
            std::fprintf(stderr, "SQL: %s (with the COMMIT)\n", qPrintable(e.sql));
    if (d->trace)
        std::fprintf(stderr, "SQL: COMMIT\n");
    // The engine may take the writes together with the COMMIT. If it declines, they run here in
    // the order they were queued, still inside the transaction. If anything raises, began stays
    // true and RollbackTrans() can follow.
    if (ecritures.empty() || !d->engine->CommitAfter(ecritures)) {
        for (const Reading& e : ecritures)
            Execute(e.sql, e.params);
        d->engine->Commit();
    }
    d->began = false;
}

// The queued writes are dropped in every case. When the engine has already ended the transaction,
// the first call after that returns quietly and clears began; a second one raises.
void Connection::RollbackTrans()
{
    d->requireOpen();
    d->auCommit.clear();
    if (!InTransaction()) {
        d->oublie();
        // The engine may have rolled back by itself after a failed write: nothing left to undo.
        if (d->began) {
            d->began = false;
            return;
        }
        raiseConnection(vb::ErrDbUnspecified, QStringLiteral("No transaction is open."));
    }
    if (d->trace)
        std::fprintf(stderr, "SQL: ROLLBACK\n");
    // Rows kept since the transaction began may hold what it undoes.
    d->oublie();
    d->engine->Rollback();
    d->began = false;
}

bool Connection::InTransaction() const
{
    return d->open && d->engine->InTransaction();
}

quint64 Connection::TransactionsBegun() const
{
    return d->begun;
}

// Changes with each opening, attach and detach, so a caller can tell whether something it derived
// from the connection's schemas is still of the same state.
quint64 Connection::Serial() const
{
    return d->open ? d->serial : 0;
}

// The mark can also move without any write, for instance when the statement cache starts over.
// That costs the caller a needless read but never hides a change.
quint64 Connection::ChangeMark()
{
    d->requireOpen();
    // A rollback undoes writes the engine counted: it moves the mark too.
    return d->engine->ChangeMark() + d->oublis;
}

void Connection::LeaveUnmarked(const QString& schema, const QString& table)
{
    d->requireOpen();
    d->engine->LeaveUnmarked(schema, table);
}

// Ignored on a closed connection. No copy is kept here, so an Open() that changes the kind of
// engine does not carry it over, and it has to be set again.
void Connection::SetPulse(std::function<void()> pulse)
{
    if (d->open)
        d->engine->SetPulse(std::move(pulse));
}

void Connection::SetCacheKiB(int kib)
{
    if (d->open)
        d->engine->SetCacheKiB(kib);
}

Engine& Connection::Driver() const
{
    d->requireOpen();
    return *d->engine;
}

// Null on a closed connection or a server. The handle belongs to the engine and must not be closed
// or used after Close().
sqlite3* Connection::Handle() const
{
    return d->open && !d->server ? static_cast<sqlite3*>(d->engine->NativeHandle()) : nullptr;
}

void Connection::ReleaseMemory()
{
    if (d->open)
        d->engine->ReleaseMemory();
}

void Connection::BackupTo(const QString& file, const std::function<void(qint64, qint64)>& progress)
{
    d->requireOpen();
    d->engine->BackupTo(file, progress);
}

// Gives -1 on a closed connection, which keeps it apart from an empty file.
qint64 Connection::FileSize()
{
    return d->open ? d->engine->FileSize() : -1;
}

bool Connection::ReadFile(qint64 at, char* into, int n)
{
    return d->open && d->engine->ReadFile(at, into, n);
}

void Connection::SetWriteGuard(WriteGuard guard)
{
    d->requireOpen();
    d->ecritures.guard = std::move(guard);
    d->installeEcritures();
}

bool Connection::HasWriteGuard() const
{
    return d->open && d->ecritures.guard;
}

// The release is asked again at each write to the schema, so it should answer true quickly once
// its work is done. An empty function ends the hold.
void Connection::HoldWrites(const QString& schema, std::function<bool()> release)
{
    d->requireOpen();
    d->ecritures.retenu = schema;
    d->ecritures.liberation = std::move(release);
    d->installeEcritures();
}

// Can be set before Open(): the copy kept here is given to each engine the connection takes later,
// and Close() does not drop it. The prompt below works in the same way.
void Connection::SetChangeListener(Engine::ChangeListener listener)
{
    d->auditeur = std::move(listener);
    d->engine->SetChangeListener(d->auditeur);
}

void Connection::SetHeldPrompt(HeldPrompt prompt)
{
    d->attente = std::move(prompt);
    d->engine->SetHeldPrompt(d->attente);
}

}  // namespace adodb
