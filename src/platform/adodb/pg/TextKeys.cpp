#include "platform/adodb/pg/TextKeys.h"

#include <vector>

#include "platform/adodb/Collation.h"
#include "platform/adodb/pg/Connection.h"

// Both keys are built with translate(): one character for another, or none.
// ASCII letters go through lower() in the "C" collation first, which touches
// nothing else; letters that fold to two ("ß" to "ss") are replaced before.
// translate() looks each character up from the start of its list, so the
// characters a cellar's names are mostly made of come first, mapped to
// themselves, and the rare ones last.

namespace adodb::pg {

namespace {

struct KeyMap {
    QString from;
    QString to;
    QString dropped;  // after from, with nothing in to: removed
    std::vector<std::pair<QString, QString>> expanded;
};

bool isAsciiUpper(char32_t c)
{
    return c >= 'A' && c <= 'Z';
}

// Every code point a text can hold once, those a cellar's names use most
// first: lower-case letters by frequency, blank, accented letters, digits.
template <class F> void eachCodePoint(F f)
{
    static const QString frequent =
        QString::fromUtf8("eastirnoulcdmphgbvfyzkwxjq 'éèàêâôçîûëïüöùäÿœæ-.,&/()0123456789ÉÈÀÊÂÔÇÎÛËÏÜÖÙÄŒÆ");
    std::vector<bool> seen(0x250, false);
    for (const char32_t c : frequent.toUcs4()) {
        seen[c] = true;
        f(c, true);
    }
    for (char32_t c = 0x20; c < 0x250; ++c)
        if (!seen[c] && (c < 0x7F || c >= 0xA0))
            f(c, true);
    for (char32_t c = 1; c < 0x20; ++c)
        f(c, false);
    for (char32_t c = 0x7F; c < 0xA0; ++c)
        f(c, false);
    for (char32_t c = 0x250; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            f(c, false);
}

// Written where a dollar or backslash would need care: never as itself.
bool plainIdentity(char32_t c)
{
    return c != '\\' && c != '$';
}

QString text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

KeyMap equalMap()
{
    KeyMap m;
    eachCodePoint([&m](char32_t c, bool common) {
        if (isAsciiUpper(c))
            return;
        const char32_t s = jetFoldSecondary(c);
        if (s != c) {
            m.from += text(c);
            m.to += text(s);
        } else if (common && plainIdentity(c)) {
            m.from += text(c);
            m.to += text(c);
        }
    });
    return m;
}

KeyMap orderMap()
{
    KeyMap m;
    eachCodePoint([&m](char32_t c, bool common) {
        if (isAsciiUpper(c))
            return;
        char32_t out[2];
        const int n = jetFoldPrimary(c, out);
        if (n == 0) {
            m.dropped += text(c);
        } else if (n == 2) {
            m.expanded.push_back({text(c), text(out[0]) + text(out[1])});
        } else if (out[0] != c) {
            m.from += text(c);
            m.to += text(out[0]);
        } else if (common && plainIdentity(c)) {
            m.from += text(c);
            m.to += text(c);
        }
    });
    return m;
}

QString literal(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QLatin1String("''"));
    return u'\'' + q + u'\'';
}

// A text of ASCII only (as many bytes as characters) needs lower() alone.
// The argument is taken in the "C" collation: a column's own (kCollationName)
// does not allow the searches replace() makes.
QString body(const KeyMap& m)
{
    QString e = QStringLiteral("rtrim($1 COLLATE \"C\", ' ')");
    for (const auto& [letter, units] : m.expanded)
        e = QStringLiteral("replace(%1, %2, %3)").arg(e, literal(letter), literal(units));
    return QStringLiteral(
               "SELECT CASE WHEN octet_length($1) = char_length($1) THEN lower(rtrim($1 COLLATE \"C\", ' ')) "
               "ELSE translate(lower(%1), %2, %3) END")
        .arg(e, literal(m.from + m.dropped), literal(m.to));
}

// Not STRICT: the server inlines the body into the calling query only then (a
// CASE is not strict), ten times faster than a call; NULL still gives NULL.
QString function(const char* name, const QString& sqlBody)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(text) RETURNS text LANGUAGE sql IMMUTABLE "
                          "PARALLEL SAFE AS $vadu$%2$vadu$")
        .arg(QLatin1String(name), sqlBody);
}

struct Functions {
    QString equal;
    QString order;
};

const Functions& bodies()
{
    static const Functions f{body(equalMap()), body(orderMap())};
    return f;
}

// Makes one function unless it is there as this program makes it; true when
// an older one was replaced.
bool install(Connection& cnx, const char* name, const QString& sqlBody)
{
    const QVariant stored = cnx.Scalar(
        QStringLiteral("SELECT p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE n.nspname = current_schema() AND p.proname = $1"),
        {QString::fromLatin1(name)});
    if (stored.isValid() && stored.toString() == sqlBody)
        return false;
    cnx.ExecuteScript(function(name, sqlBody));
    return stored.isValid();
}

}  // namespace

QString TextKeyFunctions()
{
    return function(kEqualKey, bodies().equal) + QStringLiteral(";\n") + function(kOrderKey, bodies().order) +
           u';';
}

QString CollationStatement()
{
    return QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'und-u-ks-level2', "
                          "deterministic = false)")
        .arg(QLatin1String(kCollationName));
}

void InstallTextKeys(Connection& cnx)
{
    RunInTransaction(cnx, [&cnx] {
        cnx.ExecuteScript(CollationStatement());
        bool replaced = install(cnx, kEqualKey, bodies().equal);
        replaced = install(cnx, kOrderKey, bodies().order) || replaced;
        if (!replaced)
            return;
        // An index keeps the keys it was built with: build it again with the new ones.
        const Result r = cnx.Execute(
            QStringLiteral(
                "SELECT DISTINCT d.objid::regclass::text FROM pg_depend d JOIN pg_class c ON c.oid = "
                "d.objid WHERE d.classid = 'pg_class'::regclass AND c.relkind = 'i' "
                "AND d.refclassid = 'pg_proc'::regclass AND d.refobjid IN ($1::regproc, $2::regproc)"),
            {QString::fromLatin1(kEqualKey), QString::fromLatin1(kOrderKey)});
        for (const QVariantList& row : r.rows)
            cnx.ExecuteScript(QStringLiteral("REINDEX INDEX %1").arg(row.front().toString()));
    });
}

QString EqualKeyOf(const QString& expr)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(kEqualKey), expr);
}

QStringList OrderKeysOf(const QString& expr)
{
    // The argument in "C" makes the keys' own collation "C": no COLLATE around
    // the call, which would keep the planner from taking them from an index.
    const QString arg = QStringLiteral("(%1) COLLATE \"C\"").arg(expr);
    return {QStringLiteral("%1(%2)").arg(QLatin1String(kOrderKey), arg),
            QStringLiteral("%1(%2)").arg(QLatin1String(kEqualKey), arg)};
}

QString OrderTermsOf(const QString& expr, bool descending)
{
    const QLatin1String dir(descending ? " DESC" : "");
    const QStringList keys = OrderKeysOf(expr);
    return keys[0] + dir + QStringLiteral(", ") + keys[1] + dir;
}

}  // namespace adodb::pg
