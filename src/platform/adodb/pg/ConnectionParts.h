#pragma once
// What the files of the connection share (Connection.cpp: the link and its
// waits; Values.cpp; Statements.cpp; Transactions.cpp). Internal to this folder.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <libpq-fe.h>

namespace adodb::pg::parts {

// A column of a result in binary form as the program's value.
QVariant value(const PGresult* r, int row, int col);
// A message of libpq's, without its line end.
QString message(const char* m);

}  // namespace adodb::pg::parts
