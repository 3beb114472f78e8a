// Placing the bottles of a stock line while another copy of the program
// places or takes out bottles of it at the same moment, on a cellar file and
// on the run's server: the rack never holds more bottles of the line than its
// stock; the save that comes second is told what is left to place.
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "CaveTest.h"
#include "EnMemeTemps.h"
#include "base/Langue.h"
#include "db/TableSet.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/plans/Deplacement.h"
#include "racks/wizard/Assistant.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

namespace {

using testsupport::Ordre;

// Claire's Pins Parasols 2023 (one bottle, in no rack), Main rack and a small
// rack of hers, and another copy of the program on the same cellar.
class Simultane : public testsupport::DeuxCopies {
protected:
    void SetUp() override
    {
        DeuxCopies::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        gCoupon = false;
        gModeEtat = QStringLiteral("0");
        gRafraichirEtat = 0;
        ligne = Ligne(QStringLiteral("Pins Parasols"), QStringLiteral("2023"));
        ASSERT_NE(ligne, 0);
        ASSERT_EQ(Bouteilles(ligne), 1);
        ASSERT_EQ(Cases(ligne), 0);
        racktest::AjouteCasier(QStringLiteral("Small rack"), 3, 4);
        petit = Valeur(QStringLiteral("SELECT Rng_Id FROM Rng WHERE trim(Nom) = 'Small rack'"));
        ASSERT_NE(petit, 0);
    }
    void TearDown() override
    {
        QFile::remove(CheminRngmnt());
        DeuxCopies::TearDown();
    }

    // The line holds that many bottles, none in a cell.
    void Remplit(int bouteilles)
    {
        autre.Execute(QStringLiteral("DELETE FROM RDt WHERE Sol_Id = ?"), {ligne});
        autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = ? WHERE Sol_Id = ?"), {bouteilles, ligne});
    }
    // The placing window on Main rack, reste bottles to place, n free cells picked.
    void Ouvre(FvaduZ3& f, int reste, int n)
    {
        ASSERT_TRUE(racktest::ChargeCasier(QStringLiteral("Main rack")));
        gSolde.Sol_Id = ligne;
        Solde_FindById(gSolde);
        gResteARanger = reste;
        f.Load();
        Prend(f, n);
        ASSERT_EQ(f.LC.size(), n);
    }
    static void Prend(FvaduZ3& f, int n)
    {
        for (size_t r = 0; r < gRngLignes.size() && f.LC.size() < n; ++r)
            for (size_t c = 0; c < gRngLignes[r].Cases.size() && f.LC.size() < n; ++c)
                if (gRngLignes[r].Cases[c].Couleur == couleur::Vert)
                    f.Picture1_MouseDown(Qt::LeftButton, f.Picture1->CentreCase(int(r), int(c)));
    }
    // This window's OK and the other copy's save at the same moment; what the
    // window tells (none: nothing); the other's end (its SQLSTATE when refused).
    QString Valide(FvaduZ3& f, Ordre ordre, const std::vector<QByteArray>& ecritures, const QString& dit)
    {
        ui::ModalScript s;
        if (!dit.isEmpty())
            s.message(ui::vbOK, dit);
        const QString etat = EnMemeTemps(ordre, ecritures, [&f] { f.Valider->click(); });
        EXPECT_TRUE(s.done());
        return etat;
    }

    int32_t ligne = 0;
    int32_t petit = 0;
};

class FvaduZ3TestSimultane : public Simultane {};

QString ResteARanger(int n)
{
    return Lire_Lang(QStringLiteral("MVadu10392mes"), {{QStringLiteral("|1"), QString::number(n)}});
}

// The question of a rack change: the bottles placed in the rack and those taken out.
QString Retirees(int placees, int retirees)
{
    const auto ligne = [](const char* cle, int n) {
        return Lire_Lang(QLatin1String(cle), {{QStringLiteral("|1"), QString::number(n)}});
    };
    return ligne("FvaduY1356mes", placees) + u'\n' + ligne("FvaduY1358mes", retirees);
}

// Two copies placing the line's bottles at once, each in a rack of its own:
// the second is told what is left to place (none: its window closes; some:
// its window offers them), the first's cells stay, never more cells than bottles.
TEST_P(FvaduZ3TestSimultane, TwoPlacementsAtOnceNeverPlaceMoreThanTheStock)
{
    if (IsSkipped() || HasFailure())
        return;
    const struct {
        Ordre ordre;
        int bouteilles;  // of the line
    } cas[] = {{Ordre::NotreDabord, 1}, {Ordre::AutreDabord, 1}, {Ordre::AutreDabord, 3}};
    for (const auto& c : cas) {
        if (c.ordre == Ordre::NotreDabord && !surServeur)
            continue;
        SCOPED_TRACE((c.ordre == Ordre::AutreDabord ? "the other's first, " : "ours first, ") +
                     std::to_string(c.bouteilles));
        Remplit(c.bouteilles);
        FvaduZ3 f;
        ASSERT_NO_FATAL_FAILURE(Ouvre(f, c.bouteilles, c.bouteilles));
        const QString etat =
            Valide(f, c.ordre, Placement(ligne, petit, "A", "1"),
                   c.ordre == Ordre::AutreDabord ? ResteARanger(c.bouteilles - 1) : QString());
        if (c.ordre == Ordre::NotreDabord) {
            // The other's save refused, to be run again: it then finds no bottle to place.
            EXPECT_EQ(etat, QStringLiteral("40001"));
            EXPECT_FALSE(f.estCharge());
            EXPECT_EQ(Cases(ligne, gRng.Rng_Id), 1);
            EXPECT_EQ(Cases(ligne), 1);
        } else if (c.bouteilles == 1) {
            EXPECT_EQ(etat, QString());
            EXPECT_FALSE(f.estCharge());
            EXPECT_EQ(gResteARanger, 0);
            EXPECT_EQ(Cases(ligne, petit), 1);
            EXPECT_EQ(Cases(ligne), 1);
        } else {
            // What is left offered again on the rack as stored: placed then.
            EXPECT_EQ(etat, QString());
            ASSERT_TRUE(f.estCharge());
            EXPECT_EQ(Cases(ligne), 1);
            EXPECT_EQ(f.reste(), c.bouteilles - 1);
            EXPECT_TRUE(f.LC.isEmpty());
            EXPECT_TRUE(f.Label4->text().startsWith(QString::number(c.bouteilles - 1) + u' '));
            Prend(f, c.bouteilles - 1);
            {
                ui::ModalScript aucuneQuestion;
                f.Valider->click();
            }
            EXPECT_FALSE(f.estCharge());
            EXPECT_EQ(gResteARanger, 0);
            EXPECT_EQ(Cases(ligne), c.bouteilles);
        }
        EXPECT_EQ(LignesEnTrop(), 0);
        if (f.estCharge())
            f.Unload();
    }
}

// The line's last bottle taken out by another copy while this one places it:
// the second save sees the first's; no cell left holding a bottle out of stock.
TEST_P(FvaduZ3TestSimultane, APlacementWhileAnotherTakesTheLastBottleOut)
{
    if (IsSkipped() || HasFailure())
        return;
    for (const Ordre ordre : {Ordre::AutreDabord, Ordre::NotreDabord}) {
        if (ordre == Ordre::NotreDabord && !surServeur)
            continue;
        SCOPED_TRACE(ordre == Ordre::AutreDabord ? "the exit first" : "the placement first");
        Remplit(1);
        FvaduZ3 f;
        ASSERT_NO_FATAL_FAILURE(Ouvre(f, 1, 1));
        const QString etat =
            Valide(f, ordre, Sortie(ligne), ordre == Ordre::AutreDabord ? ResteARanger(0) : QString());
        EXPECT_FALSE(f.estCharge());
        if (ordre == Ordre::AutreDabord) {
            EXPECT_EQ(etat, QString());
            EXPECT_EQ(Bouteilles(ligne), 0);
            EXPECT_EQ(Cases(ligne), 0);
        } else {
            // The exit refused, to be run again: it then meets the cell.
            EXPECT_EQ(etat, QStringLiteral("40001"));
            EXPECT_EQ(Bouteilles(ligne), 1);
            EXPECT_EQ(Cases(ligne), 1);
        }
        EXPECT_EQ(LignesEnTrop(), 0);
    }
}

class FvaduYTestSimultane : public Simultane {};

// Main rack changed to lose G12, a free place: the question says no bottle
// will be taken out. While it is asked another copy places a bottle there: the
// change stores nothing and asks again, counting that bottle; No keeps the
// rack and the bottle, Yes stores the change without it.
TEST_P(FvaduYTestSimultane, ARackChangeTellsTheBottlesPlacedMeanwhileInThePlacesItRemoves)
{
    if (IsSkipped() || HasFailure())
        return;
    const int32_t principal = Valeur(QStringLiteral("SELECT Rng_Id FROM Rng WHERE trim(Nom) = 'Main rack'"));
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(reponse);
        Remplit(1);
        const int placees = Valeur(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ?"), {principal});
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduX"),
                 [](QWidget* w) {
                     auto* f = static_cast<FvaduX*>(w);
                     f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(6, 11));
                     f->Suivant->click();
                 })
            .window(QStringLiteral("FvaduY"),
                    [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, Retirees(placees, 0),
                     [&](const ui::ModalCall&) {
                         for (const QByteArray& sql : Placement(ligne, principal, "G", "12"))
                             autre.Execute(QString::fromUtf8(sql));
                     })
            .message(reponse, Retirees(placees + 1, 1), [](const ui::ModalCall& c) {
                EXPECT_TRUE(c.text.startsWith(Lire_Lang(QStringLiteral("FvaduY1362mes"))));
            });
        Assistant_ModifieCasier(QStringLiteral("Main rack"));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(Cases(ligne, principal), reponse == ui::vbYes ? 0 : 1);
        EXPECT_EQ(CasePresenteStockee(principal, QStringLiteral("G"), QStringLiteral("12")),
                  reponse != ui::vbYes);
        EXPECT_EQ(LignesEnTrop(), 0);
    }
}

class DeplacementTestSimultane : public Simultane {};

// A bottle of Haut-Pradelles 2016 moved in the plan to the small rack's A1
// while another copy places Pins Parasols' bottle there, or takes the moved
// bottle out freeing its cell: one of the two goes, the other is refused;
// never two bottles in one cell, nor a bottle moved out of stock.
TEST_P(DeplacementTestSimultane, AMoveWhileAnotherPlacesInTheTargetOrTakesTheBottleOut)
{
    if (IsSkipped() || HasFailure())
        return;
    const int32_t hp = Ligne(QStringLiteral("Haut-Pradelles"), QStringLiteral("2016"));
    const auto source = autre.Query("SELECT Rng_Id, trim(Lig), trim(Col) FROM RDt WHERE Sol_Id = ? ORDER BY RDt_Id",
                                    {hp});
    ASSERT_FALSE(source.empty());
    CaseCasier de;
    de.Rng_Id = source.front()[0].toInt();
    de.Lig = source.front()[1].toString();
    de.Col = source.front()[2].toString();
    CaseCasier vers;
    vers.Rng_Id = petit;
    vers.Lig = QStringLiteral("A");
    vers.Col = QStringLiteral("1");
    const QByteArray sortie =
        QStringLiteral("DELETE FROM RDt WHERE Rng_Id = %1 AND trim(Lig) = '%2' AND trim(Col) = '%3'")
            .arg(de.Rng_Id)
            .arg(de.Lig, de.Col)
            .toUtf8();
    const struct {
        const char* nom;
        bool place;  // the other places in the target, else takes the moved bottle out
        Ordre ordre;
    } cas[] = {{"placed, the other's first", true, Ordre::AutreDabord},
               {"placed, ours first", true, Ordre::NotreDabord},
               {"taken out, the other's first", false, Ordre::AutreDabord},
               {"taken out, ours first", false, Ordre::NotreDabord}};
    for (const auto& c : cas) {
        if (c.ordre == Ordre::NotreDabord && !surServeur)
            continue;
        SCOPED_TRACE(c.nom);
        Remplit(1);
        autre.Execute(QStringLiteral("DELETE FROM RDt WHERE Rng_Id = ?"), {petit});
        autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = 5 WHERE Sol_Id = ?"), {hp});
        if (Cases(hp) < 5)
            autre.Execute(QStringLiteral("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, ?, ?, ?, 'x')"),
                          {de.Lig, de.Col, hp, de.Rng_Id});
        ASSERT_EQ(Cases(hp), 5);
        std::vector<QByteArray> ecritures =
            c.place ? Placement(ligne, petit, "A", "1")
                    : std::vector<QByteArray>{sortie, QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt - 1 WHERE "
                                                                     "Sol_Id = %1")
                                                          .arg(hp)
                                                          .toUtf8()};
        int32_t resultat = 0;
        QString etat;
        {
            ui::ModalScript s;
            etat = EnMemeTemps(c.ordre, ecritures, [&] { resultat = Deplacer_Placement(de, vers, hp, QString()); });
            EXPECT_TRUE(s.done());
        }
        const bool deplace = resultat == hp;
        // One of the two only.
        EXPECT_NE(deplace, etat.isEmpty()) << resultat << " " << etat.toStdString();
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND trim(Lig) = 'A' AND "
                                        "trim(Col) = '1'"),
                         {petit}),
                  c.place || deplace ? 1 : 0);
        EXPECT_EQ(LignesEnTrop(), 0);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM (SELECT Rng_Id, trim(Lig), trim(Col) FROM RDt GROUP BY "
                                        "Rng_Id, trim(Lig), trim(Col) HAVING count(*) > 1) d")),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, FvaduZ3TestSimultane, testing::Bool(), testsupport::NomCave);
INSTANTIATE_TEST_SUITE_P(Caves, FvaduYTestSimultane, testing::Bool(), testsupport::NomCave);
INSTANTIATE_TEST_SUITE_P(Caves, DeplacementTestSimultane, testing::Bool(), testsupport::NomCave);

}  // namespace
