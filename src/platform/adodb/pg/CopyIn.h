#pragma once
// Rows written in bulk into one table with COPY ... FROM STDIN: many rows
// per round trip, the same values Connection::Execute binds (null QVariants
// NULL, Booleans 0 / -1, numbers in the C locale, QByteArray as bytes).
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

namespace adodb::pg {

class Connection;

class CopyIn {
public:
    // Starts the copy into table's columns (names as the server keeps them).
    CopyIn(Connection& cnx, const QString& table, const QStringList& columns);
    // Unfinished, the copy is abandoned: the server refuses it, and the
    // transaction it ran in with it.
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // One row, a value per column.
    void Row(const QVariantList& values);
    // Ends the copy; the server's refusal of any row raised as pg::Error.
    void Finish();

private:
    void send();
    Connection& m_cnx;
    QByteArray m_buffer;
    bool m_open = false;
};

}  // namespace adodb::pg
