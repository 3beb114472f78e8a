#pragma once
// The program's text equality and order on the server: two immutable SQL
// functions made from the program's own folds (Collation.h), so the server
// sorts and compares as the program does whatever the database's locale.
//   equal:  kEqualKey(a) = kEqualKey(b)  (case and trailing blanks ignored,
//           accents count); the unique keys on texts are indexes on it;
//   order:  kOrderKey(x), then kEqualKey(x), x taken in the "C" collation
//           (so the keys are in it and compare byte for byte).
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace adodb::pg {

class Connection;

inline constexpr const char* kEqualKey = "vadu_eq_key";
inline constexpr const char* kOrderKey = "vadu_order_key";

// The collation every text column is declared with: the server's own
// comparison ignoring case, accents counting (ICU, strength 2), so that the
// program's plain comparisons and ORDER BY of texts come out as in a data
// file. Its name is the one the program writes after COLLATE. It differs from
// the program's comparison in a few cases (trailing blanks count, a letter
// and its combining-accent spelling are equal, letters beyond the Latin ones
// sort in the Unicode order of the server): unique keys therefore stay on
// kEqualKey, and the layer's own finds and sorts use both keys.
inline constexpr const char* kCollationName = "jettext";
// The CREATE COLLATION statement of it (made when missing).
QString CollationStatement();

// The CREATE OR REPLACE FUNCTION statements of both functions.
QString TextKeyFunctions();

// Makes the collation and both functions on the connection's database, in one
// transaction (the caller's when one is open). Functions made by a program whose folds differ
// are replaced and the indexes built on them rebuilt.
void InstallTextKeys(Connection& cnx);

// SQL for an expression: its equality key, and its ORDER BY terms.
QString EqualKeyOf(const QString& expr);
QString OrderTermsOf(const QString& expr, bool descending = false);
// Both keys the order goes by, as OrderTermsOf writes them (an index on them,
// written alike, gives the order and the keys without working them out).
QStringList OrderKeysOf(const QString& expr);

}  // namespace adodb::pg
