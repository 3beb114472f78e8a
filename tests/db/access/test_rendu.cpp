/*
 * Checks that saving a record goes by the id it carries and not by the current row of its family.
 * Each case finds one record, finds a second, changes the first and passes it to the Enregistre
 * function. Plain SQL by id then shows that the first row changed and the second did not. The
 * finds return an optional, empty when no row matches. A classification with no id yet is added
 * instead.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RngCave.h"
#include "db/access/Cru.h"

namespace cave {
namespace {

// Records a window got from a family, changed, and handed back once other
// finds have moved the family to another row.
class RecordRendu : public RngCave {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the inserts below need its database.
        RngCave::SetUp();
        for (const char* nom : {"Grand cru", "Cru bourgeois", "Divers"}) {
            Sql("INSERT INTO Classement (ClaLib, ClaLab, ClaMaj) VALUES (?, ' ', 'x')",
                {QString::fromUtf8(nom)});
            cla.push_back(SqlValeur("SELECT max(Cla_Id) FROM Classement").toInt());
        }
    }
    void TearDown() override
    {
        Cru_Close();
        RngCave::TearDown();
    }
    // Country, region and appellation are fixed at 1. CleDe must name the same three, or the finds
    // by key would miss these rows.
    int ClaVin(Vin v, int classement)
    {
        Sql("INSERT INTO ClaVin (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cla_Id, CVnMaj) "
            "VALUES (1, 1, ?, 1, ?, ?, ?, 'x')",
            {v.cat, v.cru, v.mil, classement});
        return SqlValeur("SELECT max(CVn_Id) FROM ClaVin").toInt();
    }
    static CleVin CleDe(Vin v) { return CleVin{kFrance, kBordeaux, v.cat, kMedoc, v.cru, v.mil}; }
    std::vector<int> cla;  // three classifications
};

TEST_F(RecordRendu, AChangedRecordWritesItsOwnRowNotTheLastFound)
{
    const Vin latour15, latour18{kRouge, kLatour, k2018};
    const int l15 = Ligne(kDupont, latour15);
    const int l18 = Ligne(kDupont, latour18);
    const int c15 = ClaVin(latour15, cla[0]);
    const int c18 = ClaVin(latour18, cla[0]);

    struct Cas {
        const char* famille;
        // Finds the first row, then the second, changes the first (its key
        // too) and hands it back; a missing id finds none.
        std::function<void()> rend;
        const char* colonnes;  // the changed columns of a row of that id
        int premier, second;
        QString premierAttendu, secondAttendu;
    };
    // In the stock case the first row ends as "2/9", magnum and nine, while the second keeps
    // "1/6". A save to the last row found would swap the roles.
    const Cas cas[] = {
        {"Solde",
         [&] {
             Rec_Solde r = Solde_ParId(l15).value();
             ASSERT_TRUE(Solde_ParId(l18));
             r.Cnt_Id = kMagnum;
             r.QtéCnt = 9;
             Solde_Enregistre(r);
             EXPECT_FALSE(Solde_ParId(999));
             EXPECT_EQ(Solde_ParId(l15).value().QtéCnt, 9);
         },
         "SELECT Cnt_Id || '/' || QtéCnt FROM Solde WHERE Sol_Id = ?", l15, l18, "2/9", "1/6"},
        {"Cru",
         [&] {
             Rec_Cru r = Cru_ParId(kLatour).value();
             ASSERT_TRUE(Cru_ParLibApp(QStringLiteral("Margaux"), kMedoc));
             r.CruLib = QStringLiteral("Latour d'en bas");
             Cru_Enregistre(r);
             // One more find, this time without a match, comes between the save and the next
             // lookup, which must still succeed.
             EXPECT_FALSE(Cru_ParId(999));
             const std::optional<Rec_Cru> relu = Cru_ParLibApp(QStringLiteral("Latour d'en bas"), kMedoc);
             ASSERT_TRUE(relu);
             EXPECT_EQ(relu->Cru_Id, kLatour);
         },
         "SELECT CruLib FROM Cru WHERE Cru_Id = ?", kLatour, kMargaux, "Latour d#en bas", "Margaux"},
        {"ClaVin",
         [&] {
             Rec_ClaVin r = ClaVin_ParCle(CleDe(latour15)).value();
             ASSERT_TRUE(ClaVin_ParCleCla(CleDe(latour18), cla[0]));
             // The category is part of the search key, so the row can afterwards be found only
             // under white, yet it must keep the id c15.
             r.Cat_Id = kBlanc;
             r.Cla_Id = cla[1];
             ClaVin_Enregistre(r);
             EXPECT_FALSE(ClaVin_ParCle(CleDe(Vin{kBlanc, kMargaux})));
             EXPECT_EQ(ClaVin_ParCle(CleDe(Vin{kBlanc, kLatour})).value().CVn_Id, c15);
         },
         "SELECT Cat_Id || '/' || Cla_Id FROM ClaVin WHERE CVn_Id = ?", c15, c18,
         QStringLiteral("2/%1").arg(cla[1]), QStringLiteral("1/%1").arg(cla[0])},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.famille);
        // A failed ASSERT inside the function leaves only that function, so the two comparisons
        // below still run.
        k.rend();
        auto lu = [&k, this](int id) {
            // The text becomes a std::string so that a failed comparison prints it readably.
            return SqlValeur(QString::fromUtf8(k.colonnes), {id}).toString().toStdString();
        };
        EXPECT_EQ(lu(k.premier), k.premierAttendu.toStdString());
        EXPECT_EQ(lu(k.second), k.secondAttendu.toStdString());
    }
}

TEST_F(RecordRendu, AClassificationWithoutIdIsAddedUnderItsKey)
{
    const Vin margaux{kRouge, kMargaux};
    Ligne(kDupont, margaux);
    // A stock line alone does not give the wine a classification.
    EXPECT_FALSE(ClaVin_ParCle(CleDe(margaux)));
    Rec_ClaVin r;
    // The cast assigns only the key part of the record and leaves CVn_Id unset, which makes the
    // save an addition.
    static_cast<CleVin&>(r) = CleDe(margaux);
    r.Cla_Id = cla[2];
    ClaVin_Enregistre(r);
    // The new id is written back into the caller's record, so a later save would update this row.
    EXPECT_NE(r.CVn_Id, 0);
    const std::optional<Rec_ClaVin> relu = ClaVin_ParCle(CleDe(margaux));
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->CVn_Id, r.CVn_Id);
    EXPECT_EQ(relu->Cla_Id, cla[2]);
}

}  // namespace
}  // namespace cave
