// Bottles imported from a list without an appellation column go out through
// the exit window, chosen down the lists or preselected from their stock line.
#include <QtCore/QFile>

#include "EntreeTest.h"
#include "db/access/Fournisseur.h"
#include "db/access/TypFou.h"
#include "import/Import.h"
#include "ui/movements/Fvadu9.h"

using entree::EntreeTest;

namespace {

class LignesImportees : public EntreeTest {
protected:
    void SetUp() override
    {
        EntreeTest::SetUp();
        m_fournisseur = gFournisseur;
        m_type = gTypFou;
    }
    // The supplier and supplier type the run leaves name rows of this cellar
    // alone: the next test's windows find those they had.
    void TearDown() override
    {
        s9.reset();
        gFournisseur = m_fournisseur;
        gTypFou = m_type;
        EntreeTest::TearDown();
    }
    Rec_Fournisseur m_fournisseur;
    Rec_TypFou m_type;
    // Country, region, wine, colour, vintage, quantity, price: no appellation;
    // the supplier, container and classification given once for every line.
    void ImporteSansAppellation()
    {
        const QString chemin = folder->file(QStringLiteral("liste.csv"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Country;Region;Wine;Colour;Vintage;Quantity;Price\n"
                "Italy;Toscana;Tignanello;Red;2018;6;95\n"
                "Italy;Toscana;Solaia;Red;2017;3;250\n");
        f.close();
        ParametresImport p;
        p.fichier = chemin;
        p.nbColonnes = 7;
        const int champs[] = {1, 2, 5, 6, 8, 14, 11};
        for (int i = 0; i < 7; ++i)
            p.appariement.colonne[champs[i]] = i;
        p.cliId = gCliId;
        p.devId = static_cast<int32_t>(N("SELECT min(Dev_Id) FROM Devise"));
        DialoguesImport d;
        d.demande = [](const QString&, QString& valeur) {
            valeur = QStringLiteral("Bottle");
            return true;
        };
        const ResultatImport r = ImporterFichier(p, d);
        ASSERT_EQ(r.stockees, 2) << r.erreur.toStdString();
        ASSERT_EQ(N("SELECT count(*) FROM Solde s JOIN App a ON a.App_Id = s.App_Id WHERE trim(a.AppLib) = ''"), 2);
    }
    int32_t Ligne(const char* vin)
    {
        return static_cast<int32_t>(N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                                      "WHERE c.CruLib = ?",
                                      {QString::fromLatin1(vin)}));
    }
    long long Stock(int32_t ligne) { return N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}); }
    Fvadu9& Ouvre9(int32_t solId)
    {
        gSolIdSel = solId;
        gNbCasesSortie = 0;
        s9 = std::make_unique<Fvadu9>();
        s9->Load();
        return *s9;
    }
    // Two bottles out, saved: the line's stock lowered, one exit more.
    void SortDeux(Fvadu9& d, int32_t ligne, long long avant)
    {
        const long long sorties = N("SELECT count(*) FROM Sortie");
        d.Qté->setText(QStringLiteral("2"));
        ASSERT_TRUE(d.Enre->isEnabled());
        d.Enregistrer_Sortie();
        EXPECT_EQ(Stock(ligne), avant - 2);
        EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties + 1);
        EXPECT_EQ(N("SELECT sum(QtéCnt) FROM Sortie WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?)",
                    {ligne}),
                  2);
    }
    std::unique_ptr<Fvadu9> s9;
};

// Down the lists: the blank appellation chooses itself and offers the wines.
TEST_F(LignesImportees, AWineImportedWithoutAppellationGoesOut)
{
    ImporteSansAppellation();
    const int32_t ligne = Ligne("Solaia");
    Fvadu9& d = Ouvre9(0);
    Choisit(d.LPays, QStringLiteral("Italy"));
    Choisit(d.LTer, QStringLiteral("Toscana"));
    ASSERT_EQ(d.LApp->count(), 1);
    EXPECT_EQ(d.LApp->currentIndex(), 0);
    EXPECT_EQ(d.LCru->count(), 2);
    Choisit(d.LCru, QStringLiteral("Solaia"));
    EXPECT_EQ(d.LMil->currentText(), QStringLiteral("2017"));
    EXPECT_EQ(d.Solde->text(), QStringLiteral("3"));
    SortDeux(d, ligne, 3);
}

// From its stock line (as the stock report's "Exit of bottles" opens it):
// every list holds the line's choice, the save goes through.
TEST_F(LignesImportees, AStockLineImportedWithoutAppellationIsPreselected)
{
    ImporteSansAppellation();
    const int32_t ligne = Ligne("Tignanello");
    Fvadu9& d = Ouvre9(ligne);
    EXPECT_EQ(d.LApp->currentIndex(), 0);
    EXPECT_EQ(d.LCru->currentText(), QStringLiteral("Tignanello"));
    EXPECT_EQ(d.LMil->currentText(), QStringLiteral("2018"));
    EXPECT_EQ(d.Solde->text(), QStringLiteral("6"));
    SortDeux(d, ligne, 6);
}

// The entry window adds bottles to it: the blank appellation chosen, its wines offered.
TEST_F(LignesImportees, AWineImportedWithoutAppellationTakesMoreBottles)
{
    ImporteSansAppellation();
    const int32_t ligne = Ligne("Solaia");
    Fvadu2& e = Ouvre();
    Choisit(e.LPays, QStringLiteral("Italy"));
    Choisit(e.LTer, QStringLiteral("Toscana"));
    ASSERT_EQ(e.LApp->count(), 1);
    Choisit(e.LApp, QString());
    Choisit(e.LCru, QStringLiteral("Solaia"));
    Choisit(e.LCou, QStringLiteral("Red"));
    Choisit(e.LCnt, QStringLiteral("Bottle"));
    Choisit(e.LMil, QStringLiteral("2017"));
    Choisit(e.LFou, QStringLiteral("Bottle"));
    e.Qté->setText(QStringLiteral("4"));
    ASSERT_TRUE(e.Enre->isEnabled());
    e.Enregistrer_Entree();
    EXPECT_EQ(Stock(ligne), 7);
    EXPECT_EQ(N("SELECT count(*) FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Solaia'"), 1);
}

}  // namespace
