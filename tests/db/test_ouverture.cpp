/*
 * Checks how a cellar file is opened, created with default data, and copied from a template. The
 * tests talk to the program through globals: gFicPath carries the requested path in, the call
 * under test may rewrite it, and gBaseOuverte, gFicOuvert and gErreur tell the outcome. Where a
 * window is expected, a ui::ModalScript is prepared before the call, because the window comes up
 * while that call is still running. DB_Close separates one opening from the next, and gFicPath is
 * set again each time.
 */
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/MVadu1.h"
#include "app/Langue.h"
#include "app/Messages.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Ouverture.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "db/access/Art.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Devise.h"
#include "db/access/Titre.h"
#include "ui/refdata/FvaduK.h"

#include <QtWidgets/QPushButton>

using testsupport::BaseTest;

namespace {

class OuvertureTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The currency goes in before the clients, whose Monnaie of 1 refers to this first row;
        // the owner test reads it back as EUR.
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0','x')");
        // Martin is inserted first and gets id 1, Bernard gets id 2. Name order is the reverse of
        // id order, so a fallback to the first by name can be told from one to the lowest id.
        for (const char* nom : {"Martin", "Bernard"})
            Sql("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) VALUES (?, 'Léa', 'Lyon', 1, 'x')",
                {nom});
    }
    // The sample file of the program folder.
    void Exemple() { ASSERT_TRUE(QFile::copy(fichier, folder->file(kBaseExemple))); }
};

TEST_F(OuvertureTest, NamesAndTheSampleFallback)
{
    Exemple();
    struct Cas {
        QString demande;
        QString ouvert;
        bool base;
    };
    const QString ex = folder->file(kBaseExemple);
    // The mixed-case endings check that letter case does not matter when the file type is
    // recognised.
    QFile::copy(fichier, folder->file("cave.MDB"));
    QFile::copy(fichier, folder->file("copie.MBk"));
    QFile::copy(fichier, folder->file("cavexmdb"));
    QFile::copy(fichier, folder->file("cave.txt"));
    const Cas cas[] = {
        {folder->file("absente.mdb"), ex, true},  // a missing file: the sample instead
        {"", ex, true},
        {folder->file("cave.MDB"), folder->file("cave.MDB"), true},
        {folder->file("copie.MBk"), folder->file("copie.MBk"), true},
        {folder->file("cavexmdb"), folder->file("cavexmdb"), true},   // the dot is not tested
        {folder->file("cave.txt"), folder->file("cave.txt"), false},  // refused, silently
    };
    for (const Cas& c : cas) {
        // Set on each turn because Ouvrir_Base writes its answer into the same global: absente.mdb
        // goes in and the sample's path comes out. The refused cave.txt keeps its path there, so
        // only gBaseOuverte shows that nothing opened.
        gFicPath = c.demande;
        Ouvrir_Base();
        EXPECT_EQ(gFicPath, c.ouvert) << c.demande.toStdString();
        EXPECT_EQ(gBaseOuverte != 0, c.base) << c.demande.toStdString();
        if (c.base) {
            EXPECT_EQ(gFicOuvert, c.ouvert);
        }
        DB_Close();
    }
    // The sample itself missing, in any letter case: nothing opens, no message.
    QFile::remove(ex);
    // Upper-cases the whole path, then puts the real folder back, so only the file name changes
    // case. The folder must stay exact where the file system distinguishes case.
    gFicPath = ex.toUpper().replace(folder->path().toUpper(), folder->path());
    Ouvrir_Base();
    EXPECT_EQ(gFicPath, "");
    EXPECT_EQ(gBaseOuverte, 0);
}

TEST_F(OuvertureTest, OwnerAndCaption)
{
    struct Cas {
        const char* owner;
        int cliId;
        const char* titre;
    };
    // The setting is a client id as eight digits of text: "00000002" selects client 2. No client
    // has id 9, and Bernard sorts before Martin, hence 2 again.
    const Cas cas[] = {
        {"00000002", 2, "Owner : Bernard Léa Lyon"},
        {"00000009", 2, "Owner : Bernard Léa Lyon"},  // a deleted owner: the first by name
        {"00000001", 1, "Owner : Martin Léa Lyon"},
    };
    for (const Cas& c : cas) {
        gFicPath = fichier;
        Setting_Save(gSetting, "Owner", c.owner);
        DB_Close();
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_EQ(gCliId, c.cliId) << c.owner;
        EXPECT_EQ(gTitreCli, c.titre);
        EXPECT_EQ(gDeviseCli.DevCod.str(), "EUR");
        DB_Close();
    }
    // With no client left, the opening must reset the id, caption and currency; otherwise Martin's
    // values from the last case would remain.
    Sql("DELETE FROM Client");
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gCliId, 0);
    EXPECT_EQ(gTitreCli, "");
    EXPECT_EQ(gDeviseCli.Dev_Id, 0);
}

TEST_F(OuvertureTest, FailureIsReportedWithThePathAndTheProgramFolder)
{
    gFicPath = fichier;
    Setting_Save(gSetting, "Owner", "abc");  // not a number
    DB_Close();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // ReadWrite does not truncate, so this replaces the first 4096 bytes in place, including the
    // header by which SQLite recognises its files.
    f.write(QByteArray(4096, 'x'));  // not a database any more
    f.close();
    ui::ModalScript script;
    script.window("Fvadu20", [&](QWidget*) {
        EXPECT_EQ(gErreur.Procedure, "Ouvrir_Base");
        EXPECT_EQ(gErreur.File, fichier);
        // folder->path() ends with a slash and gErreur.Table does not, so one is added before
        // comparing.
        EXPECT_EQ(gErreur.Table + "/", folder->path());
        EXPECT_EQ(gErreur.Comment, "Ouverture et Lectures initiales");
    });
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gFicPath, "");
}

// Answers the reference-currency window.
void Repond(ui::ModalScript& script, const char* bouton)
{
    // bouton must be the object name of a button in the window, since findChild returns null for
    // an unknown name.
    script.window("FvaduK", [bouton](QWidget* w) {
        EXPECT_TRUE(w->windowTitle().contains("Reference currency"));
        w->findChild<QPushButton*>(bouton)->click();
    });
}

TEST_F(BaseTest, NewFileWithTheDefaultDataInEuros)
{
    gFicPath = folder->file("neuve.mdb");
    ui::ModalScript script;
    Repond(script, "Euro");
    ASSERT_TRUE(CreeBase());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(gFicOuvert, folder->file("neuve.mdb"));
    EXPECT_EQ(gEtatDevise.Nb, 16);
    EXPECT_EQ(gModifBase, "1");
    // The queries below are about the new file, so fichier is pointed at it first.
    fichier = gFicOuvert;
    EXPECT_EQ(SqlValeur("SELECT DevLib || '|' || DevCod || '|' || Taux || '|' || Decim || '|' || DatEff "
                        "FROM Devise ORDER BY Dev_Id LIMIT 1")
                  .toString(),
              "Euro|EUR|1.0|-1|00000000");
    // OFFSET 15 skips fifteen rows and reads the sixteenth, the last of the 16 counted above.
    EXPECT_EQ(SqlValeur("SELECT DevCod FROM Devise ORDER BY Dev_Id LIMIT 1 OFFSET 15").toString(), "CNY");
    // The inner query sorts before group_concat joins, as the joining order is not otherwise
    // guaranteed.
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
    // The settings stay in the front database.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE name = 'Setting'").toInt(), 0);
}

TEST_F(BaseTest, NewFileInDollarsAndAmountsRoundedByTheirPictures)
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
        // Registered after the currency answer, the order in which the two windows appear during
        // CreeBase.
        script.window("Fvadu20", [](QWidget*) {
            EXPECT_EQ(gErreur.Procedure, "CreeBase") << gErreur.Description.toStdString();
        });
        EXPECT_FALSE(CreeBase());
    }
    // A failed creation leaves no file behind and nothing open.
    EXPECT_FALSE(QFile::exists(folder->file("eur.mdb")));
    EXPECT_EQ(gBaseOuverte, 0);
}

TEST_F(BaseTest, TemplatesAndCopies)
{
    CreeModeleLangue(folder->file("French.lang"), folder->file("ModeleFR.mdb"));
    fichier = folder->file("ModeleFR.mdb");
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Devise").toInt(), 16);
    EXPECT_EQ(SqlValeur("SELECT TitLib FROM Titre ORDER BY Tit_Id LIMIT 1").toString().trimmed(), "Château");

    // CreeBaseModele has no arguments, unlike CreeModeleLangue: language file and target both
    // reach it through globals.
    gFicLang = folder->file("French.lang");
    gFicPath = folder->file("copie.mdb");
    ASSERT_TRUE(CreeBaseModele());
    EXPECT_EQ(gBaseOuverte, -1);
    // Needed before reading gEtatDevise here, whereas after CreeBase the count was read directly.
    Ouvrir_Tables();
    EXPECT_EQ(gEtatDevise.Nb, 16);
    // In SQLite, main is the database the connection was opened on, so attached ones are left out
    // of this count.
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM main.sqlite_schema WHERE name = 'Setting'").toInt(), 1);

    // An existing file is never overwritten.
    DB_Close();
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget*) {});
    gFicPath = folder->file("copie.mdb");
    // CreeBase removes the file of a failed creation; here the target existed beforehand, so the
    // failure must leave it in place.
    EXPECT_FALSE(CreeBaseModele());
    EXPECT_TRUE(QFile::exists(folder->file("copie.mdb")));
}

}  // namespace
