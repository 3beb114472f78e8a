// The movement windows on a server cellar reached through a relay that fails:
// a connection ended or cut between two saves and during one, a link that
// stalls in the middle of a save (the user asked, the windows drawn
// meanwhile), a save whose COMMIT's answer is lost while the server
// cannot be reached, followed by another save, a restart then a cut, round
// after round, and the entry window opened from the main window over a
// stalled link.
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtWidgets/QLineEdit>

#include "MouvementsServeur.h"
#include "../../support/Relais.h"  // bench/ holds another Relais.h
#include "ServeurPg.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"
#include "app/FormBase.h"
#include "base/Ouvreurs.h"
#include "db/TableSet.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/movements/Fvadu9.h"

namespace {

using serveur::Choisit;
using serveur::ChoisitHautPradelles;

// The paint events a widget gets.
class Peintures : public QObject {
public:
    explicit Peintures(QWidget* w) { w->installEventFilter(this); }
    int n = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n;
        return false;
    }
};

// The question while the server cannot be reached during a save.
QString QuestionInjoignable()
{
    return TexteProgramme(kTexteConnexionPerdue) + QStringLiteral("\r\n") +
           TexteProgramme(kTexteServeurInjoignable) + QStringLiteral("\r\n") +
           TexteProgramme(kTexteSaisieGardee);
}

// The question while the server cannot be reached during a read.
QString QuestionLecture()
{
    return TexteProgramme(kTexteConnexionPerdueLecture) + QStringLiteral("\r\n") +
           TexteProgramme(kTexteServeurInjoignable) + QStringLiteral("\r\n") +
           TexteProgramme(kTexteReessayer);
}

// The program's own table of windows, for one test.
struct Ouvreurs {
    Ouvreurs() { Fvadu1_BrancheTout(); }
    ~Ouvreurs() { Ouvreur_ToutRetirer(); }
};

// The main window, shown.
std::unique_ptr<Fvadu1> Principale()
{
    auto principale = std::make_unique<Fvadu1>();
    principale->Load();
    principale->show();
    QApplication::processEvents();
    return principale;
}

class LienServeur : public serveur::MouvementsParRelais {
public:
    // Claire's Haut-Pradelles line out of the exit window, one bottle.
    void SortUneBouteille()
    {
        gSolIdSel = 0;
        gNbCasesSortie = 0;
        Fvadu9 s;
        s.Load();
        s.show();
        Choisit(s.LPays, "France");
        Choisit(s.LTer, "Bordeaux");
        Choisit(s.LApp, "Pauillac");
        ASSERT_EQ(s.LMil->currentText(), QStringLiteral("2016"));
        s.Qté->setText(QStringLiteral("1"));
        s.Enregistrer_Sortie();
        EXPECT_TRUE(s.Qté->text().isEmpty());
    }
};

// The program's connection ended by the server or cut on the way, between
// two saves or in the middle of the second: that save is recorded once
// without a word, and the next window opens and saves on the connection
// opened again.
TEST_F(LienServeur, AConnectionEndedBetweenOrDuringSavesIsOpenedAgainForTheNext)
{
    Fvadu2& f = Ouvre();
    const struct {
        const char* nom;
        bool pendant;  // during the save, else before it
        bool relai;    // cut by the relay, else ended by the server
    } cas[] = {{"ended between", false, false},
               {"cut between", false, true},
               {"ended during", true, false},
               {"cut during", true, true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const auto coupe = [&] {
            if (c.relai)
                relais->coupe();
            else
                testsupport::CoupeConnexionProgramme(autre);
        };
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("1"));
        f.Enregistrer_Entree();
        ASSERT_EQ(f.LCru->currentIndex(), -1);
        const long long stock = Stock(), entrees = Entrees(), sorties = Sorties();
        if (!c.pendant) {
            coupe();
            QApplication::processEvents();
        }
        bool coupee = !c.pendant;
        mvt::gAvantEcriture = [&](const QString& etape) {
            if (etape == QStringLiteral("Update Solde") && !coupee) {
                coupee = true;
                coupe();
            }
        };
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        f.Enregistrer_Entree();
        mvt::gAvantEcriture = nullptr;
        EXPECT_TRUE(coupee);
        EXPECT_EQ(f.LCru->currentIndex(), -1);
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 2);
        SortUneBouteille();
        EXPECT_EQ(Sorties(), sorties + 1);
        EXPECT_EQ(Stock(), stock + 1);
        EXPECT_EQ(Jetons(), 0);
    }
}

// The link stalls in the middle of a save: within the bound the user is told
// that the server cannot be reached, the window drawn meanwhile. Retry once
// the link is back records the entry once; Cancel records nothing and keeps
// the input, which is saved once when the user saves it again.
TEST_F(LienServeur, ASaveOnAStalledLinkIsToldThenRecordedOnce)
{
    Fvadu2& f = Ouvre();
    Peintures peintures(&f);
    for (const int reponse : {ui::vbRetry, ui::vbCancel}) {
        SCOPED_TRACE(reponse == ui::vbRetry ? "retry" : "cancel");
        const long long stock = Stock(), entrees = Entrees();
        bool bloque = false;
        mvt::gAvantEcriture = [&](const QString& etape) {
            if (etape == QStringLiteral("Update Solde") && !bloque) {
                bloque = true;
                peintures.n = 0;
                relais->bloque();
            }
        };
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        {
            const adodb::pg::WaitBounds bornes(2000, 2000);
            ui::ModalScript s;
            s.message(reponse, QuestionInjoignable(), [&](const ui::ModalCall&) {
                EXPECT_GT(peintures.n, 0) << "the window was not drawn while the save waited";
                if (reponse == ui::vbRetry)
                    relais->reprend();
            });
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        mvt::gAvantEcriture = nullptr;
        EXPECT_TRUE(bloque);
        if (reponse == ui::vbCancel) {
            EXPECT_EQ(Entrees(), entrees);
            EXPECT_EQ(Stock(), stock);
            EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
            ASSERT_EQ(f.Qté->text(), QStringLiteral("2"));
            relais->reprend();
            QApplication::processEvents();
            f.Enregistrer_Entree();
        }
        EXPECT_EQ(f.LCru->currentIndex(), -1);
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 2);
        EXPECT_EQ(Jetons(), 0);
    }
}

// The COMMIT reaches the server but its answer is lost, and the server cannot
// be reached again: the user is told the save's fate is unknown and gives up.
// Once the link is back he changes his input and saves: told that the first
// save was recorded after all, the second is recorded too, its own row.
TEST_F(LienServeur, ASaveLeftUnknownNeverAnswersForTheNextSave)
{
    Fvadu2& f = Ouvre();
    static LienServeur* test;
    test = this;
    gAutourCommit = [](bool apres) {
        if (apres)
            return;
        gAutourCommit = nullptr;
        test->relais->perdReponses(true);
        ASSERT_TRUE(test->relais->refuse(true));
    };
    const long long stock = Stock(), entrees = Entrees();
    ChoisitHautPradelles(f);
    f.Qté->setText(QStringLiteral("2"));
    f.PUA->setText(QStringLiteral("111"));
    {
        const adodb::pg::WaitBounds bornes(2000, 2000);
        ui::ModalScript s;
        s.message(ui::vbCancel, serveur::Question(kTexteSauvegardeIncertaine));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(gAutourCommit, nullptr);
    EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
    // Recorded on the server all the same.
    EXPECT_EQ(Entrees(), entrees + 1);

    relais->perdReponses(false);
    ASSERT_TRUE(relais->refuse(false));
    QApplication::processEvents();
    f.Qté->setText(QStringLiteral("3"));
    f.PUA->setText(QStringLiteral("222"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, TexteProgramme(kTexteEnregistreAvantCoupure));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.LCru->currentIndex(), -1);
    EXPECT_EQ(Entrees(), entrees + 2);
    EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM Entree WHERE QtéCnt = 2 AND PrixUn = 111")), 1);
    EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM Entree WHERE QtéCnt = 3 AND PrixUn = 222")), 1);
    EXPECT_EQ(Stock(), stock + 5);
    EXPECT_EQ(Jetons(), 0);
}

// The server restarted while the program is open (its statements forgotten,
// the program going on with a connection opened again), then the link cut
// silently while the wine is chosen (reads, each prepared anew) or in the
// middle of the save: the user is asked once, retries once the link is back,
// and the entry is recorded once, round after round.
TEST_F(LienServeur, ARestartThenACutThenRetryRecordsEachSaveOnce)
{
    Fvadu2& f = Ouvre();
    const struct {
        const char* nom;
        bool pendant;  // during the save, else while the wine is chosen
    } cas[] = {{"choosing", false}, {"saving", true}, {"choosing", false}, {"saving", true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const long long stock = Stock(), entrees = Entrees();
        testsupport::CoupeConnexionProgramme(autre);
        gCnx->Execute(QStringLiteral("SELECT 1"));
        // The link goes silent and nothing reaches the server until the user retries.
        const auto coupe = [this] {
            relais->bloque();
            ASSERT_TRUE(relais->refuse(true));
        };
        if (!c.pendant)
            coupe();
        bool coupee = !c.pendant;
        mvt::gAvantEcriture = [&](const QString& etape) {
            if (etape == QStringLiteral("Update Solde") && !coupee) {
                coupee = true;
                coupe();
            }
        };
        // Another connection made while the question is up takes the memory the
        // lost one left (as the question's window does in the program): a handle
        // of the lost connection kept over its reopening would name that one.
        adodb::pg::Connection tiers;
        {
            const adodb::pg::WaitBounds bornes(2000, 2000);
            ui::ModalScript s;
            s.message(ui::vbRetry, c.pendant ? QuestionInjoignable() : QuestionLecture(),
                      [&](const ui::ModalCall&) {
                          tiers.Open(testsupport::ServeurPg::Commun().connexion());
                          ASSERT_TRUE(relais->refuse(false));
                          relais->reprend();
                      });
            ChoisitHautPradelles(f);
            f.Qté->setText(QStringLiteral("1"));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        mvt::gAvantEcriture = nullptr;
        EXPECT_TRUE(coupee);
        EXPECT_EQ(f.LCru->currentIndex(), -1);
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 1);
        EXPECT_EQ(Jetons(), 0);
    }
}

// The entry window opened from the main window while the link stalls: the
// main window stays on the screen, drawn while the server is waited for and
// behind the question that follows. Cancel leaves it there without the entry
// window; Retry once the link is back opens the entry window, to which it
// then gives way.
TEST_F(LienServeur, AWindowOpeningOverAStalledLinkLeavesItsCallerShown)
{
    const Ouvreurs ouvreurs;
    auto principale = Principale();
    Peintures peintures(principale.get());
    for (const int reponse : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(reponse == ui::vbRetry ? "retry" : "cancel");
        peintures.n = 0;
        relais->bloque();
        {
            const adodb::pg::WaitBounds bornes(2000, 2000);
            ui::ModalScript s;
            s.message(reponse, QuestionLecture(), [&](const ui::ModalCall&) {
                EXPECT_TRUE(principale->isVisible());
                EXPECT_GT(peintures.n, 0) << "the main window was not drawn while the opening waited";
                relais->reprend();
            });
            principale->Commande_Click(QStringLiteral("MSEnt"));
            EXPECT_TRUE(s.done());
        }
        auto* entree = qobject_cast<Fvadu2*>(FormBase::Forme(QStringLiteral("Fvadu2")));
        if (reponse == ui::vbCancel) {
            EXPECT_EQ(entree, nullptr);
            EXPECT_TRUE(principale->isVisible());
            QApplication::processEvents();  // the user asked again at his next command
            continue;
        }
        ASSERT_NE(entree, nullptr);
        EXPECT_TRUE(entree->isVisible());
        EXPECT_FALSE(principale->isVisible());
        entree->close();
        QApplication::processEvents();
        EXPECT_TRUE(principale->isVisible());
    }
    gFinProg = true;
    gModifBase = QStringLiteral("0");
    principale->Unload();
}

// The link goes silent while the main window waits; the user then opens a
// window on the cellar: whatever statement finds the loss first (the marks of
// the lists, the change mark of a report, a list's own reading), he is asked
// once whether to try again, and Retry once the link is back opens the window.
TEST_F(LienServeur, AWindowOpenedOverASilentLinkAsksOnceThenOpens)
{
    const Ouvreurs ouvreurs;
    auto principale = Principale();
    const struct {
        const char* commande;
        const char* fenetre;
    } cas[] = {{"MSSor", "Fvadu9"}, {"MEStd", "Fvadu5"}, {"MSEnt", "Fvadu2"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.commande);
        relais->bloque();
        {
            const adodb::pg::WaitBounds bornes(2000, 2000);
            ui::ModalScript s;
            s.message(ui::vbRetry, QuestionLecture(), [&](const ui::ModalCall&) { relais->reprend(); });
            principale->Commande_Click(QString::fromLatin1(c.commande));
            EXPECT_TRUE(s.done());
            EXPECT_EQ(s.shown().size(), 1u);
        }
        FormBase* f = FormBase::Forme(QString::fromLatin1(c.fenetre));
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->isVisible());
        f->close();
        QApplication::processEvents();
        EXPECT_TRUE(principale->isVisible());
    }
    gFinProg = true;
    gModifBase = QStringLiteral("0");
    principale->Unload();
}

}  // namespace
