#include <QtCore/QDir>
#include <QtCore/QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Langue.h"
#include "base/Messages.h"
#include "base/Ouvreurs.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Art.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Devise.h"
#include "db/access/Titre.h"
#include "platform/adodb/SideFiles.h"
#include "ui/refdata/FvaduK.h"

#include <QtWidgets/QPushButton>

using testsupport::BaseTest;

namespace {

class OuvertureTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0','x')");
        for (const char* nom : {"Martin", "Bernard"})
            Sql("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) VALUES (?, 'Léa', 'Lyon', 1, 'x')",
                {nom});
    }
    // The sample file of the program folder.
    void Exemple() { ASSERT_TRUE(QFile::copy(fichier, folder->file(kBaseExemple))); }
    // The cellar at `chemin` opened by `qui` ("": nobody logs in): the parts of
    // the one message it shows (none: no message); it opens whatever it says.
    void OuvreEtLit(const QString& chemin, const char* qui, const QStringList& avis)
    {
        gLogin = *qui != 0;
        gUtilisateur = QString::fromUtf8(qui);
        gMotPasse = gLogin ? QStringLiteral("pw") : QString();
        ui::ModalScript script;
        if (!avis.isEmpty())
            script.message(ui::vbOK, avis[0], [&avis](const ui::ModalCall& m) {
                for (const QString& a : avis)
                    EXPECT_TRUE(m.text.contains(a)) << m.text.toStdString();
            });
        gFicPath = chemin;
        Ouvrir_Base();
        EXPECT_EQ(gBaseOuverte, -1);
        EXPECT_EQ(gFicOuvert, chemin);
        EXPECT_TRUE(script.done());
        DB_Close();
        gLogin = false;
        gUtilisateur.clear();
        gMotPasse.clear();
    }
    // A folder `partage` holding a copy of the cellar, and a workgroup file
    // whose "admin" has no password, with Lea in Admins and Paul a user.
    void Partage()
    {
        partage = folder->file("partage");
        cavePartagee = partage + "/cave.mdb";
        securitePartagee = partage + u'/' + kSecurite;
        gabarit = folder->file("modele.mdw");
        adodb::Workgroup wg;
        wg.Open(gabarit, true);
        wg.CreateUser("Lea", "pw");
        wg.AddMember("Lea", "Admins");
        wg.CreateUser("Paul", "pw");
        wg.Close();
        ASSERT_TRUE(QDir().mkpath(partage));
        ASSERT_TRUE(QFile::copy(fichier, cavePartagee));
    }
    QString partage, cavePartagee, securitePartagee, gabarit;
};

TEST_F(OuvertureTest, NamedFilesOpenOrAreReportedAndTheSampleOpensOnlyWithoutAChoice)
{
    Exemple();
    const QString ex = folder->file(kBaseExemple);
    for (const char* nom : {"cave.MDB", "copie.MBk", "cavexmdb", ".cave.mdb", "cave?.mdb", "cave.txt"})
        ASSERT_TRUE(QFile::copy(fichier, folder->file(nom)));
    ASSERT_TRUE(QDir(folder->path()).mkdir("x.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder->file("fifo.mdb")).constData(), 0600), 0);
    struct Cas {
        QString demande;
        QString ouvert;  // "" when nothing opens
        QString message;
    };
    const Cas cas[] = {
        {"", ex, ""},  // no choice: the sample
        {"  ", ex, ""},
        {folder->file("absente.mdb"), "", "File not found: " + folder->file("absente.mdb")},
        {folder->file("cave.MDB"), folder->file("cave.MDB"), ""},
        {folder->file("copie.MBk"), folder->file("copie.MBk"), "is a backup: it is opened to be looked at only"},
        {folder->file("cavexmdb"), folder->file("cavexmdb"), ""},  // the dot is not tested
        {folder->file(".cave.mdb"), folder->file(".cave.mdb"), ""},
        {folder->file("cave?.mdb"), folder->file("cave?.mdb"), ""},
        {folder->file("cave.txt"), "", "ends in .mdb or .mbk"},
        {folder->file("x.mdb"), "", "is not a file"},
        {folder->file("fifo.mdb"), "", "is not a file"},
    };
    for (const Cas& c : cas) {
        ui::ModalScript script;
        if (!c.message.isEmpty())
            script.message(ui::vbOK, c.message);
        gFicPath = c.demande;
        Ouvrir_Base();
        // A backup is looked at through its private copy, of the same name.
        EXPECT_EQ(CheminARetenir(gFicPath), c.ouvert) << c.demande.toStdString();
        EXPECT_EQ(gBaseOuverte != 0, !c.ouvert.isEmpty()) << c.demande.toStdString();
        if (!c.ouvert.isEmpty()) {
            EXPECT_EQ(CheminARetenir(gFicOuvert), c.ouvert);
            EXPECT_EQ(QFileInfo(gFicOuvert).fileName(), QFileInfo(c.ouvert).fileName());
        }
        EXPECT_TRUE(script.done()) << c.demande.toStdString();
        DB_Close();
    }
    // The sample itself missing, in any letter case: nothing opens, no message.
    QFile::remove(ex);
    for (const QString& demande : {ex.toUpper().replace(folder->path().toUpper(), folder->path()), QString()}) {
        gFicPath = demande;
        Ouvrir_Base();
        EXPECT_EQ(gFicPath, "");
        EXPECT_EQ(gBaseOuverte, 0);
    }
}

TEST_F(OuvertureTest, ForeignFilesAreRefusedUnchangedAndOlderCellarsRepaired)
{
    testsupport::EcritFichiersEtrangers(*folder);
    for (const char* nom : {"vide.mdb", "bruit.mdb", "autre.mdb"}) {
        const QString chemin = folder->file(nom);
        const QByteArray avant = testsupport::fileHash(chemin);
        const auto dossier = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
        ui::ModalScript script;
        script.message(ui::vbOK, "is not a cellar of this program");
        gFicPath = chemin;
        Ouvrir_Base();
        EXPECT_EQ(gBaseOuverte, 0) << nom;
        EXPECT_FALSE(gCnx) << nom;
        EXPECT_EQ(gFicPath, "") << nom;
        EXPECT_EQ(testsupport::fileHash(chemin), avant) << nom;
        EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), dossier) << nom;
    }

    // An older cellar lacking only a table the upgrades add opens and is repaired.
    Sql("DROP TABLE ClaVin");
    Sql(QStringLiteral("DELETE FROM %1 WHERE TableName = 'ClaVin'").arg(QLatin1String(adodb::kMetaTable)));
    ui::ModalScript aucun;  // not a word
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicPath, fichier);
    DB_Close();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE name = 'ClaVin'").toInt(), 1);
}

TEST_F(OuvertureTest, ReadOnlyCellarSaysSoOnceAtOpening)
{
    ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "is read only: changes cannot be saved");
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_EQ(gBaseOuverte, -1);
        EXPECT_EQ(gCliId, 1);
    }
    // Writable again: not a word.
    DB_Close();
    ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, -1);
}

TEST_F(OuvertureTest, OwnerAndCaption)
{
    struct Cas {
        const char* owner;
        int cliId;
        const char* titre;
    };
    const Cas cas[] = {
        {"00000002", 2, "Owner: Bernard Léa Lyon"},
        {"00000009", 2, "Owner: Bernard Léa Lyon"},  // a deleted owner: the first by name
        {"00000001", 1, "Owner: Martin Léa Lyon"},
    };
    for (const Cas& c : cas) {
        gFicPath = fichier;
        zzInitvadu();
        Setting_Save(gSetting, "Owner", c.owner);
        DB_Close();
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_EQ(gCliId, c.cliId) << c.owner;
        EXPECT_EQ(gTitreCli, c.titre);
        EXPECT_EQ(gDeviseCli.DevCod.str(), "EUR");
        DB_Close();
    }
    Sql("DELETE FROM Client");
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gCliId, 0);
    EXPECT_EQ(gTitreCli, "");
    EXPECT_EQ(gDeviseCli.Dev_Id, 0);
}

// Others who may have replaced the cellar or its workgroup file are named, in
// one message, to an administrator of the cellar (nobody logged in while
// "admin" has no password, or a member of Admins); a user of lesser rights,
// and a sound folder, get no word.
TEST_F(OuvertureTest, TheAdministratorIsToldWhoElseMayReplaceTheCellarOrItsWorkgroupFile)
{
    VADU_FICHIER_SEUL("the permissions of a cellar file and its folder");
    Partage();
    const QString tous = "every user of the computer";
    const QString dossierOuvert =
        "its folder " + partage + " may be written by " + tous + ", and lacks the sticky bit";
    const QString securiteOuverte = "The workgroup file " + securitePartagee +
                                    ", which keeps the users and rights of the cellar " + cavePartagee +
                                    ", may be written by " + tous;
    struct Cas {
        const char* nom;
        mode_t dossier;
        mode_t securite;  // 0: none beside the cellar
        const char* qui;
        QStringList avis;
    };
    // Even where none may replace another's file, a file left beside the cellar stops it.
    const QString fichiersPermis = "These users may only read the cellar " + cavePartagee +
                                   ", but may make files in its folder " + partage + ": " + tous +
                                   ". A file one of them leaves there can keep the cellar from opening or "
                                   "saving. Let them only read the folder, for example: sudo setfacl -m o::rx " +
                                   partage;
    const Cas cas[] = {
        {"a folder of his own", 0700, 0640, "", {}},
        {"a folder every user writes", 0777, 0, "", {dossierOuvert, fichiersPermis}},
        {"the same with the sticky bit", 01777, 0644, "", {fichiersPermis}},
        {"a workgroup file every user writes", 0755, 0666, "", {securiteOuverte}},
        {"both", 0777, 0666, "", {dossierOuvert, fichiersPermis, securiteOuverte}},
        {"a member of Admins", 0777, 0644, "Lea", {dossierOuvert, fichiersPermis}},
        {"a user of lesser rights", 0777, 0666, "Paul", {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QFile::remove(securitePartagee);
        if (c.securite) {
            ASSERT_TRUE(QFile::copy(gabarit, securitePartagee));
            ASSERT_EQ(::chmod(QFile::encodeName(securitePartagee).constData(), c.securite), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(partage).constData(), c.dossier), 0);
        OuvreEtLit(cavePartagee, c.qui, c.avis);
    }
}

// A workgroup file beside the cellar that is not the cellar file owner's, nor
// the computer administrator's, may have been put there by another user; the
// link that names it too.
TEST_F(OuvertureTest, TheAdministratorIsToldOfAWorkgroupFileOfAnotherUser)
{
    VADU_FICHIER_SEUL("the owners of a cellar file and its workgroup file");
    if (::geteuid() != 0)
        GTEST_SKIP() << "files are given to another user by the administrator only";
    Partage();
    ASSERT_EQ(::chmod(QFile::encodeName(partage).constData(), 0755), 0);
    const uid_t autre = 65534;
    const QString vrai = partage + "/vrai.mdw";
    const QString pasLeSien = ", which keeps the users and rights of the cellar " + cavePartagee +
                              ", belongs to " + adodb::UserName(autre) +
                              ", not to the owner of the cellar file (" + adodb::UserName(0) + ")";
    struct Cas {
        const char* nom;
        uid_t cave, securite;
        bool lien;  // system.mdw a link of the other user's to the file
        QStringList avis;
    };
    const Cas cas[] = {
        {"another user's", 0, autre, false, {"The workgroup file " + securitePartagee + pasLeSien}},
        {"a link of another user's", 0, 0, true, {"The workgroup file " + securitePartagee + pasLeSien}},
        {"the owner's", autre, autre, false, {}},
        {"the computer administrator's", autre, 0, false, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QFile::remove(securitePartagee);
        QFile::remove(vrai);
        ASSERT_TRUE(QFile::copy(gabarit, c.lien ? vrai : securitePartagee));
        if (c.lien) {
            ASSERT_TRUE(QFile::link(vrai, securitePartagee));
            ASSERT_EQ(::lchown(QFile::encodeName(securitePartagee).constData(), autre, gid_t(-1)), 0);
        }
        ASSERT_EQ(
            ::chown(QFile::encodeName(c.lien ? vrai : securitePartagee).constData(), c.securite, gid_t(-1)),
            0);
        ASSERT_EQ(::chown(QFile::encodeName(cavePartagee).constData(), c.cave, gid_t(-1)), 0);
        OuvreEtLit(cavePartagee, "", c.avis);
    }
}

TEST_F(OuvertureTest, FailureIsReportedWithThePathAndTheProgramFolder)
{
    // A table that cannot be opened, after the connection was made.
    Sql("DROP TABLE Deg");
    Sql(QStringLiteral("DELETE FROM %1 WHERE TableName = 'Deg'").arg(QLatin1String(adodb::kMetaTable)));
    ui::ModalScript script;
    script.window("Fvadu20", [&](QWidget*) {
        EXPECT_EQ(gErreur.Procedure, "Ouvrir_Base");
        EXPECT_EQ(gErreur.File, fichier);
        EXPECT_EQ(gErreur.Table + "/", folder->path());
        EXPECT_EQ(gErreur.Comment, "Ouverture et Lectures initiales");
    });
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gFicPath, "");
    // Nothing half-open stays for later readers.
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_FALSE(gCnx);
    EXPECT_EQ(gEtatSetting.Ouvert, 0);
    EXPECT_EQ(gEtatClient.Ouvert, 0);
}

// The reference-currency window, opened by name as the program wires it.
void BrancheDevise()
{
    Ouvreur_Enregistre("FvaduK", [] { ChoixDeviseReference(); });
}

// Answers the reference-currency window.
void Repond(ui::ModalScript& script, const char* bouton)
{
    BrancheDevise();
    script.window("FvaduK", [bouton](QWidget* w) {
        EXPECT_TRUE(w->windowTitle().contains("Reference currency"));
        w->findChild<QPushButton*>(bouton)->click();
    });
}

// A new cellar holds the data of the reference currency chosen in its window.
class FvaduKTest : public BaseTest {};

TEST_F(FvaduKTest, NewFileWithTheDefaultDataInEuros)
{
    gFicPath = folder->file("neuve.mdb");
    ui::ModalScript script;
    Repond(script, "Euro");
    ASSERT_TRUE(CreeBase());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicOuvert, folder->file("neuve.mdb"));
    EXPECT_EQ(gEtatDevise.Nb, 16);
    EXPECT_EQ(gModifBase, "1");
    fichier = gFicOuvert;
    EXPECT_EQ(SqlValeur("SELECT DevLib || '|' || DevCod || '|' || Taux || '|' || Decim || '|' || DatEff "
                        "FROM Devise ORDER BY Dev_Id LIMIT 1")
                  .toString(),
              "Euro|EUR|1.0|-1|00000000");
    EXPECT_EQ(SqlValeur("SELECT DevCod FROM Devise ORDER BY Dev_Id LIMIT 1 OFFSET 15").toString(), "CNY");
    EXPECT_EQ(
        SqlValeur("SELECT group_concat(trim(TitLib), ',') FROM (SELECT TitLib FROM Titre ORDER BY Tit_Id)")
            .toString(),
        "Chateau,Domaine,Estate,.");
    EXPECT_EQ(SqlValeur("SELECT ArtLib FROM Art ORDER BY Art_Id LIMIT 1").toString(), QString(16, ' '));
    EXPECT_EQ(SqlValeur("SELECT group_concat(CntVol, ',') FROM (SELECT CntVol FROM Cont ORDER BY Cnt_Id)")
                  .toString(),
              "0.75,0.375,1.5");
    EXPECT_EQ(SqlValeur("SELECT MilLib FROM Mill").toString().trimmed(), ".");
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypFou").toInt(), 3);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Client").toInt(), 0);
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(PayLib), ',') FROM Pays").toString(), "United Kingdom");
    // The settings stay in the front database.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE name = 'Setting'").toInt(), 0);
}

TEST_F(FvaduKTest, NewFileInDollarsAndAmountsRoundedByTheirPictures)
{
    folder->write("Test.lang",
                  "[Mdb2]\n1760lab=Pi\n1762lab=PI\n1764mnt=3.14159\n1766dat=20240101\n1768boo=-1\n"
                  "1988lab=Virgule\n1990lab=VIR\n2146mnt=1,5\n1994dat=20240101\n1996boo=0\n"
                  "0592lab=A\n0596lab=B\n0600lab=C\n0580lab=Btl\n0584lab=Demi\n0588lab=Mag\n"
                  "0776lab=X\n0778lab=Y\n0780lab=Z\n[FvaduK]\n0500tit=Reference currency\n");
    gFicLang = folder->file("Test.lang");
    gRapportCleManquante = false;
    gFicPath = folder->file("usd.mdb");
    {
        ui::ModalScript script;
        Repond(script, "USD");
        ASSERT_TRUE(CreeBase()) << gErreur.Description.toStdString();
    }
    EXPECT_EQ(gEtatDevise.Nb, 1);
    DB_Close();

    gDevise.DevCod = "EUR";
    gFicPath = folder->file("eur.mdb");
    {
        // Blank keys give blank rows: collisions stop at the second blank currency.
        ui::ModalScript script;
        Repond(script, "Euro");
        script.window("Fvadu20", [](QWidget*) {
            EXPECT_EQ(gErreur.Procedure, "CreeBase") << gErreur.Description.toStdString();
        });
        EXPECT_FALSE(CreeBase());
    }
    // A failed creation leaves no file behind and nothing open.
    EXPECT_FALSE(QFile::exists(folder->file("eur.mdb")));
    EXPECT_EQ(gBaseOuverte, 0);
}

TEST_F(OuvertureTest, ACancelledOrFailedCreationKeepsTheFormerCellarOpen)
{
    gFicPath = fichier;
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    const QString neuve = folder->file("neuve.mdb");
    // The former cellar is still the one open, under its own name.
    auto gardeLaCave = [&](const char* cas) {
        EXPECT_FALSE(QFile::exists(neuve)) << cas;
        EXPECT_EQ(gBaseOuverte, -1) << cas;
        EXPECT_EQ(gFicOuvert, fichier) << cas;
        EXPECT_EQ(gFicPath, fichier) << cas;
        EXPECT_EQ(gCliId, 1) << cas;
        EXPECT_EQ(gCatalog.LinkDataSource("Client"), fichier) << cas;
        Client_MoveFirst(gClient);
        EXPECT_EQ(gClient.Nom.trimmed(), "Bernard") << cas;
    };

    // The currency window closed by its close box: nothing is made.
    {
        ui::ModalScript script;
        BrancheDevise();
        script.window("FvaduK", [](QWidget* w) { w->close(); });
        gFicPath = neuve;
        EXPECT_FALSE(CreeBase());
    }
    gardeLaCave("closed");

    // A folder that does not exist: nothing was closed.
    {
        ui::ModalScript script;
        Repond(script, "USD");
        script.window("Fvadu20", [](QWidget*) {});
        gFicPath = folder->file("absent/neuve.mdb");
        EXPECT_FALSE(CreeBase());
    }
    gardeLaCave("no folder");

    // A failure after the former cellar was closed: the new file goes, the former opens again.
    folder->write("Test.lang", "[FvaduK]\n0500tit=Reference currency\n");
    gFicLang = folder->file("Test.lang");
    gRapportCleManquante = false;
    {
        ui::ModalScript script;
        Repond(script, "Euro");  // fifteen blank currencies collide
        script.window("Fvadu20", [](QWidget*) { EXPECT_EQ(gErreur.Procedure, "CreeBase"); });
        gFicPath = neuve;
        EXPECT_FALSE(CreeBase());
    }
    gardeLaCave("failed");
}

TEST_F(BaseTest, TemplatesAndCopies)
{
    // Each language's template holds the language's own country, and no other.
    const struct {
        const char *langue, *modele, *pays;
    } cas[] = {{"Spanish.lang", "PlantillaES.mdb", "España|España"},
               {"English.lang", "TemplateEN.mdb", "United Kingdom|UK"},
               {"French.lang", "ModeleFR.mdb", "France|France"}};
    for (const auto& c : cas) {
        CreeModeleLangue(folder->file(c.langue), folder->file(c.modele));
        fichier = folder->file(c.modele);
        EXPECT_EQ(
            SqlValeur("SELECT group_concat(trim(PayLib) || '|' || trim(PayLAb), ',') FROM Pays").toString(),
            QString::fromUtf8(c.pays));
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Devise").toInt(), 16);
    EXPECT_EQ(SqlValeur("SELECT TitLib FROM Titre ORDER BY Tit_Id LIMIT 1").toString().trimmed(), "Château");

    gFicLang = folder->file("French.lang");
    gFicPath = folder->file("copie.mdb");
    ASSERT_TRUE(CreeBaseModele());
    EXPECT_EQ(gBaseOuverte, -1);
    Ouvrir_Tables();
    EXPECT_EQ(gEtatDevise.Nb, 16);
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM main.sqlite_schema WHERE name = 'Setting'").toInt(), 1);

    // An existing file is never overwritten.
    DB_Close();
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget*) {});
    gFicPath = folder->file("copie.mdb");
    EXPECT_FALSE(CreeBaseModele());
    EXPECT_TRUE(QFile::exists(folder->file("copie.mdb")));
}

}  // namespace
