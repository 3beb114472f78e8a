// The server's text equality and order against the program's own comparison.
#include <gtest/gtest.h>

#include "BasePg.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/TextKeys.h"

using namespace adodb::pg;

namespace {

// Accents, ligatures, letters that fold to two, trailing blanks, case, and
// letters beyond Latin-1 (Greek, Cyrillic, a combining accent, a supplementary plane).
const char* const kMots[] = {
    "Margaux",
    "MARGAUX",
    "Margaux  ",
    "margaux",
    "Màrgaux",
    "Margaux-Médoc",
    "Margau",
    "Médoc",
    "MÉDOC",
    "Medoc",
    "medoc ",
    "Me\u0301doc",
    "Médocs",
    "Échézeaux",
    "Echezeaux",
    "Ezechiel",
    "Zinfandel",
    "Z ",
    "Cœur",
    "Coeur",
    "CŒUR",
    "coeur",
    "Cœurs",
    "Cuvée",
    "Straße",
    "STRASSE",
    "strasse",
    "Stras",
    "Strasze",
    "Stra\u1E9Ee",
    "Ærø",
    "aero",
    "Aerø",
    "æble",
    "Øl",
    "Ol",
    "Þórr",
    "Thor",
    "Łódź",
    "Lodz",
    "Ĳssel",
    "ijssel",
    "IJssel",
    "Ñandú",
    "Nandu",
    "İstanbul",
    "ıstanbul",
    "istanbul",
    "ǅemal",
    "ǆemal",
    "Ωμέγα",
    "ωμεγα",
    "ΩΜΈΓΑ",
    "Вино",
    "вино",
    "ВИНО",
    "Ёлка",
    "Елка",
    "µ",
    "μ",
    "ſ",
    "s",
    "1er cru",
    "2e cru",
    "a",
    "A",
    "ab",
    "a b",
    "a-b",
    "Aa",
    "aA",
    "",
    " ",
    "\U0001F377 rouge",
    "\U00010428x",
    "\U00010400x",
    "K",
    "\u212A",
    "O'Neil",
    "Château d'Yquem",
    "CHATEAU D'YQUEM",
};

// Only the direction of a comparison counts: ranks 5 and 2 differ by 3, while jetCompare may give
// another positive number, and both become 1.
int signe(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

class ClesTexte : public BasePg {
protected:
    // The base goes first, since it makes the connection used here. A skip or a failed ASSERT in
    // its SetUp returns from that function only, so pret() has to be asked before the connection
    // is used.
    void SetUp() override
    {
        BasePg::SetUp();
        if (pret())
            InstallTextKeys(cnx);
    }
};

TEST_F(ClesTexte, ServerOrdersAndComparesAsTheProgram)
{
    // The column names no collation, so the order and equality tested here come from the key
    // expressions, not from the column.
    cnx.ExecuteScript(QStringLiteral("CREATE TABLE mots (n integer, m text)"));
    std::vector<QString> mots;
    for (const char* m : kMots) {
        mots.push_back(QString::fromUtf8(m));
        // The word is already in the list when its number is taken, hence the minus one: the first
        // has size 1 and n = 0. So n is the word's index in mots, which ties the rows back to the
        // words.
        cnx.Execute(QStringLiteral("INSERT INTO mots VALUES ($1, $2)"), {int(mots.size()) - 1, mots.back()});
    }
    // Equal ranks for equal texts, ranks in the program's order otherwise.
    const Result r = cnx.Execute(QStringLiteral("SELECT n, dense_rank() OVER (ORDER BY %1) FROM mots")
                                     .arg(OrderTermsOf(QStringLiteral("m"))));
    // Checked first, because rang is filled by row number and a missing row would leave a rank of
    // 0 that looks real.
    ASSERT_EQ(r.rows.size(), mots.size());
    std::vector<int> rang(mots.size());
    for (const QVariantList& l : r.rows)
        rang[size_t(l[0].toInt())] = l[1].toInt();
    // Every pair is tried both ways round, and each word against itself, so a comparison that is
    // not symmetric shows up too.
    for (size_t i = 0; i < mots.size(); ++i)
        for (size_t j = 0; j < mots.size(); ++j)
            ASSERT_EQ(signe(rang[i] - rang[j]), signe(adodb::jetCompare(mots[i], mots[j])))
                << '"' << mots[i].toStdString() << "\" against \"" << mots[j].toStdString() << '"';
    // Equality on its own key, as a unique key and a search use it.
    for (size_t i = 0; i < mots.size(); ++i) {
        // The key is taken of the column and of the parameter alike; comparing a key with a bare
        // text would find the wrong rows.
        const QVariant egaux =
            cnx.Scalar(QStringLiteral("SELECT count(*) FROM mots WHERE %1 = %2")
                           .arg(EqualKeyOf(QStringLiteral("m")), EqualKeyOf(QStringLiteral("$1"))),
                       {mots[i]});
        // What the program itself would find. For "Margaux" that is four: the word, its capitals,
        // its small letters and the one with trailing blanks.
        long attendus = 0;
        for (const QString& m : mots)
            attendus += adodb::jetEquals(m, mots[i]) ? 1 : 0;
        EXPECT_EQ(egaux.toLongLong(), attendus) << mots[i].toStdString();
    }
}

// Where the columns' collation departs from the program's comparison: trailing
// blanks count, a letter equals its spelling with a combining accent, and
// letters beyond the Latin ones (and a few rare Latin ones) are placed apart.
bool horsCollation(const QString& m)
{
    // Texts with blanks at either end are left out here, but not those made of blanks only, which
    // the last line deals with.
    if (m != m.trimmed() && !m.trimmed().isEmpty())
        return true;
    // Read as whole code points, so a letter of a supplementary plane is one value above 0x17F and
    // not two surrogates. The letters named one by one lie at or below 0x17F, where the range test
    // would let them through; the micro sign, 0xB5, stays in while the Greek mu, 0x3BC, is left
    // out.
    for (const char32_t c : m.toUcs4())
        if ((c >= 0x300 && c < 0x370) || c > 0x17F || c == U'Þ' || c == U'þ' || c == U'Ĳ' || c == U'ĳ' ||
            c == U'ſ')
            return true;
    // A single blank is left out, while the empty text stays among the words compared.
    return m == u" ";
}

TEST_F(ClesTexte, TheColumnsCollationAgreesSaveForNamedCases)
{
    // Here the column carries the collation itself, so the plain ORDER BY m below uses it without
    // any key expression.
    cnx.ExecuteScript(QStringLiteral("CREATE TABLE mots (n integer, m text COLLATE %1)")
                          .arg(QLatin1String(kCollationName)));
    std::vector<QString> mots;
    for (const char* m : kMots) {
        mots.push_back(QString::fromUtf8(m));
        cnx.Execute(QStringLiteral("INSERT INTO mots VALUES ($1, $2)"), {int(mots.size()) - 1, mots.back()});
    }
    const Result r = cnx.Execute(QStringLiteral("SELECT n, dense_rank() OVER (ORDER BY m) FROM mots"));
    std::vector<int> rang(mots.size());
    for (const QVariantList& l : r.rows)
        rang[size_t(l[0].toInt())] = l[1].toInt();
    int comparees = 0;
    for (size_t i = 0; i < mots.size(); ++i)
        for (size_t j = 0; j < mots.size(); ++j) {
            // One such word is enough to leave the pair out, so the pairs compared are the square
            // of the number of words kept.
            if (horsCollation(mots[i]) || horsCollation(mots[j]))
                continue;
            ++comparees;
            EXPECT_EQ(signe(rang[i] - rang[j]), signe(adodb::jetCompare(mots[i], mots[j])))
                << '"' << mots[i].toStdString() << "\" against \"" << mots[j].toStdString() << '"';
        }
    // Guards against horsCollation leaving out so much that the loop proves nothing: 45 words kept
    // give 2025 pairs and pass, 44 give 1936 and fail.
    EXPECT_GT(comparees, 2000);
    // The named cases themselves, as the server has them.
    const auto egal = [this](const char* a, const char* b) {
        // A COLLATE written on one side governs the whole comparison in PostgreSQL, so the second
        // operand needs none.
        return cnx.Scalar(QStringLiteral("SELECT $1::text COLLATE %1 = $2::text").arg(QLatin1String(kCollationName)),
                          {QString::fromUtf8(a), QString::fromUtf8(b)})
            .toBool();
    };
    EXPECT_FALSE(egal("Margaux  ", "MARGAUX"));
    // Two spellings with different bytes can be equal only under a nondeterministic collation; a
    // deterministic one would part them by their bytes.
    EXPECT_TRUE(egal("Me\u0301doc", "Médoc"));
    EXPECT_TRUE(egal("Ĳssel", "ijssel"));
    EXPECT_FALSE(egal("ſ", "s"));
    // Both keys still work on such a column: unique keys and the layer's finds stay exact.
    EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT count(*) FROM mots WHERE %1 = %2")
                             .arg(EqualKeyOf(QStringLiteral("m")), EqualKeyOf(QStringLiteral("$1"))),
                         {QStringLiteral("MARGAUX")})
                  .toInt(),
              4);
    // Only the number of rows is checked: the point is that the order terms can be run on a column
    // with this collation.
    EXPECT_EQ(cnx.Execute(QStringLiteral("SELECT m FROM mots ORDER BY %1").arg(OrderTermsOf(QStringLiteral("m"))))
                  .rows.size(),
              mots.size());
}

TEST_F(ClesTexte, UniqueKeyRefusesTheSameNameInAnotherCase)
{
    // The unique index is on the key expression, not on the text, so it needs the functions SetUp
    // installed and refuses whatever has an equal key.
    cnx.ExecuteScript(
        QStringLiteral("CREATE TABLE crus (lib text); CREATE UNIQUE INDEX crus_lib ON crus (%1)")
            .arg(EqualKeyOf(QStringLiteral("lib"))));
    const auto ajoute = [this](const char* lib) {
        cnx.Execute(QStringLiteral("INSERT INTO crus VALUES ($1)"), {QString::fromUtf8(lib)});
    };
    ajoute("Margaux");
    ajoute("Màrgaux");  // accents count
    for (const char* double_ : {"MARGAUX", "margaux  "}) {
        try {
            ajoute(double_);
            ADD_FAILURE() << double_ << " went in beside Margaux";
        } catch (const Error& e) {
            // The refusal has to come as a Constraint error; another kind would mean that the
            // insert failed for some other reason.
            EXPECT_EQ(e.kind, ErrorKind::Constraint) << e.sqlState.toStdString();
        }
    }
    // Margaux and Màrgaux, and neither of the two refused.
    EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT count(*) FROM crus")).toInt(), 2);
}

TEST_F(ClesTexte, InstallingAgainKeepsTheIndexesAndMendsOtherFunctions)
{
    cnx.ExecuteScript(
        QStringLiteral("CREATE TABLE crus (lib text); CREATE UNIQUE INDEX crus_lib ON crus (%1);"
                       "INSERT INTO crus VALUES ('Pomerol')")
            .arg(EqualKeyOf(QStringLiteral("lib"))));
    // With nothing changed since SetUp, a second installing must go through although an index
    // depends on the functions.
    InstallTextKeys(cnx);
    // A function left by another version: its index had other keys.
    cnx.ExecuteScript(
        QStringLiteral("CREATE OR REPLACE FUNCTION %1(text) RETURNS text LANGUAGE sql IMMUTABLE "
                       "STRICT AS 'SELECT $1'")
            .arg(QLatin1String(kEqualKey)));
    // Replacing a function does not recompute an index built on it. This rebuild stores the keys
    // of the replaced function, here the text 'Pomerol' unchanged.
    cnx.ExecuteScript(QStringLiteral("REINDEX TABLE crus"));
    // Putting the function back is not enough: with the old entries left in the index, the key of
    // 'pomerol' would find no equal there and the last insert would go in.
    InstallTextKeys(cnx);
    // The server may answer this by reading the table without the index, so it proves the
    // function; the refused insert below proves the index.
    EXPECT_EQ(
        cnx.Scalar(QStringLiteral("SELECT count(*) FROM crus WHERE %1 = %2")
                       .arg(EqualKeyOf(QStringLiteral("lib")), EqualKeyOf(QStringLiteral("'POMEROL '"))))
            .toInt(),
        1);
    EXPECT_THROW(cnx.Execute(QStringLiteral("INSERT INTO crus VALUES ('pomerol')")), Error);
}
