#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Cru.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

#include <QtCore/QFile>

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
        ASSERT_EQ(TypeEffChk(fichier), 0);
        Ouvrir_Tables();
        EXPECT_EQ(TypeEffChk(fichier), adodb::adBoolean) << avecVin;
        if (avecVin) {
            Rec_Cru c;
            Cru_MoveFirst(c);
            EXPECT_EQ(c.CruLib.trimmed(), "Les Picasses");
            EXPECT_FALSE(c.Eff_Chk);
        }
        DB_Close();
    }
}

bool AIndexCase(const QString& fichier)
{
    adodb::Connection c;
    c.Open(fichier);
    adodb::Catalog cat;
    cat.SetActiveConnection(&c);
    for (const adodb::IndexSpec& i : cat.Indexes("RDt"))
        if (i.name == QLatin1String("CaseRDt"))
            return i.unique;
    return false;
}

// A cellar of an older version: no unique index on the cells, and two more
// bottles in the cell A2 of Main rack. Its opening keeps the first bottle of
// the cell, unplaces the two others, lists them beside the cellar and says
// so; the index is made, and the engine then refuses a second bottle in a cell.
TEST_F(BaseTest, PlacementsSharingACellAreUnplacedAndTheCellsMadeUnique)
{
    int32_t premier = 0, rng = 0;
    ui::ModalScript s;
    s.message(ui::vbOK, QStringLiteral("already held one were found: 2"));
    OuvreExemple([&](adodb::Connection& c) {
        c.Execute("DROP INDEX CaseRDt");
        const auto a2 = c.Query("SELECT RDt_Id, Rng_Id, Sol_Id FROM RDt WHERE Lig = 'A' AND Col = '2'");
        ASSERT_EQ(a2.size(), 1u);
        premier = a2[0][0].toInt();
        rng = a2[0][1].toInt();
        for (const char* lig : {"A", "a  "})
            c.Execute("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, '2', ?, ?, 'x')",
                      {QString::fromLatin1(lig), a2[0][2], rng});
    });
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(AIndexCase(gFicPath));
    adodb::Connection c;
    c.Open(gFicPath);
    EXPECT_EQ(
        c.Scalar("SELECT count(*) FROM RDt WHERE Lig = 'A' AND Col = '2' AND Rng_Id = ?", {rng}).toInt(), 1);
    EXPECT_EQ(c.Scalar("SELECT RDt_Id FROM RDt WHERE Lig = 'A' AND Col = '2' AND Rng_Id = ?", {rng}).toInt(),
              premier);
    QFile liste(folder->file("vadutest-placements.txt"));
    ASSERT_TRUE(liste.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(liste.readAll());
    EXPECT_EQ(texte.count(QStringLiteral("Main rack, A, 2: ")), 1) << texte.toStdString();
    EXPECT_EQ(texte.count(QStringLiteral("Main rack, a, 2: ")), 1) << texte.toStdString();
    EXPECT_THROW(
        c.Execute("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('A ', '2', 1, ?, 'x')", {rng}),
        vb::Error);
    // Opened again: nothing more to mend, nothing said.
    DB_Close();
    ui::ModalScript rien;
    gFicPath.clear();
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_TRUE(rien.shown().empty());
}

}  // namespace
