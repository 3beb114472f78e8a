// Nothing but Quit ends the program: the main window's commands with no cellar
// open, an error that reaches the event loop, a cellar held by another program.
#include <QtCore/QDirIterator>
#include <QtCore/QEvent>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CaveExemple.h"
#include "ImportTreizeColonnes.h"
#include "RangeeRapport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/TableSet.h"
#include "import/ImpExp.h"
#include "import/LibErr.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "ui/main/Aide.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Menu.h"
#include "ui/main/Raccourcis.h"
#include "ui/main/TableCommandes.h"
#include "ui/refdata/Fvadu3.h"
#include "pairing/FAMV03.h"
#include "pairing/richtext/msEditor.h"

namespace {

// Closes whatever a command left open beside the main window.
void FermeAutres(Fvadu1& principale)
{
    // As the user closes them: each window goes away its own way.
    for (FormBase* f : FormBase::Formes())
        if (f != &principale)
            f->close();
    if (FenetreAide* aide = FenetreAide::Instance())
        aide->close();
    QApplication::processEvents();
    if (!principale.isVisible())
        principale.show();
}

// The modals an enabled command shows with no cellar open, each answered by a cancel.
void ScriptSansCave(const QString& nom, ui::ModalScript& s)
{
    auto cache = [](QWidget* w) { w->hide(); };
    if (nom == u"MFNou")
        s.saveFile({});
    else if (nom == u"MFDec")
        s.openFile({});
    else if (nom == u"MFPLng")
        s.window("FvaduP", cache);
    else if (nom == u"MFCIm")
        s.window("PrintDialog", cache);
    else if (nom == u"MAhl")
        s.window("BteHotLin", cache);
    else if (nom == u"MAdwnl")
        s.window("FvaduS", cache);
    else if (nom == u"MFOuvSrv")
        s.window("FvaduSrv", cache);
}

class SansCave : public CaveExemple {
protected:
    void SetUp() override
    {
        CaveExemple::SetUp();
        gLangue = gLangueChoix = QStringLiteral("English");
        gDroits = QStringLiteral("ALL");
        gPlan = gRappels = true;
        gModifBase = QStringLiteral("0");
        gRapSauv = QStringLiteral("OUI");
        InstalleAide();
        settings::Save(QStringLiteral("FicPath"), gFicPath);
        cave = gFicPath;
    }
    void TearDown() override
    {
        // The help hooks go back to doing nothing: later tests script no help window.
        gChargeAide = [] {};
        gVerifieAide = [] {};
        gModifBase = QStringLiteral("0");
        if (principale && principale->estCharge())
            principale->Unload();
        principale.reset();
        gPlan = gRappels = false;
        CaveExemple::TearDown();
    }
    void Charge()
    {
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
    }
    // Every command, button and shortcut: only those that need no cellar run.
    void VerifieSansCave()
    {
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_EQ(principale->windowTitle(), gTitreAppli);
        const std::set<QString> permises = {"MFNou",  "MFOuv",    "MFOuvSrv", "MFDec", "MFQuit",
                                            "MMMaJ",  "MFPLng",   "MFCIm",    "MAHlp", "MAhl",
                                            "MAdwnl", "MPageWeb", "MAApr"};
        for (const Commande& c : Commandes()) {
            const QString nom = QLatin1String(c.nom);
            const bool actif =
                principale->MnuLIt[c.groupe][c.item]->isEnabled() && principale->MnuI[c.groupe]->isEnabled();
            EXPECT_EQ(actif, permises.count(nom) == 1) << c.nom;
            if (nom == u"MFQuit" || nom == u"MFOuv")
                continue;
            ui::ModalScript s;
            if (actif)
                ScriptSansCave(nom, s);
            EXPECT_NO_THROW(principale->Commande_Click(nom)) << c.nom;
            EXPECT_TRUE(s.done()) << c.nom;
            FermeAutres(*principale);
            EXPECT_TRUE(principale->estCharge()) << c.nom;
            EXPECT_EQ(gBaseOuverte, 0) << c.nom;
        }
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(principale->MCde[i]->isEnabled()) << i;
            ui::ModalScript s;
            EXPECT_NO_THROW(principale->MCde_Click(i));
        }
        EXPECT_TRUE(principale->MCde[6]->isEnabled());
        EXPECT_TRUE(principale->MCde[7]->isEnabled());
        // Ctrl + every letter while no group is open.
        for (int touche = Qt::Key_A; touche <= Qt::Key_Z; ++touche) {
            const QString cible = CibleRaccourci(0, gLangue, touche);
            if (cible == u"MFOuv" || cible == u"MFQuit")
                continue;
            ui::ModalScript s;
            EXPECT_NO_THROW(principale->Form_KeyUp(touche, Qt::ControlModifier)) << cible.toStdString();
            principale->FermeGroupes(99);
            FermeAutres(*principale);
        }
        EXPECT_EQ(gNivPile, 0);
    }
    // Quit: no reminder, no error, and the next start opens the user's cellar.
    void VerifieQuitter(const QString& prochaine)
    {
        {
            ui::ModalScript s;
            principale->MFQuit_Click();
        }
        EXPECT_FALSE(principale->estCharge());
        EXPECT_EQ(settings::Get(QStringLiteral("FicPath"), QString()), prochaine);
    }
    std::unique_ptr<Fvadu1> principale;
    QString cave;
};

TEST_F(SansCave, AfterAFailedOpeningOnlyWhatNeedsNoCellarRuns)
{
    Charge();
    ASSERT_TRUE(principale->MnuLIt[3][0]->isEnabled());
    folder->write("x.mdb", "not a cellar\n");
    // None open before (a failed opening gives back the one open before).
    DB_Close();
    {
        ui::ModalScript s;
        s.openFile(folder->file("x.mdb")).message(ui::vbOK, "is not a cellar");
        principale->MFOuv_Click();
    }
    VerifieSansCave();
    VerifieQuitter(cave);
}

// The cellar opened after a failed opening gets back every command it had,
// and the stock report button opens the report.
TEST_F(SansCave, TheCellarOpenedNextGetsBackEveryCommand)
{
    Charge();
    auto etats = [this] {
        std::vector<bool> v;
        for (int g = 1; g <= 7; ++g) {
            v.push_back(principale->MnuI[g]->isEnabled());
            for (QWidget* item : principale->MnuLIt[g])
                v.push_back(item->isEnabled());
        }
        for (int i = 0; i < 8; ++i)
            v.push_back(principale->MCde[i]->isEnabled());
        return v;
    };
    const std::vector<bool> avant = etats();
    folder->write("x.mdb", "not a cellar\n");
    // None open before (a failed opening gives back the one open before).
    DB_Close();
    {
        ui::ModalScript s;
        s.openFile(folder->file("x.mdb")).message(ui::vbOK, "is not a cellar");
        principale->MFOuv_Click();
    }
    ASSERT_EQ(gBaseOuverte, 0);
    {
        ui::ModalScript s;
        s.openFile(cave);
        principale->MFOuv_Click();
        EXPECT_TRUE(s.done());
    }
    ASSERT_NE(gBaseOuverte, 0);
    EXPECT_EQ(etats(), avant);
    principale->MCde_Click(2);
    EXPECT_NE(FormBase::Forme(QStringLiteral("Fvadu5")), nullptr);
    FermeAutres(*principale);
}

TEST_F(SansCave, AStartWhoseCellarIsMissingOpensNone)
{
    DB_Close();
    const QString absente = folder->file("absente.mdb");
    settings::Save(QStringLiteral("FicPath"), absente);
    QFile::remove(folder->file(kBaseExemple));
    gFicPath = absente;
    {
        ui::ModalScript s;
        s.message(ui::vbOK, "absente.mdb");
        Ouvrir_Base();
    }
    Charge();
    VerifieSansCave();
    VerifieQuitter(absente);
}

// A command whose window fails to open for another reason: the error window,
// in the program's words, then the main window back with its commands.
TEST_F(SansCave, ACommandThatFailsIsReportedAndTheMainWindowComesBack)
{
    Charge();
    const Ouvreur reel = *Fvadu1_Ouvreur(QStringLiteral("FvaduJ"));
    Fvadu1_Branche(QStringLiteral("FvaduJ"), [] {
        throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database or disk is full"),
                        QStringLiteral("adodb.Recordset"));
    });
    {
        ui::ModalScript s;
        s.window(QStringLiteral("Fvadu20"),
                 [](QWidget*) { EXPECT_EQ(gErreur.Comment, TexteProgramme(kTexteInattendu)); });
        EXPECT_NO_THROW(principale->Commande_Click(QStringLiteral("MFDev")));
        EXPECT_TRUE(s.done());
    }
    Fvadu1_Branche(QStringLiteral("FvaduJ"), reel);
    EXPECT_TRUE(principale->isVisible());
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(FormBase::Formes().size(), 1);
}

// A widget whose handler raises, as a command could.
class Fautive : public QWidget {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked"),
                            QStringLiteral("adodb.Recordset"));
        return QWidget::event(e);
    }
};

TEST(GardeEvenements, AnErrorOfAHandlerIsReportedAndTheEventLoopGoesOn)
{
    std::vector<QString> rapports;
    ui::SetUncaughtHandler(
        [&rapports](const std::exception& e) { rapports.push_back(QString::fromUtf8(e.what())); });
    Fautive w;
    QEvent e(QEvent::User);
    EXPECT_NO_THROW(QApplication::sendEvent(&w, &e));
    QApplication::postEvent(&w, new QEvent(QEvent::User));
    EXPECT_NO_THROW(QApplication::processEvents());
    EXPECT_EQ(rapports, (std::vector<QString>{"database is locked", "database is locked"}));
    ui::SetUncaughtHandler([](const std::exception& err) {
        ADD_FAILURE() << "error escaped to the event loop: " << err.what();
    });
}

}  // namespace

namespace {

// Another program holds the cellar's write lock longer than the busy wait.
class CaveOccupee : public SansCave {
protected:
    void SetUp() override
    {
        SansCave::SetUp();
        attente = adodb::BusyTimeout();
        adodb::SetBusyTimeout(50);
        // The cellar opened again, to wait no longer than that.
        DB_Close();
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        Charge();
    }
    void TearDown() override
    {
        Libere();
        adodb::SetBusyTimeout(attente);
        SansCave::TearDown();
    }
    void Bloque()
    {
        // The program's own reading of the cellar's pages ended first: the
        // other program takes the cellar at once.
        AttendControleDiffere();
        // The other program waits for a lock as long as a program does by default.
        const int court = adodb::BusyTimeout();
        adodb::SetBusyTimeout(attente);
        auto c = std::make_unique<adodb::Connection>();
        c->Open(cave);
        adodb::SetBusyTimeout(court);
        c->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        autre = std::move(c);
    }
    void Libere()
    {
        if (autre) {
            autre->Execute(QStringLiteral("ROLLBACK"));
            autre.reset();
        }
    }
    std::unique_ptr<adodb::Connection> autre;
    int attente = 0;
};

// Every window the main window opens, opened and closed once before: on a
// cellar another program holds, the question to try again (Cancel leaves the
// main window as it was, Retry once the cellar is free opens the window), or
// the window itself when it reads nothing yet; never the error window.
TEST_F(CaveOccupee, EveryWindowOpenedFromTheMainWindowOffersToRetryThenOpens)
{
    const QString occupee = TexteProgramme(kTexteOuvertureOccupee);
    // Commands of the file itself (new, open, quit, compaction) and windows that read no cellar
    // (the printer's calibration keeps its settings in the program folder) are not in the table.
    const std::set<QString> autres = {"MFNou",    "MFOuv",    "MFQuit",   "MFDec", "MFPLng", "MFCIm",
                                      "MMChUser", "MMUser",   "MMCompDB", "MFRIm", "MAHlp",  "MAhl",
                                      "MAdwnl",   "MPageWeb", "MAApr",    "MMMaJ"};
    // Every modal is let through unanswered (a question gets its cancel, a window is closed);
    // each one shown is kept.
    std::vector<QString> modales;
    ui::setFailureHandler([&modales](const QString& m) { modales.push_back(m); });
    auto ouverte = [&modales] {
        if (FormBase::Formes().size() > 1)
            return true;
        for (const QString& m : modales)
            if (m.contains(QLatin1String("window \"")))
                return true;
        return false;
    };
    auto rapports = [&modales] {
        int n = 0;
        for (const QString& m : modales)
            n += m.contains(QLatin1String("\"Fvadu20\"")) ? 1 : 0;
        return n;
    };
    int questions = 0;
    int essais = 0;
    for (const Commande& c : Commandes()) {
        const QString nom = QLatin1String(c.nom);
        if (autres.count(nom) || !principale->MnuLIt[c.groupe][c.item]->isEnabled())
            continue;
        SCOPED_TRACE(c.nom);
        ++essais;
        // Once on a free cellar.
        modales.clear();
        {
            ui::ModalScript s;
            EXPECT_NO_THROW(principale->Commande_Click(nom));
        }
        EXPECT_TRUE(ouverte());
        EXPECT_EQ(rapports(), 0);
        FermeAutres(*principale);
        ASSERT_EQ(FormBase::Formes().size(), 1);

        // The cellar held: the question, answered Cancel, and nothing else.
        Bloque();
        modales.clear();
        bool question = false;
        {
            ui::ModalScript s;
            EXPECT_NO_THROW(principale->Commande_Click(nom));
            question = !s.shown().empty() && s.shown().front().kind == ui::ModalKind::Message;
            if (question) {
                const QString texte = s.shown().front().text;
                EXPECT_TRUE(texte.startsWith(TexteProgramme(kTexteCaveOccupee)) && texte.endsWith(occupee))
                    << texte.toStdString();
                EXPECT_EQ(s.shown().size(), 1u);
            }
        }
        EXPECT_EQ(rapports(), 0);
        if (question) {
            ++questions;
            EXPECT_EQ(FormBase::Formes().size(), 1);
            EXPECT_EQ(gNivPile, 0);
            EXPECT_TRUE(principale->isVisible());
            EXPECT_TRUE(principale->isEnabled());
        } else {
            EXPECT_TRUE(ouverte());
        }
        FermeAutres(*principale);

        // Retry once the cellar is free: the window opens.
        if (question) {
            modales.clear();
            {
                ui::ModalScript s;
                s.message(ui::vbRetry, occupee, [this](const ui::ModalCall&) { Libere(); });
                EXPECT_NO_THROW(principale->Commande_Click(nom));
                EXPECT_TRUE(s.done());
            }
            EXPECT_TRUE(ouverte());
            EXPECT_EQ(rapports(), 0);
        }
        Libere();
        EXPECT_NO_THROW(FermeAutres(*principale));
        EXPECT_TRUE(principale->isVisible());
        EXPECT_EQ(gNivPile, 0);
    }
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    EXPECT_GT(essais, 20);
    EXPECT_GT(questions, 15);
}

// While a window opens, a busy cellar it reports goes back to the opening;
// any other error, and whatever a modal window it runs reports, is shown as before.
TEST_F(SansCave, OnlyTheOpeningItselfHandsABusyCellarBack)
{
    vb::Error occupee(vb::ErrDbUnspecified, QStringLiteral("database is locked"),
                      QStringLiteral("adodb.Recordset"));
    occupee.lastDllError = SQLITE_BUSY;
    vb::Error autre(vb::ErrDbUnspecified, QStringLiteral("disk I/O error"),
                    QStringLiteral("adodb.Recordset"));
    autre.lastDllError = SQLITE_IOERR;
    auto rapporte = [](const vb::Error& e) {
        Rapport_Erreur(e, QStringLiteral("Test"), QStringLiteral("Form_Load"), {}, {},
                       QStringLiteral("TrtErr"), 0, {});
    };
    ui::ModalScript s;
    s.window(QStringLiteral("Fvadu20"), {});  // no opening under way
    s.window(QStringLiteral("Fvadu20"), {});  // another error while opening
    s.window(QStringLiteral("Modale"), [&](QWidget*) { rapporte(occupee); });
    s.window(QStringLiteral("Fvadu20"), {});  // the handler of the modal window
    rapporte(occupee);
    {
        OuvertureGardee ouverture;
        EXPECT_THROW(rapporte(occupee), vb::Error);
        rapporte(autre);
        QWidget modale;
        modale.setObjectName(QStringLiteral("Modale"));
        ui::ShowModal(&modale);
        EXPECT_THROW(rapporte(occupee), vb::Error);
    }
    EXPECT_TRUE(s.done());
}

TEST_F(CaveOccupee, RetryOpensTheWindowOnceTheCellarIsFree)
{
    Bloque();
    {
        ui::ModalScript s;
        s.message(ui::vbRetry, TexteProgramme(kTexteOuvertureOccupee),
                  [this](const ui::ModalCall&) { Libere(); });
        principale->Commande_Click(QStringLiteral("MSEnt"));
    }
    FormBase* entree = FormBase::Forme(QStringLiteral("Fvadu2"));
    ASSERT_NE(entree, nullptr);
    EXPECT_TRUE(entree->isVisible());
    EXPECT_FALSE(principale->isVisible());
    entree->Unload();
    EXPECT_TRUE(principale->isVisible());
}

// The settings the front database holds, read by a connection of their own.
std::map<QString, QString> ReglagesFrontale()
{
    adodb::Connection c;
    c.Open(CnxFrontale()->File());
    std::map<QString, QString> r;
    for (const QVariantList& l : c.Query(QStringLiteral("SELECT SetCle, SetLib FROM main.Setting")))
        r[l.value(0).toString().trimmed()] = l.value(1).toString().trimmed();
    return r;
}

// The stock report opened for the first time (Ctrl+T) while another program
// holds the cellar: the settings it reads as it loads go to the front database
// at once, without waiting for the cellar; its reading of the cellar waits
// once, then the question; Retry once the cellar is free shows the report.
// Nothing of it reaches the cellar.
TEST_F(CaveOccupee, AFirstReportUnderAHeldCellarWritesItsSettingsThenWaitsOnceAndAsks)
{
    const std::map<QString, QString> avant = ReglagesFrontale();
    ASSERT_EQ(avant.count(QStringLiteral("Fvadu5W")), 0u) << "not a first opening";
    const QByteArray donnees = testsupport::EmpreinteDonnees(cave);
    Bloque();
    std::map<QString, QString> tenue;
    int attentes = 0;
    {
        ui::ModalScript s;
        s.message(ui::vbRetry, TexteProgramme(kTexteOuvertureOccupee), [&](const ui::ModalCall&) {
            tenue = ReglagesFrontale();
            Libere();
        });
        attentes = testsupport::AttentesDeVerrou(
            [&] { EXPECT_NO_THROW(principale->Form_KeyUp(Qt::Key_T, Qt::ControlModifier)); });
        EXPECT_TRUE(s.done());
        EXPECT_EQ(s.shown().size(), 1u);
    }
    EXPECT_EQ(attentes, 1);
    FormBase* etat = FormBase::Forme(QStringLiteral("Fvadu5"));
    ASSERT_NE(etat, nullptr);
    EXPECT_TRUE(etat->isVisible());

    // Written while the cellar was held: its place and size, its choices.
    const std::pair<const char*, const char*> defauts[] = {
        {"Fvad5Cla", "1"}, {"Fvad5Fou", "0"}, {"Fvad5Emp", "1"},   {"intTriDate", "0"},
        {"TriMois", "0"},  {"OrdTri", "1"},   {"Fvadu5Tri0", "9"},
    };
    for (const auto& [cle, valeur] : defauts) {
        ASSERT_EQ(tenue.count(QLatin1String(cle)), 1u) << cle;
        EXPECT_EQ(tenue.at(QLatin1String(cle)), QLatin1String(valeur)) << cle;
    }
    for (const char* cle : {"Fvadu5W", "Fvadu5H", "Fvadu5Top", "Fvadu5Left"})
        EXPECT_EQ(tenue.count(QLatin1String(cle)), 1u) << cle;
    // Then, the cellar free, the widths of the report shown, the others kept.
    const std::map<QString, QString> apres = ReglagesFrontale();
    EXPECT_EQ(apres.count(QStringLiteral("LV11")), 1u);
    for (const auto& [cle, valeur] : defauts)
        EXPECT_EQ(apres.at(QLatin1String(cle)), QLatin1String(valeur)) << cle;
    EXPECT_EQ(testsupport::EmpreinteDonnees(cave), donnees);
}

// The report moved, then closed while another program holds the cellar: its
// place goes to the front database without waiting for the cellar, and
// closing asks nothing.
TEST_F(CaveOccupee, AReportMovedAndClosedUnderAHeldCellarKeepsItsPlaceWithoutWaiting)
{
    {
        ui::ModalScript s;
        principale->Form_KeyUp(Qt::Key_T, Qt::ControlModifier);
    }
    FormBase* etat = FormBase::Forme(QStringLiteral("Fvadu5"));
    ASSERT_NE(etat, nullptr);
    ui::MoveWindowTw(etat, ui::WindowLeftTw(etat) + 600, ui::WindowTopTw(etat) + 300);
    const QString gauche = QString::number(ui::WindowLeftTw(etat));
    const QString haut = QString::number(ui::WindowTopTw(etat));
    ASSERT_NE(ReglagesFrontale().at(QStringLiteral("Fvadu5Left")), gauche);
    Bloque();
    int attentes = -1;
    {
        ui::ModalScript s;
        attentes = testsupport::AttentesDeVerrou([&] {
            etat->close();
            QApplication::processEvents();
        });
    }
    EXPECT_EQ(attentes, 0);
    EXPECT_EQ(FormBase::Forme(QStringLiteral("Fvadu5")), nullptr);
    EXPECT_TRUE(principale->isVisible());
    Libere();
    const std::map<QString, QString> apres = ReglagesFrontale();
    EXPECT_EQ(apres.at(QStringLiteral("Fvadu5Left")), gauche);
    EXPECT_EQ(apres.at(QStringLiteral("Fvadu5Top")), haut);
}

// An import that tells of a refused line holds no lock while the user reads
// it (told once the other lines of its block are stored); another program
// taking the cellar meanwhile is waited for once, then asked about: Cancel
// stops the run there, with what was stored kept and the place to resume,
// not an abort.
TEST_F(CaveOccupee, AnImportStopsWhereAnotherProgramTookTheCellar)
{
    const QString csv = folder->file(QStringLiteral("vins.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("France;Loire;Chinon;Cave Loire;Vin Alpha;Rouge;Bouteille;2018;Cru;10;0;2;2\n"
                "France;Loire;Chinon;Cave Loire;Beta #2;Rouge;Bouteille;2018;Cru;10;0;2;2\n"
                "France;Loire;Chinon;Cave Loire;Vin Gamma;Rouge;Bouteille;2018;Cru;10;0;2;2\n");
    }
    ui::ModalScript s;
    s.window(QStringLiteral("ImpExp"), [&](QWidget* w) {
        auto* f = static_cast<ImpExp*>(w);
        ImporteTreizeColonnes(*f, csv);
        f->Unload();
    });
    s.window(QStringLiteral("ChoixCli"), ChoisitPremier);
    s.window(QStringLiteral("ChoixDev"), ChoisitPremier);
    s.message(ui::vbYes, QStringLiteral("Beta #2"), [this](const ui::ModalCall&) { Bloque(); });
    s.message(ui::vbCancel, Lire_Lang(QStringLiteral("Import2530mes"), {{"|1", "4"}}));
    s.message(ui::vbOK, QString(), [&](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.startsWith(
            Lire_Lang(QStringLiteral("Import2334mes"), {{"|1", "2"}, {"|2", "4"}, {"|3", gFicOuvert}})))
            << m.text.toStdString();
        Libere();
    });
    EXPECT_NO_THROW(principale->Commande_Click(QStringLiteral("MFImpExp")));
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(principale->isVisible());
    adodb::Connection lecture;
    lecture.Open(cave);
    EXPECT_EQ(
        lecture.Scalar(QStringLiteral("SELECT group_concat(trim(CruLib)) FROM Cru WHERE CruLib LIKE 'Vin %'"))
            .toString(),
        QStringLiteral("Vin Alpha,Vin Gamma"));
}

// The import opened from the menu, Read the header before any list is named:
// told in words, the window stays; the same with the cellar taken by another
// program and a list that is not there; the main window comes back.
TEST_F(CaveOccupee, TheImportFromTheMenuTellsAListNotNamedOrMissingAndStays)
{
    ui::ModalScript s;
    s.window(QStringLiteral("ImpExp"), [&](QWidget* w) {
        auto* f = static_cast<ImpExp*>(w);
        // Read the header: the message told, the window still there.
        const auto litEntete = [f](const char* message) {
            ui::ModalScript dit;
            dit.message(ui::vbOK, Lire_Lang(QLatin1String(message)));
            f->btnAct->click();
            EXPECT_TRUE(dit.done()) << message;
            EXPECT_TRUE(f->estCharge()) << message;
        };
        f->btnImport->click();
        f->btnCSV->click();
        litEntete("Import2446mes");
        Bloque();
        f->txtCSV->setText(folder->file(QStringLiteral("absente.csv")));
        litEntete("Import2002mes");
        Libere();
        f->Unload();
    });
    EXPECT_NO_THROW(principale->Commande_Click(QStringLiteral("MFImpExp")));
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(principale->isVisible());
}

// The sample cellar on the server, Claire's, the main window open on it; the
// program waits 300 ms for another user's lock.
class CaveServeurVerrouillee : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        attente = adodb::BusyTimeout();
        adodb::SetBusyTimeout(300);
        surServeur = true;
        OuvreExempleDe(QStringLiteral("Claire"));
        if (IsSkipped() || HasFailure())
            return;
        gDroits = QStringLiteral("ALL");
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
    }
    void TearDown() override
    {
        Libere();
        // A server cellar is no file to back up: no question at the close.
        gModifBase = QStringLiteral("0");
        if (principale && principale->estCharge())
            principale->Unload();
        principale.reset();
        adodb::SetBusyTimeout(attente);
        BaseTest::TearDown();
    }
    // Every table held whole by the login at par until Libere.
    void Tiens(const QString& par)
    {
        verrou = std::make_unique<adodb::Connection>();
        verrou->Open(par);
        testsupport::VerrouilleTables(*verrou);
    }
    void Libere()
    {
        if (verrou)
            verrou->RollbackTrans();
        verrou.reset();
    }
    // The stock report, opened from the main window.
    Fvadu5* OuvreRapport()
    {
        {
            ui::ModalScript s;
            principale->Commande_Click(QStringLiteral("MEStd"));
        }
        return qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    }
    // The menu of the report's row of this stock line, opened by the right button.
    static void MenuDeLaLigne(Fvadu5* rapport, int32_t ligne)
    {
        const int rangee = RangeeRapport(rapport, ligne);
        ASSERT_GE(rangee, 0);
        const QPoint p = rapport->ListView1->visualItemRect(rapport->ListView1->topLevelItem(rangee)).center();
        rapport->ListView1_MouseMove(p);
        ui::ModalScript popup;
        popup.window("PopMnu", [](QWidget*) {});
        rapport->ListView1_MouseDown(Qt::RightButton, p);
    }
    std::unique_ptr<Fvadu1> principale;
    std::unique_ptr<adodb::Connection> verrou;
    int attente = 0;
};

// Another user holds every table of a server cellar locked: a window opened
// from the main window waits for his locks once, then the question to try
// again, never the error window; Cancel leaves the main window as it was,
// Retry once he is done opens the window.
TEST_F(CaveServeurVerrouillee, AWindowOpenedUnderAnotherUsersLocksWaitsOnceThenAsks)
{
    if (!principale)
        return;
    const QString occupee = TexteProgramme(kTexteOuvertureOccupee);
    for (const char* commande : {"MEStd", "MSEnt"}) {
        for (const int reponse : {ui::vbCancel, ui::vbRetry}) {
            SCOPED_TRACE(std::string(commande) + (reponse == ui::vbCancel ? " cancel" : " retry"));
            Tiens(adresse);
            int attentes = 0;
            {
                ui::ModalScript s;
                s.message(reponse, occupee, [&](const ui::ModalCall&) {
                    if (reponse == ui::vbRetry)
                        Libere();
                });
                attentes = testsupport::AttentesDeVerrou(
                    [&] { EXPECT_NO_THROW(principale->Commande_Click(QLatin1String(commande))); });
                EXPECT_TRUE(s.done());
                EXPECT_EQ(s.shown().size(), 1u);
            }
            EXPECT_EQ(attentes, 1);
            EXPECT_EQ(FormBase::Formes().size(), reponse == ui::vbRetry ? 2u : 1u);
            Libere();
            FermeAutres(*principale);
            EXPECT_TRUE(principale->isVisible());
        }
    }
}

// A member on psql, Marc, holds a table whole (BEGIN; LOCK TABLE ... IN
// ACCESS EXCLUSIVE MODE) that a window reads as it opens; Paul holds at the
// same time what no reading waits for (a row, the entries against writers).
// However many statements the opening runs, one wait, then one question
// naming Marc alone; Cancel leaves the main window alone and the cellar as it
// was; Retry while he holds it waits once more and asks again, Retry once he
// has committed opens the window. Paul's row lock alone keeps nothing waiting.
TEST_F(CaveServeurVerrouillee, AWindowBehindAPsqlLockWaitsOnceThenAsksNamingItsHolderAlone)
{
    if (!principale)
        return;
    const testsupport::LoginPsql marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
    const testsupport::LoginPsql paul = testsupport::NouveauLoginPsql(adresse, QStringLiteral("paul"));
    const QString question = TexteProgramme(kTexteOuvertureOccupee);
    const char* const ligneCru =
        "UPDATE cru SET crulib = crulib WHERE cru_id = (SELECT min(cru_id) FROM cru)";
    const struct {
        const char* commande;
        const char* fenetre;
        const char* tenue;  // Marc's; none: Paul's alone
        const char* paul;   // beside the entries held against writers
    } cas[] = {
        {"MEStd", "Fvadu5", "LOCK TABLE solde IN ACCESS EXCLUSIVE MODE", ligneCru},
        // The dishes, which the report does not read, held whole too.
        {"MEStd", "Fvadu5", "LOCK TABLE solde IN ACCESS EXCLUSIVE MODE",
         "LOCK TABLE met IN ACCESS EXCLUSIVE MODE"},
        {"MECo", "Fvadu4", "LOCK TABLE pays IN ACCESS EXCLUSIVE MODE", ligneCru},
        {"MEStd", "Fvadu5", nullptr,
         "UPDATE solde SET prixun = prixun WHERE sol_id = (SELECT min(sol_id) FROM solde)"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.commande) + " " + (c.tenue ? c.tenue : "") + ", Paul: " + c.paul);
        const QByteArray avant = testsupport::EmpreinteDonnees(adresse);
        adodb::pg::Connection psqlMarc, psqlPaul;
        psqlPaul.Open(paul.adresse);
        psqlPaul.Begin();
        psqlPaul.Execute(QString::fromLatin1(c.paul));
        psqlPaul.Execute(QStringLiteral("LOCK TABLE entree IN SHARE MODE"));
        if (c.tenue) {
            psqlMarc.Open(marc.adresse);
            psqlMarc.Begin();
            psqlMarc.Execute(QString::fromLatin1(c.tenue));
        }
        std::vector<QString> questions;
        const auto note = [&](const ui::ModalCall& m) { questions.push_back(m.text); };
        int attentes = -1;
        {
            ui::ModalScript s;
            if (c.tenue)
                s.message(ui::vbCancel, question, note);
            attentes = testsupport::AttentesDeVerrou(
                [&] { EXPECT_NO_THROW(principale->Commande_Click(QLatin1String(c.commande))); });
            EXPECT_TRUE(s.done());
        }
        if (c.tenue) {
            EXPECT_EQ(attentes, 1);
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_TRUE(questions[0].contains(marc.nom)) << questions[0].toStdString();
            EXPECT_FALSE(questions[0].contains(paul.nom)) << questions[0].toStdString();
            EXPECT_EQ(FormBase::Formes().size(), 1u);
            EXPECT_TRUE(principale->isVisible());
            {
                ui::ModalScript s;
                s.message(ui::vbRetry, question, note);
                s.message(ui::vbRetry, question, [&](const ui::ModalCall& m) {
                    note(m);
                    psqlMarc.Commit();
                });
                attentes = testsupport::AttentesDeVerrou(
                    [&] { EXPECT_NO_THROW(principale->Commande_Click(QLatin1String(c.commande))); });
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(attentes, 2);
            ASSERT_EQ(questions.size(), 3u);
            EXPECT_TRUE(questions[1].contains(marc.nom) && questions[2].contains(marc.nom));
        } else {
            EXPECT_EQ(attentes, 0);
        }
        FormBase* fenetre = FormBase::Forme(QLatin1String(c.fenetre));
        ASSERT_NE(fenetre, nullptr);
        EXPECT_TRUE(fenetre->isVisible());
        psqlPaul.Rollback();
        FermeAutres(*principale);
        EXPECT_EQ(testsupport::EmpreinteDonnees(adresse), avant);
    }
}

// Every window the main window opens, behind Marc, a member on psql, holding
// every table of the cellar whole: the window that reads the cellar waits
// once, then one question naming him (never the error window); Cancel leaves
// the main window as it was; Retry once he has rolled back opens the window.
TEST_F(CaveServeurVerrouillee, EveryWindowBehindAPsqlHoldOfEveryTableWaitsOnceAndNamesHim)
{
    if (!principale)
        return;
    const testsupport::LoginPsql marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
    const QString occupee = TexteProgramme(kTexteOuvertureOccupee);
    // As the table of a cellar file's: the file's own commands, the windows that read no cellar.
    const std::set<QString> autres = {"MFNou",    "MFOuv",    "MFQuit",   "MFDec", "MFPLng", "MFCIm",
                                      "MMChUser", "MMUser",   "MMCompDB", "MFRIm", "MAHlp",  "MAhl",
                                      "MAdwnl",   "MPageWeb", "MAApr",    "MMMaJ"};
    std::vector<QString> modales;
    ui::setFailureHandler([&modales](const QString& m) { modales.push_back(m); });
    const auto rapports = [&modales] {
        int n = 0;
        for (const QString& m : modales)
            n += m.contains(QLatin1String("\"Fvadu20\"")) ? 1 : 0;
        return n;
    };
    const QByteArray avant = testsupport::EmpreinteDonnees(adresse);
    int questions = 0;
    for (const Commande& c : Commandes()) {
        const QString nom = QLatin1String(c.nom);
        if (autres.count(nom) || !principale->MnuLIt[c.groupe][c.item]->isEnabled())
            continue;
        SCOPED_TRACE(c.nom);
        Tiens(marc.adresse);
        modales.clear();
        std::vector<ui::ModalCall> montres;
        int attentes = -1;
        {
            ui::ModalScript s;
            attentes = testsupport::AttentesDeVerrou(
                [&] { EXPECT_NO_THROW(principale->Commande_Click(nom)); });
            montres = s.shown();
        }
        EXPECT_EQ(rapports(), 0);
        const bool question = !montres.empty() && montres.front().kind == ui::ModalKind::Message &&
                              montres.front().text.endsWith(occupee);
        if (question) {
            ++questions;
            EXPECT_EQ(attentes, 1);
            EXPECT_EQ(montres.size(), 1u);
            EXPECT_TRUE(montres.front().text.contains(marc.nom)) << montres.front().text.toStdString();
            EXPECT_EQ(FormBase::Formes().size(), 1u);
            EXPECT_TRUE(principale->isVisible());
            EXPECT_EQ(gNivPile, 0);
        } else {
            // A window that reads nothing of the cellar as it opens.
            EXPECT_LE(attentes, 1);
            for (const ui::ModalCall& m : montres)
                EXPECT_FALSE(m.text.contains(occupee)) << m.text.toStdString();
        }
        FermeAutres(*principale);
        if (question) {
            modales.clear();
            {
                ui::ModalScript s;
                s.message(ui::vbRetry, occupee, [this](const ui::ModalCall&) { Libere(); });
                EXPECT_NO_THROW(principale->Commande_Click(nom));
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(rapports(), 0);
        }
        Libere();
        EXPECT_NO_THROW(FermeAutres(*principale));
        EXPECT_TRUE(principale->isVisible());
    }
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    EXPECT_GT(questions, 15);
    EXPECT_EQ(testsupport::EmpreinteDonnees(adresse), avant);
}

// A window opened from another (the history of a report's row) behind
// Marc's lock on what it reads is told the same way: one wait, then the
// question naming him; Retry once he has committed opens it over the report.
TEST_F(CaveServeurVerrouillee, AWindowOpenedFromTheReportBehindAPsqlLockAsksTheSame)
{
    if (!principale)
        return;
    const testsupport::LoginPsql marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
    Fvadu5* rapport = OuvreRapport();
    ASSERT_NE(rapport, nullptr);
    ASSERT_NO_FATAL_FAILURE(MenuDeLaLigne(
        rapport,
        SqlValeur(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0"), {gCliId})
            .toInt()));
    adodb::pg::Connection psqlMarc;
    psqlMarc.Open(marc.adresse);
    psqlMarc.Begin();
    psqlMarc.Execute(QStringLiteral("LOCK TABLE entree IN ACCESS EXCLUSIVE MODE"));
    std::vector<QString> questions;
    int attentes = -1;
    {
        ui::ModalScript s;
        s.message(ui::vbRetry, TexteProgramme(kTexteOuvertureOccupee), [&](const ui::ModalCall& m) {
            questions.push_back(m.text);
            psqlMarc.Commit();
        });
        attentes = testsupport::AttentesDeVerrou([&] { EXPECT_NO_THROW(rapport->MPHis->trigger()); });
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(attentes, 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].contains(marc.nom)) << questions[0].toStdString();
    FormBase* historique = FormBase::Forme(QStringLiteral("Fvadu40"));
    ASSERT_NE(historique, nullptr);
    EXPECT_TRUE(historique->isVisible());
    FermeAutres(*principale);
}

// Each window the report's row menu opens (the purchase and exit windows, the
// stock sheet, the notes, the price, the history...), behind Marc holding every
// table whole: one wait, one question naming him; Cancel leaves the report as
// it was; Retry once he has rolled back opens the window.
TEST_F(CaveServeurVerrouillee, EveryWindowOfTheReportsRowBehindAPsqlHoldAsksOnceNamingHim)
{
    if (!principale)
        return;
    const testsupport::LoginPsql marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
    Fvadu5* rapport = OuvreRapport();
    ASSERT_NE(rapport, nullptr);
    const int32_t ligne =
        SqlValeur(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0"), {gCliId}).toInt();
    const QString occupee = TexteProgramme(kTexteOuvertureOccupee);
    const struct {
        QAction* Fvadu5::*action;
        const char* nom;
    } cas[] = {
        {&Fvadu5::MPEnt, "MPEnt"}, {&Fvadu5::MPSor, "MPSor"},   {&Fvadu5::MPVad, "MPVad"},
        {&Fvadu5::MPNot, "MPNot"}, {&Fvadu5::MPPrix, "MPPrix"}, {&Fvadu5::MPCon, "MPCon"},
        {&Fvadu5::MPHis, "MPHis"}, {&Fvadu5::MPLVadu, "MPLVadu"}, {&Fvadu5::MPChMil, "MPChMil"},
    };
    std::vector<QString> modales;
    ui::setFailureHandler([&modales](const QString& m) { modales.push_back(m); });
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const int reponse : {ui::vbCancel, ui::vbRetry}) {
            ASSERT_NO_FATAL_FAILURE(MenuDeLaLigne(rapport, ligne));
            const size_t avant = FormBase::Formes().size();
            Tiens(marc.adresse);
            modales.clear();
            std::vector<ui::ModalCall> montres;
            int attentes = -1;
            {
                ui::ModalScript s;
                s.message(reponse, occupee, [&](const ui::ModalCall&) {
                    if (reponse == ui::vbRetry)
                        Libere();
                });
                attentes = testsupport::AttentesDeVerrou([&] { EXPECT_NO_THROW((rapport->*c.action)->trigger()); });
                EXPECT_TRUE(s.done());
                montres = s.shown();
            }
            EXPECT_EQ(attentes, 1);
            EXPECT_FALSE(montres.empty());
            if (!montres.empty())
                EXPECT_TRUE(montres.front().text.contains(marc.nom)) << montres.front().text.toStdString();
            for (const QString& m : modales)
                EXPECT_FALSE(m.contains(QLatin1String("\"Fvadu20\""))) << m.toStdString();
            if (reponse == ui::vbCancel) {
                EXPECT_EQ(montres.size(), 1u);
                EXPECT_EQ(FormBase::Formes().size(), avant);
            } else {
                // The window, or the modal one it is, shown once he let go.
                EXPECT_TRUE(FormBase::Formes().size() > avant || montres.size() > 1 || !modales.empty());
            }
            Libere();
            for (FormBase* f : FormBase::Formes())
                if (f != principale.get() && f != rapport)
                    f->close();
        }
    }
    ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
    FermeAutres(*principale);
}

}  // namespace

namespace {

// Sets the permissions of a folder's files and folders, below it included.
void Permissions(const QString& dossier, QFileDevice::Permissions fichiers, QFileDevice::Permissions dossiers)
{
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile::setPermissions(it.filePath(), it.fileInfo().isDir() ? dossiers : fichiers);
    }
    QFile::setPermissions(dossier, dossiers);
}

constexpr QFileDevice::Permissions kTous =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kLecture =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kParcours =
    kLecture | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// An installed program: its folder read only for the user, the cellar in a
// folder of the user's. Run as root, the test takes another user's identity
// for its body, as file permissions do not hold for root.
class DossierLectureSeule : public testsupport::FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_TRUE(donnees.isValid() && travail.isValid());
        gRepAppli = folder->path();
        PrepareFichiersProgramme(gRepAppli);
        cave = donnees.filePath(QStringLiteral("cave.mdb"));
        testsupport::CopieBaseExemple(*folder, cave);
        Permissions(donnees.path(), kTous, kTous);
        // Every user writes it, with the sticky bit: nobody replaces another's cellar there.
        ASSERT_EQ(::chmod(QFile::encodeName(donnees.path()).constData(), 01777), 0);
        Permissions(travail.path(), kTous, kTous);
        Permissions(folder->path(), kLecture, kParcours);
        // The folders above them are the test's own: another user may go through.
        for (QString d = QFileInfo(donnees.path()).absolutePath();
             d != u"/" && d.startsWith(QDir::tempPath()); d = QFileInfo(d).absolutePath()) {
            parcourus.emplace_back(d, QFile::permissions(d));
            QFile::setPermissions(d, QFile::permissions(d) | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        }
        tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(travail.path()));
        if (::geteuid() == 0) {
            ASSERT_EQ(::setresuid(65534, 65534, 0), 0);
            utilisateurChange = true;
        }
        ASSERT_FALSE(QFileInfo(folder->path()).isWritable());
        gFicPath = cave;
        gLangue = gLangueChoix = QStringLiteral("English");
        gFicLang = folder->file("English.lang");
        gLogin = false;
        gDroits = QStringLiteral("ALL");
        gModifBase = QStringLiteral("0");
        InstalleAide();
        {
            ui::ModalScript s;
            Ouvrir_Base();
        }
        ASSERT_EQ(gBaseOuverte, -1);
        principale = std::make_unique<Fvadu1>();
        principale->Load();
        principale->show();
    }
    void TearDown() override
    {
        // The help hooks go back to doing nothing: later tests script no help window.
        gChargeAide = [] {};
        gVerifieAide = [] {};
        gModifBase = QStringLiteral("0");
        if (principale && principale->estCharge())
            principale->Unload();
        principale.reset();
        DB_Close();
        if (utilisateurChange)
            ::setresuid(0, 0, 0);
        qputenv("TMPDIR", tmpdir);
        for (const auto& [d, p] : parcourus)
            QFile::setPermissions(d, p);
        Permissions(folder->path(), kTous, kTous);
        gFicPath.clear();
        FrameTest::TearDown();
    }
    QTemporaryDir donnees, travail;
    QString cave;
    QByteArray tmpdir;
    std::vector<std::pair<QString, QFileDevice::Permissions>> parcourus;
    bool utilisateurChange = false;
    std::unique_ptr<Fvadu1> principale;
};

TEST_F(DossierLectureSeule, EveryWindowOpensAndARecipeToo)
{
    // Commands of the file itself and the help open no window over the cellar.
    const std::set<QString> autres = {"MFNou",    "MFOuv",  "MFQuit",   "MFDec", "MFPLng", "MFCIm",
                                      "MMChUser", "MMUser", "MMCompDB", "MAHlp", "MAhl",   "MAdwnl",
                                      "MPageWeb", "MAApr",  "MMMaJ",    "MFSauv"};
    int ouvertes = 0;
    for (const Commande& c : Commandes()) {
        const QString nom = QLatin1String(c.nom);
        if (autres.count(nom) || !principale->MnuLIt[c.groupe][c.item]->isEnabled())
            continue;
        ++ouvertes;
        std::vector<QString> inattendus;
        ui::setFailureHandler([&inattendus](const QString& m) { inattendus.push_back(m); });
        {
            ui::ModalScript s;
            gErreur = {};
            EXPECT_NO_THROW(principale->Commande_Click(nom)) << c.nom;
            ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
            // What a window may say (an empty report, no printer), never that something failed.
            for (const ui::ModalCall& m : s.shown())
                EXPECT_FALSE(m.text == u"Fvadu20" || m.text.contains(QStringLiteral("not saved")) ||
                             m.text.contains(QStringLiteral("read only")) ||
                             m.text.contains(QStringLiteral("could not")))
                    << c.nom << ": " << m.text.toStdString() << " " << gErreur.Description.toStdString();
        }
        EXPECT_NO_THROW(FermeAutres(*principale));
        EXPECT_TRUE(principale->isVisible()) << c.nom;
    }
    EXPECT_GT(ouvertes, 20);

    // A recipe opens from the list editor: its work file goes to the work folder.
    Fvadu1_Ouvreur(QString());
    Fvadu3 f;
    f.Load();
    f.Lst1->setCurrentRow(int(GenreListe::Recette) - 1);
    ASSERT_GT(f.Lst2->count(), 0);
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FAMV03"), [](QWidget* w) {
            EXPECT_FALSE(static_cast<FAMV03*>(w)->msEditor1->Text().isEmpty());
            w->hide();
        });
        f.Lst2->setCurrentRow(0);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(gFicRecette.startsWith(TempPath())) << gFicRecette.toStdString();
    f.Unload();
}

// Another program (the sqlite3 shell) holds the cellar in BEGIN EXCLUSIVE, at
// the program's own wait: the first stock report (Ctrl+T) waits once and asks,
// naming the shell and its user as the system tells them;
// a report moved and closed under the hold asks nothing; its settings are in
// the front database afterwards, and the cellar file is as it was.
class CaveTenueDehors : public CaveOccupee {
protected:
    void SetUp() override
    {
        CaveOccupee::SetUp();
        adodb::SetBusyTimeout(attente);
        if (principale && principale->estCharge())
            principale->Unload();
        principale.reset();
        DB_Close();
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        Charge();
    }
    void TearDown() override
    {
        Lache();
        CaveOccupee::TearDown();
    }
    void Tient()
    {
        AttendControleDiffere();
        shell = std::make_unique<testsupport::ShellSqlite>(cave);
        ASSERT_TRUE(shell->Dit(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    void Lache() { shell.reset(); }
    std::unique_ptr<testsupport::ShellSqlite> shell;
};

TEST_F(CaveTenueDehors, TheFirstReportWaitsOnceAndAsksItsSettingsKeptOutsideTheCellar)
{
    ASSERT_EQ(ReglagesFrontale().count(QStringLiteral("Fvadu5W")), 0u) << "not a first opening";
    const QByteArray donnees = testsupport::EmpreinteDonnees(cave);
    ASSERT_NO_FATAL_FAILURE(Tient());
    int attentes = -1;
    {
        const passwd* moi = ::getpwuid(::geteuid());
        ASSERT_NE(moi, nullptr);
        ui::ModalScript s;
        s.message(ui::vbCancel, TexteProgramme(kTexteTenuePar,
                                               {{QStringLiteral("|1"), QString::fromLocal8Bit(moi->pw_name) +
                                                                           QStringLiteral(" (sqlite3)")}}) +
                                    QStringLiteral("\r\n") + TexteProgramme(kTexteOuvertureOccupee));
        attentes = testsupport::AttentesDeVerrou(
            [&] { EXPECT_NO_THROW(principale->Form_KeyUp(Qt::Key_T, Qt::ControlModifier)); });
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(attentes, 1);
    // Ctrl+T again, then the report moved and closed, all under the hold.
    {
        ui::ModalScript s;
        s.message(ui::vbRetry, TexteProgramme(kTexteOuvertureOccupee), [&](const ui::ModalCall&) { Lache(); });
        principale->Form_KeyUp(Qt::Key_T, Qt::ControlModifier);
        EXPECT_TRUE(s.done());
    }
    FormBase* etat = FormBase::Forme(QStringLiteral("Fvadu5"));
    ASSERT_NE(etat, nullptr);
    ASSERT_TRUE(etat->isVisible());
    ASSERT_NO_FATAL_FAILURE(Tient());
    ui::MoveWindowTw(etat, ui::WindowLeftTw(etat) + 600, ui::WindowTopTw(etat) + 300);
    const QString gauche = QString::number(ui::WindowLeftTw(etat));
    {
        ui::ModalScript s;
        attentes = testsupport::AttentesDeVerrou([&] {
            etat->close();
            QApplication::processEvents();
        });
    }
    EXPECT_EQ(attentes, 0);
    Lache();
    const std::map<QString, QString> apres = ReglagesFrontale();
    ASSERT_EQ(apres.count(QStringLiteral("Fvadu5Left")), 1u);
    EXPECT_EQ(apres.at(QStringLiteral("Fvadu5Left")), gauche);
    EXPECT_EQ(testsupport::EmpreinteDonnees(cave), donnees);
}

}  // namespace
