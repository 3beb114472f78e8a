// Cellars left by a crash, kept by another program or damaged: each opens
// sound or is refused in the program's own words, and the file changes only
// where the engine puts back a save cut short or the user agreed.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/TableSet.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/Engine.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

using testsupport::BaseTest;

namespace {

// A connection straight on a file, as another program makes one.
sqlite3* OuvreBrut(const QString& chemin)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(chemin).constData(), &db), SQLITE_OK);
    adodb::registerCollation(db);
    return db;
}

void SqlBrut(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
        << sql.toStdString() << ": " << (err ? err : "");
    sqlite3_free(err);
}

void Modifie(const QString& chemin, const QString& sql)
{
    sqlite3* db = OuvreBrut(chemin);
    SqlBrut(db, sql);
    sqlite3_close(db);
}

// Runs sql in a process that dies at the end without closing anything: what
// a power loss or kill -9 leaves on the disk.
void MeurtApres(const QString& chemin, const QString& sql)
{
    testsupport::DansUnProcessus({}, [&] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(chemin).constData(), &db);
        adodb::registerCollation(db);
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    });
}

QVariant Valeur(const QString& chemin, const QString& sql)
{
    adodb::Connection c;
    c.Open(chemin);
    return c.Scalar(sql);
}

// Bytes written over a file at an offset, its size and time kept.
void Ecrase(const QString& chemin, qint64 position, const QByteArray& octets)
{
    struct stat avant {};
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &avant), 0);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(position);
    f.write(octets);
    f.close();
    const timespec temps[2] = {avant.st_atim, avant.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(chemin).constData(), temps, 0);
}

void Coupe(const QString& chemin, qint64 taille)
{
    ASSERT_TRUE(QFile::resize(chemin, taille));
}

// A leaf page of an index, as the engine lists the pages of a file.
qint64 PageDeFeuille(const QString& chemin, const char* index)
{
    sqlite3* db = OuvreBrut(chemin);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' LIMIT 1", -1, &s,
                       nullptr);
    sqlite3_bind_text(s, 1, index, -1, SQLITE_STATIC);
    const qint64 page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return page;
}

const QString kStock = QStringLiteral("SELECT sum(QtéCnt) FROM Solde");

class FichiersAbimesTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // A folder of its own: the workgroup file beside it is not the program folder's.
        QDir(folder->path()).mkdir("caves");
        fichier = folder->file("caves/cave.mdb");
        testsupport::CopieBaseExemple(*folder, fichier);
        ui::setFailureHandler([this](const QString& m) { inattendus << m; });
    }
    void TearDown() override
    {
        ui::setFailureHandler([](const QString& m) { ADD_FAILURE() << "modal: " << m.toStdString(); });
        BaseTest::TearDown();
    }
    // Opens the cellar as a start or the open command does; what was shown.
    std::vector<ui::ModalCall> Ouvre(const std::function<void(ui::ModalScript&)>& reponses = {})
    {
        DB_Close();
        inattendus.clear();
        ui::ModalScript script;
        if (reponses)
            reponses(script);
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_TRUE(script.done());
        return script.shown();
    }
    QStringList inattendus;
};

struct CasFichierAbime {
    enum class Fichier { Inchange, Change };
    CasFichierAbime(std::string n, std::function<void(const QString&)> p, QString m, int r = ui::vbOK,
                    bool o = false, Fichier f = Fichier::Inchange, std::function<void(const QString&)> v = {})
        : nom(std::move(n)), prepare(std::move(p)), message(std::move(m)), reponse(r), ouverte(o), fichier(f),
          verifie(std::move(v))
    {
    }
    std::string nom;
    std::function<void(const QString&)> prepare;  // on the cellar, in its folder
    QString message;                              // part of the one message shown; "" for none
    int reponse;                                  // the answer given to it
    bool ouverte;
    Fichier fichier;
    std::function<void(const QString&)> verifie;  // on the file once closed again
};

TEST_F(FichiersAbimesTest, EachFileOpensSoundOrIsRefusedInTheProgramsWordsAndStaysAsItWas)
{
    const int stock = Valeur(fichier, kStock).toInt();
    const int sorties = Valeur(fichier, "SELECT count(*) FROM Sortie").toInt();
    ASSERT_GT(sorties, 0);
    // A save cut short half-way: half of its pages written, the rest in the journal beside.
    const QString coupee = QStringLiteral("PRAGMA cache_size=1; BEGIN; UPDATE Solde SET QtéCnt = QtéCnt + 1000; "
                                          "DELETE FROM Sortie;");
    auto commeAvant = [&](const QString& f) {
        EXPECT_EQ(Valeur(f, kStock).toInt(), stock);
        EXPECT_EQ(Valeur(f, "SELECT count(*) FROM Sortie").toInt(), sorties);
        EXPECT_EQ(Valeur(f, "PRAGMA quick_check").toString(), "ok");
        EXPECT_FALSE(QFileInfo::exists(f + "-journal"));
    };
    auto dossier = [&](const char* nom) { return QFileInfo(fichier).absolutePath() + u'/' + QLatin1String(nom); };
    auto regle = [](const QString& de, const QString& en, const char* table) {
        return QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, '%1', '%2') "
                              "WHERE name = '%3'; PRAGMA writable_schema=OFF;")
            .arg(de, en, QLatin1String(table));
    };
    const std::vector<CasFichierAbime> cas = {
        {"a save cut short is undone",
         [&](const QString& f) { MeurtApres(f, coupee); },
         "The last save to the cellar " + fichier + " was cut short", ui::vbOK, true,
         CasFichierAbime::Fichier::Change,
         commeAvant},
        {"a save cut short in a read-only cellar stays as it is",
         [&](const QString& f) {
             MeurtApres(f, coupee);
             QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         "Undoing it needs the right to write to the file and its folder", ui::vbOK, false,
         CasFichierAbime::Fichier::Inchange,
         [](const QString& f) { EXPECT_TRUE(QFileInfo(f + "-journal").size() > 0); }},
        {"a cellar in write-ahead mode, opened with its log",
         [&](const QString& f) { MeurtApres(f, "PRAGMA journal_mode=WAL; UPDATE Titre SET TitMaj = 'journal'"); },
         "is kept in the write-ahead log of another program", ui::vbYes, true,
         CasFichierAbime::Fichier::Change,
         [&](const QString& f) {
             EXPECT_EQ(Valeur(f, "PRAGMA journal_mode").toString(), "delete");
             EXPECT_GT(Valeur(f, "SELECT count(*) FROM Titre WHERE TitMaj = 'journal'").toInt(), 0);
             EXPECT_FALSE(QFileInfo::exists(f + "-wal"));
             EXPECT_GT(Valeur(f + ".bak", "SELECT count(*) FROM Titre WHERE TitMaj = 'journal'").toInt(), 0);
         }},
        {"a cellar in write-ahead mode, left so",
         [&](const QString& f) { MeurtApres(f, "PRAGMA journal_mode=WAL; UPDATE Titre SET TitMaj = 'journal'"); },
         "is kept in the write-ahead log of another program", ui::vbNo, false,
         CasFichierAbime::Fichier::Inchange,
         [](const QString& f) { EXPECT_TRUE(QFileInfo(f + "-wal").size() > 0); }},
        {"a CHECK of another program on Solde",
         [&](const QString& f) { Modifie(f, regle("\"SolMaj\" VARCHAR(16) NOT NULL", "\"SolMaj\" VARCHAR(16) NOT NULL CHECK (\"SolMaj\" = ''never'')", "Solde")); },
         "holds rules that this program did not make (Solde: \"SolMaj\" VARCHAR(16) NOT NULL CHECK (\"SolMaj\" = "
         "'never')"},
        {"a CHECK of another program on Entree",
         [&](const QString& f) { Modifie(f, regle("\"MvE_Id\" INTEGER PRIMARY KEY AUTOINCREMENT", "\"MvE_Id\" INTEGER PRIMARY KEY AUTOINCREMENT CHECK (\"MvE_Id\" <= 50)", "Entree")); },
         "holds rules that this program did not make (Entree: \"MvE_Id\""},
        {"a generated column",
         [&](const QString& f) { Modifie(f, "ALTER TABLE Titre ADD COLUMN Double TEXT AS (TitLib || TitLib)"); },
         "holds rules that this program did not make (Titre: Double TEXT AS"},
        {"another collation",
         [&](const QString& f) { Modifie(f, regle("\"TitLib\" VARCHAR(32) NOT NULL COLLATE JETTEXT", "\"TitLib\" VARCHAR(32) NOT NULL COLLATE NOCASE", "Titre")); },
         "holds rules that this program did not make (Titre: \"TitLib\""},
        {"a unique index of another program",
         [&](const QString& f) { Modifie(f, "CREATE UNIQUE INDEX Seul ON Sortie (MvS_Id, QtéCnt)"); },
         "holds rules that this program did not make (Sortie: CREATE UNIQUE INDEX Seul"},
        {"an index of another program that refuses nothing",
         [&](const QString& f) { Modifie(f, "CREATE INDEX Rapide ON Entree (QtéCnt)"); }, "", ui::vbOK, true,
         CasFichierAbime::Fichier::Inchange},
        {"cut in its header",
         [&](const QString& f) { Coupe(f, 50); },
         "is damaged and was not opened: its header is cut or damaged"},
        {"cut in its first page",
         [&](const QString& f) { Coupe(f, 3000); },
         "open a backup copy of it"},
        {"cut in half",
         [&](const QString& f) { Coupe(f, QFileInfo(f).size() / 2); },
         "is damaged and was not opened"},
        {"bytes changed in the header of the first page's tree",
         [&](const QString& f) { Ecrase(f, 100, QByteArray(8, '\xff')); },
         "open a backup copy of it"},
        {"bytes changed in the middle",
         [&](const QString& f) { Ecrase(f, QFileInfo(f).size() / 2 / 4096 * 4096, QByteArray(64, '\x5a')); },
         "is damaged and was not opened"},
        {"a folder in place of the workgroup file",
         [&](const QString&) { QDir().mkdir(dossier("system.mdw")); },
         "system.mdw beside the cellar cannot be used: it is not a file (a folder, a pipe or a device)"},
        {"a pipe in place of the workgroup file",
         [&](const QString&) { ::mkfifo(QFile::encodeName(dossier("system.mdw")).constData(), 0600); },
         "system.mdw beside the cellar cannot be used: it is not a file"},
        {"a workgroup file of noise",
         [&](const QString&) { folder->write("caves/system.mdw", QByteArray(4096, '\x13')); },
         "system.mdw beside the cellar cannot be used: it is not a workgroup file of this program"},
        {"a damaged workgroup file",
         [&](const QString&) {
             QFile::copy(gRepAppli + kSecurite, dossier("system.mdw"));
             Ecrase(dossier("system.mdw"), 4096 + 1, QByteArray(6, '\x7f'));
         },
         "system.mdw beside the cellar cannot be used: it is damaged ("},
        {"a sound workgroup file beside it",
         [&](const QString&) { QFile::copy(gRepAppli + kSecurite, dossier("system.mdw")); }, "", ui::vbOK, true,
         CasFichierAbime::Fichier::Inchange},
    };
    for (const CasFichierAbime& c : cas) {
        SCOPED_TRACE(c.nom);
        DB_Close();
        for (const char* f : {"cave.mdb-journal", "cave.mdb-wal", "cave.mdb-shm", "cave.mdb.bak"})
            QFile::remove(dossier(f));
        QFile::remove(dossier("system.mdw"));
        QDir().rmdir(dossier("system.mdw"));
        testsupport::CopieBaseExemple(*folder, fichier);
        settings::Save("CaveLue", QString());
        c.prepare(fichier);
        const QByteArray avant = testsupport::fileHash(fichier);
        const auto montres = Ouvre([&](ui::ModalScript& s) {
            if (!c.message.isEmpty())
                s.message(c.reponse, c.message);
        });
        EXPECT_TRUE(inattendus.isEmpty()) << inattendus.join(" / ").toStdString();
        EXPECT_EQ(gBaseOuverte != 0, c.ouverte);
        DB_Close();
        QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (c.fichier == CasFichierAbime::Fichier::Inchange)
            EXPECT_EQ(testsupport::fileHash(fichier), avant);
        else
            EXPECT_NE(testsupport::fileHash(fichier), avant);
        if (c.verifie)
            c.verifie(fichier);
    }
}

// A cellar in another program's write-ahead mode whose safety copy cannot be
// made: the failure told, the cellar left in its mode with its log, byte for byte.
TEST_F(FichiersAbimesTest, AWriteAheadCellarWhoseCopyCannotBeMadeIsLeftAsItWas)
{
    MeurtApres(fichier, "PRAGMA journal_mode=WAL; UPDATE Titre SET TitMaj = 'journal'");
    ASSERT_TRUE(QFileInfo(fichier + "-wal").size() > 0);
    QDir().mkpath(fichier + ".bak/occupe");
    const QByteArray avant = testsupport::fileHash(fichier);
    const QByteArray journal = testsupport::fileHash(fichier + "-wal");
    Ouvre([](ui::ModalScript& s) {
        s.message(ui::vbYes, "is kept in the write-ahead log of another program");
        s.window("Fvadu20", {});
    });
    EXPECT_TRUE(inattendus.isEmpty()) << inattendus.join(" / ").toStdString();
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
    EXPECT_EQ(testsupport::fileHash(fichier + "-wal"), journal);
    EXPECT_FALSE(QFileInfo::exists(fichier + ".bak-wal"));
}

TEST_F(FichiersAbimesTest, DamagedCopiesAreRefusedInTheProgramsWordsNeverInTheEngines)
{
    const QByteArray sain = [&] {
        QFile f(fichier);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Cut at lengths and bytes changed at places drawn with a fixed seed.
    quint64 graine = 0x2545F4914F6CDD1Dull;
    auto tire = [&graine](qint64 borne) {
        graine ^= graine >> 12;
        graine ^= graine << 25;
        graine ^= graine >> 27;
        return qint64((graine * 2685821657736338717ull) % quint64(borne));
    };
    int refusees = 0;
    for (int i = 0; i < 60; ++i) {
        QByteArray copie = sain;
        if (i % 2 == 0) {
            copie.truncate(tire(sain.size()));
        } else {
            for (int k = 0; k < 4; ++k)
                copie[tire(copie.size())] = char(tire(256));
        }
        const std::string cas = (i % 2 == 0 ? "cut at " : "bytes changed, ") + std::to_string(i);
        DB_Close();
        settings::Save("CaveLue", QString());
        folder->write("caves/cave.mdb", copie);
        const QByteArray avant = testsupport::fileHash(fichier);
        inattendus.clear();
        std::vector<ui::ModalCall> montres;
        {
            ui::ModalScript script;
            gFicPath = fichier;
            Ouvrir_Base();
            montres = script.shown();
        }
        const bool ouverte = gBaseOuverte != 0;
        DB_Close();
        for (const ui::ModalCall& m : montres)
            EXPECT_NE(m.kind, ui::ModalKind::Window) << cas << ": " << m.text.toStdString();
        if (ouverte)
            continue;
        ++refusees;
        // One message, the program's own, saying what to do; no error window.
        ASSERT_EQ(montres.size(), 1u) << cas;
        EXPECT_EQ(montres[0].kind, ui::ModalKind::Message) << cas << ": " << montres[0].text.toStdString();
        EXPECT_TRUE(montres[0].text.contains("open a backup copy of it")) << cas << ": "
                                                                          << montres[0].text.toStdString();
        EXPECT_EQ(testsupport::fileHash(fichier), avant) << cas;
    }
    EXPECT_GT(refusees, 0);
}

TEST_F(FichiersAbimesTest, ACellarDamagedAfterASoundOpeningIsNeverWrittenTo)
{
    {
        const auto montres = Ouvre();
        ASSERT_EQ(gBaseOuverte, -1);
        EXPECT_TRUE(montres.empty());
    }
    DB_Close();
    // A bad disk: bytes of an index page changed, the file's size, time and counters kept.
    const qint64 page = PageDeFeuille(fichier, "Pay_Sol");
    ASSERT_GT(page, 1);
    Ecrase(fichier, (page - 1) * 4096, QByteArray(8, '\x0d'));
    const QByteArray avant = testsupport::fileHash(fichier);

    // Opened at once; a write made before the reading of its pages ended waits for it and is refused.
    EXPECT_TRUE(Ouvre().empty());
    ASSERT_EQ(gBaseOuverte, -1);
    const long refus = testsupport::errorOf([] { gCnx->Execute("UPDATE Solde SET QtéCnt = QtéCnt + 1"); });
    EXPECT_EQ(refus, vb::ErrDbPermission);
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "is damaged: the file's structure is damaged", [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains("It stays open to be read only")) << m.text.toStdString();
        });
        AttendControleDiffere();
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(CaveEndommagee());
    EXPECT_FALSE(EcritureCave());
    EXPECT_NE(testsupport::errorOf([] { gCnx->Execute("DELETE FROM Sortie"); }), 0);
    DB_Close();
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
    EXPECT_FALSE(CaveEndommagee());

    // Met again: read whole, and refused.
    Ouvre([](ui::ModalScript& s) { s.message(ui::vbOK, "is damaged and was not opened"); });
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
}

TEST_F(FichiersAbimesTest, ASoundCellarUnchangedSinceItsLastOpeningIsWrittenOnceItsPagesAreRead)
{
    Ouvre();
    ASSERT_EQ(gBaseOuverte, -1);
    DB_Close();
    Ouvre();
    ASSERT_EQ(gBaseOuverte, -1);
    // The write waits for the reading, then goes through.
    EXPECT_EQ(testsupport::errorOf([] { gCnx->Execute("UPDATE Titre SET TitMaj = 'lu' WHERE rowid = 1"); }), 0);
    AttendControleDiffere();
    EXPECT_FALSE(CaveEndommagee());
    EXPECT_TRUE(EcritureCave());
    DB_Close();
    EXPECT_EQ(Valeur(fichier, "SELECT TitMaj FROM Titre WHERE rowid = 1").toString(), "lu");
}

// The reading of a cellar's pages gives way to the program's own work, but
// never keeps another program from writing meanwhile: while this thread
// handles no event, another program takes the cellar, writes and commits; the
// reading starts again afterwards and finds the cellar sound.
TEST_F(FichiersAbimesTest, AnotherProgramWritesWhileTheProgramIsBusyDuringTheReadingOfItsPages)
{
    // Pages enough for the reading to last: half a million titles.
    Modifie(fichier, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500000)"
                     " INSERT INTO Titre (TitLib, TitMaj) SELECT 'T' || i, 'T' FROM n");
    Ouvre();
    ASSERT_EQ(gBaseOuverte, -1);
    DB_Close();
    Ouvre();
    ASSERT_EQ(gBaseOuverte, -1);
    // This thread busy with other work for half a second, then another program
    // writes, waiting for the cellar far longer than a program does.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sqlite3* autre = OuvreBrut(fichier);
    sqlite3_busy_timeout(autre, 60000);
    SqlBrut(autre, "BEGIN IMMEDIATE; UPDATE Titre SET TitMaj = 'autre' WHERE rowid = 1; COMMIT");
    sqlite3_close(autre);
    AttendControleDiffere();
    EXPECT_FALSE(CaveEndommagee());
    EXPECT_TRUE(EcritureCave());
    EXPECT_TRUE(inattendus.isEmpty()) << inattendus.join(u'\n').toStdString();
    DB_Close();
    EXPECT_EQ(Valeur(fichier, "SELECT TitMaj FROM Titre WHERE rowid = 1").toString(), "autre");
}

TEST_F(FichiersAbimesTest, ACellarAnotherProgramIsWritingIsSaidInUseNeverDamaged)
{
    sqlite3* autre = OuvreBrut(fichier);
    SqlBrut(autre, "BEGIN EXCLUSIVE; UPDATE Titre SET TitMaj = TitMaj");
    const QByteArray avant = testsupport::fileHash(fichier);
    const int attente = adodb::BusyTimeout();
    adodb::SetBusyTimeout(100);
    {
        ui::ModalScript script;
        script.window("Fvadu20", [](QWidget*) {
            EXPECT_TRUE(gErreur.Description.startsWith(TexteProgramme(kTexteLectureEnCours)))
                << gErreur.Description.toStdString();
        });
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_TRUE(script.done());
    }
    adodb::SetBusyTimeout(attente);
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
    SqlBrut(autre, "ROLLBACK");
    sqlite3_close(autre);
}

TEST_F(FichiersAbimesTest, AStoppedCheckIsNeverCalledDamage)
{
    const ControleCave c = ControleLaCave(fichier, true, [](double) { return false; });
    EXPECT_EQ(c.verdict, ControleCave::Verdict::Inachevee);
    EXPECT_TRUE(c.arretDemande);
    EXPECT_EQ(ControleLaCave(fichier).verdict, ControleCave::Verdict::Saine);
}

TEST_F(FichiersAbimesTest, MissingAndUnreadableCellarsAreToldByTheirCause)
{
    // A name misspelled on the command line or in the settings.
    const QString absente = folder->file("caves/cav.mdb");
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "File not found: " + absente + " (there is no such file or folder)",
                       [](const ui::ModalCall& m) { EXPECT_FALSE(m.text.contains("Access Error")); });
        gFicPath = absente;
        Ouvrir_Base();
        EXPECT_EQ(gBaseOuverte, 0);
    }
    // A cellar its user may not read, in a process of a user without rights
    // (who may still go through the folders to the program's files).
    ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::WriteOwner));
    for (QDir d(QFileInfo(fichier).absolutePath()); !d.isRoot(); d.cdUp()) {
        ::chmod(QFile::encodeName(d.path()).constData(), 0711);
        if (d == QDir(QDir::tempPath()))
            break;
    }
    ::chmod(QFile::encodeName(gFicLang).constData(), 0644);
    testsupport::DansUnProcessus(
        [] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(4);
        },
        [this] {
            ui::ModalScript script;
            script.message(ui::vbOK, "The cellar " + fichier + " cannot be read: you have no permission to read it");
            gFicPath = fichier;
            Ouvrir_Base();
            return gBaseOuverte == 0 && script.done() && inattendus.isEmpty();
        });
}

// A numbering of new rows that another program left past the ids the
// program gives: set back at the opening with the user's consent, refused in
// words when it cannot be, opened as it is when it is only read; a new row
// that finds no number left refused in words, never as a full disk.
constexpr const char* kPlusGrandNumerotation = "9223372036854775807";

qint64 SequenceNumerotation(const QString& chemin, const char* table)
{
    return Valeur(chemin,
                  QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1' ORDER BY rowid LIMIT 1")
                      .arg(QLatin1String(table)))
        .toLongLong();
}

class NumerotationTest : public FichiersAbimesTest {
protected:
    void SetUp() override
    {
        FichiersAbimesTest::SetUp();
        derniereEntree = Valeur(fichier, "SELECT max(MvE_Id) FROM Entree").toLongLong();
        ASSERT_GT(derniereEntree, 0);
    }
    // A fresh copy of the sample, as another program left it.
    void Prepare(const QString& sql)
    {
        DB_Close();
        for (const char* f : {"caves/cave.mdb.bak", "caves/cave.mbk"})
            QFile::remove(folder->file(f));
        QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        testsupport::CopieBaseExemple(*folder, fichier);
        settings::Save("CaveLue", QString());
        Modifie(fichier, sql);
    }
    // The cellar at chemin opened as the open command does, nothing unexpected shown.
    void OuvreCave(QString chemin, const std::function<void(ui::ModalScript&)>& reponses = {})
    {
        std::swap(fichier, chemin);
        Ouvre(reponses);
        std::swap(fichier, chemin);
        EXPECT_TRUE(inattendus.isEmpty()) << inattendus.join(" / ").toStdString();
    }
    // A new entry of the first one's wine, saved as the entry window saves it: its id.
    static int32_t NouvelleEntree()
    {
        Entree_MoveFirst(gEntree);
        Rec_Entree e = gEntree;
        e.QtéCnt = 3;
        Transaction tr;
        Entree_AddNew(e);
        tr.Commit();
        return e.MvE_Id;
    }
    // The error a save raised (none: it was saved).
    static std::optional<vb::Error> Refus(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const vb::Error& e) {
            return e;
        }
        return std::nullopt;
    }
    qint64 derniereEntree = 0;
};

// Each way another program may leave the numbering of the entries: past the
// program's ids (the engine's own end, or beyond a Long), set back once the
// user agrees and a copy is made; anything else the engine reads as a number
// it goes on from harmlessly, left as it is. Then a new entry is saved.
TEST_F(NumerotationTest, ANumberingPastTheProgramsIdsIsSetBackOnceAgreedAndOthersAreLeftAsTheyAre)
{
    const QString fixe = QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Entree'");
    struct Cas {
        std::string nom;
        QString sql;
        bool demande;  // the setting back is asked
    };
    const std::vector<Cas> cas = {
        {"the engine's largest number", fixe.arg(kPlusGrandNumerotation), true},
        {"the largest number as a text", fixe.arg(QStringLiteral("'%1'").arg(kPlusGrandNumerotation)), true},
        {"a text beyond any number", fixe.arg("'99999999999999999999'"), true},
        {"a real beyond any number", fixe.arg("1e300"), true},
        {"the largest id of the program", fixe.arg(adodb::kLargestId), true},
        {"past the largest id of the program", fixe.arg("3000000000"), true},
        {"the first row of two naming the table",
         fixe.arg("100") + "; INSERT INTO sqlite_sequence (name, seq) VALUES ('Entree', " +
             kPlusGrandNumerotation + "); UPDATE sqlite_sequence SET seq = " + kPlusGrandNumerotation +
             " WHERE rowid = (SELECT min(rowid) FROM sqlite_sequence WHERE name = 'Entree')",
         true},
        {"a negative number", fixe.arg("-5"), false},
        {"no number", fixe.arg("'beaucoup'"), false},
        {"nothing", fixe.arg("NULL"), false},
        {"below the largest id in use", fixe.arg("1"), false},
        {"the second row of two naming the table",
         QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Entree', %1)")
             .arg(kPlusGrandNumerotation),
         false},
        {"the table's name in other letters",
         QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('ENTREE', %1)")
             .arg(kPlusGrandNumerotation),
         false},
        {"a table the cellar does not have",
         QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Absente', %1)")
             .arg(kPlusGrandNumerotation),
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Prepare(c.sql);
        const QByteArray avant = testsupport::fileHash(fichier);
        const QString sequences =
            QStringLiteral("SELECT group_concat(name || '=' || quote(seq), ' ') FROM sqlite_sequence");
        const QString laissees = Valeur(fichier, sequences).toString();
        const int entrees = Valeur(fichier, "SELECT count(*) FROM Entree").toInt();
        OuvreCave(fichier, [&](ui::ModalScript& s) {
            if (c.demande)
                s.message(ui::vbYes,
                          "the numbering of new rows has gone past the largest number this program gives",
                          [&](const ui::ModalCall& m) {
                              EXPECT_TRUE(m.text.contains("Entree (")) << m.text.toStdString();
                              EXPECT_TRUE(m.text.contains(fichier + ".bak")) << m.text.toStdString();
                          });
        });
        ASSERT_EQ(gBaseOuverte, -1);
        // The copy holds the numbering as it was left.
        if (c.demande) {
            EXPECT_EQ(Valeur(fichier + ".bak", sequences).toString(), laissees);
            EXPECT_EQ(SequenceNumerotation(fichier, "Entree"), derniereEntree);
        } else {
            EXPECT_EQ(testsupport::fileHash(fichier), avant);
            EXPECT_FALSE(QFileInfo::exists(fichier + ".bak"));
        }
        const auto refus = Refus([] { NouvelleEntree(); });
        EXPECT_FALSE(refus) << refus->description.toStdString();
        DB_Close();
        EXPECT_EQ(Valeur(fichier, "SELECT count(*) FROM Entree").toInt(), entrees + 1);
        EXPECT_EQ(Valeur(fichier, "SELECT max(MvE_Id) FROM Entree").toLongLong(), derniereEntree + 1);
        EXPECT_EQ(Valeur(fichier, "PRAGMA quick_check").toString(), "ok");
    }
}

// Answered No: the cellar stays closed and as it was. Only read (a file
// write-protected, a backup looked at), it opens as it is: nothing is added to it.
TEST_F(NumerotationTest, ACellarNotSetBackOrOnlyReadStaysAsItWas)
{
    const QString fixe = QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Entree'")
                             .arg(kPlusGrandNumerotation);
    Prepare(fixe);
    const QByteArray avant = testsupport::fileHash(fichier);
    OuvreCave(fichier, [](ui::ModalScript& s) { s.message(ui::vbNo, "Set their numbering back"); });
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
    EXPECT_FALSE(QFileInfo::exists(fichier + ".bak"));

    ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    OuvreCave(fichier,
              [](ui::ModalScript& s) { s.message(ui::vbOK, "is read only: changes cannot be saved"); });
    EXPECT_EQ(gBaseOuverte, -1);
    EXPECT_GT(Valeur(fichier, "SELECT count(*) FROM Entree").toInt(), 0);
    DB_Close();
    EXPECT_EQ(testsupport::fileHash(fichier), avant);

    const QString sauvegarde = folder->file("caves/cave.mbk");
    ASSERT_TRUE(QFile::copy(fichier, sauvegarde));
    OuvreCave(sauvegarde, [](ui::ModalScript& s) { s.message(ui::vbOK, "is a backup"); });
    EXPECT_EQ(gBaseOuverte, -1);
    DB_Close();
    EXPECT_EQ(testsupport::fileHash(sauvegarde), avant);
}

// Set back, the numbering goes on past the ids other tables still name (rows
// kept of a wine since removed): no id is given twice. Where those ids, or
// the rows', reach the program's largest, it cannot be: the cellar is
// refused in words, left as it was; only read, it opens.
TEST_F(NumerotationTest, ANumberingSetBackGoesPastTheIdsOthersNameOrIsRefusedInWords)
{
    const qint64 dernierVin = Valeur(fichier, "SELECT max(Cru_Id) FROM Cru").toLongLong();
    const QString cruAuBout =
        QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Cru'").arg(kPlusGrandNumerotation);
    // A stock line still naming a wine removed since (its keys not enforced by the other program).
    Prepare(cruAuBout +
            QStringLiteral("; UPDATE Solde SET Cru_Id = %1 WHERE Sol_Id = (SELECT min(Sol_Id) FROM Solde)")
                .arg(dernierVin + 40));
    OuvreCave(fichier, [](ui::ModalScript& s) { s.message(ui::vbYes, "Cru ("); });
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(SequenceNumerotation(fichier, "Cru"), dernierVin + 40);
    Rec_Cru vin;
    Cru_MoveFirst(vin);
    vin.CruLib = QStringLiteral("Nouveau venu");
    {
        Transaction tr;
        Cru_AddNew(vin);
        tr.Commit();
    }
    EXPECT_EQ(vin.Cru_Id, dernierVin + 41);

    struct Cas {
        std::string nom;
        QString sql;
        QString table, nombre;
    };
    const std::vector<Cas> cas = {
        {"an entry numbered with the largest id",
         QStringLiteral("UPDATE Entree SET MvE_Id = %1 WHERE MvE_Id = %2")
             .arg(adodb::kLargestId)
             .arg(derniereEntree),
         "Entree", QString::number(adodb::kLargestId)},
        {"an entry numbered past it",
         QStringLiteral("UPDATE Entree SET MvE_Id = 5000000000 WHERE MvE_Id = %1").arg(derniereEntree),
         "Entree", "5000000000"},
        {"a stock line naming the largest id of a wine",
         cruAuBout +
             QStringLiteral("; UPDATE Solde SET Cru_Id = %1 WHERE Sol_Id = (SELECT min(Sol_Id) FROM Solde)")
                 .arg(adodb::kLargestId),
         "Cru", QString::number(adodb::kLargestId)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Prepare(c.sql);
        const QByteArray avant = testsupport::fileHash(fichier);
        OuvreCave(fichier, [&](ui::ModalScript& s) {
            s.message(ui::vbOK, "The cellar " + fichier + " was not opened: in " + c.table +
                                    ", numbers up to " + c.nombre + " are in use");
        });
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_EQ(testsupport::fileHash(fichier), avant);
        EXPECT_FALSE(QFileInfo::exists(fichier + ".bak"));
        ASSERT_TRUE(QFile::setPermissions(fichier, QFileDevice::ReadOwner));
        OuvreCave(fichier, [](ui::ModalScript& s) { s.message(ui::vbOK, "is read only"); });
        EXPECT_EQ(gBaseOuverte, -1);
        DB_Close();
        EXPECT_EQ(testsupport::fileHash(fichier), avant);
    }
}

// A numbering another program moves while the cellar is open: the entry it
// leaves no number for is refused in the program's words, and nothing of it
// is written; the last id the program gives is given once.
TEST_F(NumerotationTest, ANewRowLeftWithoutANumberIsRefusedInWordsNeverAsAFullDisk)
{
    OuvreCave(fichier);
    ASSERT_EQ(gBaseOuverte, -1);
    const int entrees = Valeur(fichier, "SELECT count(*) FROM Entree").toInt();
    Modifie(fichier, QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Entree'")
                         .arg(adodb::kLargestId - 1));
    EXPECT_EQ(NouvelleEntree(), adodb::kLargestId);
    for (const QString& seq :
         {QString::number(adodb::kLargestId), QString::fromLatin1(kPlusGrandNumerotation)}) {
        SCOPED_TRACE(seq.toStdString());
        Modifie(fichier,
                QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Entree'").arg(seq));
        const auto refus = Refus([] { NouvelleEntree(); });
        ASSERT_TRUE(refus);
        EXPECT_EQ(adodb::FaultOf(*refus), adodb::Fault::NumberingFull);
        EXPECT_NE(refus->number, vb::ErrDiskFull);
        const QString texte = TexteErreurUtilisateur(*refus);
        EXPECT_TRUE(
            texte.contains("no number is left for a new row of Entree (its rows are numbered up to " + seq))
            << texte.toStdString();
        EXPECT_FALSE(texte.contains("full")) << texte.toStdString();
        EXPECT_EQ(Valeur(fichier, "SELECT count(*) FROM Entree").toInt(), entrees + 1);
        EXPECT_EQ(SequenceNumerotation(fichier, "Entree"), seq.toLongLong());
    }
    // Opened again: the entry numbered with the largest id keeps it from being set back.
    OuvreCave(fichier, [](ui::ModalScript& s) {
        s.message(ui::vbOK, "in Entree, numbers up to 2147483647 are in use");
    });
    EXPECT_EQ(gBaseOuverte, 0);
}

}  // namespace
