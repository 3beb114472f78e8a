/*
 * Checks the table that gives a wine and vintage its classification: its creation from an older
 * file, finds, the walk, deletion and the lookup for the selection. Classement and Rangee plant
 * rows by Sql and return their ids, Cle builds the matching record, and the ClaVin functions then
 * move that record and the shared gEtatClaVin. A wine and vintage can have one row at most, so a
 * second add under the same key fails.
 */
#include "RngCave.h"
#include "db/TableSet.h"

namespace cave {
namespace {

class ClaVinTest : public RngCave {
protected:
    int Classement(const QString& nom)
    {
        Sql("INSERT INTO Classement (ClaLib, ClaLab, ClaMaj) VALUES (?, ' ', 'x')", {nom});
        return SqlValeur("SELECT max(Cla_Id) FROM Classement").toInt();
    }
    // The literal 1s are the country, region and appellation that Cle names as kFrance, kBordeaux
    // and kMedoc; the two have to agree or the finds miss these rows.
    int Rangee(Vin v, int cla)
    {
        Sql("INSERT INTO ClaVin (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cla_Id, CVnMaj) "
            "VALUES (1, 1, ?, 1, ?, ?, ?, 'x')",
            {v.cat, v.cru, v.mil, cla});
        return SqlValeur("SELECT max(CVn_Id) FROM ClaVin").toInt();
    }
    static Rec_ClaVin Cle(Vin v, int cla = 0)
    {
        Rec_ClaVin r;
        r.Pay_Id = kFrance;
        r.Ter_Id = kBordeaux;
        r.Cat_Id = v.cat;
        r.App_Id = kMedoc;
        r.Cru_Id = v.cru;
        r.Mil_Id = v.mil;
        r.Cla_Id = cla;
        return r;
    }
};

TEST_F(ClaVinTest, AnOlderFileGetsTheTableFilledFromTheOwnersLines)
{
    VADU_FICHIER_SEUL("an older file without the wines' classifications");
    struct Cas {
        bool classements;  // the classification table has rows
        bool lignes;       // the owner has stock lines
        const char* nom;   // classification every row names
        int rangees;
    };
    for (const Cas& k :
         {Cas{true, true, "Cru bourgeois", 3}, Cas{false, true, "Divers", 3}, Cas{true, false, "", 0}}) {
        SCOPED_TRACE(k.nom);
        // Starts each case from a newly prepared cellar. The framework has already run SetUp once
        // and will run TearDown at the end, so calling them in this order keeps the two paired.
        TearDown();
        SetUp();
        SansTable("ClaVin");
        if (k.classements) {
            // Cru bourgeois is added second and is still the one expected in the rows: it comes
            // first by name.
            Classement("Grand cru");
            Classement("Cru bourgeois");
        }
        if (k.lignes) {
            // Four lines give three rows, because the bottle and the magnum of Latour 2015 are one
            // wine and vintage.
            Ligne(kDupont, {kRouge, kLatour, k2015, kBouteille});
            Ligne(kDupont, {kRouge, kLatour, k2015, kMagnum});
            Ligne(kDupont, {kRouge, kMargaux, k2015});
            Ligne(kDupont, {kRouge, kLatour, k2018});
        }
        Ligne(kMartin, {kBlanc, kMargaux, k2018});  // another owner's line is not read

        ClaVin_Open();
        EXPECT_EQ(gEtatClaVin.Nb, k.rangees);
        EXPECT_EQ(gEtatClaVin.Fin, k.rangees ? 0 : -1);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin").toInt(), k.rangees);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin JOIN Classement USING (Cla_Id) WHERE ClaLib = ?",
                            {QString::fromUtf8(k.nom)})
                      .toInt(),
                  k.rangees);
        // The table made on opening must carry its links to other tables, not only its columns.
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM pragma_foreign_key_list('ClaVin')").toInt(), 5);
    }
}

TEST_F(ClaVinTest, FindsAndWalks)
{
    const int grand = Classement("Grand cru"), bourgeois = Classement("Cru bourgeois");
    const int a = Rangee({kRouge, kLatour, k2015}, grand);
    const int b = Rangee({kRouge, kMargaux, k2015}, bourgeois);
    const int c = Rangee({kRouge, kLatour, k2018}, grand);

    Rec_ClaVin r = Cle({kRouge, kLatour, k2015});
    ClaVin_FindByKey(r);
    ASSERT_EQ(gEtatClaVin.Fin, 0);
    EXPECT_EQ(r.CVn_Id, a);
    EXPECT_EQ(r.Cla_Id, grand);
    ASSERT_EQ(gEtatClaVin.Rs->Filter().size(), 1u);
    EXPECT_EQ(gEtatClaVin.Rs->Filter()[0].column, "CVn_Id");
    // The walk goes on over the whole table, not the key found.
    ClaVin_MoveNext(r);
    EXPECT_EQ(r.CVn_Id, b);

    // Latour 2015 has a row, but as Grand cru: with the classification part of the key the find
    // fails and empties the record.
    r = Cle({kRouge, kLatour, k2015}, bourgeois);
    ClaVin_FindByKeyCla(r);
    EXPECT_EQ(gEtatClaVin.Fin, -1);
    EXPECT_EQ(r.Cru_Id, 0);
    EXPECT_EQ(r.Cla_Id, 0);

    // Deleting the walked row: the next step reaches the row that followed it.
    ClaVin_MoveFirst(r);
    ClaVin_MoveNext(r);
    ASSERT_EQ(r.CVn_Id, b);
    ClaVin_Delete(r);
    EXPECT_EQ(gEtatClaVin.Nb, 2);
    ClaVin_MoveNext(r);
    EXPECT_EQ(gEtatClaVin.Fin, 0);
    EXPECT_EQ(r.CVn_Id, c);
    ClaVin_MoveNext(r);
    EXPECT_EQ(gEtatClaVin.Fin, -1);

    r = Cle({kBlanc, kMargaux, k2018}, bourgeois);
    ClaVin_AddNew(r);
    EXPECT_GT(r.CVn_Id, c);
    EXPECT_EQ(gEtatClaVin.Nb, 3);
    EXPECT_EQ(gModifBase, "1");
    // One row per wine and vintage, whatever its classification.
    Rec_ClaVin double_ = Cle({kBlanc, kMargaux, k2018}, grand);
    EXPECT_ANY_THROW(ClaVin_AddNew(double_));
}

TEST_F(ClaVinTest, DeletingTheOnlyRowLeavesNone)
{
    const int cla = Classement("Grand cru");
    Rangee({}, cla);
    Rec_ClaVin r;
    ClaVin_MoveFirst(r);
    ClaVin_Delete(r);
    EXPECT_EQ(gEtatClaVin.Nb, 0);
    EXPECT_EQ(gEtatClaVin.Fin, -1);
}

TEST_F(ClaVinTest, ClassificationOfTheSelection)
{
    const int cla = Classement("Grand cru");
    Rangee({kRouge, kLatour, k2015}, cla);
    ClaVin_Open();
    gPayId = kFrance, gTerId = kBordeaux, gCatId = kRouge, gAppId = kMedoc, gCruId = kLatour, gMilId = k2015;
    // Looks up the selection's wine from the gPayId group of globals and leaves the result in
    // gClassement, not in a record passed to it.
    ClaVin_GetCla();
    EXPECT_EQ(gClassement.Cla_Id, cla);
    EXPECT_EQ(gClassement.ClaLib.trimmed(), "Grand cru");
    gMilId = k2018;
    ClaVin_GetCla();
    EXPECT_EQ(gClassement.Cla_Id, 0);
    // No row for 2018, so the earlier Grand cru must not linger; an empty name is 32 blanks, the
    // full width of the field.
    EXPECT_EQ(gClassement.ClaLib.str(), QString(32, u' '));
    Selection_Clear();
}

}  // namespace
}  // namespace cave
