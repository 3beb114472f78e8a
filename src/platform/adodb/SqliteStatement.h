#pragma once
// The SQLite engine's statements, and the hooks by which its connection
// guards writes and refuses rows numbered past the program's ids (set by
// SqliteEngine.cpp). Internal to src/platform/adodb.
#include <QtCore/QString>
#include <memory>
#include <utility>
#include <vector>
#include <sqlite3.h>

#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"

namespace adodb::sqlite {

QString quoteIdent(const QString& name);

// What the engine asks of each statement it prepares: the write guard (none:
// all let through), and where to note the tables the statement adds rows to.
struct Authorizer {
    WriteGuard guard;
    std::vector<std::pair<QString, QString>>* inserts = nullptr;  // schema, table
};

// The engine asks this for every action of a statement it prepares.
int authorize(void* data, int action, const char* a1, const char* a2, const char* a3, const char*);
const Authorizer& refuseAll();

// Rows the engine numbered past kLargestId (its number set so by another
// program): the statement that made one fails, and no transaction holding
// one commits. Told by the engine's hooks.
struct PastLargest {
    QString table;  // the first of the transaction under way, or of the last refused
    qint64 id = 0;
    bool pending = false;  // one is in the transaction under way
    quint64 made = 0;      // such rows made, a number that only grows
    // Apart: the tables (schema, name) whose writes leave the change mark as
    // it is, and the rows written to them, a number that only grows.
    std::vector<std::pair<QByteArray, QByteArray>> unmarked;
    quint64 unmarkedRows = 0;
};

void rowWritten(void* data, int op, const char* schema, const char* table, sqlite3_int64 id);
int commitAsked(void* data);
void rolledBack(void* data);

// The failure of a write that found no id left for a new row of table: its
// rows numbered up to reached.
vb::Error numberingFull(const QString& table, qint64 reached, const char* source, int code);

class SqliteStatement final : public Statement {
public:
    // design: counts each run of a statement that changes the schema; past:
    // the rows the connection numbered past kLargestId; inserts: the tables
    // the statement adds rows to.
    SqliteStatement(sqlite3* db, sqlite3_stmt* s, const char* source, std::shared_ptr<quint64> design = {},
                    std::shared_ptr<const PastLargest> past = {},
                    std::vector<std::pair<QString, QString>> inserts = {})
        : m_db(db), m_s(s), m_source(source), m_design(std::move(design)), m_past(std::move(past)),
          m_inserts(std::move(inserts))
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(m_s); }

    int ParameterCount() const override { return sqlite3_bind_parameter_count(m_s); }
    void Bind(int n, const QVariant& v, QByteArray* keep) override;
    void BindInteger(int n, qint64 v) override { check(sqlite3_bind_int64(m_s, n, v)); }
    void BindNull(int n) override { check(sqlite3_bind_null(m_s, n)); }
    bool Step() override;
    void Reset(bool clearValues) override;
    bool Busy() const override { return sqlite3_stmt_busy(m_s) != 0; }
    bool ReadOnly() const override { return sqlite3_stmt_readonly(m_s) != 0; }
    int ColumnCount() const override { return sqlite3_column_count(m_s); }
    QString ColumnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(m_s, i)); }
    QString DeclaredType(int i) const override;
    ValueType Type(int i) const override;
    qint64 Integer(int i) const override { return sqlite3_column_int64(m_s, i); }
    double Real(int i) const override { return sqlite3_column_double(m_s, i); }
    QByteArrayView Bytes(int i) const override;
    QString Traced() const override;

private:
    void check(int rc);
    sqlite3* m_db;
    sqlite3_stmt* m_s;
    const char* m_source;
    std::shared_ptr<quint64> m_design;
    std::shared_ptr<const PastLargest> m_past;
    std::vector<std::pair<QString, QString>> m_inserts;
};

}  // namespace adodb::sqlite
