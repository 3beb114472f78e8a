// Six copies of the program on one server cellar, each with its stock report
// opened then closed, left idle: while another user saves and changes the
// wines' classifications, none sends the server a byte.
//
// The entry window on a server cellar whose link fails just as the save sends
// its COMMIT (with the save's token in the same round trip): cut, stalled
// then answered Retry or Cancel, dropped silently. However the user answers
// and saves again, the entry is recorded once, the line counts it once and no
// token is left.
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <functional>

#include "MouvementsServeur.h"
#include "ServeurPg.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "base/Selection.h"
#include "ui/movements/Fvadu9.h"

namespace {

using serveur::ChoisitHautPradelles;

class CommitCoupe : public serveur::MouvementsParRelais {
public:
    void TearDown() override
    {
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
        MouvementsParRelais::TearDown();
    }
};

CommitCoupe* gTest = nullptr;
std::function<void()> gAuCommit;

// The link stalled as the COMMIT goes and the user cancels: his input is kept,
// and the COMMIT held on the link reaches the server once the link is back.
// Saved again unchanged, that input is the save already recorded, not a
// second one.
TEST_F(CommitCoupe, ALinkFailingAtTheCommitRecordsTheEntryOnce)
{
    Fvadu2& f = Ouvre();
    gTest = this;
    struct Cas {
        const char* nom;
        std::function<void(testsupport::Relais&)> auCommit;  // as the COMMIT is about to go
        int reponse;                                         // to every question of the save
        bool reprendAvantReponse;                            // the link back before he answers
        bool regleAvant = false;  // the save's fate found by another reading before he saves again
    };
    const Cas cas[] = {
        {"cut", [](testsupport::Relais& r) { r.coupe(); }, ui::vbRetry, false},
        {"stalled, retry", [](testsupport::Relais& r) { r.bloque(); }, ui::vbRetry, true},
        {"stalled, cancel", [](testsupport::Relais& r) { r.bloque(); }, ui::vbCancel, false},
        {"stalled, cancel, found recorded by another reading", [](testsupport::Relais& r) { r.bloque(); },
         ui::vbCancel, false, true},
        {"dropped, retry", [](testsupport::Relais& r) { r.lache(); }, ui::vbRetry, false},
        {"dropped, cancel", [](testsupport::Relais& r) { r.lache(); }, ui::vbCancel, false},
    };
    int prix = 500;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ++prix;
        const long long stock = Stock(), entrees = Entrees();
        static const Cas* courant;
        courant = &c;
        gAutourCommit = [](bool apres) {
            if (apres)
                return;
            gAutourCommit = nullptr;
            courant->auCommit(*gTest->relais);
        };
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        f.PUA->setText(QString::number(prix));
        QStringList vues;
        ui::setFailureHandler([&](const QString& m) { vues << QStringLiteral("[unscripted] ") + m; });
        {
            const adodb::pg::WaitBounds bornes(2000, 2000);
            ui::ModalScript s;
            for (int i = 0; i < 4; ++i)
                s.message(c.reponse, {}, [&](const ui::ModalCall& m) {
                    vues << m.text;
                    if (c.reprendAvantReponse)
                        relais->reprend();
                });
            f.Enregistrer_Entree();
        }
        gAutourCommit = nullptr;
        relais->reprend();
        QThread::msleep(500);
        QApplication::processEvents();
        if (c.regleAvant) {
            const adodb::pg::WaitBounds bornes(8000, 2000);
            ui::ModalScript s;
            s.message(ui::vbOK, TexteProgramme(kTexteEnregistreAvantCoupure),
                      [&](const ui::ModalCall& m) { vues << QStringLiteral("[read] ") + m.text; });
            ReconnecteCave();
            EXPECT_TRUE(s.done()) << vues.join(u'\n').toStdString();
        }
        // Saved again while the input is still there, the link whole.
        for (int essai = 0; essai < 3 && f.LCru->currentIndex() >= 0; ++essai) {
            const adodb::pg::WaitBounds bornes(8000, 2000);
            ui::ModalScript s;
            for (int i = 0; i < 4; ++i)
                s.message(ui::vbOK, {},
                          [&](const ui::ModalCall& m) { vues << QStringLiteral("[again] ") + m.text; });
            f.Enregistrer_Entree();
        }
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
        vues.removeIf([](const QString& v) { return v.contains(QStringLiteral("never shown")); });
        const std::string dits = vues.join(u'\n').toStdString();
        EXPECT_EQ(f.LCru->currentIndex(), -1) << dits;
        EXPECT_EQ(Entrees(), entrees + 1) << dits;
        EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM Entree WHERE PrixUn = ?"), {prix}), 1);
        EXPECT_EQ(Stock(), stock + 2);
        EXPECT_EQ(Jetons(), 0);
        // Nothing of the program's is left holding the line.
        EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                   "AND state LIKE 'idle in transaction%'")),
                  0);
    }
}

// The same for an exit: stalled as its COMMIT goes, cancelled, the link back,
// the kept input saved again: one exit.
TEST_F(CommitCoupe, AnExitStalledAtTheCommitThenCancelledIsRecordedOnce)
{
    gTest = this;
    const long long stock = Stock(), sorties = Sorties();
    gAutourCommit = [](bool apres) {
        if (apres)
            return;
        gAutourCommit = nullptr;
        gTest->relais->bloque();
    };
    gSolIdSel = 0;
    gNbCasesSortie = 0;
    Fvadu9 s9;
    s9.Load();
    s9.show();
    serveur::Choisit(s9.LPays, "France");
    serveur::Choisit(s9.LTer, "Bordeaux");
    serveur::Choisit(s9.LApp, "Pauillac");
    ASSERT_EQ(s9.LMil->currentText(), QStringLiteral("2016"));
    s9.Qté->setText(QStringLiteral("1"));
    s9.PUA->setText(QStringLiteral("777"));
    QStringList vues;
    ui::setFailureHandler([&](const QString& m) { vues << QStringLiteral("[unscripted] ") + m; });
    {
        const adodb::pg::WaitBounds bornes(2000, 2000);
        ui::ModalScript s;
        s.message(ui::vbCancel, {}, [&](const ui::ModalCall& m) { vues << m.text; });
        s9.Enregistrer_Sortie();
    }
    gAutourCommit = nullptr;
    relais->reprend();
    QThread::msleep(500);
    QApplication::processEvents();
    if (!s9.Qté->text().isEmpty()) {
        const adodb::pg::WaitBounds bornes(8000, 2000);
        ui::ModalScript s;
        for (int i = 0; i < 3; ++i)
            s.message(ui::vbOK, {},
                      [&](const ui::ModalCall& m) { vues << QStringLiteral("[again] ") + m.text; });
        s9.Enregistrer_Sortie();
    }
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    vues.removeIf([](const QString& v) { return v.contains(QStringLiteral("never shown")); });
    const std::string dits = vues.join(u'\n').toStdString();
    EXPECT_EQ(Sorties(), sorties + 1) << dits;
    EXPECT_EQ(Stock(), stock - 1) << dits;
    EXPECT_EQ(Jetons(), 0);
}

// Runs of the event loop for ms.
void Attends(int ms)
{
    const QDeadlineTimer fin(ms);
    while (!fin.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// One copy, run by the test below: the stock report opened, drawn, closed;
// then idle until told to stop.
class CopieInactive : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VADU_CAVE_INACTIVE").isEmpty())
            GTEST_SKIP() << "run by the idle copies' test";
        BaseTest::SetUp();
    }
};

TEST_F(CopieInactive, OpensTheStockReportClosesItThenIdles)
{
    gFicPath = qEnvironmentVariable("VADU_CAVE_INACTIVE");
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    gModeEtat = QStringLiteral("0");
    gFiltreBoire = QStringLiteral("0");
    {
        Fvadu5 r;
        r.Load();
        r.show();
        r.MEtat_Click(0);
        EXPECT_GT(gTotalBout, 0);
        Attends(2500);
        r.MFin->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(r.estCharge());
    }
    QFile pret(qEnvironmentVariable("VADU_PRET"));
    ASSERT_TRUE(pret.open(QIODevice::WriteOnly));
    pret.close();
    const QString arret = qEnvironmentVariable("VADU_ARRET");
    const QDeadlineTimer limite(120000);
    while (!QFile::exists(arret) && !limite.hasExpired())
        Attends(100);
}

class Inactifs : public serveur::MouvementsServeurNommee {};

TEST_F(Inactifs, SixIdleCopiesWithTheirWindowsClosedSendNothing)
{
    testsupport::Relais relais(baseCave);
    ASSERT_TRUE(relais.pret());
    const QString arret = folder->file(QStringLiteral("arret"));
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int k = 0; k < 6; ++k) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VADU_CAVE_INACTIVE"), relais.adresse(testsupport::NomBase(baseCave)));
        env.insert(QStringLiteral("VADU_PRET"), folder->file(QStringLiteral("pret%1").arg(k)));
        env.insert(QStringLiteral("VADU_ARRET"), arret);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=CopieInactive.OpensTheStockReportClosesItThenIdles")});
        ASSERT_TRUE(p->waitForStarted());
        copies.push_back(std::move(p));
    }
    const auto prets = [&] {
        for (int k = 0; k < 6; ++k)
            if (!QFile::exists(folder->file(QStringLiteral("pret%1").arg(k))))
                return false;
        return true;
    };
    const QDeadlineTimer limite(120000);
    while (!prets() && !limite.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(prets());
    EXPECT_EQ(relais.connexionsOuvertes(), 6);
    QThread::msleep(500);
    const testsupport::Relais::Comptes avant = relais.comptes();
    // Another user saves on a line and changes, adds and deletes classifications.
    AutreAjoute();
    autre.Execute(
        QStringLiteral("UPDATE ClaVin SET Cla_Id = Cla_Id WHERE ctid IN (SELECT ctid FROM ClaVin LIMIT 1)"));
    QThread::msleep(5000);
    const testsupport::Relais::Comptes apres = relais.comptes();
    EXPECT_EQ(apres.recusDuClient - avant.recusDuClient, 0);
    EXPECT_EQ(apres.livresAuClient - avant.livresAuClient, 0);
    {
        QFile f(arret);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (auto& p : copies) {
        p->waitForFinished(60000);
        const std::string sortie = QString::fromLocal8Bit(p->readAll()).toStdString();
        EXPECT_EQ(p->exitCode(), 0) << sortie;
        EXPECT_NE(sortie.find("[  PASSED  ] 1 test"), std::string::npos) << sortie;
    }
}

}  // namespace
