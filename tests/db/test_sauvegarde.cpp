#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStorageInfo>
#include <cstdio>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Langue.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SideFiles.h"
#include "platform/adodb/Workgroup.h"
#include "platform/vb/Error.h"

using testsupport::BaseTest;

namespace {

QByteArray Contenu(const QString& chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows written and deleted again leave free pages behind.
void Gonfle(const QString& chemin)
{
    adodb::Connection c;
    c.Open(chemin);
    c.Execute("CREATE TABLE Brouillon (x BLOB)");
    for (int i = 0; i < 20; ++i)
        c.Execute("INSERT INTO Brouillon VALUES (zeroblob(50000))");
    c.Execute("DELETE FROM Brouillon");
}

// Rows enough for a backup of several steps, and an empty table "Note" to save in.
void Leste(const QString& chemin)
{
    adodb::Connection c;
    c.Open(chemin);
    c.Execute("CREATE TABLE Lest (x BLOB)");
    for (int i = 0; i < 40; ++i)
        c.Execute("INSERT INTO Lest VALUES (randomblob(50000))");
    c.Execute("CREATE TABLE Note (n INTEGER)");
}

// Compaction, backups, safety copies and the engine's conditions are about
// the cellar file.
class Fichier : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        VADU_FICHIER_SEUL("compaction, backups and safety copies copy the cellar file");
    }
};

class CompactageTest : public Fichier {
protected:
    // Files being written, or left by a copy that did not end, in the program folder.
    QStringList Temporaires() const
    {
        return QDir(folder->path()).entryList({"*.vadu-*", "Temp.mdb"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(CompactageTest, CompactsBesideTheFileAfterAnExactCopy)
{
    struct Cas {
        QString chemin;
        bool message;
    };
    const Cas cas[] = {{fichier, false}, {folder->file(kFrontale), true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        Gonfle(c.chemin);
        const QByteArray avant = Contenu(c.chemin);
        strFormTrt = "Lang";
        ui::ModalScript script;
        if (c.message)
            script.message(ui::vbOK, c.chemin + ": the database was compacted.");

        ASSERT_TRUE(CompacteDB(c.chemin, c.message));
        EXPECT_EQ(Contenu(c.chemin + ".bak"), avant);
        EXPECT_LT(QFileInfo(c.chemin).size(), avant.size());
        EXPECT_EQ(Temporaires(), QStringList());
        EXPECT_EQ(strFormTrt, "Lang");
        adodb::Connection cnx;
        cnx.Open(c.chemin);
        EXPECT_EQ(cnx.Scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(cnx.Scalar("SELECT count(*) FROM Brouillon").toInt(), 0);
    }
    // The program opens the compacted files again.
    Ouvrir_Tables();
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Pays").toInt(), 0);
}

TEST_F(CompactageTest, AMissingFileIsReportedByTheCopyAndNothingIsMade)
{
    ui::ModalScript script;
    script.window("Fvadu20", {});
    EXPECT_FALSE(CompacteDB(folder->file("absent.mdb"), true));
    EXPECT_EQ(gErreur.Number, 53);
    EXPECT_EQ(gErreur.Procedure, "DB_Backup");
    EXPECT_EQ(gErreur.Label, "PROC_ERR_DBBK");
    EXPECT_EQ(gErreur.Comment, "Copy");
    EXPECT_EQ(Temporaires(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(folder->file("absent.mdb.bak")));
}

// Another user's write must never fall between the copy and the replacement:
// while one is under way, or while the program has the file open, nothing is touched.
TEST_F(CompactageTest, RefusesAFileInUse)
{
    Sql("CREATE TABLE Note (x)");
    {
        adodb::Connection autre;
        autre.Open(fichier);
        autre.BeginTrans();
        autre.Execute("INSERT INTO Note VALUES (1)");
        // A refusal in its own words, told as a message: nothing went wrong.
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang("Mdbvadu0687mes") + "\r\n" + fichier);
        EXPECT_FALSE(CompacteDB(fichier, false));
        EXPECT_TRUE(script.done());
        autre.CommitTrans();
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Note").toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(fichier + ".bak"));

    Ouvrir_Tables();
    const QByteArray avant = Contenu(fichier);
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang("Mdbvadu0687mes") + "\r\n" + fichier);
    EXPECT_FALSE(CompacteDB(fichier, false));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Contenu(fichier), avant);
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Note").toInt(), 1);
}

// The command: both files compacted, the front database by its one name, the program connected again.
TEST_F(CompactageTest, TheCommandCompactsTheCellarAndTheFrontDatabase)
{
    Ouvrir_Tables();
    Gonfle(fichier);
    const qint64 avant = QFileInfo(fichier).size();
    ui::ModalScript script;
    script.message(ui::vbOK, fichier + ": ");
    script.message(ui::vbOK, folder->file(kFrontale) + ": ");
    EXPECT_TRUE(Compactage());
    EXPECT_LT(QFileInfo(fichier).size(), avant);
    EXPECT_TRUE(QFileInfo::exists(folder->file(kFrontale) + ".bak"));
    EXPECT_EQ(QDir(folder->path()).entryList({"*.bak"}, QDir::Files),
              QStringList({"cave.mdb.bak", "Syst.Mda.bak"}));
    EXPECT_EQ(gBaseOuverte, -1);
    Ouvrir_Tables();
    EXPECT_EQ(gCnx->Scalar("SELECT count(*) FROM Pays").toInt(), 0);
}

// The command and a backup leave nothing behind but their copies: not in the
// program folder, the cellar's folder nor the work folder.
TEST_F(CompactageTest, TheCommandAndABackupLeaveNothingElseBehind)
{
    QDir(folder->path()).mkdir("caves");
    const QString cave = folder->file("caves/cave.mdb");
    ASSERT_TRUE(QFile::rename(fichier, cave));
    gFicPath = gFicOuvert = fichier = cave;
    Gonfle(cave);
    // The program folder reached through a link, as a program started from one.
    const QString lien = QDir::cleanPath(folder->path()) + "-lien";
    ASSERT_TRUE(QFile::link(QDir::cleanPath(folder->path()), lien));
    gRepAppli = lien + u'/';
    const QStringList dossiers = {QDir::cleanPath(folder->path()), folder->file("caves"), TempPath()};
    auto contenus = [&dossiers] {
        QStringList l;
        for (const QString& d : dossiers)
            for (const QString& f : QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::System))
                l << d + u'/' + f;
        l.sort();
        return l.join(u'\n').toStdString();
    };
    QStringList attendus = QString::fromStdString(contenus()).split(u'\n');
    {
        ui::ModalScript script;
        script.message(ui::vbOK, cave + ": ");
        script.message(ui::vbOK, lien + u'/' + kFrontale + ": ");
        ASSERT_TRUE(Compactage());
        EXPECT_TRUE(script.done());
    }
    DB_Close();
    attendus << cave + ".bak" << QDir::cleanPath(folder->path()) + u'/' + kFrontale + ".bak";
    attendus.sort();
    EXPECT_EQ(contenus(), attendus.join(u'\n').toStdString());

    CopieBase(cave, folder->file("caves/cave.MBk"));
    attendus << folder->file("caves/cave.MBk");
    attendus.sort();
    EXPECT_EQ(contenus(), attendus.join(u'\n').toStdString());
    QFile::remove(lien);
}

// A secured cellar (login on): compacted, the program is connected again under
// the same user with the same rights without asking who is there, and the
// compacted file opens again for its users.
TEST_F(CompactageTest, ASecuredCellarComesBackUnderTheSameUser)
{
    {
        adodb::Workgroup wg;
        wg.Open(folder->file("system.mdw"));
        wg.CreateUser("marie", "secret");
        wg.CreateGroup("Cavistes");
        wg.AddMember("marie", "Cavistes");
        wg.SetPermissions("Cavistes", "Client", adodb::adPermObjTable, adodb::adAccessSet,
                          adodb::Rights(0xC00FCD00u));
        wg.SetPermissions("Users", "Client", adodb::adPermObjTable, adodb::adAccessRevoke, adodb::adRightFull);
    }
    static int demandes = 0;
    demandes = 0;
    struct Retablit {
        bool (*avant)() = gDemandeLogin;
        ~Retablit() { gDemandeLogin = avant; }
    } retablit;
    gDemandeLogin = [] {
        ++demandes;
        gUtilisateur = "marie";
        gMotPasse = "secret";
        return true;
    };
    gLogin = true;
    Sql("CREATE TABLE Note (x)");
    Sql("INSERT INTO Note VALUES (7)");
    Ouvrir_Tables();
    ASSERT_EQ(demandes, 1);
    ASSERT_EQ(gDroits, "ECR");
    Gonfle(fichier);
    const QByteArray avant = Contenu(fichier);
    {
        ui::ModalScript script;
        script.message(ui::vbOK, fichier + ": ");
        script.message(ui::vbOK, folder->file(kFrontale) + ": ");
        EXPECT_TRUE(Compactage());
    }
    EXPECT_EQ(Contenu(fichier + ".bak"), avant);
    EXPECT_LT(QFileInfo(fichier).size(), avant.size());
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(gUtilisateur, "marie");
    EXPECT_EQ(gDroits, "ECR");
    EXPECT_EQ(gCnx->Scalar("SELECT x FROM Note").toInt(), 7);

    // Opened afresh, the compacted file asks who is there and gives her rights again.
    DB_Close();
    gUtilisateur.clear();
    gMotPasse.clear();
    Ouvrir_Tables();
    EXPECT_EQ(demandes, 2);
    EXPECT_EQ(gDroits, "ECR");
    EXPECT_EQ(gCnx->Scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST_F(Fichier, SafetyCopyHoldsTheDataAndIsNamedInItsMessage)
{
    folder->write("cave.mdb.bak", "an older copy");
    ui::ModalScript script;
    script.message(ui::vbOK, {}, [&](const ui::ModalCall& c) {
        EXPECT_EQ(c.text, "Database Backup Successful!\r\n\r\n" + fichier + ".bak\r\n");
    });
    EXPECT_TRUE(DB_Backup(fichier, true));
    // The engine's copy: every page, only the header's change counters its own.
    EXPECT_EQ(QFileInfo(fichier + ".bak").size(), QFileInfo(fichier).size());
    EXPECT_EQ(testsupport::EmpreinteDonnees(fichier + ".bak"), testsupport::EmpreinteDonnees(fichier));
}

TEST_F(Fichier, FileTestsAndProgress)
{
    QDir(folder->path()).mkdir("dossier");
    struct Cas {
        QString chemin;
        int numero;
    };
    const Cas cas[] = {
        {fichier, 0},
        {folder->file("absent.MBk"), 53},
        {folder->file("nulle-part/copie.MBk"), 76},
        {folder->file("dossier"), 75},
        {"A:\\CAVE.MBK", 71},
        {"", 52},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TestFichier(c.chemin), c.numero) << c.chemin.toStdString();

    // Three blocks of a file of three blocks, without overflow for any length.
    EXPECT_EQ(Progression(3 * 8192, 8192), 34);
    EXPECT_EQ(Progression(3 * 8192, 2 * 8192), 67);
    EXPECT_EQ(Progression(3 * 8192, 3 * 8192), 100);
    EXPECT_EQ(Progression(qint64(1) << 62, qint64(1) << 61), 50);

    QFile::link(fichier, folder->file("lien.mdb"));
    EXPECT_TRUE(MemeFichier(folder->file("lien.mdb"), fichier));
    EXPECT_FALSE(MemeFichier(folder->file("Syst.Mda"), fichier));
}

// Starts the test of AutreInstance named `test` in another process, given the
// cellar in the variable `variable`, and waits until it writes `annonce` (or ends).
::testing::AssertionResult LanceAutreInstance(QProcess& autre, const char* test, const char* variable,
                                              const QString& fichier, const char* annonce)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(variable), fichier);
    autre.setProcessEnvironment(env);
    autre.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AutreInstance.") + QLatin1String(test)});
    QByteArray sortie;
    while (!sortie.contains(annonce) && autre.waitForReadyRead(-1))
        sortie += autre.readAllStandardOutput();
    if (sortie.contains(annonce))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sortie.constData();
}

// A second instance of the program for the tests below: holds the cellar
// named by VADU_TIENT open until its input closes, then writes to it.
TEST(AutreInstance, TientLaCave)
{
    const QString f = qEnvironmentVariable("VADU_TIENT");
    if (f.isEmpty())
        GTEST_SKIP() << "run by the two-instance tests";
    adodb::Connection c;
    c.Open(f);
    std::printf("ouvert\n");
    std::fflush(stdout);
    char b = 0;
    while (::read(0, &b, 1) > 0) {
    }
    c.Execute("INSERT INTO Note VALUES (2)");
}

// Another instance has the cellar open: it is not compacted under its feet,
// a backup taken meanwhile is whole, and that instance goes on writing.
TEST_F(CompactageTest, RefusedWhileAnotherInstanceHasTheCellarOpen)
{
    Sql("CREATE TABLE Note (x)");
    Sql("INSERT INTO Note VALUES (1)");
    Gonfle(fichier);
    QProcess autre;
    ASSERT_TRUE(LanceAutreInstance(autre, "TientLaCave", "VADU_TIENT", fichier, "ouvert"));

    const QByteArray avant = Contenu(fichier);
    QString texte;
    {
        ui::ModalScript script;
        script.message(ui::vbOK, {}, [&](const ui::ModalCall& m) { texte = m.text; });
        EXPECT_FALSE(CompacteDB(fichier, false));
        EXPECT_TRUE(script.done());
    }
    // Named: the other instance's user and program.
    QFile nom(QStringLiteral("/proc/%1/comm").arg(autre.processId()));
    ASSERT_TRUE(nom.open(QIODevice::ReadOnly));
    const QString qui =
        adodb::UserName(::geteuid()) + " (" + QString::fromLocal8Bit(nom.readAll().trimmed()) + ")";
    EXPECT_EQ(texte, "The database was not compacted: it is in use by another user or another "
                     "copy of the program. Try again once it is closed there.\r\n" +
                         fichier + "\r\nIt is held now by " + qui + ".");
    EXPECT_EQ(Contenu(fichier), avant);
    EXPECT_EQ(Temporaires(), QStringList());

    CopieBase(fichier, folder->file("pendant.MBk"));
    {
        adodb::Connection c;
        c.Open(folder->file("pendant.MBk"));
        EXPECT_EQ(c.Scalar("PRAGMA integrity_check").toString(), "ok");
        EXPECT_EQ(c.Scalar("SELECT count(*) FROM Note").toInt(), 1);
    }

    autre.closeWriteChannel();
    ASSERT_TRUE(autre.waitForFinished(-1));
    EXPECT_EQ(autre.exitCode(), 0) << autre.readAllStandardOutput().constData();
    // Once it is gone, the compaction goes through and keeps its write.
    EXPECT_TRUE(CompacteDB(fichier, false));
    EXPECT_LT(QFileInfo(fichier).size(), avant.size());
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Note").toInt(), 2);
    EXPECT_FALSE(QFileInfo::exists(adodb::LockFileOf(fichier)));
}

TEST_F(CompactageTest, AWriteProtectedCellarIsNotCompacted)
{
    Gonfle(fichier);
    ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther));
    const QByteArray avant = Contenu(fichier);
    ui::ModalScript script;
    script.window("Fvadu20", {});
    EXPECT_FALSE(CompacteDB(fichier, false));
    EXPECT_EQ(gErreur.Number, 70);
    EXPECT_EQ(gErreur.Description, "The cellar file is read only: changes cannot be saved: " + fichier);
    EXPECT_EQ(Contenu(fichier), avant);
    EXPECT_FALSE(QFileInfo::exists(fichier + ".bak"));
}

TEST_F(Fichier, ACopyIsNeverWrittenOverItsSource)
{
    const QByteArray avant = Contenu(fichier);
    QFile::link(fichier, folder->file("lien.mdb"));
    for (const QString& cible : {fichier, folder->file("lien.mdb"), folder->path() + "/./cave.mdb"}) {
        try {
            CopieBase(fichier, cible);
            ADD_FAILURE() << cible.toStdString();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, 75);
        }
    }
    EXPECT_EQ(Contenu(fichier), avant);
}

// New copies take their source's mode, a copy over a file and a compaction keep
// the file's; new files follow the umask.
TEST_F(CompactageTest, ModesOfCopiesAndNewFiles)
{
    auto mode = [](const QString& f) {
        struct stat st {};
        ::stat(QFile::encodeName(f).constData(), &st);
        return st.st_mode & 0777;
    };
    for (mode_t masque : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(masque);
        const mode_t ancien = ::umask(masque);
        for (mode_t source : {mode_t(0600), mode_t(0664)}) {
            ::chmod(QFile::encodeName(fichier).constData(), source);
            CopieBase(fichier, folder->file("copie.MBk"));
            EXPECT_EQ(mode(folder->file("copie.MBk")), source);
            // A copy over a file keeps that file's mode.
            ::chmod(QFile::encodeName(folder->file("copie.MBk")).constData(), 0640);
            CopieBase(fichier, folder->file("copie.MBk"));
            EXPECT_EQ(mode(folder->file("copie.MBk")), mode_t(0640));
            ASSERT_TRUE(DB_Backup(fichier, false));
            EXPECT_EQ(mode(fichier + ".bak"), source);
            ASSERT_TRUE(CompacteDB(fichier, false));
            EXPECT_EQ(mode(fichier), source);
            QFile::remove(folder->file("copie.MBk"));
        }
        const QString neuf = folder->file("neuf.mdb");
        CopieBase(fichier, neuf, {}, true);
        EXPECT_EQ(mode(neuf), 0666 & ~masque);
        QFile::remove(neuf);
        CreeFichierDonnees(neuf);
        EXPECT_EQ(mode(neuf), 0644 & ~masque);
        QFile::remove(neuf);
        ::umask(ancien);
    }
}

using testsupport::DisquePlein;

TEST_F(CompactageTest, AFullDiskIsReportedWithTheFileAndLeavesNothing)
{
    Gonfle(fichier);
    const QString plein = folder->file("plein");
    DisquePlein disque(plein, 16384);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QByteArray avant = Contenu(fichier);

    // A copy, and the backup window's copy, to the full disk.
    try {
        CopieBase(fichier, plein + "/copie.mdb");
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 61);
        EXPECT_EQ(e.description, "Disk full: " + plein + "/copie.mdb");
    }
    EXPECT_EQ(Contenu(fichier), avant);
    EXPECT_EQ(disque.restes(), QStringList{});

    // A cellar on the full disk: its safety copy does not fit.
    const QString cave = plein + "/cave.mdb";
    QFile::remove(plein + "/remplissage");
    QFile::copy(fichier, cave);
    disque.remplit(16384);
    const QByteArray cavePleine = Contenu(cave);
    {
        ui::ModalScript script;
        script.window("Fvadu20", {});
        EXPECT_FALSE(CompacteDB(cave, false));
    }
    EXPECT_EQ(gErreur.Number, 61);
    EXPECT_EQ(gErreur.Description, "Disk full: " + cave + ".bak");
    EXPECT_EQ(Contenu(cave), cavePleine);
    EXPECT_EQ(disque.restes(), QStringList{"cave.mdb"});
}

// Engine texts reach the user as the program's sentences; the engine's words stay in the details.
TEST_F(Fichier, EngineConditionsAreToldInTheUsersWords)
{
    struct Cas {
        int code;
        long numero;
        const char* texte;
    };
    const Cas cas[] = {
        {SQLITE_READONLY, vb::ErrDbUnspecified, "The cellar file is read only: changes cannot be saved"},
        {SQLITE_BUSY, vb::ErrDbUnspecified,
         "Another user or another copy of the program holds what is to be read, in a change it has not ended "
         "yet. Try again once it has ended.\r\n"},
        {SQLITE_FULL, 61, "Disk full"},
        {SQLITE_CONSTRAINT, vb::ErrDbIntegrity,
         "The changes were not saved: they break a rule of the cellar (a name already in use, or a row "
         "another "
         "one needs).\r\n"},
        {SQLITE_OK, vb::ErrDbIntegrity, nullptr},
    };
    for (const Cas& c : cas) {
        vb::Error e(c.numero, "engine words", "adodb.Connection");
        e.lastDllError = c.code;
        ui::ModalScript script;
        script.window("Fvadu20", {});
        Rapport_Erreur(e, "mdbvadu", "Essai", fichier, {}, "TrtErr", 0, {});
        EXPECT_EQ(gErreur.Number, c.numero);
        if (c.texte) {
            const QString texte = QString::fromUtf8(c.texte);
            EXPECT_EQ(gErreur.Description, texte + (texte.endsWith(u'\n') ? "" : ": ") + fichier);
            EXPECT_EQ(gErreur.Source, "adodb.Connection: engine words");
        } else {
            EXPECT_EQ(gErreur.Description, "engine words");
        }
    }
    // A refused write says the changes were not saved; the rows' layer is worded as the connection.
    struct Ecriture {
        const char* source;
        long numero;
        int code;
        const char* texte;
    } ecritures[] = {
        {"adodb.Recordset", vb::ErrDbUnspecified, SQLITE_BUSY,
         "The changes were not saved: the cellar is in use by another user or another copy of the program. "
         "Try "
         "again once it is closed there."},
        {"adodb.Recordset", 61, SQLITE_FULL,
         "The changes were not saved: the disk holding the cellar is full."},
        {"adodb.Connection", vb::ErrDbUnspecified, SQLITE_IOERR_WRITE,
         "The changes were not saved: the disk holding the cellar could not be written."},
        {"adodb.Recordset", -2147217885, 0,
         "The changes were not saved: the row was changed or deleted meanwhile by another user or another "
         "copy "
         "of the program."},
    };
    for (const Ecriture& c : ecritures) {
        vb::Error e(c.numero, "engine words", c.source);
        e.lastDllError = c.code;
        e.write = true;
        ui::ModalScript script;
        script.window("Fvadu20", {});
        Rapport_Erreur(e, "mdbvadu", "Essai", {}, {}, "TrtErr", 0, {});
        EXPECT_EQ(gErreur.Description, c.texte) << c.code;
        EXPECT_EQ(gErreur.Source, QString(c.source) + ": engine words");
    }
    // In the user's language, as every text of the program.
    gFicLang = folder->file("French.lang");
    vb::Error e(vb::ErrDbUnspecified, "attempt to write a readonly database", "adodb.Connection");
    e.lastDllError = SQLITE_READONLY_DBMOVED;
    ui::ModalScript script;
    script.window("Fvadu20", {});
    Rapport_Erreur(e, "mdbvadu", "Essai", fichier, {}, "TrtErr", 0, {});
    EXPECT_EQ(
        gErreur.Description,
        "Les modifications n'ont pas été enregistrées : le fichier de la cave a été déplacé, remplacé ou "
        "supprimé pendant qu'il était ouvert. Ouvrez de nouveau la cave.\r\n" +
            fichier);
    EXPECT_EQ(gErreur.Source, "adodb.Connection: attempt to write a readonly database");
}

TEST_F(Fichier, StaleTemporariesAreCleared)
{
    folder->write(".cave.mdb.vadu-Ab12Cd", "left by a killed copy");
    folder->write("Temp.mdb", "left by a killed compaction");
    folder->write("cave.mdb.vadu-Ab12Cd", "not ours");
    // One still written by a running copy stays.
    const QString enCours = folder->file(".copie.MBk.vadu-Zz99Yy");
    folder->write(".copie.MBk.vadu-Zz99Yy", "");
    QFile tenu(enCours);
    ASSERT_TRUE(tenu.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(tenu.handle(), LOCK_EX), 0);
    NettoieTemporaires(folder->path());
    EXPECT_FALSE(QFileInfo::exists(folder->file(".cave.mdb.vadu-Ab12Cd")));
    EXPECT_FALSE(QFileInfo::exists(folder->file("Temp.mdb")));
    EXPECT_TRUE(QFileInfo::exists(folder->file("cave.mdb.vadu-Ab12Cd")));
    EXPECT_TRUE(QFileInfo::exists(enCours));
}

// A link to a cellar in another folder: compaction and backups write the file
// it names, in that folder, and the link stays a link.
TEST_F(CompactageTest, CompactionAndBackupFollowLinks)
{
    QDir(folder->path()).mkdir("reel");
    const QString reel = folder->file("reel/cave.mdb");
    ASSERT_TRUE(QFile::rename(fichier, reel));
    ASSERT_TRUE(QFile::link(reel, fichier));
    Gonfle(reel);
    const QByteArray avant = testsupport::EmpreinteDonnees(reel);
    const qint64 taille = QFileInfo(reel).size();
    ASSERT_TRUE(CompacteDB(fichier, false));
    EXPECT_TRUE(QFileInfo(fichier).isSymLink());
    EXPECT_EQ(QFileInfo(fichier).symLinkTarget(), reel);
    EXPECT_LT(QFileInfo(reel).size(), taille);
    EXPECT_EQ(testsupport::EmpreinteDonnees(reel), avant);
    EXPECT_TRUE(QFileInfo::exists(reel + ".bak"));
    // Nothing left behind in either folder.
    for (const QString& d : {folder->path(), folder->file("reel")})
        for (const QString& f : QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::System))
            EXPECT_FALSE(f.endsWith(".lock") || f.startsWith("Temp.mdb") || f.contains(".vadu-"))
                << f.toStdString();

    // A backup to a link writes the file it names.
    QDir(folder->path()).mkdir("copies");
    const QString copie = folder->file("copies/cave.MBk");
    folder->write("copies/cave.MBk", "ancienne");
    ASSERT_TRUE(QFile::link(copie, folder->file("copie.MBk")));
    CopieBase(fichier, folder->file("copie.MBk"));
    EXPECT_TRUE(QFileInfo(folder->file("copie.MBk")).isSymLink());
    EXPECT_EQ(testsupport::EmpreinteDonnees(copie), avant);
}

// Another program saves while a backup is being made: its save goes through
// between two steps of the copy, and the copy is whole.
TEST_F(CompactageTest, ABackupLetsAnotherProgramSave)
{
    Leste(fichier);
    int sauvegardes = -1;
    int pas = 0;
    CopieBase(fichier, folder->file("copie.MBk"), [&](qint64, qint64) {
        if (pas++ != 0)
            return;
        // A save of another process, waiting at most 2 s for the file.
        const pid_t pid = ::fork();
        if (pid == 0) {
            sqlite3* db = nullptr;
            int rc = sqlite3_open(QFile::encodeName(fichier).constData(), &db);
            sqlite3_busy_timeout(db, 2000);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO Note VALUES (1); COMMIT;", nullptr, nullptr,
                                  nullptr);
            sqlite3_close(db);
            ::_exit(rc == SQLITE_OK ? 0 : 1);
        }
        int statut = 0;
        ::waitpid(pid, &statut, 0);
        sauvegardes = WIFEXITED(statut) && WEXITSTATUS(statut) == 0 ? 1 : 0;
    });
    EXPECT_GT(pas, 1);
    EXPECT_EQ(sauvegardes, 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Note").toInt(), 1);
    adodb::Connection c;
    c.Open(folder->file("copie.MBk"));
    EXPECT_EQ(c.Scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM Note").toInt(), 1);
}

// A second instance of the program making a backup of the cellar named by
// VADU_SAUVE: after its first step it waits until its input closes.
TEST(AutreInstance, SauvegardeLaCave)
{
    const QString f = qEnvironmentVariable("VADU_SAUVE");
    if (f.isEmpty())
        GTEST_SKIP() << "run by the backup tests";
    bool annonce = false;
    CopieBase(f, f + ".MBk", [&annonce](qint64, qint64) {
        if (annonce)
            return;
        annonce = true;
        std::printf("en cours\n");
        std::fflush(stdout);
        char b = 0;
        while (::read(0, &b, 1) > 0) {
        }
    });
}

// A save refused while a backup of the cellar runs, in another instance or in
// this one, says that a backup is running; once it ended, or its instance was
// killed, a refused save says the cellar is in use, and nothing is left behind.
TEST_F(CompactageTest, ASaveRefusedDuringABackupSaysABackupIsRunning)
{
    Leste(fichier);
    const QStringList avant = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const int attente = adodb::BusyTimeout();
    adodb::SetBusyTimeout(50);
    // A save of the program while another connection reads the cellar: what the user is told.
    auto refusee = [this] {
        adodb::Connection lecteur;
        lecteur.Open(fichier);
        lecteur.Execute("BEGIN");
        lecteur.Scalar("SELECT count(*) FROM Note");
        adodb::Connection ecrivain;
        ecrivain.Open(fichier);
        QString texte;
        try {
            ecrivain.Execute("INSERT INTO Note VALUES (1)");
        } catch (const vb::Error& e) {
            texte = TexteErreurUtilisateur(e);
        }
        lecteur.Execute("ROLLBACK");
        return texte;
    };
    const QString enCours = TexteProgramme(kTexteSauvegardeEnCours);
    const QString enUsage = TexteProgramme(9130);
    EXPECT_EQ(refusee(), enUsage);
    EXPECT_FALSE(SauvegardeEnCours(fichier));

    for (const bool tuee : {false, true}) {
        SCOPED_TRACE(tuee ? "killed" : "ended");
        QProcess autre;
        ASSERT_TRUE(LanceAutreInstance(autre, "SauvegardeLaCave", "VADU_SAUVE", fichier, "en cours"));
        EXPECT_TRUE(SauvegardeEnCours(fichier));
        EXPECT_EQ(refusee(), enCours);
        if (tuee)
            autre.kill();
        else
            autre.closeWriteChannel();
        ASSERT_TRUE(autre.waitForFinished(-1));
        if (!tuee) {
            EXPECT_EQ(autre.exitCode(), 0) << autre.readAllStandardOutput().constData();
        }
        EXPECT_FALSE(SauvegardeEnCours(fichier));
        EXPECT_EQ(refusee(), enUsage);
    }

    // A backup of this instance: the same while it runs.
    int pas = 0;
    CopieBase(fichier, folder->file("copie.MBk"), [&](qint64, qint64) {
        if (pas++ == 0) {
            EXPECT_EQ(refusee(), enCours);
        }
    });
    EXPECT_GT(pas, 1);
    EXPECT_FALSE(SauvegardeEnCours(fichier));
    adodb::SetBusyTimeout(attente);
    // Nothing but the backups: the killed one left only its hidden temporary, cleared as such.
    NettoieTemporaires(folder->path());
    QStringList apres = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    apres.removeAll("cave.mdb.MBk");
    apres.removeAll("copie.MBk");
    EXPECT_EQ(apres, avant);
}

}  // namespace
