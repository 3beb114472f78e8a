/*
 * Checks that jetCompare, its UTF-8 form and the sort keys all give the same text order, and that
 * SQLite follows it through the JETTEXT collation. Letters are first compared without case,
 * accents or trailing blanks, and accents then settle ties. Fixed pairs state the expected signs,
 * and random texts hold the keys against the comparison. The last two tests open a database to
 * check sorting, equality and a unique index. A change to one form of the comparison has to be
 * made in the others as well.
 */
#include <gtest/gtest.h>
#include <random>

#include <QtCore/QTemporaryDir>
#include <algorithm>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

using adodb::jetCompare;
using namespace Qt::StringLiterals;

namespace {

int sign(int v)
{
    // Only the sign of a comparison has meaning, and the forms may return different magnitudes: -7
    // gives 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

struct Pair {
    const char16_t* a;
    const char16_t* b;
    int expected;  // sign of a compared with b
};

// Each pair is listed once, as the test also runs it reversed. "côte" against "cote" ties on the
// folded letters, so the accent decides and gives 1. Against "Coteau" the folded "cote" is only a
// beginning of "coteau", so the result is -1 before any accent counts.
const Pair kPairs[] = {
    {u"MÉDOC", u"médoc  ", 0},  // case and trailing blanks ignored
    {u"Médoc", u"MÉDOC", 0},
    {u"Medoc", u"Médoc", -1},   // accents count for equality...
    {u"Médoc", u"Medocs", -1},  // ...but order follows the folded letters first
    {u"Échézeaux", u"F", -1},   // among the E's, not after Z
    {u"Échézeaux", u"Ecarlate", 1},
    {u"Échézeaux", u"Echezeaux", 1},  // tie on folded text: the accented one after
    {u"côte", u"cote", 1},
    {u"côte", u"Coteau", -1},
    {u" Médoc", u"Médoc", -1},  // leading blanks do count
    {u"", u"   ", 0},
    {u"abc", u"ABD", -1},
    {u"abc", u"ab", 1},
    {u"Straße", u"Strasse", 1},  // ß sorts as "ss", stays distinct
    {u"Straße", u"Strasst", -1},
    {u"Œuvre", u"oeuvre", 1},
    {u"Œuvre", u"OEUVRF", -1},
    {u"Ñandú", u"ñANDÚ", 0},
    {u"Ñandú", u"Nandu", 1},
    {u"Ñandú", u"Nandv", -1},
    {u"çà", u"ÇÀ", 0},
    {u"Ørsted", u"Orsteds", -1},
    {u"l·l", u"L·L", 0},
    {u"Ελλάδα", u"ΕΛΛΆΔΑ", 0},  // beyond Latin: case still folded
};

}  // namespace

TEST(Collation, PairsInBothDirections)
{
    for (const Pair& p : kPairs) {
        const QString a = QString::fromUtf16(p.a);
        const QString b = QString::fromUtf16(p.b);
        EXPECT_EQ(sign(jetCompare(a, b)), p.expected) << a.toStdString() << " vs " << b.toStdString();
        EXPECT_EQ(sign(jetCompare(b, a)), -p.expected) << b.toStdString() << " vs " << a.toStdString();
        // The arrays are named so that the pointers passed below stay valid. Lengths are in bytes,
        // not letters: "Médoc" has 5 letters but 6 bytes.
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        EXPECT_EQ(sign(adodb::jetCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
                  p.expected)
            << "utf-8: " << a.toStdString() << " vs " << b.toStdString();
        // Keys are compared as plain code point strings, so every rule of the order has to be in
        // the key itself.
        EXPECT_EQ(sign(adodb::jetSortKey(a).compare(adodb::jetSortKey(b))), p.expected)
            << "key: " << a.toStdString() << " vs " << b.toStdString();
    }
}

// Sort keys order random texts as the comparison does: case, accents, blanks
// inside and trailing, digits, expanding letters, combining marks, letters
// beyond Latin and beyond the 16-bit plane.
TEST(Collation, SortKeysOrderAsTheComparison)
{
    const QStringList lettres = {u"a"_s, u"A"_s,          u"b"_s, u"é"_s, u"E"_s, u"e"_s,      u"É"_s,
                                 u"ß"_s, u"s"_s,          u"S"_s, u"œ"_s, u"o"_s, u"Œ"_s,      u" "_s,
                                 u"0"_s, u"9"_s,          u"1"_s, u"'"_s, u"-"_s, u"\u0301"_s, u"Ω"_s,
                                 u"ω"_s, u"\U0001F377"_s, u"ñ"_s, u"N"_s};
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Taking
    // remainders avoids the standard distributions, whose results differ between libraries.
    std::mt19937 alea(55);
    // The empty text and texts of blanks alone are put in by hand, since they must all compare
    // equal.
    QStringList textes = {QString(), u" "_s, u"   "_s};
    for (int i = 0; i < 400; ++i) {
        QString t;
        // Lengths run from 0 to 6; short texts made from few letters often come out equal or
        // nearly so, where the rules are hardest.
        const int n = int(alea() % 7);
        for (int k = 0; k < n; ++k)
            t += lettres[qsizetype(alea() % lettres.size())];
        textes << t;
    }
    std::vector<std::u32string> cles;
    for (const QString& t : textes)
        cles.push_back(adodb::jetSortKey(t));
    // Each text meets every other and itself, in both directions: 403 texts make 162,409
    // comparisons. The assertion stops at the first mismatch.
    for (qsizetype i = 0; i < textes.size(); ++i)
        for (qsizetype j = 0; j < textes.size(); ++j)
            ASSERT_EQ(sign(cles[size_t(i)].compare(cles[size_t(j)])), sign(jetCompare(textes[i], textes[j])))
                << textes[i].toStdString() << " / " << textes[j].toStdString();
}

TEST(Collation, SortIsATotalOrderAgreeingWithSql)
{
    QStringList words = {u"Zinfandel"_s, u"échalote"_s, u"Eden"_s,  u"ÉDEN"_s,   u"eden  "_s,  u"Édenté"_s,
                         u"F"_s,         u"Ecole"_s,    u"école"_s, u"Straße"_s, u"strasse"_s, u"Strasst"_s,
                         u"Äpfel"_s,     u"apfel"_s,    u"Apfel"_s, u"Azur"_s,   u"Œil"_s,     u"oeil"_s};
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return jetCompare(a, b) < 0; });
    // Every later word is checked, not just the next one: a comparison that is not transitive
    // could pass between neighbours and still fail further apart.
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        for (qsizetype j = i + 1; j < words.size(); ++j)
            EXPECT_LE(jetCompare(words[i], words[j]), 0)
                << words[i].toStdString() << " / " << words[j].toStdString();
    EXPECT_LT(words.indexOf(u"échalote"_s), words.indexOf(u"F"_s));
    EXPECT_GT(words.indexOf(u"échalote"_s), words.indexOf(u"Azur"_s));

    // The engine sorts the same way through the registered collation.
    QTemporaryDir dir;
    adodb::Connection cnx;
    cnx.Open(dir.filePath(u"c.db"_s), true);
    cnx.Execute(u"CREATE TABLE T (v TEXT COLLATE JETTEXT)"_s);
    for (const QString& w : std::as_const(words))
        cnx.Execute(u"INSERT INTO T VALUES (?)"_s, {w});
    const auto rows = cnx.Query(u"SELECT v FROM T ORDER BY v"_s);
    ASSERT_EQ(rows.size(), size_t(words.size()));
    // Rows are checked against each other and not against the sorted list, because texts that
    // compare equal, such as "Eden" and "eden  ", may come back in either order.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        EXPECT_LE(jetCompare(rows[i][0].toString(), rows[i + 1][0].toString()), 0);
    // "Eden" and "eden  " match; "ÉDEN" does not, because its accent makes it a different text.
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM T WHERE v = ?"_s, {u"EDEN"_s}).toInt(), 2);
}

TEST(Collation, UniqueIndexRefusesCaseAndPaddingVariants)
{
    QTemporaryDir dir;
    adodb::Connection cnx;
    cnx.Open(dir.filePath(u"c.db"_s), true);
    cnx.Execute(u"CREATE TABLE T (v TEXT COLLATE JETTEXT)"_s);
    // The index names no collation, so it takes the column's JETTEXT; that is what makes the
    // variants below duplicates.
    cnx.Execute(u"CREATE UNIQUE INDEX T_v ON T (v)"_s);
    cnx.Execute(u"INSERT INTO T VALUES (?)"_s, {u"Médoc"_s});
    for (const QString& v : {u"MÉDOC"_s, u"médoc   "_s}) {
        try {
            cnx.Execute(u"INSERT INTO T VALUES (?)"_s, {v});
            // Reached only if the insert was accepted. The failure is not fatal, so the other
            // variant is still tried.
            ADD_FAILURE() << "accepted " << v.toStdString();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, vb::ErrDbIntegrity);
        }
    }
    cnx.Execute(u"INSERT INTO T VALUES (?)"_s, {u"Medoc"_s});  // accents make it another text
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM T"_s).toInt(), 2);
}
