/*
 * Checks the merging of report rows that follow one another and agree on the chosen criteria. A
 * test loads rows and criteria into the shared report globals, calls CumulLignes, which rewrites
 * those rows in place, then reads the same globals back. Small cases compare the rows as text; a
 * bulk case compares 20,000 rows with totals kept in whole cents. Since merging consumes its
 * input, the rows must be loaded again before each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "TestSupport.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"

namespace {

class Cumul : public testsupport::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The expected texts use a point for decimals, so the separators are fixed before any
        // price is formatted.
        vb::setSeparators(u'.', u',');
        // Criteria are matched by title: the "Region" a test passes to Lignes must equal the text
        // set here.
        gTitPays = "Country";
        gTitTer = "Region";
        gTitCat = "Colour";
        gTitCru = "Wine";
        gTitDat = "Date";
        gTitCla = "Class";
        gTitFou = "Supplier";
        gTitApp = "Appellation";
        gTitMil = "Vintage";
        gTitCnt = "Container";
    }
    void TearDown() override
    {
        // The rows are globals, so they are emptied here lest they reach the next test.
        gNbLignesEtat = 0;
        gLignesEtat.ReDim(0);
        FrameTest::TearDown();
    }
    // Rows of (region, colour, quantity, price); criteria by their titles.
    void Lignes(const std::vector<std::tuple<QString, QString, int, double>>& l, QStringList criteres)
    {
        gLignesEtat.ReDim(int32_t(l.size()));
        for (size_t i = 0; i < l.size(); ++i) {
            // Report rows count from 1, the vector from 0.
            Rec_Etat& r = gLignesEtat(int32_t(i + 1));
            r.TerLib = std::get<0>(l[i]);
            r.CatLib = std::get<1>(l[i]);
            r.QtéCnt = QString::number(std::get<2>(l[i]));
            r.Prix = std::get<3>(l[i]);
            r.PrixUn = vb::Format(r.Prix, QString());
            // Filled only so that the tests can see the merge blank it.
            r.Dat1 = "20240101";
            r.Sol_Id = int32_t(i + 1);
        }
        gNbLignesEtat = int32_t(l.size());
        for (int i = 0; i < 9; ++i)
            gCriteres[i] = i < criteres.size() ? vb::Fixed(criteres[i], 14) + ": " : QString();
        gNbCriteres = int16_t(criteres.size());
    }
    // Gives each row as region/colour/quantity/value/Sol_Id. Sol_Id is the row's starting
    // position, so it tells which source row a merged one kept.
    static QStringList Resultat()
    {
        QStringList r;
        for (int32_t i = 1; i <= gNbLignesEtat; ++i)
            r << gLignesEtat(i).TerLib + "/" + gLignesEtat(i).CatLib + "/" + vb::Trim(gLignesEtat(i).QtéCnt) + "/" +
                     vb::Trim(gLignesEtat(i).PrixUn) + "/" + QString::number(gLignesEtat(i).Sol_Id);
        return r;
    }
};

TEST_F(Cumul, MergesAdjacentRowsPartByPart)
{
    struct Cas {
        const char* nom;
        std::vector<std::tuple<QString, QString, int, double>> lignes;
        QStringList criteres;
        QStringList attendu;
    };
    // After merging, PrixUn holds a value, not a unit price: 6 bottles at 12.5 give 75, and 2 at 3
    // plus 1 at 4 give 3 bottles worth 10. A column that is no criterion comes back empty, as
    // "Rouge" does in the first case.
    const Cas cas[] = {
        {"one row", {{"Bx", "Rouge", 6, 12.5}}, {"Region"}, {"Bx//6/75/1"}},
        {"X Y X", {{"X", "", 1, 1}, {"Y", "", 1, 1}, {"X", "", 1, 1}}, {"Region"}, {"X//1/1/1", "Y//1/1/2", "X//1/1/3"}},
        {"AB|C and A|BC", {{"AB", "C", 1, 2}, {"A", "BC", 1, 2}}, {"Region", "Colour"}, {"AB/C/1/2/1", "A/BC/1/2/2"}},
        {"case separates", {{QString::fromUtf8("Médoc"), "", 1, 1}, {QString::fromUtf8("MÉDOC"), "", 1, 1}}, {"Region"},
         {QString::fromUtf8("Médoc//1/1/1"), QString::fromUtf8("MÉDOC//1/1/2")}},
        {"blanks ignored", {{"Bx", "", 2, 3}, {" Bx  ", "", 1, 4}}, {"Region"}, {"Bx//3/10/1"}},
        {"no known criterion", {{"A", "R", 2, 3}, {"B", "S", 1, 4}}, {"Nothing"}, {"//3/10/1"}},
        // Values past the largest number: unknown, the other rows merged.
        {"a sum past the largest number",
         {{"Bx", "", 1, 1e308}, {"Bx", "", 1, 1e308}, {"Lo", "", 6, 12}},
         {"Region"},
         {"Bx//2/?/1", "Lo//6/72/3"}},
        {"the largest number",
         {{"Bx", "", 1, std::numeric_limits<double>::max()}},
         {"Region"},
         {"Bx//1/1.79769313486232E+308/1"}},
    };
    for (const Cas& c : cas) {
        Lignes(c.lignes, c.criteres);
        CumulLignes();
        EXPECT_EQ(Resultat(), c.attendu) << c.nom;
        EXPECT_EQ(gLignesEtat(1).Dat1, "") << c.nom;
    }
}

// A merged row's value is the sum of its rows' values, to the cent, however
// large: 20,000 rows of six-digit prices, merged by each criterion in turn.
TEST_F(Cumul, MergedValuesAreTheSumsOfTheirRowsToTheCent)
{
    std::vector<std::tuple<QString, QString, int, double>> lignes;
    // A fixed seed gives the same rows at every run.
    quint32 graine = 7;
    auto hasard = [&graine](quint32 n) {
        graine = graine * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so the lowest eight are dropped.
        return (graine >> 8) % n;
    };
    std::map<QString, qint64> centimesParRegion, centimesParCouleur;
    for (int i = 0; i < 20000; ++i) {
        const QString region = QStringLiteral("R%1").arg(i / 5000);  // adjacent rows share their region
        const QString couleur = QStringLiteral("C%1").arg(i % 3);
        const int q = int(hasard(24)) + 1;
        const qint64 centimes = qint64(hasard(99999999)) + 1;  // up to 999,999.99
        lignes.emplace_back(region, couleur, q, double(centimes) / 100);
        // Whole cents keep the expected sum exact: a region stays below 5000 x 24 x 99,999,999,
        // about 1.2e13, well within 64 bits.
        centimesParRegion[region] += q * centimes;
    }
    Lignes(lignes, {"Region"});
    CumulLignes();
    ASSERT_EQ(gNbLignesEtat, 4);
    qint64 total = 0;
    for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
        const Rec_Etat& r = gLignesEtat(i);
        const qint64 attendu = centimesParRegion[r.TerLib];
        total += attendu;
        EXPECT_EQ(qint64(std::llround(r.Prix * 100)), attendu) << r.TerLib.toStdString();
        EXPECT_EQ(r.PrixUn, vb::Format(double(attendu) / 100, QString())) << r.TerLib.toStdString();
        EXPECT_GT(r.Prix, 10000000.0);
    }
    EXPECT_GT(total, 0);
    // By colour, rows alternate: each row stays alone, its value its bottles' value.
    Lignes(lignes, {"Colour"});
    CumulLignes();
    // Must stop the test on failure, as the loop below pairs row i with source row i - 1.
    ASSERT_EQ(gNbLignesEtat, 20000);
    for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
        const auto& [region, couleur, q, prix] = lignes[size_t(i - 1)];
        // The price is rounded to cents before multiplying, so the expected value carries no
        // binary fraction.
        ASSERT_EQ(qint64(std::llround(gLignesEtat(i).Prix * 100)), qint64(std::llround(prix * 100)) * q) << i;
    }
}

}  // namespace
