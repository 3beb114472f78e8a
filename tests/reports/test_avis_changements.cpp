// The report tells that another user changed what it shows, or that the
// connection to the server was lost, and reads it again only when asked: by
// its button or its access key.
#include <QtCore/QDeadlineTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "Fvadu5Fenetre.h"
#include "Relais.h"
#include "ServeurPg.h"
#include "app/AvisChangements.h"
#include "base/Messages.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/pg/Connection.h"

using namespace etat;

namespace {

class Fvadu5TestAvis : public Fenetre {
protected:
    AvisChangements* avis() const { return f->findChild<AvisChangements*>(); }
};

TEST_F(Fvadu5TestAvis, ShownWhenATableItReadsChangedAndGoneOnceRefreshed)
{
    Stock({});
    Ouvre("0");
    ASSERT_NE(avis(), nullptr);
    EXPECT_FALSE(avis()->isVisible());
    EXPECT_EQ(avis()->Rafraichir->text(), u"Re&fresh");

    // Another user adds a stock line: told, the list left as it was.
    Stock({.cru = kOrme});
    AvisChangements::Changees({QStringLiteral("deg")});
    EXPECT_FALSE(avis()->isVisible());
    AvisChangements::Changees({QStringLiteral("solde")});
    EXPECT_TRUE(avis()->isVisible());
    EXPECT_TRUE(avis()->Texte->text().contains(u"Another user")) << avis()->Texte->text().toStdString();
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);

    // The access key reads the rows again.
    f->activateWindow();
    QApplication::setActiveWindow(f);
    f->ListView1->setFocus();
    QTest::keyClick(f->ListView1, Qt::Key_F, Qt::AltModifier);
    for (int n = 0; n < 100 && avis()->Rafraichir->isDown(); ++n)
        QTest::qWait(10);
    EXPECT_FALSE(avis()->isVisible());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 2);

    // And the button.
    Stock({.cru = kVignes});
    AvisChangements::Changees({QStringLiteral("SOLDE")});
    ASSERT_TRUE(avis()->isVisible());
    avis()->Rafraichir->click();
    EXPECT_FALSE(avis()->isVisible());
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 3);
}

TEST_F(Fvadu5TestAvis, ToldOnceTheModalOpenMeanwhileHasClosed)
{
    Stock({});
    Ouvre("0");
    ui::ModalScript script;
    script.message(ui::vbOK, {}, [&](const ui::ModalCall&) {
        AvisChangements::Changees({QStringLiteral("Entree")});
        EXPECT_FALSE(avis()->isVisible());
    });
    ui::MsgBox(QStringLiteral("Bonjour"));
    const QDeadlineTimer limite(30000);
    while (!avis()->isVisible() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(avis()->isVisible());
}

// The sample cellar on the server, Claire's, the report open on it.
class Fvadu5TestAvisServeur : public testsupport::BaseTest {
protected:
    void TearDown() override
    {
        Libere();
        if (f) {
            f->Unload();
            delete f;
        }
        GlobauxALaFin();
        BaseTest::TearDown();
        relais.reset();
    }
    // False when the test goes no further (no server, or a failure).
    bool OuvreRapport()
    {
        surServeur = true;
        OuvreExempleDe(QStringLiteral("Claire"));
        if (IsSkipped() || HasFailure())
            return false;
        GlobauxAuDepart();
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
        avis = f->findChild<AvisChangements*>();
        EXPECT_NE(avis, nullptr);
        return avis != nullptr;
    }
    // The report opened with a short wait for locks (the opening's own), the
    // one under test waiting as long as the program does.
    bool OuvreRapportPourLesVerrous()
    {
        const int attente = adodb::BusyTimeout();
        adodb::SetBusyTimeout(300);
        const bool ouvert = OuvreRapport();
        adodb::SetBusyTimeout(attente);
        return ouvert;
    }
    // The question of rows that cannot be read again under another user's locks.
    static QString QuestionOccupee() { return Lire_LangAilleurs(QStringLiteral("AvisChangements0040mes")); }
    // The program reaches the server through a relay (set before OuvreRapport).
    void PasseParUnRelais()
    {
        adresseProgramme = [this](const QString& base) {
            relais = std::make_unique<testsupport::Relais>(base);
            EXPECT_TRUE(relais->pret());
            return relais->adresse(testsupport::NomBase(base));
        };
    }
    // Another user's save adds bottles to one of Claire's lines.
    void AutreAjoute(int bouteilles)
    {
        Sql(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + ? WHERE Sol_Id = (SELECT min(Sol_Id) FROM Solde "
                           "WHERE Cli_Id = ? AND QtéCnt > 0)"),
            {bouteilles, gCliId});
    }
    // The event loop runs until the notice shows (saying texte, when given); whether it did.
    bool AvisMontre(const QString& texte = {})
    {
        const auto montre = [&] { return avis->isVisible() && (texte.isEmpty() || avis->Texte->text() == texte); };
        const QDeadlineTimer limite(30000);
        while (!montre() && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return montre();
    }

    // Another user holds tables of the cellar locked (every one when none is named), until Libere.
    void Verrouille(const QStringList& tables = {})
    {
        verrou = std::make_unique<adodb::Connection>();
        verrou->Open(adresse);
        testsupport::VerrouilleTables(*verrou, tables);
    }
    void Libere()
    {
        if (verrou)
            verrou->RollbackTrans();
        verrou.reset();
    }

    std::unique_ptr<testsupport::Relais> relais;
    std::unique_ptr<adodb::Connection> verrou;
    Fvadu5* f = nullptr;
    AvisChangements* avis = nullptr;
};

TEST_F(Fvadu5TestAvisServeur, AnotherUsersSaveIsToldAndReadOnlyWhenAsked)
{
    if (!OuvreRapport())
        return;
    const QString avant = f->texteStatut();

    // Another user's save reaches the window through the server.
    AutreAjoute(12);
    ASSERT_TRUE(AvisMontre());
    EXPECT_EQ(f->texteStatut(), avant);

    avis->Rafraichir->click();
    EXPECT_FALSE(avis->isVisible());
    EXPECT_NE(f->texteStatut(), avant) << avant.toStdString();

    // The cellar closed and opened again, as undoing an entry does: still
    // told, once the window is in front again.
    DB_Close();
    Ouvrir_Tables();
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(f, &activation);
    AutreAjoute(1);
    EXPECT_TRUE(AvisMontre());
}

// A change committed on psql, by a login of the server in a transaction of
// its own, shows the notice within a few seconds, the report kept as it was;
// the same window sees no notice for the saves of its own program.
TEST_F(Fvadu5TestAvisServeur, ACommitOnPsqlIsToldAndTheProgramsOwnSaveIsNot)
{
    if (!OuvreRapport())
        return;
    const QString avant = f->texteStatut();
    gCnx->Execute(QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt WHERE Cli_Id = ?"), {gCliId});
    QTest::qWait(2 * 2500);
    EXPECT_FALSE(avis->isVisible());

    adodb::pg::Connection psql;
    psql.Open(adresse);
    psql.ExecuteScript(
        QStringLiteral("BEGIN; UPDATE Solde SET QtéCnt = QtéCnt + 6 WHERE Sol_Id = (SELECT min(Sol_Id) "
                       "FROM Solde WHERE QtéCnt > 0); COMMIT"));
    ASSERT_TRUE(AvisMontre());
    EXPECT_EQ(f->texteStatut(), avant);
    avis->Rafraichir->click();
    EXPECT_NE(f->texteStatut(), avant);
}

// A newer release brings the cellar up to its design while the report is
// open: the notice shows, and Refresh says in words why this release reads
// it no more, the rows left as they were.
TEST_F(Fvadu5TestAvisServeur, ANewerReleasesUpgradeIsToldInWordsAtTheNextReading)
{
    if (!OuvreRapport())
        return;
    const QString statut = f->texteStatut();
    Sql(QStringLiteral("UPDATE vadu_schema SET version = ?"), {db::kVersionDesign + 1});
    ASSERT_TRUE(AvisMontre());
    ui::ModalScript s;
    s.message(ui::vbOK, TexteProgramme(kTexteDesignPlusRecent, {{QStringLiteral("|1"),
                                                                 QString::number(db::kVersionDesign + 1)}}));
    avis->Rafraichir->click();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(f->texteStatut(), statut);
}

// The connection cut: the notice says so. Refresh while the server answers
// reads the rows again without a word; while it cannot be reached the user is
// asked, and Retry once it answers reads them again. Cancel leaves the rows
// as they were and the notice there, and Refresh reads them once the link is back.
TEST_F(Fvadu5TestAvisServeur, ALostConnectionIsToldAndRefreshReadsAgainOnceTheServerAnswers)
{
    PasseParUnRelais();
    if (!OuvreRapport())
        return;
    const QString section = strFormTrt;
    const QString perdue = Lire_Lang(QStringLiteral("AvisChangements0030lab"));
    strFormTrt = section;
    const QString question = TexteProgramme(kTexteConnexionPerdueLecture) + QStringLiteral("\r\n") +
                             TexteProgramme(kTexteServeurInjoignable) + QStringLiteral("\r\n") +
                             TexteProgramme(kTexteReessayer);
    const struct {
        const char* nom;
        bool refuse;  // the server not reached at the Refresh
        int reponse;  // to the question then
    } cas[] = {{"answering", false, 0}, {"retry", true, ui::vbRetry}, {"cancel", true, ui::vbCancel}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString avant = f->texteStatut();
        // Another user's save told meanwhile may show the notice first: the loss's text follows.
        relais->coupe();
        ASSERT_TRUE(AvisMontre(perdue)) << avis->Texte->text().toStdString();
        AutreAjoute(12);
        if (c.refuse) {
            ASSERT_TRUE(relais->refuse(true));
        }
        {
            const adodb::pg::WaitBounds bornes(2000, 2000);
            ui::ModalScript s;
            if (c.reponse)
                s.message(c.reponse, question, [&](const ui::ModalCall&) {
                    if (c.reponse == ui::vbRetry) {
                        EXPECT_TRUE(relais->refuse(false));
                    }
                });
            avis->Rafraichir->click();
            EXPECT_TRUE(s.done());
        }
        if (c.reponse == ui::vbCancel) {
            EXPECT_EQ(f->texteStatut(), avant);
            EXPECT_TRUE(avis->isVisible()) << "nothing left to refresh by";
            ASSERT_TRUE(relais->refuse(false));
            QApplication::processEvents();
            ui::ModalScript aucuneQuestion;
            avis->Rafraichir->click();
        }
        EXPECT_FALSE(avis->isVisible());
        EXPECT_NE(f->texteStatut(), avant) << avant.toStdString();
    }
}

// Another user holds every table locked, or the stock alone: Refresh waits
// for his locks once, whether the families of the report's tables meet them
// or its own reading does (none of them open), however many reads it sends
// together, then asks whether to try again, naming him, never showing the
// error window. Cancel leaves the rows as they were, behind the list too, and
// the notice there (the report coming back to the front reads nothing);
// Retry once he is done reads them again.
TEST_F(Fvadu5TestAvisServeur, UnderAnotherUsersLocksRefreshWaitsOnceThenAsks)
{
    if (!OuvreRapportPourLesVerrous())
        return;
    const QString question = QuestionOccupee();
    const QString statut = f->texteStatut();
    const QList<QStringList> lignes = f->EnregistrementsExport();
    AutreAjoute(12);
    ASSERT_TRUE(AvisMontre());
    const struct {
        const char* nom;
        bool familles;  // the families of the tables open
        int reponse;
        QStringList tables;  // held; none: every one
    } cas[] = {{"families, cancel", true, ui::vbCancel, {}},
               {"reading, cancel", false, ui::vbCancel, {}},
               {"the stock alone, cancel", true, ui::vbCancel, {QStringLiteral("solde")}},
               {"retry", true, ui::vbRetry, {}}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        if (!c.familles)
            Fermer_Tables();
        Verrouille(c.tables);
        const QString qui = verrou->Scalar(QStringLiteral("SELECT session_user")).toString();
        int attentes = 0;
        {
            ui::ModalScript s;
            s.message(c.reponse, question, [&](const ui::ModalCall& m) {
                EXPECT_TRUE(m.text.contains(qui)) << m.text.toStdString();
                if (c.reponse == ui::vbRetry)
                    Libere();
            });
            attentes = testsupport::AttentesDeVerrou([&] { avis->Rafraichir->click(); });
            EXPECT_TRUE(s.done());
            EXPECT_EQ(s.shown().size(), 1u);
        }
        EXPECT_EQ(attentes, 1);
        if (c.reponse == ui::vbCancel) {
            EXPECT_TRUE(avis->isVisible());
            EXPECT_EQ(f->texteStatut(), statut);
            EXPECT_EQ(f->EnregistrementsExport(), lignes);
            // Coming back to the report reads nothing until the user asks.
            EXPECT_EQ(testsupport::AttentesDeVerrou([&] {
                          ui::ModalScript aucuneQuestion;
                          f->Form_Activate();
                      }),
                      0);
            Libere();
        } else {
            EXPECT_FALSE(avis->isVisible());
            EXPECT_NE(f->texteStatut(), statut);
        }
    }
}

// The report coming back to the front after a save elsewhere reads its rows
// again: under another user's locks it waits once, then asks, naming him,
// never showing the error window; Cancel keeps the rows and reads them at the next
// activation, Retry once he is done reads them.
TEST_F(Fvadu5TestAvisServeur, UnderAnotherUsersLocksTheReportComingBackWaitsOnceThenAsks)
{
    if (!OuvreRapportPourLesVerrous())
        return;
    const QString question = QuestionOccupee();
    const QString statut = f->texteStatut();
    const QList<QStringList> lignes = f->EnregistrementsExport();
    AutreAjoute(12);
    for (const int reponse : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(reponse);
        Verrouille();
        const QString qui = verrou->Scalar(QStringLiteral("SELECT session_user")).toString();
        gRafraichirEtat = true;  // a window of the program saved meanwhile
        int attentes = 0;
        {
            ui::ModalScript s;
            s.message(reponse, question, [&](const ui::ModalCall& m) {
                EXPECT_TRUE(m.text.contains(qui)) << m.text.toStdString();
                if (reponse == ui::vbRetry)
                    Libere();
            });
            attentes = testsupport::AttentesDeVerrou([&] { f->Form_Activate(); });
            EXPECT_TRUE(s.done());
            EXPECT_EQ(s.shown().size(), 1u);
        }
        EXPECT_EQ(attentes, 1);
        if (reponse == ui::vbCancel) {
            EXPECT_TRUE(gRafraichirEtat);
            EXPECT_EQ(f->texteStatut(), statut);
            EXPECT_EQ(f->EnregistrementsExport(), lignes);
            Libere();
        } else {
            EXPECT_FALSE(gRafraichirEtat);
            EXPECT_NE(f->texteStatut(), statut);
        }
    }
}

}  // namespace
