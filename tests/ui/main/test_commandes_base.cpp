// The database commands of the main window.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/Fintro.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "ui/database/FvaduC.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Twips.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "NouvelleCave.h"

using testsupport::BaseTest;

namespace {

class CommandesBaseTest : public testsupport::PrincipaleTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        gRapSauv = "OUI";
        OuvrePrincipale();
    }
    void TearDown() override
    {
        Fvadu1_Branche("FvaduG", {});
        FermePrincipale();
        BaseTest::TearDown();
    }
};

// A secured cellar: "marie" (password "secret") may write. The login dialog
// answers from a list, then as marie, and counts its showings.
struct Connexions {
    static inline int demandes = 0;
    static inline QStringList reponses;  // "user/password"
    bool (*avant)() = gDemandeLogin;
    explicit Connexions(const QString& securite)
    {
        adodb::Workgroup wg;
        wg.Open(securite);
        wg.CreateUser("marie", "secret");
        wg.CreateGroup("Cavistes");
        wg.AddMember("marie", "Cavistes");
        wg.SetPermissions("Cavistes", "Client", adodb::adPermObjTable, adodb::adAccessSet,
                          adodb::Rights(0xC00FCD00u));
        wg.SetPermissions("Users", "Client", adodb::adPermObjTable, adodb::adAccessRevoke,
                          adodb::adRightFull);
        demandes = 0;
        reponses.clear();
        gDemandeLogin = [] {
            ++demandes;
            const QString r = reponses.isEmpty() ? QString("marie/secret") : reponses.takeFirst();
            gUtilisateur = r.section('/', 0, 0);
            gMotPasse = r.section('/', 1);
            return true;
        };
    }
    ~Connexions()
    {
        gDemandeLogin = avant;
        gLogin = false;
    }
};

TEST(CommandesBase, NameOfANewDatabase)
{
    QTemporaryDir d;
    QFile(d.filePath("old.mdb")).open(QIODevice::WriteOnly);
    struct Cas {
        const char* nom;
        const char* devient;
        bool accepte;
    };
    // A name that differs from an existing file only in case is taken too.
    for (const Cas& c : {Cas{"cave", "cave.mdb", true}, Cas{"x.MDB", "x.MDB", true},
                         Cas{"old.mdb", "old.mdb", false}, Cas{"old", "old.mdb", false},
                         Cas{"OLD.MDB", "OLD.MDB", false}, Cas{"notes.txt", "notes.txt", false}}) {
        QString chemin = d.filePath(c.nom);
        QString titre = c.nom;
        EXPECT_EQ(NomNouvelleBase(chemin, titre), c.accepte) << c.nom;
        EXPECT_EQ(titre, c.devient);
        EXPECT_EQ(chemin, d.filePath(c.devient));
    }
}

TEST_F(CommandesBaseTest, NewDatabaseRefusesBadNamesThenRunsTheAccountsCommand)
{
    QFile::copy(fichier, folder->file("TemplateEN.mdb"));
    QFile(folder->file("old.mdb")).open(QIODevice::WriteOnly);
    gModifBase = "0";
    int comptes = 0;
    Fvadu1_Branche("FvaduG", [&] { ++comptes; });
    principale->ZoneCommande("MFCpte");
    principale->MnuLIt1[0]->setEnabled(true);
    const int bips = ui::beepCount();
    ui::ModalScript script;
    script.saveFile(folder->file("old.mdb"));
    script.message(ui::vbOK, "old.mdb");
    script.saveFile(folder->file("notes.txt"));
    script.message(ui::vbOK, "notes.txt");
    script.saveFile(folder->file("cave2"));
    script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu11962mes")));
    principale->MFNou_Click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(ui::beepCount() - bips, 4);  // each refusal and each message
    EXPECT_EQ(gFicPath, folder->file("cave2.mdb"));
    EXPECT_TRUE(QFileInfo::exists(gFicPath));
    EXPECT_EQ(settings::Get("FicPath"), gFicPath);
    EXPECT_TRUE(gNouvBase);
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(comptes, 1);
    EXPECT_EQ(principale->HelpContextID(), 1002);
}

TEST_F(CommandesBaseTest, FailedNewFromTheTemplateLeavesNoNewFileState)
{
    // No template beside the program: the copy fails and the former file stays open.
    QFile::remove(gRepAppli + Lire_Lang("Mdb21964fic").trimmed());
    gNouvBase = false;
    ui::ModalScript script;
    script.saveFile(folder->file("cave3"));
    script.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu11962mes")));
    script.window("Fvadu20", [](QWidget* w) { w->close(); });  // the error report
    principale->MFNou_Click();
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(gNouvBase);
    EXPECT_EQ(gFicOuvert, fichier);
    EXPECT_EQ(gBaseOuverte, -1);
}

TEST_F(CommandesBaseTest, CancelledNewOrOpenKeepsTheFormerDatabase)
{
    ui::ModalScript script;
    script.saveFile("");
    principale->MFNou_Click();
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicOuvert, fichier);
    EXPECT_EQ(settings::Get("FicPath"), fichier);

    // Open: a template name brings the dialog back; a cancel reopens the same file.
    QFile::copy(fichier, folder->file("TemplateEN.mdb"));
    gModifBase = "0";
    script.openFile(folder->file("TemplateEN.mdb"));
    script.openFile("");
    principale->MFOuv_Click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicOuvert, fichier);

}

TEST_F(CommandesBaseTest, OpenAppliesTheGeometryOfTheFileOpened)
{
    Setting_Save(gSetting, "Fvadu1W", "12600");
    Setting_Save(gSetting, "Fvadu1Left", "300");
    ui::ModalScript script;
    script.openFile(fichier);
    principale->MFOuv_Click();
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(ui::WindowWidthTw(principale.get()), 12600);
    EXPECT_EQ(principale->gaucheMemo(), ui::WindowLeftTw(principale.get()));
}

TEST_F(CommandesBaseTest, BackupMarkFollowsTheBackupWindows)
{
    struct Cas {
        const char* bouton;  // nullptr: closed by its box
        const char* marque;
    };
    // The backup window itself puts a closed or cancelled copy back to "changed".
    for (const Cas& c : {Cas{"Sauvegarder", "0"}, Cas{"Annuler", "1"}, Cas{nullptr, "1"}}) {
        gModifBase = "1";
        gBackup = folder->file("copie.MBk");
        QFile::remove(gBackup);
        ui::ModalScript script;
        script.window("FvaduC", [&](QWidget* w) {
            if (!c.bouton) {
                w->hide();
                return;
            }
            w->findChild<QPlainTextEdit*>("Text1")->setPlainText(gBackup);
            w->findChild<QPushButton*>(c.bouton)->click();
        });
        principale->MFSauv_Click();
        EXPECT_EQ(gModifBase, c.marque) << (c.bouton ? c.bouton : "closed");
        EXPECT_EQ(QFileInfo::exists(gBackup), c.marque == QString("0")) << (c.bouton ? c.bouton : "closed");
    }
    // The offer before a new database, cancelled: nothing else happens.
    gModifBase = "1";
    ui::ModalScript script;
    script.window("FvaduCQ", [](QWidget* w) { w->findChild<QPushButton*>("Annuler")->click(); });
    principale->MFNou_Click();
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(gBaseOuverte, -1);
}

// A backup of an earlier design looked at: its message names the user's own
// file; the look changed nothing, so Quit asks nothing (the last backup made
// was another cellar's), takes its private copy away and leaves the cellar
// open before as the one the next start opens.
TEST_F(CommandesBaseTest, ABackupOfAnEarlierDesignIsLookedAtAndQuitWithoutAQuestion)
{
    gBackup = folder->file("autre.mbk");
    ASSERT_TRUE(QFile::copy(fichier, gBackup));
    ASSERT_TRUE(QDir().mkpath(folder->file("sauvegardes")));
    const QString sauvegarde = folder->file("sauvegardes/cave.mbk");
    ASSERT_TRUE(QFile::copy(fichier, sauvegarde));
    {
        adodb::Connection c;
        c.Open(sauvegarde);
        db::NoteVersionDesign(c, db::kVersionDesignFichier - 1);
        c.Execute(QStringLiteral("DELETE FROM %1 WHERE version >= ?").arg(QLatin1String(db::kTableMiseAJour)),
                  {db::kVersionDesignFichier});
    }
    const QByteArray avant = testsupport::fileHash(sauvegarde);
    ui::ModalScript script;
    script.openFile(sauvegarde).message(ui::vbOK, Lire_Lang("MVadu19162mes", {{"|1", sauvegarde}}));
    principale->MFOuv_Click();
    EXPECT_TRUE(script.done());
    ASSERT_EQ(gBaseOuverte, -1);
    const QString copie = gFicOuvert;
    ASSERT_NE(QFileInfo(copie).absoluteFilePath(), QFileInfo(sauvegarde).absoluteFilePath());
    ASSERT_TRUE(QFileInfo::exists(copie));
    {
        ui::ModalScript aucune;
        principale->MFQuit_Click();
        EXPECT_TRUE(aucune.shown().empty()) << aucune.shown().front().text.toStdString();
    }
    EXPECT_FALSE(principale->estCharge());
    EXPECT_EQ(settings::Get("FicPath"), fichier);
    EXPECT_FALSE(QFileInfo::exists(copie));
    EXPECT_EQ(testsupport::fileHash(sauvegarde), avant);
}

TEST_F(CommandesBaseTest, CurrentUserAndCompaction)
{
    struct Cas {
        const char* droits;
        const char* niveau;
    };
    gUtilisateur = "anne";
    for (const Cas& c : {Cas{"ECR", "read and write"}, Cas{"LEC", "read only"}, Cas{"ALL", "full access"},
                         Cas{"ADM", "administration of users and groups; the cellar is read only"}}) {
        gDroits = c.droits;
        EXPECT_EQ(TexteUtilisateur(), QString("User: anne\r\nAccess: ") + c.niveau);
    }
    gUtilisateur.clear();
    gDroits = "ALL";
    const QString droits = gDroits;
    Sql("CREATE TABLE Vide (x TEXT)");
    Sql("INSERT INTO Vide VALUES (zeroblob(200000))");
    Sql("DROP TABLE Vide");
    const qint64 avant = QFileInfo(fichier).size();
    ui::ModalScript script;
    script.message(ui::vbOK, "cave.mdb");
    script.message(ui::vbOK, "Syst.Mda");
    principale->MMCompDB_Click();
    EXPECT_TRUE(QFileInfo::exists(fichier + ".bak"));
    EXPECT_LT(QFileInfo(fichier).size(), avant);
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gDroits, droits);
}

// Under a login, a cancelled or failed new database gives the former one back
// to the same user with the same rights, without asking, and stores nothing.
TEST_F(CommandesBaseTest, ACancelledOrFailedNewComesBackUnderTheSameUser)
{
    Connexions connexions(folder->file("system.mdw"));
    DB_Close();
    gLogin = true;
    zzInitvadu();
    ASSERT_EQ(Connexions::demandes, 1);
    ASSERT_EQ(gDroits, "ECR");
    QFile::remove(gRepAppli + Lire_Lang("Mdb21964fic").trimmed());  // the template copy fails
    struct Cas {
        const char* quoi;
        std::function<void(ui::ModalScript&)> reponses;
    };
    const Cas cas[] = {
        {"cancel", [](ui::ModalScript& s) { s.saveFile(""); }},
        {"failed",
         [this](ui::ModalScript& s) {
             s.saveFile(folder->file("cave3"));
             s.message(ui::vbYes, Lire_Lang(QStringLiteral("Fvadu11962mes")));
             s.window("Fvadu20", [](QWidget* w) { w->close(); });
         }},
    };
    for (const Cas& c : cas) {
        ui::ModalScript script;
        c.reponses(script);
        principale->MFNou_Click();
        EXPECT_TRUE(script.done()) << c.quoi;
        EXPECT_EQ(Connexions::demandes, 1) << c.quoi;
        EXPECT_EQ(gUtilisateur, "marie") << c.quoi;
        EXPECT_EQ(gDroits, "ECR") << c.quoi;
        EXPECT_EQ(gBaseOuverte, -1) << c.quoi;
        EXPECT_EQ(gFicOuvert, fichier) << c.quoi;
        EXPECT_EQ(settings::Get("FicPath"), fichier) << c.quoi;
        EXPECT_FALSE(QFileInfo::exists(folder->file("cave3.mdb"))) << c.quoi;
    }
}

// The options command: the login switched on asks who is there until a known
// user gives his password, and his rights drive the commands; switched off,
// he keeps them: the option gives no right. Tool tips and the help context follow.
TEST_F(CommandesBaseTest, OptionsAskWhoIsThereOnceTheLoginComesOn)
{
    Connexions connexions(folder->file("system.mdw"));
    Connexions::reponses = {"/", "marie/wrong", "paul/x"};  // then marie/secret
    struct Cas {
        bool login;
        bool bulles;
        int demandes;  // login dialogs shown so far
        const char* droits;
    };
    const Cas cas[] = {
        {true, false, 4, "ECR"},  // asked until marie proves who she is
        {true, true, 4, "ECR"},   // already known: not asked again
        {false, true, 4, "ECR"},
    };
    Cas courant{};
    Fvadu1_Branche("FvaduE", [&] {
        gLogin = courant.login;
        gInfoBulles = courant.bulles;
    });
    // Each refusal is told before the dialog comes back.
    ui::ModalScript refus;
    refus.message(ui::vbOK, "Unknown user or wrong password.").message(ui::vbOK, "Unknown user or wrong password.");
    for (const Cas& c : cas) {
        courant = c;
        principale->setHelpContextID(0);
        principale->MFPOpt_Click();
        EXPECT_EQ(Connexions::demandes, c.demandes) << c.droits;
        EXPECT_EQ(gDroits, c.droits);
        EXPECT_EQ(principale->MnuLIt5[1]->isEnabled(), QString(c.droits) == "ECR");  // current user
        EXPECT_EQ(principale->MCde[0]->toolTip().isEmpty(), !c.bulles);
        EXPECT_EQ(principale->HelpContextID(), 1012);
    }
    EXPECT_EQ(gUtilisateur, "marie");
    EXPECT_TRUE(refus.done());
    Fvadu1_Branche("FvaduE", {});
}

// A new cellar is offered in the user's documents folder (as xdg-user-dir
// names it) while the cellar in use lies in the program's own folder, and
// beside the cellar in use otherwise.
TEST_F(CommandesBaseTest, ANewCellarIsOfferedInTheDocumentsFolder)
{
    QTemporaryDir maison;
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(maison.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(maison.filePath(".config")));
    QDir(maison.path()).mkpath(".config");
    QDir(maison.path()).mkpath("Mes documents");
    QFile dirs(maison.filePath(".config/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    dirs.close();
    const QString documents = maison.filePath("Mes documents");
    QDir(folder->path()).mkdir("caves");
    const std::pair<QString, QString> cas[] = {
        {fichier, documents},
        {"", documents},
        {folder->file("caves/cave.mdb"), folder->file("caves")},
    };
    for (const auto& [cave, dossier] : cas)
        EXPECT_EQ(DossierPropose(cave), dossier) << cave.toStdString();
    // The command's dialog opens there.
    ui::ModalScript script;
    script.saveFile("");
    principale->MFNou_Click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].defaultText, documents + "/*.mdb");
    qputenv("HOME", home);
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
}

}  // namespace
