/*
 * Checks the program's start: the choice of language, the window stack, the opening of the last
 * cellar and the closing that writes the settings back. Repeated starts go through Demarre, which
 * runs Main, gives the main window to the caller's checks, then quits and frees the instance and
 * the cellar so that another start can follow in the same process. A start takes its input from
 * globals and saved settings, so these are set before Main. Expected windows and messages are
 * queued in a ModalScript beforehand, because they are answered while Main or a click is still
 * running.
 */
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/Images.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Workgroup.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Instance.h"
#include "platform/vb/Vb.h"
#include "ui/database/FvaduT.h"
#include "ui/database/FvaduU.h"
#include "ui/main/Commandes.h"
#include "ui/main/TableCommandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Demarrage.h"

using testsupport::FrameTest;

namespace {

// A known name in its own language gives the English name, and a blank or numeric value falls back
// on the language id. Other text comes back unchanged, which is why the leading space in "
// Français" survives. An id with no known language gives an empty string.
TEST(ChoixLangue, FromTheValueOrTheUserLanguage)
{
    struct Cas {
        QString valeur;
        uint16_t id;
        QString attendu;
    };
    const Cas cas[] = {
        {"Français", 0x0409, "French"},
        {" Français", 0x0409, " Français"},  // compared without trimming
        {"Castellano", 0x0409, "Spanish"},
        {"German", 0x040C, "German"},
        {"", 0x040C, "French"},
        {"   ", 0x0C0A, "Spanish"},
        {"1036", 0x0409, "English"},  // numeric: the user's language
        {"", 0x0417, ""},             // unknown id
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ChoixLangue(c.valeur, c.id), c.attendu) << c.valeur.toStdString();
}

// Only a pattern that begins with the month gives "U"; day first and year first both give "E",
// whatever the separator or the number of letters.
TEST(OrdreDate, FromTheShortDateFormat)
{
    // The short date pattern is shared by the whole process. It is put back at the end, and the
    // checks in between are EXPECTs, so a failed one does not skip that.
    const QString avant = vb::shortDatePattern();
    const std::pair<const char*, const char*> cas[] = {
        {"dd/MM/yyyy", "E"}, {"MM/dd/yyyy", "U"}, {"yyyy-MM-dd", "E"}, {"M/d/yy", "U"}, {"d.M.yyyy", "E"}};
    for (auto [motif, ordre] : cas) {
        vb::setShortDatePattern(motif);
        EXPECT_EQ(OrdreDate(), ordre) << motif;
    }
    vb::setShortDatePattern(avant);
}

TEST_F(FrameTest, VersionAndTitle)
{
    // Major and minor are padded to two digits and the last number to four, followed by two
    // spaces: 8, 3, 120 gives "08.03.0120  ".
    EXPECT_EQ(FormatVersion(8, 3, 120), "08.03.0120  ");
    EXPECT_EQ(FormatVersion(12, 10, 9999), "12.10.9999  ");
    gFicLang = folder->file("French.lang");
    // Set to another name first, so that the last check shows Titre_Appli itself leaves "Lang"
    // there.
    strFormTrt = "Fvadu1";
    Titre_Appli();
    EXPECT_EQ(gTitreAppli, QStringLiteral("Vadu V%1.%2 ")
                               .arg(kVersionMajeure, 2, 10, QChar('0'))
                               .arg(kVersionMineure, 2, 10, QChar('0')));
    EXPECT_EQ(strFormTrt, "Lang");
}

// A working window with a stack code, as the later windows will be.
class TravailDemarrage : public FormBase {
public:
    TravailDemarrage(const QString& nom, const QString& code) : FormBase(nom, code) {}
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
};

// Load puts a window's code on top of gPile and its name in strFormTrt; Unload steps gNivPile back
// and shows the window below. The stack is followed up to three windows and back down to the main
// one.
TEST_F(FrameTest, WindowStackProtocol)
{
    gFicLang = folder->file("English.lang");
    strFormTrt = "Lang";
    Fvadu1 principale;
    principale.Load();
    principale.show();
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(gPile[0], "1");
    EXPECT_EQ(strFormTrt, "Fvadu1");

    // Each window is hidden before the one above it goes, so that its being visible afterwards can
    // only come from the Unload above it.
    principale.hide();
    TravailDemarrage entree("Fvadu2", "2");
    entree.Load();
    EXPECT_EQ(gNivPile, 1);
    EXPECT_EQ(gPile[1], "2");
    EXPECT_EQ(strFormTrt, "Fvadu2");

    TravailDemarrage fiche("Fvadu6", "6");
    fiche.Load();
    EXPECT_EQ(gNivPile, 2);
    EXPECT_EQ(gPile[2], "6");

    entree.hide();
    ASSERT_TRUE(fiche.Unload());  // shows the window below: Fvadu2
    EXPECT_EQ(gNivPile, 1);
    // gNivPile alone says where the stack ends. Code that reads gPile beyond it finds the codes of
    // windows already closed.
    EXPECT_EQ(gPile[2], "6");  // the entry above the top is not cleared
    EXPECT_EQ(strFormTrt, "Fvadu2");
    EXPECT_TRUE(entree.isVisible());

    ASSERT_TRUE(entree.Unload());
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(strFormTrt, "Fvadu1");
    EXPECT_TRUE(principale.isVisible());
    EXPECT_EQ(FormBase::Formes().size(), 1);
    ASSERT_TRUE(principale.Unload());
}

// The windows live on the test's own stack, so they outlast FermeFenetres and can still be asked
// whether they are loaded.
TEST_F(FrameTest, FermeFenetresUnloadsAllButTheMainWindow)
{
    gFicLang = folder->file("English.lang");
    Fvadu1 principale;
    principale.Load();
    TravailDemarrage a("Fvadu4", "4");
    TravailDemarrage b("FvaduJ", "J");
    a.Load();
    b.Load();
    FermeFenetres();
    EXPECT_FALSE(a.estCharge());
    EXPECT_FALSE(b.estCharge());
    EXPECT_TRUE(principale.estCharge());
    principale.Unload();
}

// The start installs the help hooks; later tests expect them to do nothing.
class DemarrageTest : public FrameTest {
protected:
    void TearDown() override
    {
        // The hooks are globals, so without this they would stay in place for whatever runs next
        // in the process.
        gChargeAide = [] {};
        gVerifieAide = [] {};
        FrameTest::TearDown();
    }
};

TEST_F(DemarrageTest, StartShowsTheMainWindowAndClosingWritesTheRegistry)
{
    Fintro::intervalles() = {5, 10, 10};
    // Saved under its native name: the start must turn it into "French", use that for the language
    // file, and write it back to the settings.
    settings::Save("Language", "Français");
    ASSERT_TRUE(Main());
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
    ASSERT_NE(principale, nullptr);
    EXPECT_TRUE(principale->isVisible());
    EXPECT_EQ(gLangueChoix, "French");
    EXPECT_EQ(gFicLang, folder->file("French.lang"));
    EXPECT_EQ(settings::Get("Language"), "French");
    EXPECT_EQ(settings::Get("FermMenu"), "1");  // first start: "3" becomes "1"
    EXPECT_TRUE(gFermMenu);
    EXPECT_EQ(principale->windowTitle(), gTitreAppli);
    EXPECT_EQ(principale->MCde[7]->text(), "&Quitter");
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(gPile[0], "1");
    EXPECT_TRUE(gInfoBulles);  // defaults without a database
    EXPECT_FALSE(gCoupon);

    // A second start hands over and ends.
    EXPECT_TRUE(ui::AnotherInstanceRunning("vadu8-" + QString::number(qHash(DossierProgramme()), 16), {},
                                           nullptr, {}));

    // No cellar opened: the next start keeps the last one that did.
    settings::Save("FicPath", folder->file("derniere.mdb"));
    // gFicPath names a file that was never opened. If closing saved it regardless of that, FicPath
    // would become cave.mdb instead of staying derniere.mdb.
    gFicPath = folder->file("cave.mdb");
    principale->MCde_Click(7);
    // Lets the events left by the click run before the window is looked up; the check below
    // expects it to be gone from the list of forms.
    QApplication::processEvents();
    EXPECT_EQ(settings::Get("FicPath"), folder->file("derniere.mdb"));
    EXPECT_EQ(settings::Get("Language"), "French");
    EXPECT_EQ(FormBase::Forme("Fvadu1"), nullptr);
    // This process still holds the instance that Main took, and a later Main here would otherwise
    // find the program already running.
    ui::ReleaseInstance();
    gFicPath.clear();
}

// Runs the start routine and closes the main window it leaves.
void Demarre(const QString& cas, const std::function<void(Fvadu1*)>& verifie)
{
    // An ASSERT here leaves only Demarre, not the test that called it, and skips the closing
    // below. One inside verifie leaves only that function, so the closing still runs.
    ASSERT_TRUE(Main()) << cas.toStdString();
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
    ASSERT_NE(principale, nullptr) << cas.toStdString();
    EXPECT_TRUE(principale->isVisible()) << cas.toStdString();
    verifie(principale);
    // Marks the cellar as unmodified, so that quitting offers no backup, a question no script here
    // expects.
    gModifBase = "0";
    principale->MCde_Click(7);
    QApplication::processEvents();
    ui::ReleaseInstance();
    // The cellar is closed as well, so the next start in this process does not begin with the
    // previous one still open.
    FermeBaseSansErreur();
}

// Each case is one whole start with its own FicPath. A refused file brings one message and a main
// window without a cellar, and keeps its contents; an accepted one is opened without a word.
TEST_F(DemarrageTest, StartUpsNeverAbortAndSayWhatWentWrong)
{
    Fintro::intervalles() = {5, 10, 10};
    settings::Save("Language", "English");
    PrepareFichiersProgramme(folder->path());
    gRepAppli = folder->path();
    const QString exemple = folder->file(kBaseExemple);
    testsupport::CopieBaseExemple(*folder, exemple);

    folder->write("notes.txt", "shopping list");
    // The empty, noisy and foreign .mdb files named in the cases come from here. They exist, so
    // they must be refused for their contents, not as missing.
    testsupport::EcritFichiersEtrangers(*folder);
    ASSERT_TRUE(QFile::copy(exemple, folder->file("ancienne.mdb")));
    {
        adodb::Connection ancienne;
        ancienne.Open(folder->file("ancienne.mdb"));
        // Both the table and its rows in the catalog table go, so that the file looks like a
        // cellar that never had ClaVin. The start must open it without a message and bring the
        // table back.
        ancienne.Execute("DROP TABLE ClaVin");
        ancienne.Execute(QStringLiteral("DELETE FROM %1 WHERE TableName = 'ClaVin'")
                             .arg(QLatin1String(adodb::kMetaTable)));
    }

    struct Cas {
        QString ficPath;  // null: the value was never written
        QString message;
        QString ouvert;
    };
    // The case without a value has to stay first: every later one saves FicPath, and the setting
    // is not removed between starts.
    const Cas cas[] = {
        {QString(), "", exemple},  // a fresh program folder
        {folder->file("absente.mdb"), "File not found: " + folder->file("absente.mdb"), ""},
        {folder->file("notes.txt"), "ends in .mdb or .mbk", ""},
        {folder->file("vide.mdb"), "is not a cellar of this program", ""},
        {folder->file("bruit.mdb"), "is not a cellar of this program", ""},
        {folder->file("autre.mdb"), "is not a cellar of this program", ""},
        {folder->file("ancienne.mdb"), "", folder->file("ancienne.mdb")},
        {exemple, "", exemple},
    };
    for (const Cas& c : cas) {
        if (!c.ficPath.isNull())
            settings::Save("FicPath", c.ficPath);
        // Taken before the start, to compare afterwards. It is empty when there is no file to
        // read, and the comparison is then skipped.
        const QByteArray avant = testsupport::fileHash(c.ficPath);
        ui::ModalScript script;
        if (!c.message.isEmpty())
            script.message(ui::vbOK, c.message);
        Demarre(c.ficPath, [&](Fvadu1*) {
            EXPECT_EQ(gFicPath, c.ouvert) << c.ficPath.toStdString();
            EXPECT_EQ(gBaseOuverte != 0, !c.ouvert.isEmpty()) << c.ficPath.toStdString();
        });
        EXPECT_TRUE(script.done()) << c.ficPath.toStdString();
        // Only refused files must stay byte for byte the same; an accepted one may be changed on
        // opening, as ancienne.mdb is.
        if (c.ouvert.isEmpty() && !avant.isEmpty()) {
            EXPECT_EQ(testsupport::fileHash(c.ficPath), avant) << c.ficPath.toStdString();
        }
    }
    adodb::Connection repare;
    repare.Open(folder->file("ancienne.mdb"));
    // Counting rows rather than looking for the table shows that it was filled again, not just
    // created empty.
    EXPECT_GT(repare.Scalar("SELECT count(*) FROM ClaVin").toInt(), 0);
}

// A secured cellar's backup looked at is never where the next start opens:
// that start comes back to the cellar, its login as before, and its user
// writes there. A start on the backup itself (named on the command line)
// asks its cellar's login, and keeps the last cellar. The Login option on or
// off: the cellar's admin has a password.
TEST_F(DemarrageTest, AfterABackupTheNextStartIsOnTheCellarWithItsLogin)
{
    Fintro::intervalles() = {5, 10, 10};
    settings::Save("Language", "English");
    settings::Save("Login", "1");
    PrepareFichiersProgramme(folder->path());
    gRepAppli = folder->path();
    const QString dossier = folder->file("cave");
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString cave = dossier + "/cave.mdb";
    testsupport::CopieBaseExemple(*folder, cave);
    {
        // The accounts file lies in the cellar's folder. Giving admin a password is what makes the
        // login compulsory; lea gets an ordinary account with writing rights, seen below as "ECR".
        adodb::Workgroup wg;
        wg.Open(dossier + "/system.mdw", true);
        wg.ChangePassword("admin", "", "cle-admin");
        testsupport::CompteDansGroupe(wg, "lea", "cle-lea", "Cavistes", kDroitsEcriture);
    }
    const QString sauvegarde = dossier + "/cave.mbk";
    // The backup is made beside the cellar, in the folder that holds the accounts file, and only
    // then is the cellar noted as the one the next start opens.
    CopieBase(cave, sauvegarde);
    NoteDerniereCave(cave);
    const auto demandeAvant = gDemandeLogin;
    // The real login replaces whatever hook was installed, so that the FvaduU window does appear;
    // the former hook is put back at the end.
    gDemandeLogin = &DemandeLogin;
    auto lea = [](QWidget* w) {
        auto* u = static_cast<FvaduU*>(w);
        u->txtUserName->setText("lea");
        u->txtPassword->setText("cle-lea");
        u->OK->click();
    };
    const QString regardee = "is a backup: it is opened to be looked at only";
    // A command counts as offered only if both its item and the menu holding it are enabled; an
    // unknown name counts as not offered.
    auto offerte = [](Fvadu1* f, const char* nom) {
        const Commande* c = Commande_ParNom(QLatin1String(nom));
        return c && f->MnuLIt[c->groupe][c->item]->isEnabled() && f->MnuI[c->groupe]->isEnabled();
    };
    {
        // Lea logs in on the cellar, looks at the backup, quits there.
        ui::ModalScript script;
        // Queued in the order they come: the login during the start, then the file dialog and the
        // notice once MFOuv_Click opens the backup.
        script.window("FvaduU", lea).openFile(sauvegarde).message(ui::vbOK, regardee);
        Demarre("the backup looked at", [&](Fvadu1* f) {
            ASSERT_EQ(gFicOuvert, cave);
            f->MFOuv_Click();
            // The path goes through CheminARetenir before it is compared. The user and the rights
            // stay those of the login; it is EcritureCave that tells that a backup cannot be
            // written to.
            EXPECT_EQ(CheminARetenir(gFicOuvert), sauvegarde);
            EXPECT_EQ(gUtilisateur, "lea");
            EXPECT_EQ(gDroits, "ECR");
            EXPECT_FALSE(EcritureCave());
            EXPECT_TRUE(offerte(f, "MFOuv"));
        });
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(settings::Get("FicPath"), cave);
    // Both values of the option must give the same result, since admin's password alone calls for
    // the login.
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option ? "Login option on" : "Login option off");
        settings::Save("Login", option ? "1" : "0");
        {
            // The next start: the cellar, where lea logs in (admin has a password) and writes.
            ui::ModalScript script;
            script.window("FvaduU", lea);
            Demarre("the next start", [&](Fvadu1* f) {
                EXPECT_EQ(gFicOuvert, cave);
                EXPECT_EQ(gUtilisateur, "lea");
                EXPECT_EQ(gDroits, "ECR");
                EXPECT_TRUE(EcritureCave());
                EXPECT_TRUE(offerte(f, "MSEnt"));
                EXPECT_TRUE(offerte(f, "MFOuv"));
            });
            EXPECT_TRUE(script.done());
        }
        {
            // The backup named on the command line: its cellar's login too.
            ui::ModalScript script;
            script.window("FvaduU", lea).message(ui::vbOK, regardee);
            // Takes precedence over the saved FicPath for one start only: nothing here clears it,
            // yet the next pass of the loop expects its first start to open the cellar.
            gFicDemande = sauvegarde;
            Demarre("the backup named", [&](Fvadu1*) {
                EXPECT_EQ(CheminARetenir(gFicOuvert), sauvegarde);
                EXPECT_EQ(gDroits, "ECR");
                EXPECT_FALSE(EcritureCave());
            });
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(settings::Get("FicPath"), cave);
    }
    gDemandeLogin = demandeAvant;
}

// One of two programs started together on one program folder, run by the test below.
TEST(DeuxDemarrages, Enfant)
{
    // Without this variable, as in an ordinary run of all the tests, there is nothing to do. The
    // parent sets it to the program folder that both children share.
    const QByteArray dossier = qgetenv("VADU_DEMARRAGE_ENFANT");
    if (dossier.isEmpty())
        GTEST_SKIP() << "started by TwoStartsAtOnceOnOneProgramFolder";
    // Settings go to a folder of this child's own, and must be redirected before the first Save
    // below; only the program folder is shared.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable("VADU_REGLAGES"));
    qputenv("VADU_HOME", dossier);
    Fintro::intervalles() = {5, 10, 10};
    settings::Save("Language", "English");
    ui::ModalScript aucun;  // not a word
    // A failure reported by the program becomes a test failure, with the procedure and description
    // from gErreur, so that the parent can print it from the child's output.
    ui::setFailureHandler([](const QString& m) {
        ADD_FAILURE() << m.toStdString() << ": " << gErreur.Procedure.toStdString() << " "
                      << gErreur.Comment.toStdString() << " " << gErreur.Description.toStdString();
    });
    Demarre("enfant", [](Fvadu1*) {
        EXPECT_EQ(gFicPath, gRepAppli + kBaseExemple);
        EXPECT_NE(gBaseOuverte, 0);
    });
}

TEST_F(FrameTest, TwoStartsAtOnceOnOneProgramFolder)
{
    PrepareFichiersProgramme(folder->path());
    gRepAppli = folder->path();
    testsupport::CopieBaseExemple(*folder, folder->file(kBaseExemple));
    // How far the two starts overlap varies from run to run, so the race is given three chances.
    for (int essai = 0; essai < 3; ++essai) {
        // A fresh front database each time: no settings yet, both add the same keys.
        QFile::remove(folder->file(kFrontale));
        PrepareFichiersProgramme(folder->path());
        // Declared before the processes and so destroyed after them: the folders are not removed
        // while a child's QProcess still exists.
        QTemporaryDir dossiers[2][2];  // settings and temporary folder of each user
        std::unique_ptr<QProcess> programmes[2];
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VADU_DEMARRAGE_ENFANT", folder->path());
            env.insert("VADU_REGLAGES", dossiers[i][0].path());
            env.insert("TMPDIR", dossiers[i][1].path());
            // The children open windows without needing a display.
            env.insert("QT_QPA_PLATFORM", "offscreen");
            programmes[i] = std::make_unique<QProcess>();
            programmes[i]->setProcessEnvironment(env);
            programmes[i]->setProcessChannelMode(QProcess::MergedChannels);
        }
        // Both are started before either is waited for; a single loop would run them one after the
        // other and nothing would compete.
        for (auto& p : programmes)
            p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DeuxDemarrages.Enfant"});
        for (auto& p : programmes) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QByteArray sortie = p->readAll();
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << sortie.constData();
            EXPECT_EQ(p->exitCode(), 0) << sortie.constData();
            // The exit code is not enough: a child that skipped its test, or whose filter matched
            // none, also ends with 0 but reports no passed test.
            EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.constData();
        }
    }
}

// ImageFond may change the path it is given. An unreadable picture is replaced by the program
// folder's, path included; a missing one gets the same picture but keeps its path; without the
// fallback the image is null.
TEST_F(FrameTest, BackgroundPictureFallsBackToTheProgramFolder)
{
    gRepAppli = folder->path();
    ASSERT_TRUE(DessineChateau(60, 83).save(folder->file(kImageFond), "JPG"));
    folder->write("notapicture.jpg", "hello");

    QString chemin = folder->file("notapicture.jpg");
    EXPECT_FALSE(ImageFond(chemin).isNull());
    EXPECT_EQ(chemin, folder->file(kImageFond));

    chemin = folder->file("missing.jpg");
    EXPECT_FALSE(ImageFond(chemin).isNull());
    EXPECT_EQ(chemin, folder->file("missing.jpg"));  // kept when the file is missing

    QFile::remove(folder->file(kImageFond));
    chemin = folder->file("notapicture.jpg");
    EXPECT_TRUE(ImageFond(chemin).isNull());
}

// The base of 11715 by 6825 is scaled by the smaller of the two screen ratios. At 15360 by 11520
// the width decides: 15360 * 6825 / 11715 rounds to 8949, and the top is (11520 - 8949) / 2 =
// 1285.
TEST(GeometrieMaximisee, KeepsTheProportionsOnTheScreen)
{
    struct Cas {
        QSize ecran;
        bool centre;
        QRect attendu;
    };
    // In the last case the scaled height, 9600 * 6825 / 11715 = 5593, still sets the top at 803,
    // although the size stays 11715 by 6825.
    const Cas cas[] = {
        // 4:3: the full width, the height of the proportion, centred vertically.
        {{15360, 11520}, false, {0, (11520 - 8949) / 2, 15360, 8949}},
        // 16:9: the full height; the main window stays at the left edge, others are centred.
        {{28800, 16200}, false, {0, 0, 27807, 16200}},
        {{28800, 16200}, true, {(28800 - 27807) / 2, 0, 27807, 16200}},
        // A screen narrower than the base: the base size still applies.
        {{9600, 7200}, false, {0, (7200 - 5593) / 2, 11715, 6825}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(FormBase::GeometrieMaximisee(c.ecran, 11715, 6825, c.centre), c.attendu)
            << c.ecran.width() << "x" << c.ecran.height();
}

TEST(Echange, SwapsValues)
{
    int16_t a = 3, b = -7;
    Echange(a, b);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, 3);
}

// The ending slash lets a file name be appended directly; neither the group nor other users may
// read the folder.
TEST(TempPath, PrivateFolderEndingInSlash)
{
    const QString t = TempPath();
    ASSERT_TRUE(t.endsWith('/'));
    EXPECT_EQ(QFile::permissions(t) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

}  // namespace
