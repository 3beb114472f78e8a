#pragma once
// The recordset's dealings with the engine: its limits, its errors, the
// statement holders that never leave a read open, and the shape of a source
// ("T" or "SELECT * FROM T [WHERE ...] [ORDER BY ...]"), which decides whether
// the recordset is a keyset that writes or a read-only snapshot.
// Internal to the recordset's parts (Recordset*.cpp).
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "platform/adodb/Engine.h"

namespace adodb {
namespace cursor {

constexpr int kLongText8 = 201;  // long 8-bit text of older files: handled as memo
constexpr int kVariant = 12;     // a column declared without a type
constexpr long kLongSize = 1073741823;
// Rows read ahead by one statement. Each statement outside a transaction
// takes and drops the file's read lock, so a walk reads growing pages.
constexpr int kFirstPage = 32;
constexpr int kRangePage = 512;      // rows by a range of ids
constexpr int kListPage = 256;       // rows by a list of ids (bound values)
constexpr qint64 kRangeSpan = 8192;  // most rows a range read may hold
constexpr int kStatementCache = 64;  // filter, find and write statements kept

// The source of the recordset's errors.
inline constexpr const char* kRecordsetSource = "adodb.Recordset";
[[noreturn]] void raise(long number, const QString& description);
[[noreturn]] void noCurrentRecord();
QString quoteIdent(const QString& name);
// "[Name]" or "\"Name\"" as written in a source, to the bare name.
QString unquote(QString name);

// A statement kept by the recordset (Use resets it after each use, so that
// no read stays open and blocks another connection's write).
struct Stmt {
    std::unique_ptr<Statement> s;
};

struct SourceShape {
    bool keyset = false;
    QString table;   // bare name
    QString schema;  // when written "schema.table"
    QString tableAsWritten;
    QString tail;  // WHERE / ORDER BY part
};

SourceShape parseSource(const QString& source);
// The WHERE and ORDER BY parts of a source's tail, at the top level (not in
// brackets, quotes or parentheses); false when it holds anything else.
bool splitTail(const QString& tail, QString& where, QString& order);
// The terms of an ORDER BY list (without its keywords), each behind
// orderOnly (the dialect's): the order stays (collations too), but the engine
// no longer prefers an index giving that order over the one that finds a
// filter's few rows.
QString unindexedOrder(const QString& list, const QString& orderOnly);
// The terms of an ORDER BY list, at the top level.
QStringList orderTerms(const QString& list);
// A name as a source may write it: [Name], "Name" or Name.
inline constexpr const char* kName = "(?:\\[[^\\]]+\\]|\"(?:[^\"]|\"\")+\"|[\\w$]+)";
// An ORDER BY term that is a column, qualified or not, with its direction:
// the column's bare name, the term without its direction.
bool columnTerm(const QString& term, QString& column, QString& expression, bool& descending);

}  // namespace cursor
using namespace cursor;
}  // namespace adodb
