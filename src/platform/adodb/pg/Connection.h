#pragma once
// One connection to a PostgreSQL database through libpq: statements with bound
// values, prepared once per connection and kept by their text; results read in
// binary; server errors raised as pg::Error with their kind.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <functional>
#include <vector>

#include "platform/adodb/pg/Errors.h"

struct pg_conn;
struct pg_result;

namespace adodb::pg {

struct Result {
    QStringList columns;
    std::vector<QVariantList> rows;
    qint64 affected = 0;  // rows an INSERT, UPDATE or DELETE changed
};

// A statement prepared on the server: its name there, the types of its
// values and of its columns (type numbers of pg_type).
struct Prepared {
    QByteArray name;
    std::vector<unsigned> parameters;
    struct Column {
        QString name;
        unsigned type = 0;
        unsigned table = 0;  // the column's table, 0 for an expression
        int number = 0;      // its number in that table
    };
    std::vector<Column> columns;
    bool design = false;  // may change the schema
};

// A value as it is sent: Null, or its bytes in the server's text form (in the
// C locale), or as they are (binary) for bytes.
struct Param {
    QByteArray data;
    bool null = false;
    bool binary = false;
};
// The program's values (SqliteValue.h's convention: Booleans -1 / 0, dates
// as OLE day numbers, Null an invalid QVariant).
Param ParamOf(const QVariant& v);
// A numeric column's binary value as a double.
double NumericValue(const char* p, int n);

class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // conninfo: libpq's "key=value ..." or a postgresql:// address.
    void Open(const QString& conninfo);
    void Close();
    bool IsOpen() const { return m_conn != nullptr; }
    pg_conn* Handle() const { return m_conn; }
    int ServerVersion() const;  // as 150004

    // Statements without values, several at once (schema scripts).
    void ExecuteScript(const QString& sql);
    // One statement, values bound to $1, $2...: null QVariants are NULL,
    // QByteArray goes as bytes, numbers in the C locale.
    Result Execute(const QString& sql, const QVariantList& values = {});
    // The first value of the first row; invalid when there is no row.
    QVariant Scalar(const QString& sql, const QVariantList& values = {});
    // An INSERT ... RETURNING of one column: the value it returns (the new id).
    qint64 Insert(const QString& sql, const QVariantList& values = {});

    // The program's transactions are serializable: a save that raced another
    // fails with SerializationFailure, to be run again whole.
    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Statements prepared on this connection so far.
    int PreparedCount() const { return int(m_prepared.size()); }
    // Runs of statements that may change the schema (a number that only
    // grows): what was read of the schema under an equal number still holds
    // for this connection's own changes.
    quint64 DesignRuns() const { return m_designs; }

    // The statement of a text, prepared once and kept (prepared and described
    // in one round trip).
    const Prepared& Prepare(const QString& sql);
    // Runs it with its values; results in binary form unless binary is
    // false. The result is the caller's to clear; a failure is raised.
    pg_result* Run(const QString& sql, const std::vector<Param>& values, bool binary = true);
    // A result that went through, else the server's error raised (the
    // result cleared); write marks a statement that changes data.
    pg_result* Checked(pg_result* result, bool write) const;

private:
    pg_conn* live() const;
    pg_result* prepareAndDescribe(pg_conn* c, const QByteArray& name, const QByteArray& sql);
    pg_conn* m_conn = nullptr;
    bool m_retrying = false;
    int m_named = 0;  // statements named so far: names are never reused
    quint64 m_designs = 0;
    QHash<QString, Prepared> m_prepared;  // by statement text
};

// Runs work inside the connection's open transaction, or in one of its own,
// committed at the end and rolled back when work raises.
void RunInTransaction(Connection& cnx, const std::function<void()>& work);

}  // namespace adodb::pg
