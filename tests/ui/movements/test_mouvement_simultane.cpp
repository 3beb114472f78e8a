// Movements saved while another copy of the program places or takes out
// bottles of the same stock line at the same moment, on a cellar file and on
// the run's server: no line is left with more cells than bottles, and what
// the user did not see is asked or told.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "EnMemeTemps.h"
#include "MouvementsServeur.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "racks/pickers/FvaduZ4.h"
#include "ui/movements/Fvadu31.h"
#include "ui/movements/Fvadu9.h"

namespace {

using testsupport::Ordre;

// Main rack, its G12 free, for the other copy's bottle.
class Simultane : public testsupport::DeuxCopies {
protected:
    void SetUp() override
    {
        entree::PrepareSaisie();
        DeuxCopies::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        casier = Valeur(QStringLiteral("SELECT Rng_Id FROM Rng WHERE trim(Nom) = 'Main rack'"));
        ASSERT_NE(casier, 0);
        ASSERT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND trim(Lig) = 'G' AND "
                                        "trim(Col) = '12'"),
                         {casier}),
                  0);
    }
    // A picker's act: the cell clicked, then Valider.
    static std::function<void(QWidget*)> Prend(const QString& position)
    {
        return [position](QWidget* p) {
            auto* f = static_cast<FenetreCasier*>(p);
            int r = 0, c = 0;
            ASSERT_TRUE(TrouvePosition(gRngLignes, position, r, c)) << position.toStdString();
            f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(r, c));
            f->Valider->click();
        };
    }

    int32_t casier = 0;
};

class Fvadu9TestSimultane : public Simultane {};

// Pins Parasols 2023's last bottle taken out while another copy places it:
// the exit that comes second asks for the cells, as it asks when the line
// has bottles in a rack, and offers the rack they are in now (on a file its
// check just before the write lock already meets the other's cell, on the
// server the check inside the save); Cancel stores nothing. Never a cell
// left for a bottle out of stock unless the user says so.
TEST_P(Fvadu9TestSimultane, AnExitOfTheLastBottleWhileAnotherPlacesIt)
{
    if (IsSkipped() || HasFailure())
        return;
    const int32_t ligne = Ligne(QStringLiteral("Pins Parasols"), QStringLiteral("2023"));
    ASSERT_NE(ligne, 0);
    const struct {
        Ordre ordre;
        int reponse;  // to the question, when it comes
        int bouteilles, cases;
    } cas[] = {{Ordre::AutreDabord, ui::vbYes, 0, 0},
               {Ordre::AutreDabord, ui::vbCancel, 1, 1},
               {Ordre::NotreDabord, 0, 0, 0}};
    for (const auto& c : cas) {
        if (c.ordre == Ordre::NotreDabord && !surServeur)
            continue;
        SCOPED_TRACE(std::to_string(c.reponse));
        autre.Execute(QStringLiteral("DELETE FROM RDt WHERE Sol_Id = ?"), {ligne});
        autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = 1 WHERE Sol_Id = ?"), {ligne});
        const int sorties = Valeur("SELECT count(*) FROM Sortie");
        gSolIdSel = ligne;
        gNbCasesSortie = 0;
        Fvadu9 d;
        d.Load();
        d.Qté->setText(QStringLiteral("1"));
        QString etat;
        {
            ui::ModalScript s;
            if (c.reponse) {
                // Asked as when the line has bottles in a rack; on the server,
                // where the save met the other's cell, told first it came meanwhile.
                s.message(
                    c.reponse, Lire_Lang(QStringLiteral("Fvadu91212mes")), [this](const ui::ModalCall& m) {
                        EXPECT_EQ(m.text.startsWith(Lire_Lang(QStringLiteral("Fvadu91216mes"))), surServeur);
                    });
                if (c.reponse == ui::vbYes)
                    s.window(QStringLiteral("FvaduZ4"), Prend(QStringLiteral("G, 12")));
            }
            etat =
                EnMemeTemps(c.ordre, Placement(ligne, casier, "G", "12"), [&d] { d.Enregistrer_Sortie(); });
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(etat, c.ordre == Ordre::NotreDabord ? QStringLiteral("40001") : QString());
        EXPECT_EQ(Bouteilles(ligne), c.bouteilles);
        EXPECT_EQ(Cases(ligne), c.cases);
        EXPECT_EQ(Valeur("SELECT count(*) FROM Sortie"), sorties + (c.bouteilles == 0 ? 1 : 0));
        // Nothing stored: the input kept.
        EXPECT_EQ(d.Qté->text(), c.bouteilles == 0 ? QString() : QStringLiteral("1"));
        EXPECT_EQ(LignesEnTrop(), 0);
        d.Unload();
    }
}

class Fvadu2TestSimultane : public Simultane {};

// A purchase of one Haut-Pradelles 2016 (five bottles, five cells) placed in
// G12 while another copy takes a bottle out and keeps its cell: the purchase
// would leave more cells than bottles, so it stores nothing and says what is
// left to place; saved again without a cell, it goes.
TEST_P(Fvadu2TestSimultane, APurchaseNeverLeavesMoreCellsThanBottles)
{
    if (IsSkipped() || HasFailure())
        return;
    const int32_t ligne = Ligne(QStringLiteral("Haut-Pradelles"), QStringLiteral("2016"));
    ASSERT_EQ(Bouteilles(ligne), 5);
    ASSERT_EQ(Cases(ligne), 5);
    const int entrees = Valeur("SELECT count(*) FROM Entree");
    Fvadu2 f;
    f.Load();
    serveur::ChoisitHautPradelles(f);
    f.Qté->setText(QStringLiteral("1"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), Prend(QStringLiteral("G, 12")));
        serveur::Choisit(f.Empl, QStringLiteral("Main rack"));
    }
    ASSERT_TRUE(f.PlacementFait);
    {
        ui::ModalScript s;
        s.message(ui::vbOK,
                  Lire_Lang(QStringLiteral("MVadu10392mes"), {{QStringLiteral("|1"), QStringLiteral("0")}}));
        EXPECT_EQ(EnMemeTemps(Ordre::AutreDabord, Sortie(ligne), [&f] { f.Enregistrer_Entree(); }),
                  QString());
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Entree"), entrees);
    EXPECT_EQ(Bouteilles(ligne), 4);
    EXPECT_EQ(Cases(ligne), 5);
    EXPECT_EQ(f.Qté->text(), QStringLiteral("1"));
    EXPECT_TRUE(f.FichierTravail().CasesChoisies().empty());
    {
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(Bouteilles(ligne), 5);
    EXPECT_EQ(Cases(ligne), 5);
    f.Unload();
}

// A purchase from a supplier of no purchase yet, whom another copy deletes
// meanwhile: told in words (on a file the deletion is stored before the save
// starts, on the server the save meets it in its transaction), nothing stored
// with a supplier that is gone; the list read again offers the others, and
// the purchase from another goes through.
TEST_P(Fvadu2TestSimultane, APurchaseFromASupplierDeletedMeanwhile)
{
    if (IsSkipped() || HasFailure())
        return;
    autre.Execute(QStringLiteral("INSERT INTO Fournisseur (FouNom, FouAdr, FouCPo, FouVil, FouTel, FouFax, FouObs, "
                                 "TFo_Id, FouMaj) SELECT 'Cave Neuve', ' ', ' ', ' ', ' ', ' ', ' ', TFo_Id, 'x' "
                                 "FROM Fournisseur WHERE FouNom = 'Les Caves du Port'"));
    const int32_t ligne = Ligne(QStringLiteral("Haut-Pradelles"), QStringLiteral("2016"));
    const int bouteilles = Bouteilles(ligne);
    const int entrees = Valeur("SELECT count(*) FROM Entree");
    Fvadu2 f;
    f.Load();
    serveur::ChoisitHautPradelles(f, "Cave Neuve");
    f.Qté->setText(QStringLiteral("1"));
    {
        ui::ModalScript s;
        if (surServeur)
            s.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));
        s.message(ui::vbOK, TexteProgramme(kTexteEntreeSupprimeeRien,
                                           {{QStringLiteral("|1"), QStringLiteral("Supplier")},
                                            {QStringLiteral("|2"), QStringLiteral("Cave Neuve")}}));
        EnMemeTemps(Ordre::AutreDabord, {"DELETE FROM Fournisseur WHERE FouNom = 'Cave Neuve'"},
                    [&f] { f.Enregistrer_Entree(); });
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Fournisseur WHERE FouNom = 'Cave Neuve'"), 0);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Entree"), entrees);
    EXPECT_EQ(Bouteilles(ligne), bouteilles);
    EXPECT_LT(f.LFou->findText(QStringLiteral("Cave Neuve")), 0);
    EXPECT_LT(f.LFou->currentIndex(), 0);
    EXPECT_EQ(f.Qté->text(), QStringLiteral("1"));
    serveur::Choisit(f.LFou, "Les Caves du Port");
    {
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(Bouteilles(ligne), bouteilles + 1);
    f.Unload();
}

class Fvadu31TestSimultane : public Simultane {};

// Haut-Pradelles 2016 at eleven bottles, five in cells: its entry of six
// undone leaves five for five. Another copy places a sixth meanwhile: the
// deletion asks for the cell to free, as it asks when the entry leaves more
// cells than bottles (on a file its check just before the write lock already
// meets the other's cell, on the server the check inside the save); No
// deletes nothing.
TEST_P(Fvadu31TestSimultane, AnEntryUndoneWhileAnotherPlacesABottle)
{
    if (IsSkipped() || HasFailure())
        return;
    const int32_t ligne = Ligne(QStringLiteral("Haut-Pradelles"), QStringLiteral("2016"));
    const QString question =
        Lire_Lang(QStringLiteral("Fvadu310550mes"), {{QStringLiteral("|1"), QStringLiteral("1")}});
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(reponse);
        autre.Execute(QStringLiteral("DELETE FROM RDt WHERE Sol_Id = ? AND trim(Lig) = 'G'"), {ligne});
        autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = 11 WHERE Sol_Id = ?"), {ligne});
        const int entrees = Valeur("SELECT count(*) FROM Entree");
        Fvadu31 d;
        d.Load();
        serveur::Choisit(d.LPays, QStringLiteral("France"));
        serveur::Choisit(d.LTer, QStringLiteral("Bordeaux"));
        serveur::Choisit(d.LApp, QStringLiteral("Pauillac"));
        const int vin = mvt::Cherche(d.LCru, QStringLiteral("Chateau Haut-Pradelles"), true);
        ASSERT_GE(vin, 0);
        d.LCru->setCurrentIndex(vin);
        serveur::Choisit(d.LCat, QStringLiteral("Red"));
        serveur::Choisit(d.LMil, QStringLiteral("2016"));
        d.LMvt->setCurrentIndex(0);
        {
            ui::ModalScript s;
            s.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu310544mes")));
            s.message(reponse, question);
            if (reponse == ui::vbYes)
                s.window(QStringLiteral("FvaduZ4"), Prend(QStringLiteral("G, 12")));
            EXPECT_EQ(EnMemeTemps(Ordre::AutreDabord, Placement(ligne, casier, "G", "12"),
                                  [&d] { d.Supprimer_Mouvement(); }),
                      QString());
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Valeur("SELECT count(*) FROM Entree"), entrees - (reponse == ui::vbYes ? 1 : 0));
        EXPECT_EQ(Bouteilles(ligne), reponse == ui::vbYes ? 5 : 11);
        EXPECT_EQ(Cases(ligne), reponse == ui::vbYes ? 5 : 6);
        EXPECT_EQ(LignesEnTrop(), 0);
        d.Unload();
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, Fvadu9TestSimultane, testing::Bool(), testsupport::NomCave);
INSTANTIATE_TEST_SUITE_P(Caves, Fvadu2TestSimultane, testing::Bool(), testsupport::NomCave);
INSTANTIATE_TEST_SUITE_P(Caves, Fvadu31TestSimultane, testing::Bool(), testsupport::NomCave);

}  // namespace
