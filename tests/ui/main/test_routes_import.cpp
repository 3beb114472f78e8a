// From the stock report to the exit window, on a line imported from a list
// without an appellation column: the exit goes through, the stock lowered.
#include "RoutesTest.h"
#include "db/access/Fournisseur.h"
#include "db/access/TypFou.h"
#include "import/Import.h"
#include "ui/movements/Fvadu9.h"

namespace {

using namespace routes;

// The test writes a one-line list, imports it through a field-to-column table, then follows the
// line by its key through the report, the right-click menu and the exit window, and reads the
// remaining quantity from the database. The current supplier and its type are copied before the
// import and put back after it, so the report opens with the same current records as before.
TEST_F(Routes, TheReportsExitTakesOutALineImportedWithoutAppellation)
{
    const Rec_Fournisseur fournisseur = gFournisseur;
    const Rec_TypFou type = gTypFou;
    // Country, region, wine, colour, vintage, quantity, price.
    const QString chemin = folder->file(QStringLiteral("liste.csv"));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Country;Region;Wine;Colour;Vintage;Quantity;Price\nItaly;Toscana;Solaia;Red;2017;3;250\n");
    f.close();
    ParametresImport p;
    p.fichier = chemin;
    p.nbColonnes = 7;
    // The position is the column in the list and the value is the field number, so 14 at position
    // 5 gives colonne[14] = 5, the Quantity column. No entry stands for the appellation.
    const int champs[] = {1, 2, 5, 6, 8, 14, 11};
    for (int i = 0; i < 7; ++i)
        p.appariement.colonne[champs[i]] = i;
    p.cliId = gCliId;
    p.devId = gDeviseCli.Dev_Id;
    DialoguesImport d;
    d.demande = [](const QString&, QString& valeur) {
        valeur = QStringLiteral("Bottle");
        return true;
    };
    ASSERT_EQ(ImporterFichier(p, d).stockees, 1);
    gFournisseur = fournisseur;
    gTypFou = type;
    const int32_t ligne = Ligne(QStringLiteral("Solaia"), QStringLiteral("2017"));
    ASSERT_NE(ligne, 0);
    Solde_Close();
    Solde_Open();

    Fvadu5* r = Rapport("0");
    ASSERT_NE(r, nullptr);
    const int rangee = Rangee(r, ligne);
    ASSERT_GE(rangee, 0);
    r->ListView1_MouseMove(Centre(r, rangee));
    {
        ui::ModalScript popup;
        popup.window("PopMnu", [](QWidget*) {});
        r->ListView1_MouseDown(Qt::RightButton, Centre(r, rangee));
    }
    ASSERT_TRUE(r->MPSor->isEnabled());
    r->MPSor->trigger();
    QApplication::processEvents();
    auto* s = qobject_cast<Fvadu9*>(FormBase::Forme(QStringLiteral("Fvadu9")));
    ASSERT_TRUE(s && s->isVisible());
    // With no appellation on the line the list stands on its first entry, and Enre must still be
    // enabled below.
    EXPECT_EQ(s->LApp->currentIndex(), 0);
    EXPECT_EQ(s->LCru->currentText(), QStringLiteral("Solaia"));
    EXPECT_EQ(s->Solde->text(), QStringLiteral("3"));
    s->Qté->setText(QStringLiteral("1"));
    ASSERT_TRUE(s->Enre->isEnabled());
    s->Enregistrer_Sortie();
    // 3 bottles imported less the 1 taken out.
    EXPECT_EQ(Valeur("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}).toInt(), 2);
    s->Unload();
    r->Unload();
    QApplication::processEvents();
}

}  // namespace
