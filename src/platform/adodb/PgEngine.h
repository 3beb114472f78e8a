#pragma once
// The engine of a cellar on a PostgreSQL server (Engine.h), shared by the
// files that make it, best read in this order: PgEngine.cpp (opening, the
// session, transactions, the change mark), PgStatement.cpp (the program's SQL
// in the server's words; statements prepared, run and read), PgCatalog.cpp
// (tables, keys and declared types read from the server's catalog, kept until
// a schema changes), PgNotices.cpp (changes: the tables' marks and the
// listener), PgBulk.cpp (many rows in few round trips: QueryEach,
// InsertRows by COPY, UpdateRows). Nothing outside them includes it.
#include <libpq-fe.h>

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/SchemaWork.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Wire.h"
#include "platform/vb/Error.h"

namespace adodb::pgengine {

inline constexpr const char* kPgSource = "adodb.Connection";

using namespace pg::wire;

bool isInteger(Oid t);
bool isReal(Oid t);
bool isText(Oid t);
// Types read in binary form; a statement giving any other is read in text form.
bool readsInBinary(Oid t);
[[noreturn]] void refuse(const QString& description);
// The program's SQL in the server's words: `?` and `?N` markers become `$n`
// (a plain `?` takes the number after the largest so far, as the file engine
// counts), quoted names the server's lower-case ones (not a collation's);
// quotes, comments and dollar-quoted texts are left as written. marker, when
// given, writes the n-th value in place of `$n`.
QString serverSql(const QString& sql, const std::function<QString(int)>& marker = {});
// The first word of a statement, in capitals.
QString firstWord(const QString& sql);
// Whether a statement only reads (SELECT, VALUES, SHOW, EXPLAIN, a WITH that writes nothing).
bool readsOnly(const QString& sql);
// The number of values a statement of the program's SQL takes (its largest marker).
int valuesOf(const QString& sql);
// The table a write names after its first words ("INSERT INTO", "UPDATE",
// "DELETE FROM", "CREATE TABLE"...), without quotes or schema.
QString writtenTable(const QString& sql);
// The dialect's pieces.
QString pgParameterMarker(int n);
QString textEqual(const QString& a, const QString& b);
QString textOrder(const QString& term, bool descending);
QString binaryEqual(const QString& a, const QString& b);

class PgEngine;

class PgStatement final : public Statement {
public:
    PgStatement(PgEngine& engine, const QString& sql, const char* source, bool returnsId);
    ~PgStatement() override { clear(); }

    int ParameterCount() const override { return int(m_values.size()); }
    void Bind(int n, const QVariant& v, QByteArray* keep) override
    {
        pg::Param& p = param(n);
        if (m_describedYet)
            p = valueFor(v, m_described.parameters[size_t(n - 1)]);
        else
            m_pending[size_t(n - 1)] = v;
        // The recordset keeps a row it added from these bytes, unread.
        if (keep && v.typeId() == QMetaType::QString)
            *keep = v.toString().toUtf8();
    }
    void BindInteger(int n, qint64 v) override
    {
        pg::Param& p = param(n);
        p = {};
        p.data = QByteArray::number(v);
        if (!m_describedYet)
            m_pending[size_t(n - 1)] = QVariant(v);
    }
    void BindNull(int n) override
    {
        pg::Param& p = param(n);
        p = {};
        p.null = true;
        if (!m_describedYet)
            m_pending[size_t(n - 1)] = QVariant();
    }
    bool Step() override;
    void Reset(bool clearValues) override
    {
        clear();
        if (clearValues) {
            for (pg::Param& p : m_values)
                p = pg::Param{QByteArray(), true, false};
            for (QVariant& v : m_pending)
                v = QVariant();
        }
    }
    bool Busy() const override { return m_run; }
    // A value as it is sent for a value of that type.
    static pg::Param valueFor(const QVariant& v, Oid type)
    {
        pg::Param p = pg::ParamOf(v);
        if (p.null)
            return p;
        // A number with a fraction for an integer: rounded half to even, as
        // the program's own conversions do (the server would refuse the text).
        if (isInteger(type) && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)) {
            const double d = v.toDouble();
            if (std::isfinite(d))
                p.data = QByteArray::number(qint64(std::nearbyint(d)));
        } else if (type == kBytea && !p.binary) {
            p.binary = true;  // a text for bytes: its UTF-8 bytes
        }
        return p;
    }
    // Whether a value's form hangs on the type it is sent for (a fraction
    // for a whole number, a text for bytes): sent once its type is known. A
    // number written as plain digits goes alike to any column.
    static bool formHangsOnType(const QVariant& v)
    {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const QByteArray t = pg::NumberText(v.toDouble());
            const qsizetype debut = t.startsWith('-') ? 1 : 0;
            return t.size() == debut || t.size() > 18 ||
                   !std::all_of(t.cbegin() + debut, t.cend(), [](char c) { return c >= '0' && c <= '9'; });
        }
        return v.typeId() == QMetaType::QString && v.toString().contains(u'\\');
    }
    bool ReadOnly() const override { return m_readOnly; }
    void RealsForRealColumns(bool yes) override { m_realsForReals = yes; }
    // The statement described by the server (prepared now when it was not),
    // its values then taking the form of their types.
    void Describe();
    // The values bound, as they are sent, and their types; whether results come in binary.
    const std::vector<pg::Param>& Values() const { return m_values; }
    const std::vector<unsigned>& ValueTypes() const { return m_described.parameters; }
    bool Binary() const { return m_binary; }
    // A result of this statement's text run by the connection elsewhere,
    // taken over: its rows are stepped as the statement's own.
    void Adopt(PGresult* r)
    {
        clear();
        m_result = r;
        m_run = true;
    }
    int ColumnCount() const override
    {
        if (!m_result)
            const_cast<PgStatement*>(this)->Describe();
        return m_result ? PQnfields(m_result) : int(m_described.columns.size());
    }
    QString ColumnName(int i) const override
    {
        if (!m_result)
            const_cast<PgStatement*>(this)->Describe();
        return m_result ? QString::fromUtf8(PQfname(m_result, i)) : m_described.columns[size_t(i)].name;
    }
    QString DeclaredType(int i) const override;
    ValueType Type(int i) const override
    {
        if (null(i))
            return ValueType::Null;
        const Oid t = type(i);
        if (isInteger(t) || t == kBool)
            return ValueType::Integer;
        if (isReal(t))
            return ValueType::Real;
        if (t == kBytea)
            return ValueType::Blob;
        return ValueType::Text;
    }
    qint64 Integer(int i) const override;
    double Real(int i) const override;
    QByteArrayView Bytes(int i) const override;
    QString Traced() const override
    {
        QString t = m_sql;
        for (int i = int(m_values.size()); i >= 1; --i) {
            const pg::Param& p = m_describedYet ? m_values[size_t(i - 1)] : pg::ParamOf(m_pending[size_t(i - 1)]);
            const QString v = p.null     ? QStringLiteral("NULL")
                              : p.binary ? QStringLiteral("<%1 bytes>").arg(p.data.size())
                                         : u'\'' + QString::fromUtf8(p.data) + u'\'';
            t.replace(u'$' + QString::number(i), v);
        }
        return t;
    }

private:
    pg::Param& param(int n)
    {
        if (n < 1 || size_t(n) > m_values.size())
            throw vb::Error(vb::ErrDbSyntax, QStringLiteral("No value %1 in this statement.").arg(n),
                            QString::fromLatin1(m_source));
        return m_values[size_t(n - 1)];
    }
    void described();
    PGresult* prepareAndRun();
    // The result of this read sent ahead with the same values, when it was.
    PGresult* takenAhead();
    void clear()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_run = false;
        m_row = -1;
        m_scratch.clear();
    }
    bool null(int i) const { return !m_result || m_row < 0 || PQgetisnull(m_result, m_row, i); }
    Oid type(int i) const { return m_result ? PQftype(m_result, i) : 0; }
    const char* raw(int i) const { return PQgetvalue(m_result, m_row, i); }
    int length(int i) const { return PQgetlength(m_result, m_row, i); }

    PgEngine& m_engine;
    QString m_sql;
    const char* m_source;
    pg::Prepared m_described;
    bool m_describedYet = false;  // a read not prepared yet is prepared with its first run
    std::vector<pg::Param> m_values;
    std::vector<QVariant> m_pending;  // the values bound while not described
    bool m_binary = true;
    bool m_readOnly = false;
    bool m_design = false;
    bool m_returnsId = false;  // the RETURNING the engine added: the id, not rows
    bool m_guarded = false;    // a write the connection's write guard decides on
    bool m_realsForReals = false;  // its real numbers go to columns of real types (RealsForRealColumns)
    WriteKind m_kind = WriteKind::Update;
    QString m_table;
    PGresult* m_result = nullptr;
    bool m_run = false;
    int m_row = -1;
    mutable QHash<int, QByteArray> m_scratch;  // a column's value in text form
};

class PgEngine final : public Engine {
public:
    ~PgEngine() override { Close(); }

    QString Name() const override { return QStringLiteral("PostgreSQL"); }
    QString Version() const override
    {
        const char* v = m_cnx.Handle() ? PQparameterStatus(m_cnx.Handle(), "server_version") : nullptr;
        return v ? QString::fromLatin1(v).section(u' ', 0, 0) : QString();
    }
    bool Has(Feature f) const override { return PgEngineHas(f); }
    SchemaWork& CatalogWork() override { return ServerSchemaWork(); }
    const Dialect& Sql() const override
    {
        static const Dialect d{.parameter = pgParameterMarker,
                               .nullSafeEqual = QStringLiteral("IS NOT DISTINCT FROM"),
                               .rowId = QString(),
                               .orderOnly = QString(),
                               .noIndex = QString(),
                               .textEqual = textEqual,
                               .textOrder = textOrder,
                               .binaryEqual = binaryEqual,
                               .returning = QStringLiteral(" RETURNING %1"),
                               .arrays = true};
        return d;
    }

    void Open(const QString& address, bool) override;
    void Start() override
    {
        startSession();
        m_started = true;
    }
    void Close() override;
    bool IsOpen() const override { return m_cnx.IsOpen(); }
    bool IsLost() const override { return m_cnx.IsLost(); }

    void Attach(const QString&, const QString&) override
    {
        refuse(QStringLiteral("A cellar on a server links no other file: the settings stay in the local "
                              "front database."));
    }
    void Detach(const QString& alias) override { Attach({}, alias); }
    QString AttachedFile(const QString&) const override { return {}; }
    QStringList Schemas() override { return {m_schema}; }

    std::unique_ptr<Statement> Prepare(const QString& sql, const char* source) override;

    void Begin() override
    {
        m_marksRead = false;
        raised([this] { m_cnx.Begin(); });
    }
    // A turn is a lock of the session (pg/CellarLock.h), taken before the
    // transaction begins; kept while no other session waits for it.
    bool BeginInTurn(const QString& name) override;
    void LeaveTurn(const QString& name) override;
    void SetLockWait(int ms) override;
    void Commit() override
    {
        m_marksRead = false;
        raised([this] { m_cnx.Commit(); }, true);
    }
    // Plain writes that return nothing, sent with the COMMIT.
    bool CommitAfter(const std::vector<Reading>& writes) override;
    void Rollback() override
    {
        // A change of the schema undone: what was read since is forgotten.
        m_tables.clear();
        m_byNumber.clear();
        m_uniquesRead = false;
        m_marksRead = false;
        raised([this] { m_cnx.Rollback(); });
    }
    bool InTransaction() const override { return m_cnx.InTransaction(); }

    qint64 LastInsertId() const override { return m_lastId; }
    qint64 Changes() const override { return m_changes; }
    quint64 TotalChanges() const override { return m_total; }
    // The server's write-ahead insert position moves with every commit on it (this
    // cellar's or another's: a move without a change only costs a read);
    // this connection's own writes are counted as well, seen before commit.
    quint64 ChangeMark() override
    {
        // A reading that asks it begins anew: the tables' marks are read again too.
        m_marksRead = false;
        // The commit of a change writes its own record: the position moves with it.
        const QVariant lsn = raised([this] {
            return m_cnx.Read(QStringLiteral("SELECT (pg_current_wal_insert_lsn() - '0/0')::bigint"))
                .rows.front()
                .value(0);
        });
        return quint64(lsn.toLongLong()) + m_total;
    }

    bool FindTable(const QString& schema, const QString& name, StoredTable& out) override;

    // Every table's unique keys are read at once, at the first need, and kept
    // until this connection changes a schema.
    std::vector<StoredUnique> UniqueKeys(const QString&, const QString& table,
                                         const std::vector<StoredColumn>& columns) override;

    // One statement for all the sets: the query joined, set by set, to the
    // arrays of their values (its markers naming the arrays' columns), each
    // row tagged with its set's place (a set's rows in the query's own
    // order: the join runs the query for each set in turn). Types without an
    // array form here: the query once for each set, all sent together.
    bool QueryEach(const QString& sql, const std::vector<QVariantList>& values,
                   std::vector<std::vector<QVariantList>>& rows) override;

    bool EachInOne(const QString& sql, PgStatement& st, const std::vector<std::vector<pg::Param>>& sets,
                   std::vector<std::vector<QVariantList>>& rows);
    // The array element type a value of this type is sent as; nullptr for
    // types whose text form is not written in an array here.
    static const char* arrayElement(unsigned t);

    // Rows without their ids asked for go by COPY; with them, by INSERTs of
    // many rows each, their ids returned in the rows' order.
    bool InsertRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows,
                    std::vector<qint64>* ids) override;

    // By one UPDATE for many rows, joined to their new values; the first
    // row's values take the columns' types (the others follow them).
    bool UpdateRows(const QString& table, const QString& key, const QStringList& columns,
                    const std::vector<QVariantList>& rows) override;

    // Sent in pipeline mode (pg::Connection::SendAhead), up to the first
    // that goes as usual: one new to the connection whose values' form hangs
    // on their types, or no read. They serve until the event loop runs again.
    void ReadAhead(const std::vector<Reading>& reads) override;

    void SetWriteGuard(WriteGuard guard) override { m_guard = std::move(guard); }

    bool HoldCellar(bool exclusive, bool wait) override;
    void ReleaseCellar(bool exclusive) override;
    int DesignVersion(int stored) const override;
    bool UpgradeDesign(DesignStep step) override;
    void CompactInto(const QString&) override
    {
        refuse(QStringLiteral("A cellar on a server is not compacted into a file."));
    }
    bool Upkeep() override;
    void OwnersUpkeep() override;
    QStringList HoldersOfLastWait() override;
    void SetHeldPrompt(HeldPrompt prompt) override { m_heldPrompt = std::move(prompt); }
    QStringList HoldersOfCellar() override;
    void EnsureIndex(const QString& table, const QString& name, const QStringList& columns) override;
    std::optional<qint64> Numbering(const QString& table) override;
    void NumberPast(const QString& table, qint64 reached) override;
    void ReleaseMemory() override {}

    void BackupTo(const QString&, const std::function<void(qint64, qint64)>&) override
    {
        refuse(QStringLiteral("A cellar on a server is not copied to a file by this connection."));
    }
    qint64 FileSize() override { return -1; }
    bool ReadFile(qint64, char*, int) override { return false; }
    void* NativeHandle() const override { return m_cnx.Handle(); }

    // Others' changes: while a listener is set, the tables' marks are read
    // aside every kWatchMs, outside this session's transactions, and the
    // tables whose marks another session moved are told.
    void SetChangeListener(ChangeListener listener) override;
    static constexpr int kWatchMs = 2000;

    // For the statements.
    pg::Connection& Cnx() { return m_cnx; }
    const WriteGuard& Guard() const { return m_guard; }
    void Wrote(qint64 rows, qint64 id, bool hasId, const QString& table)
    {
        m_changes = rows;
        m_total += quint64(std::max<qint64>(rows, 0));
        if (hasId)
            m_lastId = id;
        if (rows <= 0)
            return;
        m_marksRead = false;
        // A table's own mark moves with the change; a write naming none, every one.
        if (table.isEmpty())
            ++m_markFloor;
    }

    // The server's marks of the tables, read in one statement before their
    // rows (a change committed meanwhile moves a mark at its commit); a
    // schema changed by this connection, or the connection lost, moves every
    // table's mark.
    std::optional<std::vector<quint64>> TableMarks(const QStringList& tables) override;
    // The declared type of a table's column by their numbers; null when unknown.
    QString DeclaredOf(Oid table, int number);

    // f's errors under the engine's source; f refused outside a transaction
    // as HeldByAnotherSession (it left nothing) run again when the held
    // prompt says so (heldAgain).
    template <class F> auto raised(F f, bool write = false) -> decltype(f())
    {
        for (;;) {
            try {
                return f();
            } catch (pg::Error& e) {
                e.source = QString::fromLatin1(kPgSource);
                e.write = e.write || write;
                if (!heldAgain(e))
                    throw;
            }
        }
    }
    // The same, never run again: for a lock whose caller asks its own
    // question when it is not had (the cellar held, a turn).
    template <class F> auto raisedAsIs(F f) -> decltype(f())
    {
        try {
            return f();
        } catch (pg::Error& e) {
            e.source = QString::fromLatin1(kPgSource);
            throw;
        }
    }
    // Refused as HeldByAnotherSession outside a transaction: whether to run
    // it again, as the held prompt answers (GiveUp marks e told). The reads
    // sent ahead after it were stopped by it: each runs on its own.
    bool heldAgain(pg::Error& e);

    // An address without its password, for messages.
    static QString Redacted(const QString& address)
    {
        static const QRegularExpression password(QStringLiteral("(//[^:@/]*):[^@/]*@"));
        QString a = address;
        return a.replace(password, QStringLiteral("\\1@"));
    }

private:
    // The session's settings and the marks known, at the opening and at each one again.
    void startSession();
    // Lost: what others changed meanwhile is not known; the listener hears
    // it (no table named) from the event loop.
    void lost();
    // The marks read aside and the socket watched, for the listener.
    void watch();
    void stopWatching();
    void poll();
    void takeMarks();

    struct Table {
        StoredTable stored;
        QString key;  // the integer primary key column, "" when none
        bool owned = false;  // this connection's role owns it (or is a member of its owner)
        QHash<QString, QString> types;  // each column's type in the server's words, once asked
    };

    // A write of many rows is put to the write guard as one statement is.
    void mayWrite(WriteKind kind, const QString& table);
    // The references' checks of the rows a transaction writes many at a time
    // find each parent row by its key.
    void checksByKey();
    // Rows a statement of many takes. The server describes each prepared
    // statement's values in one message, which libpq refuses past 30,000
    // bytes (4 a value) by dropping the connection: 7,000 values at most.
    static size_t perStatement(qsizetype columns) { return size_t(std::clamp<qsizetype>(7000 / std::max<qsizetype>(columns, 1), 1, 1000)); }
    // "$a,$b,..." for the n values after the first `before`.
    static QString markers(int before, int n);
    // The types of a table's columns by their server names.
    QHash<QString, QString> columnTypes(const QString& name);

    // What was read of the schema, forgotten when this connection may have changed it.
    void forgetChangedDesign();

    const Table* table(const QString& name);

    QString keyOf(const QString& table);

    pg::Connection m_cnx;
    QString m_schema;
    WriteGuard m_guard;
    HeldPrompt m_heldPrompt;
    qint64 m_lastId = 0;
    qint64 m_changes = 0;
    quint64 m_total = 0;
    QHash<QString, Table> m_tables;
    QHash<Oid, QHash<int, QString>> m_byNumber;
    // Each table's unique indexes (their id, key count, terms and collations), by its server name.
    QHash<QString, std::vector<QVariantList>> m_uniques;
    bool m_uniquesRead = false;
    quint64 m_designRuns = 0;
    quint64 m_checksByKey = 0;  // the transaction (TransactionsBegun) they were set for
    ChangeListener m_listener;
    bool m_started = false;  // the session made (Start): made again when opened again
    QObject m_context;       // what the listener's calls from the event loop belong to
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_timer;
    // What moves every table's mark: a connection lost, a schema this
    // connection changed (at m_markDesigns of its design runs).
    quint64 m_markFloor = 0, m_markDesigns = 0;
    // The marks last read for the lists, while they may serve again.
    QHash<QString, qint64> m_marks;
    bool m_marksRead = false;
    // Whether the cellar keeps the log of changes (pg/Schema.h), as last
    // found under m_logDesigns of this connection's design runs.
    bool m_hasLog = false, m_logKnown = false;
    quint64 m_logDesigns = 0;
    // Each table's mark as others moved it, as the listener last knew it.
    QHash<QString, qint64> m_seen;

    // Whether the marks read aside found the log grown, and whether the
    // reading aside under way is its fold.
    bool m_foldDue = false, m_foldAside = false;
    // The design the marks read aside last found.
    int m_seenDesign = 0;

    // The marks read (pg::MarksQuery): each table's, those others moved, the
    // rows of the log, the cellar's design.
    struct Marks {
        QHash<QString, qint64> all, others;
        qint64 logRows = 0;
        int design = 0;
    };
    static Marks marksOf(const pg::Result& r);
    // Raises Fault::NewerDesign for a design past this release's.
    static void refuseNewer(int design);
    // Read now; the log folded when it grew past its bound.
    Marks readMarks();
    void checkLog();
    void knowMarks();
    void told(const pg::Result& r);
};

}  // namespace adodb::pgengine
