#include <QtCore/QFile>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "ui/database/FvaduT.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Workgroup.h"
#include "platform/ui/Fin.h"
#include "platform/vb/Error.h"

using testsupport::BaseTest;

namespace {

TEST_F(BaseTest, ConnectsThroughTheFrontDatabaseAndRepointsItsLinks)
{
    zzInitvadu();
    ASSERT_EQ(gBaseOuverte, -1);
    // A server cellar is named by its address.
    EXPECT_EQ(gNomBase, surServeur ? fichier : "cave.mdb");
    // A server cellar keeps its accounts itself.
    EXPECT_EQ(gFicSyst, surServeur ? fichier : folder->file("system.mdw"));
    EXPECT_EQ(gDroits, "ALL");
    EXPECT_EQ(gCnxDirecte, nullptr);
    EXPECT_EQ(strFormTrt, "Lang");
    // The data file's tables answer through the main connection.
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Pays").toInt(), 0);

    // The links as the front database keeps them; a server cellar is reached
    // straight, the front database links nothing to it.
    adodb::Connection front;
    front.Open(folder->file("Syst.Mda"));
    adodb::Catalog cat;
    cat.SetActiveConnection(&front);
    EXPECT_EQ(cat.LinkDataSource("Pays"), surServeur ? QString() : fichier);
    EXPECT_EQ(cat.LinkDataSource("Solde"), surServeur ? QString() : fichier);

    // A second call does nothing, not even the file checks.
    QFile::remove(fichier + ".x");
    gFicPath = folder->file("absent.mdb");
    zzInitvadu();
    EXPECT_EQ(gBaseOuverte, -1);
}

TEST_F(BaseTest, MissingFilesGiveTheResourceMessage)
{
    struct Cas {
        const char* langue;
        const char* debut;
    };
    const Cas cas[] = {{"English", "Access Error : bad install or files deleted\r\nFile not found: "},
                       {"French", "Erreur : logiciel mal installé ou fichiers manquants\r\nFile not found: "},
                       {"Polish", "Access Error : bad install or files deleted\r\nFile not found: "}};
    for (const Cas& c : cas) {
        gLangueChoix = c.langue;
        gFicPath = gFicOuvert = folder->file("absent.mdb");
        ui::ModalScript script;
        script.message(ui::vbOK, QString(c.debut) + folder->file("absent.mdb"));
        zzInitvadu();
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_EQ(gCnx, nullptr);
    }
    // The table that asked for the connection then fails towards its caller.
    gFicPath = gFicOuvert = folder->file("absent.mdb");
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "absent.mdb");
        EXPECT_THROW(Setting_Open(), vb::Error);
    }

    // A missing front database ends the program.
    gFicPath = gFicOuvert = fichier;
    QFile::remove(folder->file("Syst.Mda"));
    ui::ModalScript script;
    script.message(ui::vbOK, "File not found: Syst.Mda");
    EXPECT_THROW(zzInitvadu(), ui::ProgramEnded);
    EXPECT_EQ(gBaseOuverte, 0);
}

TEST_F(BaseTest, WorkgroupFileOfTheDataFolderServesFirst)
{
    VADU_FICHIER_SEUL("the workgroup file found beside the data file");
    QDir(folder->path()).mkdir("donnees");
    const QString autre = folder->file("donnees/cave.mdb");
    ASSERT_TRUE(QFile::copy(fichier, autre));
    gFicPath = gFicOuvert = autre;
    zzInitvadu();
    EXPECT_EQ(gFicSyst, folder->file("system.mdw"));  // none beside it: the program folder's
    DB_Close();

    adodb::Workgroup wg;
    wg.Open(folder->file("donnees/system.mdw"), true);
    wg.Close();
    zzInitvadu();
    EXPECT_EQ(gFicSyst, folder->file("donnees/system.mdw"));
    DB_Close();

    // Reached through a link in a folder of the user's, beside a workgroup file
    // of his: the one beside the file itself serves.
    QDir(folder->path()).mkdir("moi");
    ASSERT_TRUE(QFile::link(autre, folder->file("moi/cave.mdb")));
    PrepareFichiersProgramme(folder->file("moi"));
    gFicPath = gFicOuvert = folder->file("moi/cave.mdb");
    zzInitvadu();
    EXPECT_EQ(gFicSyst, folder->file("donnees/system.mdw"));
}

struct Identite {
    QString utilisateur;
    QString motDePasse;
};

TEST_F(BaseTest, LoginAsksAgainAfterAWrongPasswordAndSetsTheLevel)
{
    VADU_FICHIER_SEUL("the login and rights of a workgroup file; a server cellar's are the server's");
    {
        adodb::Workgroup wg;
        wg.Open(folder->file("system.mdw"));
        wg.CreateUser("marie", "secret");
        wg.CreateGroup("Lecteurs");
        wg.CreateGroup("Cavistes");
        wg.AddMember("marie", "Lecteurs");
        wg.AddMember("marie", "Cavistes");
        wg.SetPermissions("Lecteurs", "Client", adodb::adPermObjTable, adodb::adAccessSet,
                          adodb::Rights(0x80020400u));
        wg.SetPermissions("Cavistes", "Client", adodb::adPermObjTable, adodb::adAccessSet,
                          adodb::Rights(0xC00FCD00u));
        wg.SetPermissions("Users", "Client", adodb::adPermObjTable, adodb::adAccessRevoke,
                          adodb::adRightFull);
    }
    static std::vector<Identite> reponses;
    reponses = {{"marie", "faux"}, {"", ""}, {"marie", "secret"}};
    static int demandes = 0;
    demandes = 0;
    gDemandeLogin = [] {
        const Identite i = reponses.at(demandes++);
        gUtilisateur = i.utilisateur;
        gMotPasse = i.motDePasse;
        return true;
    };
    gLogin = true;
    {
        // The refusal is told before the dialog comes back.
        ui::ModalScript script;
        script.message(ui::vbOK, "Unknown user or wrong password.");
        zzInitvadu();
        EXPECT_TRUE(script.done());
    }
    gDemandeLogin = nullptr;
    EXPECT_EQ(demandes, 3);
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gDroits, "ECR");  // the greater of read-only and read-write
}

TEST_F(BaseTest, TheBuiltInAdministratorIsAnAdministrator)
{
    VADU_FICHIER_SEUL("the login and rights of a workgroup file; a server cellar's are the server's");
    // A fresh workgroup file, and one made before the Admins group held rights.
    QFile::remove(folder->file("system.mdw"));
    PrepareFichiersProgramme(gRepAppli);
    {
        adodb::Workgroup ancien;
        ancien.Open(folder->file("ancien.mdw"), true);
    }
    gLogin = true;
    gDemandeLogin = [] {
        gUtilisateur = "admin";
        gMotPasse = "";
        return true;
    };
    for (const char* fichierSecurite : {"system.mdw", "ancien.mdw"}) {
        if (QString(fichierSecurite) == "ancien.mdw") {
            QFile::remove(folder->file("system.mdw"));
            QFile::rename(folder->file("ancien.mdw"), folder->file("system.mdw"));
        }
        gUtilisateur.clear();
        zzInitvadu();
        EXPECT_EQ(gBaseOuverte, -1) << fichierSecurite;
        // Every right: he writes the cellar as whoever no login named.
        EXPECT_EQ(gDroits, "ALL") << fichierSecurite;
        EXPECT_TRUE(EcritureCave()) << fichierSecurite;
        EXPECT_TRUE(AdministrateurComptes()) << fichierSecurite;
        DB_Close();
    }
    gDemandeLogin = nullptr;
}

// Whoever the administrator puts in "Admins" gets every right and administers
// the accounts, as the built-in administrator does under any case of his name;
// a writer does neither.
TEST_F(BaseTest, AMemberOfAdminsAdministersTheAccounts)
{
    VADU_FICHIER_SEUL("the login and rights of a workgroup file; a server cellar's are the server's");
    {
        adodb::Workgroup wg;
        wg.Open(folder->file("system.mdw"));
        wg.CreateUser("lea", "pw");
        wg.AddMember("lea", "Admins");
        testsupport::CompteDansGroupe(wg, "paul", "pw", "Cavistes", kDroitsEcriture);
    }
    gLogin = true;
    const struct {
        const char* nom;
        const char* motPasse;
        const char* niveau;
        bool administrateur;
    } cas[] = {{"lea", "pw", "ALL", true}, {"paul", "pw", "ECR", false}, {"ADMIN", "", "ALL", true}};
    for (const auto& c : cas) {
        gUtilisateur = c.nom;
        gMotPasse = c.motPasse;
        zzInitvadu();
        ASSERT_EQ(gBaseOuverte, -1) << c.nom;
        EXPECT_EQ(gDroits, c.niveau) << c.nom;
        EXPECT_TRUE(EcritureCave()) << c.nom;
        EXPECT_EQ(AdministrateurComptes(), c.administrateur) << c.nom;
        DB_Close();
    }
}

TEST_F(BaseTest, CancelledLoginEndsTheProgram)
{
    VADU_FICHIER_SEUL("the login and rights of a workgroup file; a server cellar's are the server's");
    gLogin = true;
    gDemandeLogin = [] { return false; };
    EXPECT_THROW(zzInitvadu(), ui::ProgramEnded);
    gDemandeLogin = nullptr;
    EXPECT_EQ(gBaseOuverte, 0);
}

TEST(NiveauDroits, BestGroupRight)
{
    using R = adodb::Rights;
    const R lecture = R(0x80020400u), ecriture = R(0xC00FCD00u);
    struct Cas {
        std::vector<R> droits;
        const char* niveau;
    };
    const Cas cas[] = {
        {{lecture}, "LEC"},
        {{ecriture}, "ECR"},
        {{lecture, ecriture}, "ECR"},
        {{adodb::adRightFull}, "ADM"},
        {{lecture, adodb::adRightFull}, "ADM"},
        // No group, or groups without any right: the lowest level.
        {{}, "LEC"},
        {{0}, "LEC"},
        {{lecture, 0}, "LEC"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(NiveauDroits(c.droits), c.niveau);
}

TEST(EstCheminReseau, SharesAndLocalPaths)
{
    EXPECT_TRUE(EstCheminReseau("//serveur/cave/cave.mdb"));
    EXPECT_TRUE(EstCheminReseau("\\\\serveur\\cave\\cave.mdb"));
    EXPECT_FALSE(EstCheminReseau(QDir::tempPath() + "/cave.mdb"));
}

}  // namespace

namespace {

// The rights as the users-and-groups window writes them, table by table, are
// what the connection lets through; nobody logged in writes everywhere.
TEST_F(BaseTest, TheConnectionAppliesTheRightsTableByTable)
{
    VADU_FICHIER_SEUL("the login and rights of a workgroup file; a server cellar's are the server's");
    zzInitvadu();
    EXPECT_FALSE(gCnx->HasWriteGuard());
    gSecurite->CreateUser("jean", "pw");
    gSecurite->CreateGroup("Cavistes");
    gSecurite->AddMember("jean", "Cavistes");
    // A server's catalog names its tables in lower case; rights hold whatever the case.
    for (const QString& table : TablesDroits())
        gSecurite->SetPermissions("Cavistes", table, adodb::adPermObjTable, adodb::adAccessSet,
                                  table.compare(u"Sortie", Qt::CaseInsensitive) == 0 ? kDroitsLecture
                                                                                     : kDroitsEcriture);
    // A table the window has not written follows the rights on "Client".
    gSecurite->SetPermissions("Cavistes", "Pays", adodb::adPermObjTable, adodb::adAccessRevoke, adodb::adRightFull);
    DB_Close();
    gLogin = true;
    gUtilisateur = "jean";
    gMotPasse = "pw";
    zzInitvadu();
    ASSERT_EQ(gDroits, "ECR");
    EXPECT_TRUE(gCnx->HasWriteGuard());
    EXPECT_EQ(testsupport::errorOf([] {
                  gCnx->Execute("UPDATE Pays SET PayLib = PayLib");
                  gCnx->Execute("DELETE FROM Solde");
              }),
              0);
    EXPECT_EQ(testsupport::errorOf([] { gCnx->Execute("DELETE FROM Sortie"); }), vb::ErrDbPermission);
    EXPECT_EQ(testsupport::errorOf([] { gCnx->Execute("UPDATE Sortie SET QtéCnt = QtéCnt"); }),
              vb::ErrDbPermission);
    gLogin = false;
}

// A front database of the user's that holds the cellar's tables itself (here
// it is the cellar, through a link) is written under the cellar's rights: a
// reader changes nothing there either.
TEST_F(BaseTest, AFrontDatabaseHoldingTheCellarsTablesRaisesNoRight)
{
    VADU_FICHIER_SEUL("a front database that is the data file itself");
    Sql("INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('France', 'FR', '2026')");
    {
        adodb::Workgroup wg;
        wg.Open(folder->file("system.mdw"));
        wg.CreateUser("lea", "pw");
        wg.CreateGroup("Lecteurs");
        wg.RemoveMember("lea", "Users");
        wg.AddMember("lea", "Lecteurs");
        wg.SetPermissions("Lecteurs", "Client", adodb::adPermObjTable, adodb::adAccessSet, kDroitsLecture);
    }
    ASSERT_TRUE(QFile::remove(folder->file("Syst.Mda")));
    ASSERT_TRUE(QFile::link(fichier, folder->file("Syst.Mda")));
    gLogin = true;
    gUtilisateur = "lea";
    gMotPasse = "pw";
    zzInitvadu();
    ASSERT_EQ(gDroits, "LEC");
    for (const char* sql : {"DELETE FROM Pays", "UPDATE main.Pays SET PayLib = 'Italie'",
                            "INSERT INTO main.Pays (PayLib, PayLAb, PayMaj) VALUES ('Italie', 'IT', '2026')"})
        EXPECT_EQ(testsupport::errorOf([sql] { gCnx->Execute(sql); }), vb::ErrDbPermission) << sql;
    EXPECT_EQ(SqlValeur("SELECT group_concat(PayLib) FROM Pays").toString(), "France");
    gLogin = false;
}

}  // namespace
