#pragma once
// Values between QVariant and SQLite statements, one convention for the
// whole layer: Booleans as 0 / -1, dates as OLE day numbers, Null as an
// invalid QVariant, an empty text or binary value kept as empty (not Null).
#include <QtCore/QVariant>

struct sqlite3_stmt;

namespace adodb {

QVariant readColumn(sqlite3_stmt* s, int i);
// v as an integer; an int or a 64-bit integer is read directly, without the
// meta-type system's conversion, which costs more than the rest of a write.
inline qlonglong integerOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong)
        return *static_cast<const qlonglong*>(v.constData());
    if (v.typeId() == QMetaType::Int)
        return *static_cast<const int*>(v.constData());
    return v.toLongLong();
}
// Binds parameter n (1-based); returns the engine's result code. With keep,
// a text's UTF-8 bytes are written there and bound in place: keep must then
// outlive the binding (until the statement's bindings are cleared or
// replaced), and may be reused afterwards.
int bindValue(sqlite3_stmt* s, int n, const QVariant& v, QByteArray* keep = nullptr);
// Binds a text as UTF-8 (an empty text stays empty, not Null); keep as above.
int bindText(sqlite3_stmt* s, int n, QStringView t, QByteArray* keep = nullptr);

// The engine's process-wide settings, made once before its first use: every
// opening of a file calls it first.
void prepareEngine();
// The bytes of a statement's own journal kept in memory before the engine
// moves it to a file.
inline constexpr int kStatementJournalInMemory = 4 << 20;

}  // namespace adodb
