#pragma once
// Values between QVariant and SQLite statements, one convention for the
// whole layer: Booleans as 0 / -1, dates as OLE day numbers, Null as an
// invalid QVariant, an empty text or binary value kept as empty (not Null).
#include <QtCore/QVariant>

struct sqlite3_stmt;

namespace adodb {

QVariant readColumn(sqlite3_stmt* s, int i);
// Binds parameter n (1-based); returns the engine's result code.
int bindValue(sqlite3_stmt* s, int n, const QVariant& v);

}  // namespace adodb
