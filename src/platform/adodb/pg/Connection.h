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

namespace adodb::pg {

struct Result {
    QStringList columns;
    std::vector<QVariantList> rows;
    qint64 affected = 0;  // rows an INSERT, UPDATE or DELETE changed
};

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

private:
    pg_conn* live() const;
    void* checked(void* result, const QString& sql) const;
    pg_conn* m_conn = nullptr;
    bool m_retrying = false;
    int m_named = 0;                        // statements named so far: names are never reused
    QHash<QString, QByteArray> m_prepared;  // statement text -> its name on the server
};

// Runs work inside the connection's open transaction, or in one of its own,
// committed at the end and rolled back when work raises.
void RunInTransaction(Connection& cnx, const std::function<void()>& work);

}  // namespace adodb::pg
