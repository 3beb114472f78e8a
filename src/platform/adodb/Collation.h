#pragma once
// The text comparison of the program's database: equal ignoring case and
// trailing blanks (accents count); ordered by the case- and accent-folded text
// first, so accented words sort among their base letters, then accent-sensitive.
#include <QtCore/QStringView>
#include <string>

struct sqlite3;

namespace adodb {

// <0, 0, >0 as a sorts before, equals or after b.
int jetCompare(QStringView a, QStringView b);
inline bool jetEquals(QStringView a, QStringView b)
{
    return jetCompare(a, b) == 0;
}

// A key that orders as jetCompare does, compared as a sequence of code units
// (std::u32string's own comparison): equal keys for equal texts. For sorting
// many texts, each key made once.
std::u32string jetSortKey(QStringView text);

// Same comparison on UTF-8 bytes (what SQLite hands the collation).
int jetCompareUtf8(const char* a, int na, const char* b, int nb);

// The comparison is made of one fold per code point, at two levels; another
// engine builds the same order from them. Case- and accent-folded: the units
// written to out, 0 (a combining accent), 1 or 2 ("ß" gives "ss").
int jetFoldPrimary(char32_t c, char32_t out[2]);
// Case-folded, accents kept: always one unit.
char32_t jetFoldSecondary(char32_t c);

// Registers the collation under kCollation on a connection; returns the SQLite result code.
int registerCollation(sqlite3* db);

}  // namespace adodb
