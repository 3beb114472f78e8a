/*
 * Checks that opening the tables of a data file whose Cru table lacks Eff_Chk adds that column.
 * Each round makes a new file, drops the column, stores one wine or none, opens the tables and
 * looks at the column's type again.
 */
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Cru.h"
#include "platform/adodb/Catalog.h"

using testsupport::BaseTest;

namespace {

// The file as an older version made it: the wine table without Eff_Chk.
void SansEffChk(const QString& fichier, bool avecVin)
{
    adodb::Connection c;
    c.Open(fichier);
    adodb::Catalog cat;
    cat.SetActiveConnection(&c);
    cat.DropColumn("Cru", "Eff_Chk");
    if (avecVin) {
        c.Execute("INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('France', 'FR', 'x')");
        c.Execute("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, TerMaj) VALUES ('Loire', 'L', 1, 'x')");
        c.Execute(
            "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, AppMaj) VALUES ('Chinon', 'C', 1, 1, 'x')");
        c.Execute("INSERT INTO Titre (TitLib, TitMaj) VALUES ('.', 'x')");
        c.Execute("INSERT INTO Art (ArtLib, ArtMaj) VALUES (' ', 'x')");
        // The ids of 1 hold because the file is new: each parent inserted above is the first row
        // of its table.
        c.Execute("INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, CruMaj) "
                  "VALUES ('Les Picasses', 'LP', ' ', 1, 1, 1, 1, 1, 'x')");
    }
}

int TypeEffChk(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    adodb::Catalog cat;
    cat.SetActiveConnection(&c);
    return cat.ColumnType("Cru", "Eff_Chk");
}

TEST_F(BaseTest, WineTableGainsEffChkWithOrWithoutRows)
{
    for (bool avecVin : {true, false}) {
        testsupport::NouveauFichierDonnees(fichier);
        SansEffChk(fichier, avecVin);
        // Type 0 stands for a missing column, which proves the starting point before the tables
        // are opened.
        ASSERT_EQ(TypeEffChk(fichier), 0);
        Ouvrir_Tables();
        EXPECT_EQ(TypeEffChk(fichier), adodb::adBoolean) << avecVin;
        if (avecVin) {
            Rec_Cru c;
            Cru_MoveFirst(c);
            EXPECT_EQ(c.CruLib.trimmed(), "Les Picasses");
            // The wine stored before the column existed reads as unchecked.
            EXPECT_FALSE(c.Eff_Chk);
        }
        DB_Close();
    }
}

}  // namespace
