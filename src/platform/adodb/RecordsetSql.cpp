/*
 * Takes the text a recordset is opened on apart by pattern and by character scan, without a full
 * SQL parser, and raises the recordset's errors. parseSource recognises a single table with an
 * optional tail, splitTail cuts such a tail into condition and order, and orderTerms and
 * columnTerm break an order list down to its columns. Text outside the simple forms is refused
 * through the result, not by an error, so callers must test keyset or the returned bool before
 * using the parts. No state is kept between calls; the patterns are built once.
 */
#include "platform/adodb/RecordsetSql.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <cstdlib>

#include "platform/vb/Error.h"

namespace adodb {
namespace cursor {

namespace {

const QString kSource = QStringLiteral("adodb.Recordset");

}  // namespace

// Does not return: code after a failed check relies on the throw and has no return of its own.
void raise(long number, const QString& description)
{
    throw vb::Error(number, description, kSource);
}

void noCurrentRecord()
{
    raise(vb::ErrNoCurrentRecord,
          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
}

// Quotes inside the name are doubled so that they cannot end it early: a"b becomes "a""b".
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// Takes off one matching pair of brackets or double quotes; the length test keeps a lone quote
// character from counting as both ends.
QString unquote(QString name)
{
    if (name.size() >= 2 &&
        ((name.front() == u'[' && name.back() == u']') || (name.front() == u'"' && name.back() == u'"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// Sets keyset only for a bare table name or a SELECT of all columns from one table, whose rows can
// then be read by id. A column list, an alias or a second table fails the patterns or the tail
// test, and the shape is returned unfilled.
SourceShape parseSource(const QString& source)
{
    SourceShape shape;
    QString src = source.trimmed();
    while (src.endsWith(u';'))
        src.chop(1);
    src = src.trimmed();
    static const QString name = QLatin1String(kName);
    // The captures are read by number here and below, so kName must not contain a capturing group
    // of its own.
    static const QRegularExpression bare(QStringLiteral("^(%1)(?:\\.(%1))?$").arg(name),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression select(
        QStringLiteral("^SELECT\\s+(?:ALL\\s+)?(?:\\*|%1\\.\\*)\\s+FROM\\s+(%1)(?:\\.(%1))?(?:\\s+(.*))?$")
            .arg(name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression tailOk(QStringLiteral("^(WHERE|ORDER\\s+BY)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // These words are looked for anywhere in the tail, even in a subquery or a quoted value, so in
    // doubt a source is refused as a keyset.
    static const QRegularExpression tailBad(
        QStringLiteral("\\b(UNION|INTERSECT|EXCEPT|GROUP\\s+BY|HAVING|JOIN)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    auto take = [&](const QRegularExpressionMatch& m) {
        if (m.captured(2).isEmpty()) {
            shape.table = unquote(m.captured(1));
        } else {
            shape.schema = unquote(m.captured(1));
            shape.table = unquote(m.captured(2));
        }
        // Keeps the brackets or quotes of the source, which schema and table have lost.
        shape.tableAsWritten = m.captured(2).isEmpty() ? m.captured(1) : m.captured(1) + u'.' + m.captured(2);
    };
    QRegularExpressionMatch m = bare.match(src);
    if (m.hasMatch() && !src.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        take(m);
        shape.keyset = true;
        return shape;
    }
    m = select.match(src);
    if (!m.hasMatch())
        return shape;
    const QString tail = m.captured(3).trimmed();
    if (!tail.isEmpty() && (!tailOk.match(tail).hasMatch() || tailBad.match(tail).hasMatch()))
        return shape;
    take(m);
    shape.tail = tail;
    shape.keyset = true;
    return shape;
}

// Expects a tail as parseSource leaves it, in a string other than where and order, which are
// cleared first. "WHERE a = 1 ORDER BY b" gives "a = 1" and "ORDER BY b": the order keeps its
// keywords, the condition does not. On false both are empty.
bool splitTail(const QString& tail, QString& where, QString& order)
{
    where.clear();
    order.clear();
    if (tail.isEmpty())
        return true;
    static const QRegularExpression orderBy(QStringLiteral("ORDER\\s+BY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limit(QStringLiteral("(LIMIT|OFFSET)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Matches only at position i itself; without the anchor the search would run on and find a
    // later keyword, perhaps inside quotes or parentheses.
    const auto at = [&](const QRegularExpression& re, qsizetype i) {
        return re
            .match(tail, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
            .hasMatch();
    };
    int depth = 0;
    qsizetype orderAt = -1;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        const QChar c = tail[i];
        // Quoted text is jumped over so that keywords and parentheses in it do not count. A
        // doubled quote needs no special case: 'it''s' is passed as two quoted parts side by side.
        // A quote left open refuses the tail.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype j = tail.indexOf(close, i + 1);
            if (j < 0)
                return false;
            i = j;
            continue;
        }
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (i == 0 || !tail[i - 1].isLetterOrNumber())) {
            // A row limit outside parentheses refuses the tail, as it belongs to neither part;
            // inside them it is the subquery's own.
            if (at(limit, i))
                return false;
            if (orderAt < 0 && at(orderBy, i))
                orderAt = i;
        }
    }
    const QString head = (orderAt < 0 ? tail : tail.left(orderAt)).trimmed();
    if (!head.isEmpty()) {
        if (!head.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
            return false;
        where = head.mid(5).trimmed();
    }
    if (orderAt >= 0)
        order = tail.mid(orderAt).trimmed();
    return true;
}

// Splits at commas outside quotes and parentheses: "a, f(b, c) DESC" gives "a" and "f(b, c) DESC".
// An empty list gives one empty term.
QStringList orderTerms(const QString& list)
{
    QStringList terms;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= list.size(); ++i) {
        // The loop runs one place past the end, where a made-up comma closes the last term.
        const QChar c = i < list.size() ? list[i] : QChar(u',');
        if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype j = list.indexOf(c == u'[' ? u']' : c, i + 1);
            // After an unclosed quote the scan goes on at the end, so the rest of the list becomes
            // the last term.
            i = j < 0 ? list.size() - 1 : j;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            terms << list.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    return terms;
}

// The list must come without ORDER BY, since the prefix goes before each term: with "+", "a, b
// DESC" becomes "+a, +b DESC".
QString unindexedOrder(const QString& list, const QString& orderOnly)
{
    if (orderOnly.isEmpty())
        return list;
    QStringList terms = orderTerms(list);
    for (QString& t : terms)
        t.prepend(orderOnly);
    return terms.join(QLatin1String(", "));
}

// Accepts a column with at most one qualifier and a direction; on false the outputs are left
// untouched. "t.a desc" gives the column a, the expression t.a and descending true; with no
// direction it is false.
bool columnTerm(const QString& term, QString& column, QString& expression, bool& descending)
{
    static const QRegularExpression re(
        QStringLiteral("^((?:%1\\.)?(%1))(?:\\s+(ASC|DESC))?$").arg(QLatin1String(kName)),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(term);
    if (!m.hasMatch())
        return false;
    expression = m.captured(1);
    column = unquote(m.captured(2));
    descending = m.captured(3).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return true;
}

}  // namespace cursor
}  // namespace adodb
