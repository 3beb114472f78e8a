#pragma once
// The SQLite engine's own words, for the parts of the layer that read SQLite
// files directly (the inspection of a file before it is opened, the mode of
// its journal, the workgroup file). Internal to src/platform/adodb.
#include <QtCore/QString>

#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace adodb {

// The fault of one of the engine's result codes (extended or primary).
Fault SqliteFault(int code);
// The error number the layer raises for a result code and its message.
long SqliteErrorNumber(int code, const QString& message);
// The error of a failed call: the engine's words and code, its fault; s,
// when there is one, tells a write from a read.
vb::Error SqliteError(sqlite3* db, int code, const char* source, sqlite3_stmt* s = nullptr);
// A busy file's error names who holds the engine's locks on it, where the system shows them.
void NameHolders(vb::Error& e, sqlite3* db, int code);
// An error of the layer's own (no engine code), or one with a code and its words.
vb::Error LayerError(long number, const QString& description, const char* source, int code = 0,
                     bool write = false);

}  // namespace adodb
