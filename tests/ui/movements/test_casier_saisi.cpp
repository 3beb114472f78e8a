// The entry window's storage place: a rack drawn from it is the place chosen,
// its cells picked at once; a rack gone from the cellar is told as gone.
#include <QtWidgets/QLabel>

#include "EntreeTest.h"
#include "base/Messages.h"
#include "platform/vb/Vb.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

namespace {

class Fvadu2TestCasier : public entree::EntreeTest {
protected:
    // Haut-Pradelles, 6 bottles at 30, ready for a place.
    Fvadu2& Achat()
    {
        gPlan = true;
        Fvadu2& f = Ouvre();
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("6"));
        f.PUA->setText(QStringLiteral("30"));
        EXPECT_TRUE(f.Empl->isEnabled());
        return f;
    }
    void ChoixApres(const char* changement, const QString& message, bool reste);
};

// A new place typed, made a rack in the wizard (its name kept or changed
// there): the rack stored is the one chosen, its cells picked at once, and
// the save stores the bottles in them.
TEST_F(Fvadu2TestCasier, ARackDrawnFromTheEntryIsChosenAndItsCellsPicked)
{
    const struct {
        const char* tape;
        const char* nomme;  // the name given in the wizard
    } cas[] = {{"Premier cru", "Casier A"}, {"Cave Nord", "Cave Nord"}};
    const int32_t ligne = LigneHP();
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        const QString tape = QString::fromLatin1(c.tape), nomme = QString::fromLatin1(c.nomme);
        Fvadu2& f = Achat();
        f.Empl->setEditText(tape);
        QStringList prises;
        {
            ui::ModalScript s;
            s.message(ui::vbYes, QStringLiteral("The rack '") + tape + u'\'')
                .window(QStringLiteral("FvaduW"),
                        [&](QWidget* fenetre) {
                            auto* e = static_cast<FvaduW*>(fenetre);
                            EXPECT_EQ(e->Rngmnt->text(), tape);
                            e->Rngmnt->setText(nomme);
                            e->NbLig->setText(QStringLiteral("4"));
                            e->NbCol->setText(QStringLiteral("6"));
                            e->Suivant->click();
                        })
                .window(QStringLiteral("FvaduX"), [](QWidget* fenetre) { static_cast<FvaduX*>(fenetre)->Suivant->click(); })
                .window(QStringLiteral("FvaduY"), [](QWidget* fenetre) { static_cast<FvaduY*>(fenetre)->Terminer()->click(); })
                .window(QStringLiteral("FvaduZ"), [&](QWidget* fenetre) {
                    // The rack just drawn, every cell free.
                    auto* z = static_cast<FenetreCasier*>(fenetre);
                    EXPECT_TRUE(z->Label1->text().endsWith(nomme)) << z->Label1->text().toStdString();
                    EXPECT_EQ(Libres(24).size(), 24);
                    prises = Libres(6);
                    Prend(prises)(fenetre);
                });
            f.Empl_LostFocus();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(f.Empl->currentText(), nomme);
        EXPECT_GE(f.Empl->findText(nomme), 0);
        EXPECT_LT(f.Empl->findText(QStringLiteral("Premier cru")), 0);
        EXPECT_EQ(f.LC->count(), 6);
        ASSERT_EQ(prises.size(), 6);
        f.Enregistrer_Entree();
        EXPECT_EQ(CasesLigne(ligne, c.nomme), prises);
        EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()), nomme);
    }
    EXPECT_EQ(N("SELECT count(*) FROM Rng WHERE Nom = 'Premier cru'"), 0);
    EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE Empl = 'Premier cru'"), 0);
}

// Another user's change to Claire's rack between the list's filling and her
// choice, then the choice: what she is told, and whether the rack stays listed.
void Fvadu2TestCasier::ChoixApres(const char* changement, const QString& message, bool reste)
{
    Fvadu2& f = Achat();
    ASSERT_GE(f.Empl->findText(QStringLiteral("Main rack")), 0);
    Sql("DELETE FROM RDt WHERE Rng_Id IN (SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack')");
    Sql(QString::fromLatin1(changement));
    {
        // No picker opens: the script fails on one.
        ui::ModalScript s;
        s.message(ui::vbOK, message);
        Choisit(f.Empl, "Main rack");
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.Empl->findText(QStringLiteral("Main rack")) >= 0, reste);
    EXPECT_EQ(f.LC->count(), 0);
    EXPECT_FALSE(f.PlacementFait);
}

// Deleted meanwhile: told as missing (not as unreadable), and gone from the list.
TEST_F(Fvadu2TestCasier, ARackDeletedMeanwhileIsToldAsMissing)
{
    ChoixApres("DELETE FROM Rng WHERE Nom = 'Main rack'", QStringLiteral("There is no rack 'Main rack'"), false);
}

// The save's offer to place the bottles in the one rack listed, that rack
// deleted meanwhile: told as missing, and nothing is saved.
TEST_F(Fvadu2TestCasier, ASaveOfferingARackGoneStoresNothing)
{
    Fvadu2& f = Achat();
    const long long entrees = N("SELECT count(*) FROM Entree");
    Sql("DELETE FROM RDt WHERE Rng_Id IN (SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack')");
    Sql("DELETE FROM Rng WHERE Nom = 'Main rack'");
    {
        ui::ModalScript s;
        s.message(ui::vbYes, Lire_Lang("Fvadu21318mes")).message(ui::vbOK, QStringLiteral("There is no rack"));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
    EXPECT_EQ(f.Empl->count(), 0);
    EXPECT_EQ(f.Qté->text(), QStringLiteral("6"));
}

// Its layout damaged: told as unreadable, and still listed.
TEST_F(Fvadu2TestCasier, ARackWithADamagedLayoutIsToldAsUnreadable)
{
    ChoixApres("UPDATE Rng SET Tab = X'00' WHERE Nom = 'Main rack'", Lire_Lang("FvaduZ1194mes"), true);
}

}  // namespace
