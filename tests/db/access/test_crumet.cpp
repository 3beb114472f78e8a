/*
 * Checks the table that pairs wines with dishes, both in files that predate part of it and in
 * daily use. Two tests first put the file into an older shape, without the table or without its
 * owner column, then open it through `CruMet_Open` and inspect the schema and rows by SQL. The
 * last follows pairings of two owners through add, find, update and delete, with `gEtatCruMet`
 * giving the count, the end flag and the filter after the calls.
 */
#include "RngCave.h"
#include "db/cellar/Upgrade.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"

namespace cave {
namespace {

class CruMetTest : public RngCave {
protected:
    void SetUp() override
    {
        RngCave::SetUp();
        Mets();
    }
    static Rec_CruMet Accord(int cli, int met, Vin v = {})
    {
        Rec_CruMet r;
        r.Pay_Id = kFrance, r.Ter_Id = kBordeaux, r.Cat_Id = v.cat, r.App_Id = kMedoc;
        r.Cru_Id = v.cru, r.Mil_Id = v.mil, r.Met_Id = met, r.TMt_Id = 1, r.Cli_Id = cli;
        return r;
    }
    // The pairing table of an older file, without the owner column.
    void TableSansProprietaire()
    {
        // The column must leave the indexes too, as an index cannot be made on a column the table
        // lacks.
        TableAncienne("CruMet", [](adodb::TableSpec& forme) {
            std::erase_if(forme.columns, [](const adodb::ColumnSpec& col) { return col.name == "Cli_Id"; });
            for (adodb::IndexSpec& i : forme.indexes)
                i.columns.removeAll("Cli_Id");
        });
    }
    QVariant Colonne()
    {
        return SqlValeur("SELECT 1 FROM pragma_table_info('CruMet') WHERE name = 'Cli_Id'");
    }
};

TEST_F(CruMetTest, MissingTableIsMadeWithItsKeys)
{
    VADU_FICHIER_SEUL("an older file without pairings");
    SansTable("CruMet");
    CruMet_Open();
    EXPECT_EQ(gEtatCruMet.Nb, 0);
    EXPECT_EQ(gEtatCruMet.Fin, -1);
    // Sorted in the inner query so that the joined text has a fixed order. The owner is not among
    // the tables referred to.
    EXPECT_EQ(SqlValeur("SELECT group_concat(\"table\", ',') FROM "
                        "(SELECT \"table\" FROM pragma_foreign_key_list('CruMet') ORDER BY \"table\")")
                  .toString(),
              "App,Categ,Cru,Met,Mill,TypMet");
}

TEST_F(CruMetTest, OwnerColumnIsAddedWithTheCurrentOwner)
{
    VADU_FICHIER_SEUL("an older file's pairings, without their owners");
    for (bool lignes : {true, false}) {
        SCOPED_TRACE(lignes);
        // Each round needs a new file, since the one before has already been given its column. The
        // second round covers a table without rows.
        TearDown();
        SetUp();
        TableSansProprietaire();
        if (lignes) {
            for (int met : {1, 2})
                Sql("INSERT INTO CruMet (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Met_Id, TMt_Id, "
                    "CMtMaj) "
                    "VALUES (1, 1, 1, 1, 1, 1, ?, 1, 'x')",
                    {met});
        }
        // The step that gives the pairings their owner, the settings naming Martin.
        ASSERT_TRUE(testsupport::MetAJourDepuis(fichier, 1, kMartin).fait);
        CruMet_Open();
        EXPECT_TRUE(Colonne().isValid());
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM CruMet WHERE Cli_Id = ?", {kMartin}).toInt(),
                  lignes ? 2 : 0);
        EXPECT_EQ(gEtatCruMet.Nb, lignes ? 2 : 0);
        // The next open leaves the rows as they are.
        CruMet_Close();
        // Another owner is made current before reopening: if opening assigned owners again,
        // Martin's count would fall from 2 to 0.
        gClient.Cli_Id = kDupont;
        CruMet_Open();
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM CruMet WHERE Cli_Id = ?", {kMartin}).toInt(),
                  lignes ? 2 : 0);
    }
}

TEST_F(CruMetTest, PairingsPerOwner)
{
    Rec_CruMet r = Accord(kDupont, 1, {kRouge, kLatour, 0});
    CruMet_AddNew(r);
    // The vintage was given as 0, and the add turns it into 1.
    EXPECT_EQ(r.Mil_Id, 1);
    EXPECT_GT(r.CMt_Id, 0);
    EXPECT_EQ(gModifBase, "1");
    // The same dish for another owner is a second pairing, not a duplicate.
    Rec_CruMet s = Accord(kMartin, 1);
    CruMet_AddNew(s);
    EXPECT_EQ(gEtatCruMet.Nb, 2);

    Rec_CruMet k = Accord(kMartin, 1);
    CruMet_FindByKey(k);
    ASSERT_EQ(gEtatCruMet.Fin, 0);
    EXPECT_EQ(k.CMt_Id, s.CMt_Id);
    ASSERT_EQ(gEtatCruMet.Rs->Filter().size(), 1u);
    // After the find, the recordset is narrowed to the found row by its id, not by the parts of
    // the key.
    EXPECT_EQ(gEtatCruMet.Rs->Filter()[0].column, "CMt_Id");

    // A change of the wine's identity moves the pairing with its region.
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Loire', ' ', 1, 3, 'x')");
    // The region is inserted just before, so the id 3 given here refers to an existing row.
    k.Ter_Id = 3;
    CruMet_Update(k);
    EXPECT_EQ(SqlValeur("SELECT Ter_Id FROM CruMet WHERE CMt_Id = ?", {s.CMt_Id}).toInt(), 3);

    Rec_CruMet absent = Accord(kMartin, 2);
    CruMet_FindByKey(absent);
    EXPECT_EQ(gEtatCruMet.Fin, -1);
    // A failed find clears the record: the dish goes from 2 to 0.
    EXPECT_EQ(absent.Met_Id, 0);

    CruMet_Delete(r);
    // `s` still holds the region it was added with, though its row has moved to 3, so the delete
    // cannot depend on that field matching.
    CruMet_Delete(s);
    EXPECT_EQ(gEtatCruMet.Nb, 0);
    EXPECT_EQ(gEtatCruMet.Fin, -1);
}

}  // namespace
}  // namespace cave
