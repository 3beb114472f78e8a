// The saves of the other windows on a cellar shared on a server, each through
// the same run as the movements': another user's save that wins (run again a
// few times, then told with Retry), a connection lost before the COMMIT (run
// again on the connection opened again, recorded once) and with the COMMIT's
// answer (known recorded by the save's token, never recorded twice).
#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <memory>

#include "DbSupport.h"
#include "EntreeTest.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Titre.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/pickers/FvaduZ5.h"
#include "racks/plans/Deplacement.h"
#include "racks/view/CasierVue.h"
#include "reports/EtatsGlobaux.h"
#include "ui/consult/Fvadu4.h"
#include "ui/refdata/Fvadu32.h"
#include "ui/refdata/FvaduF.h"

namespace {

// What the hook around the COMMIT does to the save under way.
enum class Faute { Course, CourseRepetee, PerteAvant, PerteReponse };

class RepriseFenetres : public testsupport::BaseTest {
public:  // the hook cuts the connection
    void SetUp() override
    {
        BaseTest::SetUp();
        entree::PrepareSaisie();
        surServeur = true;
        OuvreExempleDe(QStringLiteral("Claire"));
        if (IsSkipped() || HasFailure())
            return;
        autre.Open(adresse);
        gModeEtat = QStringLiteral("0");
        gResteARanger = 0;
        gCoupon = false;
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        QFile::remove(CheminRngmnt());
        BaseTest::TearDown();
    }
    long long N(const QString& sql, const QVariantList& p = {}) { return SqlValeur(sql, p).toLongLong(); }
    // The rack staged and read as the rack windows read it.
    static void ChargeCasier()
    {
        gFicRngmnt = CheminRngmnt();
        gRng.Nom = QStringLiteral("Main rack");
        Rng_FindByNom(gRng, true);
        gFicRngmnt = CheminRngmnt();
        ASSERT_EQ(gEtatRng.Fin, 0);
        ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre), EtatRangement::Ok);
    }
    static void Clic(FenetreCasier& f, int r, int c)
    {
        f.Picture1_MouseDown(Qt::LeftButton, f.Picture1->CentreCase(r, c));
    }

    // One save path of a window: opened with its input typed, saved, and what it records.
    struct Chemin {
        const char* nom;
        std::function<void()> ouvre;
        std::function<void(ui::ModalScript&)> questions;  // asked before the save writes
        std::function<void()> sauve;
        std::function<long long()> mesure;
        long long ecart;  // what one save changes in the measure
    };

    // A cell of the rack with a bottle (occupee) or without, "A, 2" split.
    CaseCasier UneCase(bool occupee)
    {
        for (const Rec_RngLigne& lg : gRngLignes)
            for (size_t c = 0; c < lg.Cases.size(); ++c) {
                if (lg.Cases[c].Couleur == 0 || lg.Lib.trimmed().isEmpty())
                    continue;
                const QString position = PositionCase(lg, int(c));
                CaseCasier k{gRng.Rng_Id, position.section(u',', 0, 0).trimmed(),
                             position.section(u',', 1).trimmed()};
                if ((DansCase(k) != 0) == occupee)
                    return k;
            }
        ADD_FAILURE() << "no cell";
        return {};
    }
    long long DansCase(const CaseCasier& k)
    {
        return N(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND Lig = ? AND Col = ?"),
                 {k.Rng_Id, k.Lig, k.Col});
    }

    // Claire's entries of Ravenot at the price prix.
    long long AuPrix()
    {
        return N(QStringLiteral("SELECT count(*) FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id WHERE "
                                "c.CruLib = 'Ravenot' AND e.Cli_Id = ? AND e.PrixUn = ?"),
                 {gCliId, prix});
    }

    adodb::Connection autre;
    std::unique_ptr<QWidget> fenetre;
    int32_t ligne = 0;
    CaseCasier de, vers;
    int titres = 0;
    int prix = 100;
};

RepriseFenetres* g_test = nullptr;
Faute g_faute;
int g_reste = 0;

// Just before (false) or after (true) a save's COMMIT: the fault of the case.
void FauteAutourCommit(bool apres)
{
    const bool perte = g_faute == Faute::PerteAvant || g_faute == Faute::PerteReponse;
    if (g_reste <= 0 || apres != (g_faute == Faute::PerteReponse))
        return;
    --g_reste;
    if (perte)
        testsupport::CoupeConnexionProgramme(g_test->autre);
    if (perte && !apres)
        return;  // the COMMIT itself finds the connection gone
    vb::Error e(vb::ErrDbUnspecified,
                perte ? QStringLiteral("server closed the connection unexpectedly")
                      : QStringLiteral("could not serialize access due to read/write dependencies"),
                QStringLiteral("adodb.Connection"));
    e.fault = int(perte ? adodb::Fault::ConnectionLost : adodb::Fault::Serialization);
    e.write = true;
    throw e;
}

TEST_F(RepriseFenetres, EverySavePathIsRunAgainAndNeverRecordsTwice)
{
    if (IsSkipped())
        return;
    g_test = this;
    const Chemin chemins[] = {
        // The stock sheet: the bottles kept of a line, saved when the field is left.
        {"stock sheet",
         [this] {
             ligne = int32_t(
                 N(QStringLiteral(
                       "SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON "
                       "m.Mil_Id = "
                       "s.Mil_Id WHERE s.Cli_Id = ? AND c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016'"),
                   {gCliId}));
             gSolIdSel = ligne;
             gSolde.Sol_Id = ligne;
             Solde_FindById(gSolde);
             auto* f = new Fvadu4(true);
             fenetre.reset(f);
             f->Load();
         },
         [](ui::ModalScript& s) { s.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu412200mes"))); },
         [this] {
             auto* f = static_cast<Fvadu4*>(fenetre.get());
             const long long garde = N(QStringLiteral("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?"), {ligne});
             f->Garde->setText(QString::number(garde + 1));
         },
         [this] { return N(QStringLiteral("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?"), {ligne}); }, 1},
        // The rack window placing two bottles of a line in free cells.
        {"placing",
         [this] {
             gSolde.Sol_Id = int32_t(N(QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = "
                                                      "s.Cru_Id WHERE c.CruLib = 'Moulin de Peyrac'")));
             // Two more bottles each time, none of them placed: never more cells than bottles.
             autre.Execute(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + 2 WHERE Sol_Id = ?"),
                           {gSolde.Sol_Id});
             Solde_FindById(gSolde);
             gResteARanger = 2;
             ChargeCasier();
             auto* f = new FvaduZ3;
             fenetre.reset(f);
             f->Load();
             int clics = 0;
             for (size_t r = 0; r < gRngLignes.size() && clics < 2; ++r)
                 for (size_t c = 0; c < gRngLignes[r].Cases.size() && clics < 2; ++c)
                     if (gRngLignes[r].Cases[c].Couleur == couleur::Vert) {
                         Clic(*f, int(r), int(c));
                         ++clics;
                     }
             ASSERT_EQ(f->LC.size(), 2);
         },
         {},
         [this] { static_cast<FvaduZ3*>(fenetre.get())->Valider->click(); },
         [this] { return N(QStringLiteral("SELECT count(*) FROM RDt")); },
         2},
        // The rack window taking two bottles of a line out of their cells.
        {"taking out",
         [this] {
             gSolId = int32_t(N(QStringLiteral(
                 "SELECT Sol_Id FROM RDt GROUP BY Sol_Id HAVING count(*) >= 2 ORDER BY 1 LIMIT 1")));
             gSolde.Sol_Id = gSolId;
             Solde_FindById(gSolde);
             ui::StringListSink cellules;
             ListeRDtSolRng(cellules);
             gModeEtat = QStringLiteral("9");
             gResteARanger = -2;
             ChargeCasier();
             auto* f = new FvaduZ5(cellules.texts);
             fenetre.reset(f);
             f->Load();
             for (int i = 0; i < 2; ++i) {
                 int r = 0, c = 0;
                 ASSERT_TRUE(TrouvePosition(gRngLignes, cellules.texts[i], r, c));
                 Clic(*f, r, c);
             }
             ASSERT_TRUE(f->Valider->isEnabled());
         },
         {},
         [this] { static_cast<FvaduZ5*>(fenetre.get())->Valider->click(); },
         [this] { return N(QStringLiteral("SELECT count(*) FROM RDt")); },
         -2},
        // A bottle moved from its cell to a free one, as the rack plans move it.
        {"moving",
         [this] {
             ChargeCasier();
             de = UneCase(true);
             vers = UneCase(false);
         },
         {},
         [this] { Deplacer_Placement(de, vers, 0, QString(), nullptr); },
         [this] { return DansCase(vers) - DansCase(de); },
         2},
        // The change window setting the price of an entry of a stock line.
        {"changing a price",
         [this] {
             gSolIdSel =
                 int32_t(N(QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                                          "WHERE c.CruLib = 'Ravenot' AND s.Cli_Id = ?"),
                           {gCliId}));
             gTypeModif = int16_t(ModPrix);
             ++prix;
             fenetre.reset(FvaduF::OuvreSurLigne(nullptr));
             auto* f = static_cast<FvaduF*>(fenetre.get());
             ASSERT_EQ(f->LMvt->currentRow(), 0);
         },
         {},
         [this] {
             auto* f = static_cast<FvaduF*>(fenetre.get());
             f->NPUn->setText(QString::number(prix));
             f->Valider->click();
         },
         [this] { return AuPrix(); },
         1},
        // The deletion of a title that nothing uses.
        {"deleting an entry",
         [this] {
             const QString nom = QStringLiteral("Clos %1").arg(++titres);
             Rec_Titre titre;
             titre.TitLib = nom;
             Titre_AddNew(titre);
             auto* f = new Fvadu32;
             fenetre.reset(f);
             f->Load();
             f->Lst1->setCurrentRow(int(GenreListe::Titre) - 1);
             for (int i = 0; i < f->Lst2->count(); ++i)
                 if (vb::Trim(f->Lst2->item(i)->text()) == nom)
                     f->Lst2->setCurrentRow(i);
             ASSERT_GE(f->Lst2->currentRow(), 0);
         },
         {},
         [this] { static_cast<Fvadu32*>(fenetre.get())->Valider->click(); },
         [this] { return N(QStringLiteral("SELECT count(*) FROM Titre")); },
         -1},
    };
    const struct {
        Faute faute;
        int fois;
        int reponse;  // to the question asked, 0 for a message
        int question;
        bool enregistre;
    } cas[] = {
        {Faute::Course, 1, 0, 0, true},
        {Faute::CourseRepetee, 5, ui::vbCancel, kTexteConflitEcriture, false},
        {Faute::PerteAvant, 1, 0, 0, true},
        {Faute::PerteReponse, 1, ui::vbOK, kTexteEnregistreMalgrePerte, true},
    };
    for (const Chemin& chemin : chemins) {
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(chemin.nom) + " fault " + std::to_string(int(c.faute)) + " answer " +
                         std::to_string(c.reponse));
            ASSERT_NO_FATAL_FAILURE(chemin.ouvre());
            const long long avant = chemin.mesure();
            g_faute = c.faute;
            g_reste = c.fois;
            gAutourCommit = FauteAutourCommit;
            {
                ui::ModalScript s;
                if (chemin.questions)
                    chemin.questions(s);
                if (c.question == kTexteEnregistreMalgrePerte)
                    s.message(ui::vbOK, TexteProgramme(c.question));
                else if (c.question)
                    s.message(c.reponse, TexteProgramme(c.question) + QStringLiteral("\r\n") +
                                             TexteProgramme(kTexteSaisieGardee));
                chemin.sauve();
                QApplication::processEvents();
                EXPECT_TRUE(s.done());
            }
            gAutourCommit = nullptr;
            EXPECT_EQ(chemin.mesure(), avant + (c.enregistre ? chemin.ecart : 0));
            EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM vadu_jeton")), 0);
            fenetre.reset();
            gModeEtat = QStringLiteral("0");
        }
    }
}

}  // namespace
