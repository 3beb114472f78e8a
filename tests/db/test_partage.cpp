// A cellar shared by the members of a group in a folder of theirs: whatever one
// of them does to it (a compaction, a backup beside it, a restore over it), it
// stays the group's, and every member opens it and saves in it afterwards. A
// user who could only take it from its group is refused before anything is
// written. Throwaway Linux users and group, made as the administrator (the
// tests skip otherwise); each member acts in a process of his own.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Pays.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/SideFiles.h"
#include "platform/adodb/Workgroup.h"
#include "platform/ui/Fin.h"
#include "platform/vb/Error.h"
#include "ui/database/FvaduT.h"

using testsupport::BaseTest;

namespace {

// What a member does, in his own process, run by the tests below: the steps
// named by VADU_ETAPES on the cellar named by VADU_PARTAGE, each a success
// unless VADU_REFUS is set, when each must be refused with the sentence of a
// file that would leave its group ("groupe") or of another's file that the
// folder's sticky bit keeps him from replacing ("proprietaire").
class Membre : public BaseTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VADU_PARTAGE").isEmpty())
            GTEST_SKIP() << "run by the shared-cellar tests";
        BaseTest::SetUp();
    }
    // The sentences a step expects, given by the test (VADU_MESSAGES).
    static QStringList Attendus()
    {
        const QString m = qEnvironmentVariable("VADU_MESSAGES");
        return m.isEmpty() ? QStringList() : m.split(QChar(0x1f));
    }
};

TEST_F(Membre, Agit)
{
    const QString cave = qEnvironmentVariable("VADU_PARTAGE");
    const QString nom = QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
    const QString copie = QFileInfo(cave).absolutePath() + "/cave-" + nom + ".MBk";
    const QString motif = qEnvironmentVariable("VADU_REFUS");
    const bool refus = !motif.isEmpty();
    const bool duProprietaire = motif == u"proprietaire";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(cave).constData(), &st), 0);
    const QString groupe = QString::fromLocal8Bit(::getgrgid(st.st_gid)->gr_name);
    const QString proprietaire = QString::fromLocal8Bit(::getpwuid(st.st_uid)->pw_name);
    // The sentence of a write to cible refused.
    auto refusDe = [&](const QString& cible) {
        return duProprietaire
                   ? TexteProgramme(kTexteRemplacementRefuse, {{"|1", cible}, {"|2", proprietaire}})
                   : TexteProgramme(kTexteGroupePerdu, {{"|1", cible}, {"|2", groupe}});
    };
    gFicPath = gFicOuvert = cave;
    for (const QString& etape : qEnvironmentVariable("VADU_ETAPES").split(u',')) {
        SCOPED_TRACE(etape.toStdString());
        if (etape == u"compacte") {
            Ouvrir_Tables();
            ui::ModalScript script;
            if (refus)
                script.window("Fvadu20", [&](QWidget* w) {
                    // Another's cellar is refused before its safety copy.
                    EXPECT_EQ(gErreur.Description, refusDe(duProprietaire ? cave : cave + ".bak"));
                    w->close();
                });
            else
                script.message(ui::vbOK, cave + ": ");
            script.message(ui::vbOK, folder->file(kFrontale) + ": ");
            EXPECT_EQ(Compactage(), !refus);
            EXPECT_TRUE(script.done());
            DB_Close();
        } else if (etape == u"sauvegarde" || etape == u"restaure") {
            // The backup window's copy: beside the cellar, then that copy over it.
            const QString source = etape == u"sauvegarde" ? cave : copie;
            const QString cible = etape == u"sauvegarde" ? copie : cave;
            if (refus && etape == u"restaure") {
                ASSERT_TRUE(QFile::copy(cave, copie));
            }
            long numero = 0;
            try {
                CopieBase(source, cible);
            } catch (const vb::Error& e) {
                numero = e.number;
                EXPECT_EQ(e.description, refusDe(cible));
            }
            EXPECT_EQ(numero, refus ? 70 : 0);
            if (refus && etape == u"restaure")
                QFile::remove(copie);
        } else if (etape == u"coupe") {
            // A save cut short: the process dies half-way through it, its journal left beside the cellar.
            testsupport::DansUnProcessus({}, [&] {
                sqlite3* db = nullptr;
                sqlite3_open(QFile::encodeName(cave).constData(), &db);
                return sqlite3_exec(
                           db,
                           "PRAGMA cache_size=1; BEGIN; CREATE TABLE Coupe(x); INSERT INTO Coupe "
                           "SELECT randomblob(1000) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                           "SELECT i + 1 FROM n LIMIT 500) SELECT i FROM n);",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
            });
            EXPECT_GT(QFileInfo(cave + "-journal").size(), 0);
        } else if (etape == u"ouvre") {
            // Refused: a save cut short that only the owner of its journal may undo.
            ui::ModalScript script;
            if (refus) {
                struct stat sj {};
                ASSERT_EQ(::stat(QFile::encodeName(cave + "-journal").constData(), &sj), 0);
                script.message(ui::vbOK,
                               Lire_Lang("MVadu19625mes",
                                         {{"|1", cave},
                                          {"|2", QString::fromLocal8Bit(::getpwuid(sj.st_uid)->pw_name)}}));
            } else if (QFileInfo::exists(cave + "-journal")) {
                script.message(
                    ui::vbOK, "was cut short (the program or the computer stopped during it): it was undone");
            }
            gFicPath = cave;
            Ouvrir_Base();
            EXPECT_EQ(gBaseOuverte != 0, !refus);
            EXPECT_TRUE(script.done());
            DB_Close();
        } else if (etape == u"ouvre-dit") {
            // The messages given, in their order (each a part of its text), and the cellar open or not.
            ui::ModalScript script;
            for (const QString& m : Attendus())
                script.message(ui::vbOK, m);
            gFicPath = cave;
            Ouvrir_Base();
            EXPECT_EQ(gBaseOuverte != 0, qEnvironmentVariable("VADU_OUVERTE") == u"1");
            EXPECT_TRUE(script.done());
            DB_Close();
        } else if (etape == u"regarde") {
            // A backup opened by the user logged in on its cellar (VADU_LOGIN: name, password), a
            // login asked again cancelled: the sentences given, then open at the level given
            // (VADU_NIVEAU), or none when the program ends.
            const QStringList login = qEnvironmentVariable("VADU_LOGIN").split(QChar(0x1f));
            const QString niveau = qEnvironmentVariable("VADU_NIVEAU");
            gLogin = true;
            gUtilisateur = login.value(0);
            gMotPasse = login.value(1);
            gDemandeLogin = [] { return false; };
            ui::ModalScript script;
            for (const QString& m : Attendus())
                script.message(ui::vbOK, m);
            gFicPath = cave;
            bool fin = false;
            try {
                Ouvrir_Base();
            } catch (const ui::ProgramEnded&) {
                fin = true;
            }
            gDemandeLogin = nullptr;
            EXPECT_EQ(fin, niveau.isEmpty());
            EXPECT_EQ(gBaseOuverte != 0, !niveau.isEmpty());
            if (gBaseOuverte != 0) {
                EXPECT_EQ(gDroits, niveau);
                EXPECT_FALSE(EcritureCave());
            }
            EXPECT_TRUE(script.done());
            FermeBaseSansErreur();
        } else if (etape == u"compacte-seul") {
            // The cellar alone, refused with the error window's sentence given.
            ui::ModalScript script;
            script.window("Fvadu20", [&](QWidget* w) {
                EXPECT_EQ(gErreur.Description.toStdString(), Attendus().value(0).toStdString());
                w->close();
            });
            EXPECT_FALSE(CompacteDB(cave, true));
            EXPECT_TRUE(script.done());
        } else if (etape == u"compacte-contient") {
            // The cellar alone, refused in the error window, whose sentence holds each text given.
            ui::ModalScript script;
            script.window("Fvadu20", [&](QWidget* w) {
                for (const QString& m : Attendus())
                    EXPECT_TRUE(gErreur.Description.contains(m))
                        << gErreur.Description.toStdString() << " lacks " << m.toStdString();
                w->close();
            });
            EXPECT_FALSE(CompacteDB(cave, true));
            EXPECT_TRUE(script.done());
        } else if (etape == u"attend-enregistre") {
            // Open, then a save once told to go on: refused with the sentence given.
            Ouvrir_Tables();
            QFile pret(qEnvironmentVariable("VADU_PRET"));
            ASSERT_TRUE(pret.open(QIODevice::WriteOnly));
            pret.close();
            for (int i = 0; i < 1200 && !QFileInfo::exists(qEnvironmentVariable("VADU_GO")); ++i)
                QThread::msleep(50);
            QString dit;
            try {
                Rec_Pays p;
                p.PayLib = "Pays de " + nom + qEnvironmentVariable("VADU_SUFFIXE");
                Pays_AddNew(p);
            } catch (const vb::Error& e) {
                dit = TexteErreurUtilisateur(e);
            }
            if (qEnvironmentVariableIsSet("VADU_CONTIENT")) {
                for (const QString& m : Attendus())
                    EXPECT_TRUE(dit.contains(m)) << dit.toStdString() << " lacks " << m.toStdString();
            } else {
                EXPECT_EQ(dit.toStdString(), Attendus().value(0).toStdString());
            }
            try {
                DB_Close();
            } catch (const vb::Error&) {
            }
        } else if (etape == u"tient" || etape == u"lit-tient") {
            // Holds a lock (VADU_VERROU) until told to go on: one of the lock file's,
            // the engine's own read lock on the cellar, a read left open, or its
            // bytes taken by open file description (ofd-cave); a flock may be
            // left to a child that outlives this process (flock-orphelin).
            const QString verrou = adodb::LockFileOf(cave);
            const QString sorte = qEnvironmentVariable("VADU_VERROU");
            sqlite3* db = nullptr;
            int fd = -1;
            if (etape == u"lit-tient") {
                ASSERT_EQ(
                    sqlite3_open_v2(QFile::encodeName(cave).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                    SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(db, "BEGIN; SELECT count(*) FROM Pays", nullptr, nullptr, nullptr),
                          SQLITE_OK);
            } else {
                const QString tenu = sorte == u"ofd-cave" ? cave : verrou;
                fd = ::open(QFile::encodeName(tenu).constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                // Never a write lock: the file is his to read only.
                struct flock w {};
                w.l_type = F_WRLCK;
                w.l_whence = SEEK_SET;
                EXPECT_NE(::fcntl(fd, F_SETLK, &w), 0);
                EXPECT_NE(::fcntl(fd, F_OFD_SETLK, &w), 0);
                struct flock r = w;
                r.l_type = F_RDLCK;
                if (sorte == u"flock-sh")
                    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
                else if (sorte == u"flock-ex" || sorte == u"flock-orphelin")
                    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
                else if (sorte == u"posix")
                    ASSERT_EQ(::fcntl(fd, F_SETLK, &r), 0);
                else if (sorte == u"ofd")
                    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &r), 0);
                else if (sorte == u"ofd-cave") {
                    // The engine's shared bytes of the cellar itself, as a reader
                    // that takes them by open file description does.
                    r.l_start = 0x40000002;
                    r.l_len = 510;
                    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &r), 0);
                } else
                    FAIL() << "unknown lock";
                // The flock left to a child that outlives its parent: the
                // system still names the parent, whose user nobody can read.
                if (sorte == u"flock-orphelin") {
                    const QByteArray go = QFile::encodeName(qEnvironmentVariable("VADU_GO"));
                    const pid_t enfant = ::fork();
                    ASSERT_GE(enfant, 0);
                    if (enfant == 0) {
                        const int nul = ::open("/dev/null", O_RDWR);
                        ::dup2(nul, 1);
                        ::dup2(nul, 2);
                        for (int i = 0; i < 2400 && ::access(go.constData(), F_OK) != 0; ++i)
                            ::usleep(50000);
                        ::_exit(0);
                    }
                    ::close(fd);
                    fd = -1;
                }
            }
            QFile pret(qEnvironmentVariable("VADU_PRET"));
            ASSERT_TRUE(pret.open(QIODevice::WriteOnly));
            pret.close();
            for (int i = 0;
                 i < 2400 && (db || fd >= 0) && !QFileInfo::exists(qEnvironmentVariable("VADU_GO")); ++i)
                QThread::msleep(50);
            if (db)
                sqlite3_close(db);
            if (fd >= 0)
                ::close(fd);
        } else if (etape == u"enregistre") {
            Ouvrir_Tables();
            Rec_Pays p;
            p.PayLib = "Pays de " + nom + qEnvironmentVariable("VADU_SUFFIXE");
            Pays_AddNew(p);
            EXPECT_GT(p.Pay_Id, 0);
            DB_Close();
        } else {
            ADD_FAILURE() << "unknown step";
        }
    }
}

bool Outil(const char* nom)
{
    return !QStandardPaths::findExecutable(QLatin1String(nom), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                .isEmpty();
}

// Runs a command; its output when it fails.
QString Lance(const QString& programme, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return programme + ' ' + arguments.join(' ') + ":\n" + QString::fromLocal8Bit(p.readAll());
    return {};
}

struct Etat {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    bool operator==(const Etat&) const = default;
};

Etat EtatDe(const QString& f)
{
    struct stat st {};
    if (::stat(QFile::encodeName(f).constData(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

std::ostream& operator<<(std::ostream& o, const Etat& e)
{
    return o << e.uid << ':' << e.gid << ' ' << std::oct << e.mode << std::dec;
}

class Partage : public BaseTest {
protected:
    void SetUp() override
    {
        VADU_FICHIER_SEUL("a cellar file shared through the rights of its folder");
        if (::geteuid() != 0)
            GTEST_SKIP() << "throwaway users are made by the administrator only";
        for (const char* outil : {"useradd", "userdel", "groupadd", "groupdel", "runuser"})
            if (!Outil(outil))
                GTEST_SKIP() << outil << " is not installed";
        BaseTest::SetUp();
        m_base = true;
        const QString suffixe = QString::number(::getpid());
        groupe = "vcave" + suffixe;
        if (const QString e = Lance("groupadd", {groupe}); !e.isEmpty())
            GTEST_SKIP() << "groupadd cannot make a throwaway group: " << e.toStdString();
        m_groupeFait = true;
        for (const char* n : {"vadua", "vadub"}) {
            const QString u = n + suffixe;
            const QString e = Lance("useradd", {"--no-create-home", "--home-dir", "/nonexistent", "--shell",
                                                "/usr/sbin/nologin", "--user-group", "-G", groupe, u});
            ASSERT_TRUE(e.isEmpty()) << e.toStdString();
            membres << u;
        }
        ASSERT_TRUE(m_racine.isValid());
        // What the members run, copied where they may run it: the build may
        // sit in a folder closed to others (a home folder of mode 0700).
        const QString programme = QCoreApplication::applicationFilePath();
        m_programme = m_racine.filePath("programme/" + QFileInfo(programme).fileName());
        m_donnees = m_racine.filePath("programme/data");
        ASSERT_TRUE(testsupport::CopieLisibleDeTous(programme, m_programme));
        ASSERT_TRUE(testsupport::CopieLisibleDeTous(testsupport::dataDir(), m_donnees));
        // The indexes an opening adds are made once: a refused step then writes nothing.
        Ouvrir_Tables();
        DB_Close();
        ::chmod(QFile::encodeName(m_racine.path()).constData(), 0755);
    }
    void TearDown() override
    {
        for (const QString& u : std::as_const(membres))
            Lance("userdel", {u});
        if (m_groupeFait)
            Lance("groupdel", {groupe});
        if (m_base)
            BaseTest::TearDown();
    }
    gid_t Gid(const QString& g) const
    {
        const struct group* gr = ::getgrnam(QFile::encodeName(g).constData());
        return gr ? gr->gr_gid : gid_t(-1);
    }
    uid_t Uid(const QString& u) const
    {
        const struct passwd* pw = ::getpwnam(QFile::encodeName(u).constData());
        return pw ? pw->pw_uid : uid_t(-1);
    }
    // A folder of the test, owned by the administrator, with that group and mode.
    QString Dossier(const QString& nom, const QString& grp, mode_t mode)
    {
        const QString d = m_racine.filePath(nom);
        QDir().mkpath(d);
        EXPECT_EQ(::chown(QFile::encodeName(d).constData(), 0, Gid(grp)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(d).constData(), mode), 0);
        return d;
    }
    // A copy of the test's cellar in that folder, with that owner, group and mode.
    QString Cave(const QString& dossier, const QString& proprietaire, const QString& grp, mode_t mode)
    {
        const QString c = dossier + "/cave.mdb";
        EXPECT_TRUE(QFile::copy(fichier, c));
        EXPECT_EQ(::chown(QFile::encodeName(c).constData(), Uid(proprietaire), Gid(grp)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(c).constData(), mode), 0);
        return c;
    }
    // The member's steps, in a process of his own; its output unless they all went as expected.
    QString Agit(const QString& membre, const QString& cave, const QString& etapes, const QString& refus = {})
    {
        QProcess p;
        Demarre(p, membre, cave, etapes, refus.isEmpty() ? QStringList() : QStringList{"VADU_REFUS=" + refus});
        return Fin(p);
    }
    // The same, the sentences it expects given, and whether the cellar opens.
    QString Dit(const QString& membre, const QString& cave, const QString& etapes, const QStringList& messages,
                bool ouverte = false)
    {
        QProcess p;
        Demarre(p, membre, cave, etapes, Messages(messages) << "VADU_OUVERTE=" + QString::number(ouverte));
        return Fin(p);
    }
    static QStringList Messages(const QStringList& messages)
    {
        return {"VADU_MESSAGES=" + messages.join(QChar(0x1f))};
    }
    // Starts the member's steps, in a process of his own.
    void Demarre(QProcess& p, const QString& membre, const QString& cave, const QString& etapes,
               const QStringList& plus)
    {
        const QString maison = m_racine.filePath("maison-" + membre);
        QDir().mkpath(maison);
        ::chown(QFile::encodeName(maison).constData(), Uid(membre), Gid(membre));
        QStringList env = {"HOME=" + maison, "TMPDIR=" + maison, "XDG_RUNTIME_DIR=" + maison,
                           "VADU_PARTAGE=" + cave, "VADU_ETAPES=" + etapes};
        env << "VADU_DATA=" + m_donnees << plus;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList commande = QStringList{"runuser", "-u", membre, "--", "env"} + env +
                                     QStringList{m_programme, "--gtest_filter=Membre.Agit"};
        if (procCachee)
            p.start("unshare",
                    QStringList{"--mount", "--propagation", "private", "sh", "-c", kProcCachee, "sh"} +
                        commande);
        else
            p.start(commande.front(), commande.mid(1));
    }
    // Whether the members' processes may be run with the other users' processes hidden.
    static bool ProcCacheePossible()
    {
        return Outil("unshare") && Lance("unshare", {"--mount", "--propagation", "private", "sh", "-c",
                                                     kProcCachee, "sh", "true"})
                                       .isEmpty();
    }
    // A /proc of their own that shows them their own processes only, as the system's option hidepid does.
    static constexpr const char* kProcCachee = "mount -t proc -o hidepid=invisible proc /proc && exec \"$@\"";
    // Its output unless its steps all went as expected.
    static QString Fin(QProcess& p)
    {
        const bool fini = p.waitForFinished(120000);
        const QString sortie = QString::fromLocal8Bit(p.readAll());
        if (fini && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
            sortie.contains("[       OK ] Membre.Agit"))
            return {};
        return sortie.isEmpty() ? QStringLiteral("no output") : sortie;
    }
    // The member holds a lock (lit-tient: the engine's read; tient: the lock
    // file's, of that sort) in a process of his own, until Relache.
    void Tient(QProcess& p, const QString& membre, const QString& cave, const QString& etape,
               const QString& sorte)
    {
        const QString maison = m_racine.filePath("maison-" + membre);
        QFile::remove(maison + "/pret");
        QFile::remove(maison + "/go");
        Demarre(p, membre, cave, etape,
                {"VADU_VERROU=" + sorte, "VADU_PRET=" + maison + "/pret", "VADU_GO=" + maison + "/go"});
        for (int i = 0; i < 1200 && !QFileInfo::exists(maison + "/pret") && p.state() != QProcess::NotRunning;
             ++i)
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(maison + "/pret")) << Fin(p).toStdString();
    }
    QString Relache(QProcess& p, const QString& membre)
    {
        QFile(m_racine.filePath("maison-" + membre) + "/go").open(QIODevice::WriteOnly);
        return Fin(p);
    }
    // A command run as that member: whether it succeeded.
    bool Comme(const QString& membre, const QStringList& commande) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("runuser", QStringList{"-u", membre, "--"} + commande);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString Racine(const QString& nom) const { return m_racine.filePath(nom); }
    QStringList Fichiers(const QString& dossier) const
    {
        return QDir(dossier).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QString groupe;
    QStringList membres;
    bool procCachee = false;  // the members' processes see their own processes only

private:
    QTemporaryDir m_racine{QStringLiteral("/tmp/vadu-partage-XXXXXX")};
    QString m_programme;  // this test program, and data/, where the members may read and run them
    QString m_donnees;
    bool m_groupeFait = false;
    bool m_base = false;
};

// The README's folder, its access list for a member who may only read, and
// its administrator's cellar.
class PartageLecteur : public Partage {
protected:
    void SetUp() override
    {
        Partage::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        administrateur = membres[0];
        lecteur = membres[1];
        if (!Outil("setfacl") || !Outil("gpasswd"))
            GTEST_SKIP() << "setfacl or gpasswd is not installed";
        // Not a writer: not of the folder's group, reading through a group of his own.
        ASSERT_TRUE(Lance("gpasswd", {"-d", lecteur, groupe}).isEmpty());
        dossier = Dossier("lecture", groupe, 03770);
        if (const QString e = Lance("setfacl", {"-m", "g:" + lecteur + ":rx,d:g:" + lecteur + ":r", dossier});
            !e.isEmpty())
            GTEST_SKIP() << "this file system keeps no access lists: " << e.toStdString();
        cave = dossier + "/cave.mdb";
        ASSERT_TRUE(QFile::copy(fichier, cave));
        ASSERT_EQ(::chown(QFile::encodeName(cave).constData(), Uid(administrateur), Gid(groupe)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(cave).constData(), 0660), 0);
    }
    QString administrateur, lecteur, cave, dossier;
};

TEST_F(Partage, EachMemberCompactsBacksUpRestoresThenEveryMemberOpensAndSaves)
{
    // A group folder with the setgid bit, as the README asks, and one without.
    for (const mode_t modeDossier : {mode_t(02770), mode_t(0770)}) {
        SCOPED_TRACE(modeDossier == 02770 ? "setgid folder" : "plain group folder");
        const QString dossier = Dossier(modeDossier == 02770 ? "setgid" : "simple", groupe, modeDossier);
        const QString cave = Cave(dossier, membres[1], groupe, 0660);
        for (const QString& membre : std::as_const(membres)) {
            SCOPED_TRACE(membre.toStdString());
            const QString e = Agit(membre, cave, "compacte,sauvegarde,restaure");
            ASSERT_TRUE(e.isEmpty()) << e.toStdString();
            // The group's and its mode, whoever owns it now; its copies too.
            for (const QString& f : {cave, cave + ".bak", dossier + "/cave-" + membre + ".MBk"}) {
                const Etat etat = EtatDe(f);
                EXPECT_EQ(etat.gid, Gid(groupe)) << f.toStdString();
                EXPECT_EQ(etat.mode, mode_t(0660)) << f.toStdString();
            }
        }
        for (const QString& membre : std::as_const(membres)) {
            const QString e = Agit(membre, cave, "enregistre");
            EXPECT_TRUE(e.isEmpty()) << membre.toStdString() << ": " << e.toStdString();
        }
        adodb::Connection c;
        c.Open(cave);
        EXPECT_EQ(c.Scalar("SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'").toInt(), 2);
        c.Close();
        // Nothing but the cellar and its copies left behind.
        EXPECT_EQ(Fichiers(dossier),
                  QStringList({"cave-" + membres[0] + ".MBk", "cave-" + membres[1] + ".MBk", "cave.mdb",
                               "cave.mdb.bak"}));
    }
}

// A member with read permission only copies the cellar, and a workgroup file
// whose "admin" has no password, into the folder, then moves each over the
// administrator's. The folder of the README (setgid and sticky bits) refuses
// both moves; with the setgid bit alone both go through, and the opening tells
// the administrator that the members of the group may replace its files.
TEST_F(Partage, AReaderCannotMoveHisCopiesOverTheCellarNorItsWorkgroupFile)
{
    const QString gabarit = Racine("gabarit.mdw");
    {
        adodb::Workgroup wg;
        wg.Open(gabarit, true);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(gabarit).constData(), 0644), 0);
    const QString administrateur = membres[0];
    const QString lecteur = membres[1];
    for (const mode_t modeDossier : {mode_t(03770), mode_t(02770)}) {
        const bool collant = modeDossier & S_ISVTX;
        SCOPED_TRACE(collant ? "the README's folder" : "setgid folder");
        const QString dossier = Dossier(collant ? "collant" : "setgid", groupe, modeDossier);
        const QString cave = Cave(dossier, administrateur, groupe, 0640);
        const QString securite = dossier + "/system.mdw";
        {
            // The administrator's, with users of its own.
            adodb::Workgroup wg;
            wg.Open(securite, true);
            wg.CreateUser("Lea", "pw");
            wg.AddMember("Lea", "Admins");
        }
        ASSERT_EQ(::chown(QFile::encodeName(securite).constData(), Uid(administrateur), Gid(groupe)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(securite).constData(), 0640), 0);
        const QByteArray empreinteCave = testsupport::fileHash(cave);
        const QByteArray empreinteSecurite = testsupport::fileHash(securite);
        const Etat etatCave = EtatDe(cave);
        const Etat etatSecurite = EtatDe(securite);

        // His copies are his, to change with any tool.
        ASSERT_TRUE(Comme(lecteur, {"cp", cave, dossier + "/copie.mdb"}));
        ASSERT_TRUE(Comme(lecteur, {"cp", gabarit, dossier + "/copie.mdw"}));
        EXPECT_EQ(Comme(lecteur, {"mv", "-f", dossier + "/copie.mdb", cave}), !collant);
        EXPECT_EQ(Comme(lecteur, {"mv", "-f", dossier + "/copie.mdw", securite}), !collant);
        if (collant) {
            EXPECT_EQ(testsupport::fileHash(cave), empreinteCave);
            EXPECT_EQ(testsupport::fileHash(securite), empreinteSecurite);
            EXPECT_EQ(EtatDe(cave), etatCave);
            EXPECT_EQ(EtatDe(securite), etatSecurite);
        } else {
            EXPECT_EQ(EtatDe(cave).uid, Uid(lecteur));
            EXPECT_EQ(testsupport::fileHash(securite), testsupport::fileHash(gabarit));
        }

        // Opened with nobody logged in: every right, an administrator's. The
        // member may still make files beside the cellar: told too.
        ui::ModalScript script;
        // In the folder without the sticky bit, the member's copy took the cellar's place: the other reads.
        const QString fichiers = "These users may only read the cellar " + cave +
                                 ", but may make files in its folder " + dossier + ": " +
                                 (collant ? lecteur : administrateur) + ".";
        if (collant)
            script.message(ui::vbOK, fichiers);
        else
            script.message(ui::vbOK, "its folder " + dossier + " may be written by the members of the group «" +
                                         groupe + "», and lacks the sticky bit",
                           [&fichiers](const ui::ModalCall& m) { EXPECT_TRUE(m.text.contains(fichiers)); });
        gFicPath = cave;
        Ouvrir_Base();
        EXPECT_EQ(gBaseOuverte, -1);
        EXPECT_TRUE(script.done());
        DB_Close();
    }
    // A folder that only the administrator's own group may write: not a word.
    const QString sien = Dossier("sien", administrateur, 02770);
    const QString cave = Cave(sien, administrateur, administrateur, 0640);
    ui::ModalScript aucun;
    gFicPath = cave;
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, -1);
}

// In the README's folder, a member who does not own the cellar may neither
// compact it nor restore a backup over it (the system would refuse to replace
// it): refused before anything is written, saying whose it is. Its owner
// does both; every member still saves in it and backs it up beside it.
TEST_F(Partage, OnlyTheOwnerOfTheCellarReplacesItInTheReadmeFolder)
{
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString cave = Cave(dossier, membres[1], groupe, 0660);
    const QByteArray empreinte = testsupport::fileHash(cave);
    const Etat avant = EtatDe(cave);
    QString e = Agit(membres[0], cave, "compacte,restaure", "proprietaire");
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);
    EXPECT_EQ(EtatDe(cave), avant);
    EXPECT_EQ(Fichiers(dossier), QStringList({"cave.mdb"}));

    e = Agit(membres[1], cave, "compacte,sauvegarde,restaure,enregistre");
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    e = Agit(membres[0], cave, "sauvegarde,enregistre");
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(EtatDe(cave), avant);
    adodb::Connection c;
    c.Open(cave);
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'").toInt(), 2);
    c.Close();
    EXPECT_EQ(Fichiers(dossier), QStringList({"cave-" + membres[0] + ".MBk", "cave-" + membres[1] + ".MBk",
                                              "cave.mdb", "cave.mdb.bak"}));
}

// A member's save cut short leaves its journal, his, in the README's folder,
// where only he may remove it: the others are told that he undoes it by
// opening the cellar, which is unchanged meanwhile; then it opens for all.
TEST_F(Partage, ASaveCutShortInTheReadmeFolderIsUndoneByTheMemberWhoMadeIt)
{
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString cave = Cave(dossier, membres[1], groupe, 0660);
    const QByteArray empreinte = testsupport::fileHash(cave);
    for (const auto& [membre, etapes, refus] : {std::tuple{membres[0], "coupe", ""},
                                                {membres[1], "ouvre", "journal"},
                                                {membres[0], "ouvre", ""},
                                                {membres[1], "ouvre", ""}}) {
        const QString e = Agit(membre, cave, etapes, refus);
        ASSERT_TRUE(e.isEmpty()) << membre.toStdString() << " " << etapes << ": " << e.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(cave + "-journal"));
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);
}

// A cellar of another group that every user may write: neither its owner nor
// its group can be kept, so nothing is written, neither it nor a copy beside it.
TEST_F(Partage, AFileThatWouldLeaveItsGroupIsLeftAsItWas)
{
    const QString dossier = Dossier("ouvert", "root", 0777);
    const QString cave = Cave(dossier, membres[1], membres[1], 0666);
    const QByteArray empreinte = testsupport::fileHash(cave);
    const Etat avant = EtatDe(cave);
    const QString e = Agit(membres[0], cave, "compacte,sauvegarde,restaure", "groupe");
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);
    EXPECT_EQ(EtatDe(cave), avant);
    EXPECT_EQ(Fichiers(dossier), QStringList({"cave.mdb"}));
}

// A save cut short in a copy of a file, its journal holding the copy's pages
// before that save (after avant): the child process dies half-way through it.
QString JournalDeCopie(const QString& copie, const QString& avant, const QString& coupe)
{
    auto ouvre = [&copie] {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(copie).constData(), &db);
        adodb::registerCollation(db);
        return db;
    };
    sqlite3* db = ouvre();
    EXPECT_EQ(sqlite3_exec(db, avant.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    testsupport::DansUnProcessus({}, [&] {
        const QString sql = "PRAGMA cache_size=1; BEGIN; " + coupe +
                            "; CREATE TABLE Coupe(x); INSERT INTO Coupe SELECT randomblob(1000) FROM (WITH "
                            "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 500) SELECT i FROM n);";
        return sqlite3_exec(ouvre(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    });
    EXPECT_GT(QFileInfo(copie + "-journal").size(), 0);
    return copie + "-journal";
}

// The file put at that place, with that owner, group and mode.
void Place(const QString& de, const QString& vers, uid_t uid, gid_t gid, mode_t mode)
{
    QFile::remove(vers);
    ASSERT_TRUE(QFile::rename(de, vers));
    ASSERT_EQ(::chown(QFile::encodeName(vers).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(vers).constData(), mode), 0);
}

int Compte(const QString& cave, const QString& sql)
{
    adodb::Connection c;
    c.Open(cave);
    const int n = c.Scalar(sql).toInt();
    c.Close();
    return n;
}

// A member who may only read the cellar changes his copy, cuts a save of it
// short and leaves its journal beside the cellar: its owner's opening plays
// nothing, says whose it is, and the file keeps every byte; a program that
// has the cellar open meets it at its next reading, told the same. The same
// journal, its owner's, is played as any save cut short; one that others may
// change is not, until only its owner may.
TEST_F(Partage, AJournalLeftByOneWhoMayNotWriteTheCellarIsNeverPlayed)
{
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString administrateur = membres[0];
    const QString lecteur = membres[1];
    const QString cave = Cave(dossier, administrateur, groupe, 0640);
    {
        adodb::Connection c;
        c.Open(cave);
        c.Execute("INSERT INTO Pays (PayLib, PayLAb, PayMaj) SELECT 'Pays ' || i, 'P' || i, '0000000000000000' FROM "
                  "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 40) SELECT i FROM n)");
    }
    const QString journal = cave + "-journal";
    const QString copie = Racine("copie.mdb");
    ASSERT_TRUE(QFile::copy(cave, copie));
    const QString sien = JournalDeCopie(copie, "UPDATE Pays SET PayLAb = '999'", "UPDATE Pays SET PayLAb = '0'");
    const QString faux = "SELECT count(*) FROM Pays WHERE PayLAb = '999'";
    const QByteArray empreinte = testsupport::fileHash(cave);
    ASSERT_EQ(Compte(cave, faux), 0);
    const int soldes = Compte(cave, "SELECT count(*) FROM Pays");
    ASSERT_GE(soldes, 40);
    const QString lecteursAvis = "These users may only read the cellar " + cave + ", but may make files in its folder";

    Place(sien, journal, Uid(lecteur), Gid(groupe), 0660);
    QString e = Dit(administrateur, cave, "ouvre-dit",
                    {Lire_Lang("MVadu19626mes", {{"|1", cave}, {"|2", journal}, {"|3", lecteur}})});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);
    EXPECT_TRUE(QFileInfo::exists(journal));

    // Met by a connection open before it came: refused at the reading, in words.
    {
        ::rename(QFile::encodeName(journal).constData(), QFile::encodeName(Racine("garde")).constData());
        adodb::Connection c;
        c.Open(cave);
        ::rename(QFile::encodeName(Racine("garde")).constData(), QFile::encodeName(journal).constData());
        vb::Error refus;
        try {
            c.Scalar("SELECT count(*) FROM Solde");
        } catch (const vb::Error& x) {
            refus = x;
        }
        const auto laisse = adodb::SideFileOf(refus);
        ASSERT_TRUE(laisse) << refus.description.toStdString();
        EXPECT_EQ(laisse->kind, adodb::SideFile::Kind::Foreign);
        EXPECT_EQ(laisse->path, journal);
        EXPECT_EQ(TexteErreurUtilisateur(refus),
                  TexteProgramme(9628, {{"|1", cave}, {"|2", journal}, {"|3", lecteur}}));
    }
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);

    // Beside a backup looked at: not copied with it.
    const QString sauvegarde = dossier + "/cave.MBk";
    ASSERT_TRUE(QFile::copy(cave, sauvegarde));
    ASSERT_TRUE(QFile::copy(journal, sauvegarde + "-journal"));
    ASSERT_EQ(::chown(QFile::encodeName(sauvegarde + "-journal").constData(), Uid(lecteur), Gid(groupe)), 0);
    e = Dit(administrateur, sauvegarde, "ouvre-dit",
            {Lire_Lang("MVadu19626mes", {{"|1", sauvegarde}, {"|2", sauvegarde + "-journal"}, {"|3", lecteur}})});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    QFile::remove(sauvegarde);
    QFile::remove(sauvegarde + "-journal");

    // Its owner's, but every user may change it.
    ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), Uid(administrateur), Gid(groupe)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0666), 0);
    e = Dit(administrateur, cave, "ouvre-dit",
            {Lire_Lang("MVadu19627mes", {{"|1", cave}, {"|2", journal}, {"|3", TexteProgramme(9624)}})});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);

    // Only its owner may change it: a save of his cut short, undone as always.
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0640), 0);
    e = Dit(administrateur, cave, "ouvre-dit",
            {"was cut short (the program or the computer stopped during it): it was undone", lecteursAvis}, true);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(Compte(cave, faux), soldes);

    // A log of another program's mode, the engine would read beside a file of the program's.
    const QString log = cave + "-wal";
    const QByteArray lu = testsupport::fileHash(cave);
    ASSERT_TRUE(QFile::copy(cave, log));
    ASSERT_EQ(::chown(QFile::encodeName(log).constData(), Uid(lecteur), Gid(groupe)), 0);
    e = Dit(administrateur, cave, "ouvre-dit",
            {Lire_Lang("MVadu19626mes", {{"|1", cave}, {"|2", log}, {"|3", lecteur}})});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), lu);
}

// A member's save cut short while another has the cellar open: the other's
// next save is refused in words, naming him, and nothing is played; he undoes
// it by opening the cellar, and the others save again.
TEST_F(Partage, AnotherMembersSaveCutShortIsToldInWordsAtTheSave)
{
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString cave = Cave(dossier, membres[1], groupe, 0660);
    const QString pret = dossier + "/pret";
    const QString go = dossier + "/go";
    QProcess ouvert;
    Demarre(ouvert, membres[1], cave, "attend-enregistre",
          Messages({TexteProgramme(9634, {{"|1", cave}, {"|2", cave + "-journal"}, {"|3", membres[0]}})})
              << "VADU_PRET=" + pret << "VADU_GO=" + go);
    for (int i = 0; i < 1200 && !QFileInfo::exists(pret) && ouvert.state() != QProcess::NotRunning; ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(pret)) << Fin(ouvert).toStdString();
    QString e = Agit(membres[0], cave, "coupe");
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    const QByteArray coupee = testsupport::fileHash(cave);
    QFile(go).open(QIODevice::WriteOnly);
    e = Fin(ouvert);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), coupee);
    for (const auto& [membre, etapes] : {std::pair{membres[0], "ouvre"}, {membres[1], "enregistre"}}) {
        e = Agit(membre, cave, etapes);
        EXPECT_TRUE(e.isEmpty()) << membre.toStdString() << " " << etapes << ": " << e.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(cave + "-journal"));
    EXPECT_EQ(Compte(cave, "SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'"), 1);
}

// A journal beside the workgroup file, left by a member who may only read
// it: named with its owner, and never a reason to open the cellar without its
// users and rights. Its owner's own save cut short is undone by him, and the
// others are told that only he may.
TEST_F(Partage, AJournalBesideTheWorkgroupFileIsNamedNeverAReasonToDoWithoutIt)
{
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString administrateur = membres[0];
    const QString lecteur = membres[1];
    const QString cave = Cave(dossier, administrateur, groupe, 0640);
    const QString securite = dossier + "/system.mdw";
    const QString copie = Racine("copie.mdw");
    for (const QString& f : {securite, copie}) {
        adodb::Workgroup wg;
        wg.Open(f, true);
    }
    ASSERT_EQ(::chown(QFile::encodeName(securite).constData(), Uid(administrateur), Gid(groupe)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(securite).constData(), 0640), 0);
    const QString journal = securite + "-journal";
    Place(JournalDeCopie(copie, {}, "DELETE FROM Account"), journal, Uid(lecteur), Gid(groupe), 0660);
    const QByteArray empreintes = testsupport::fileHash(cave) + testsupport::fileHash(securite);
    QString e = Dit(administrateur, cave, "ouvre-dit",
                    {Lire_Lang("MVadu19626mes", {{"|1", cave}, {"|2", journal}, {"|3", lecteur}})});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave) + testsupport::fileHash(securite), empreintes);

    // The administrator's: the member is told that only he undoes it; he does.
    ASSERT_EQ(::chown(QFile::encodeName(journal).constData(), Uid(administrateur), Gid(groupe)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0640), 0);
    e = Dit(lecteur, cave, "ouvre-dit",
            {Lire_Lang("MVadu19636mes", {{"|1", cave}, {"|2", securite}, {"|3", administrateur}})});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave) + testsupport::fileHash(securite), empreintes);
    e = Dit(administrateur, cave, "ouvre-dit",
            {TexteProgramme(9637, {{"|1", securite}}), "These users may only read the cellar " + cave}, true);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
}

// A lock file that a member made and that others cannot take (unreadable, a
// pipe, a link, another name of a file) refuses the opening and the
// compaction, naming its owner; nothing is done without it.
TEST_F(Partage, ALockFileThatCannotBeTakenRefusesTheOpeningAndTheCompaction)
{
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString administrateur = membres[0];
    const QString lecteur = membres[1];
    const QString cave = Cave(dossier, administrateur, groupe, 0640);
    const QString verrou = adodb::LockFileOf(cave);
    const QByteArray empreinte = testsupport::fileHash(cave);
    const QString refus = TexteProgramme(9635, {{"|1", cave}, {"|2", verrou}, {"|3", lecteur}});
    {
        QFile f(verrou);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(verrou).constData(), Uid(lecteur), Gid(groupe)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(verrou).constData(), 0), 0);
    QString e = Dit(administrateur, cave, "ouvre-dit", {refus});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    QProcess p;
    Demarre(p, administrateur, cave, "compacte-seul", Messages({refus}));
    e = Fin(p);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);

    // What even the computer's administrator does not take for a lock file.
    const QString autre = dossier + "/autre";
    ASSERT_TRUE(QFile::copy(cave, autre));
    const std::pair<const char*, std::function<int()>> faux[] = {
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(verrou).constData(), 0666); }},
        {"a link", [&] { return ::symlink(QFile::encodeName(autre).constData(), QFile::encodeName(verrou).constData()); }},
        {"another name of a file",
         [&] { return ::link(QFile::encodeName(autre).constData(), QFile::encodeName(verrou).constData()); }},
    };
    for (const auto& [nom, fait] : faux) {
        SCOPED_TRACE(nom);
        QFile::remove(verrou);
        ASSERT_EQ(fait(), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(verrou).constData(), Uid(lecteur), Gid(groupe)), 0);
        for (const bool ouvre : {true, false}) {
            vb::Error x;
            try {
                if (ouvre) {
                    adodb::Connection c;
                    c.Open(cave);
                } else {
                    adodb::AcquireExclusive(cave);
                }
            } catch (const vb::Error& err) {
                x = err;
            }
            const auto laisse = adodb::SideFileOf(x);
            ASSERT_TRUE(laisse) << x.description.toStdString();
            EXPECT_EQ(laisse->kind, adodb::SideFile::Kind::Lock);
            EXPECT_EQ(laisse->owner, lecteur);
        }
    }
    EXPECT_EQ(testsupport::fileHash(cave), empreinte);
}

// A secured cellar in the README's folder, with its owner's workgroup file
// (admin with a password, lea who writes, marc who reads), and a backup
// another member writes beside it. Each member opens the backup logged in as
// on the cellar and gets his level there, the backup read only; admin
// without a password, the program folder's, is refused. Its administrator is
// told nothing of its cellar's workgroup file; in a folder where a member put
// his own before the cellar's owner did, he is told whose it is.
TEST_F(Partage, ASecuredCellarsBackupOpensForItsOwnUsersAndNobodyElse)
{
    if (!Outil("setfacl"))
        GTEST_SKIP() << "setfacl is not installed";
    const QString proprietaire = membres[0];
    const QString ecrivain = membres[1];
    // A reader: not of the folder's group, reading through its access list.
    const QString lecteur = "vaduc" + QString::number(::getpid());
    QString e = Lance("useradd", {"--no-create-home", "--home-dir", "/nonexistent", "--shell",
                                  "/usr/sbin/nologin", "--user-group", lecteur});
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    membres << lecteur;
    // A program folder's workgroup file: admin without a password, every right.
    const QString gabarit = Racine("gabarit.mdw");
    {
        adodb::Workgroup wg;
        wg.Open(gabarit, true);
        DroitsAdmins(wg);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(gabarit).constData(), 0644), 0);
    // The cellar's folder, and one where the member copied a workgroup file of his before its owner did.
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString pris = Dossier("pris", groupe, 03770);
    for (const QString& d : {dossier, pris}) {
        e = Lance("setfacl", {"-m", "g:" + lecteur + ":rx,d:g:" + lecteur + ":r", d});
        if (!e.isEmpty())
            GTEST_SKIP() << "this file system keeps no access lists: " << e.toStdString();
    }
    const QString securite = dossier + "/system.mdw";
    {
        adodb::Workgroup wg;
        wg.Open(securite, true);
        wg.ChangePassword("admin", "", "cle-admin");
        testsupport::CompteDansGroupe(wg, "lea", "cle-lea", "Cavistes", kDroitsEcriture);
        testsupport::CompteDansGroupe(wg, "marc", "cle-marc", "Lecteurs", kDroitsLecture);
    }
    ASSERT_EQ(::chown(QFile::encodeName(securite).constData(), Uid(proprietaire), Gid(groupe)), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(securite).constData(), 0640), 0);
    ASSERT_TRUE(Comme(ecrivain, {"cp", gabarit, pris + "/system.mdw"}));
    for (const QString& d : {dossier, pris}) {
        e = Agit(ecrivain, Cave(d, proprietaire, groupe, 0660), "sauvegarde");
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    }
    const QString sauvegarde = dossier + "/cave-" + ecrivain + ".MBk";
    const QString regardee = "is a backup: it is opened to be looked at only";
    const QString refus = "Unknown user or wrong password";
    struct Cas {
        QString membre;
        QString sauvegarde;
        QString login;
        QString motDePasse;
        QString niveau;  // "": refused, the program ends at the login cancelled
        QStringList messages;
    };
    const Cas cas[] = {
        {ecrivain, sauvegarde, "lea", "cle-lea", "ECR", {regardee}},
        {lecteur, sauvegarde, "marc", "cle-marc", "LEC", {regardee}},
        {proprietaire, sauvegarde, "admin", "cle-admin", "ALL", {regardee}},
        {lecteur, sauvegarde, "admin", "", "", {refus}},
        {ecrivain, sauvegarde, "lea", "cle-marc", "", {refus}},
        {proprietaire,
         pris + "/cave-" + ecrivain + ".MBk",
         "admin",
         "",
         "ALL",
         {"The workgroup file " + pris + "/system.mdw, which keeps the users and rights of the cellar " +
              pris + "/cave.mdb, belongs to " + ecrivain + ", not to the owner of the cellar file (" +
              proprietaire + ")",
          regardee}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE((c.membre + " as " + c.login + " on " + c.sauvegarde).toStdString());
        QProcess p;
        Demarre(p, c.membre, c.sauvegarde, "regarde",
                Messages(c.messages) << "VADU_LOGIN=" + c.login + QChar(0x1f) + c.motDePasse
                                     << "VADU_NIVEAU=" + c.niveau);
        e = Fin(p);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    }
}

// The README's recipe for members who only read: an access list on the folder
// lets them enter and read, and make nothing there; the administrator is told
// nothing, the reader reads, and a writer's saves go on.
TEST_F(PartageLecteur, TheReadmesReadersReadTheCellarAndMakeNothingBesideIt)
{

    EXPECT_FALSE(Comme(lecteur, {"touch", dossier + "/x"}));
    EXPECT_TRUE(Comme(lecteur, {"cat", cave}));
    QString e = Dit(administrateur, cave, "ouvre-dit", {}, true);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    e = Agit(administrateur, cave, "enregistre");
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    e = Dit(lecteur, cave, "ouvre-dit", {Lire_Lang("MVadu10966mes", {{"|1", cave}}).left(40)}, true);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    // His own member group: refused as one who may make files there.
    ASSERT_TRUE(Lance("setfacl", {"-m", "g:" + lecteur + ":rwx", dossier}).isEmpty());
    e = Dit(administrateur, cave, "ouvre-dit",
            {"These users may only read the cellar " + cave + ", but may make files in its folder " + dossier +
             ": " + lecteur + "."},
            true);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
}

// Whether this process (the computer's administrator, who may look into every
// process) finds that user among those who hold the cellar's lock file.
bool TenuParSelonLAdministrateur(const QString& cave, uid_t uid)
{
    const std::vector<adodb::LockHolder> qui = adodb::HoldersOf(cave);
    return std::any_of(qui.begin(), qui.end(), [&](const adodb::LockHolder& h) { return h.uid == uid; });
}

// The README's folder with a member who may only read: whatever lock of the
// lock file he takes and keeps (the file left by a writer's program, as one
// he held while it quit), every writer opens the cellar and saves; the
// owner's compaction waits for nobody, refused in its own words while he
// holds it, and names him where the system does (an open file description's
// lock names no process: the administrator of the computer finds him in his
// open files, the owner is told that a program the system does not name holds
// it). His read left open on the cellar itself, or its bytes taken by open
// file description, holds every save up to the busy wait and the compaction:
// the refusals name him as far as the system does, and once he lets go the
// saves go through.
TEST_F(PartageLecteur, AReadersLocksKeepNoWriterOutAndHeIsNamed)
{
    const QString verrou = adodb::LockFileOf(cave);
    const QString compactage = Lire_Lang("Mdbvadu0687mes") + "\r\n" + cave;
    const QString lui = TexteProgramme(kTexteTenuePar, {{"|1", lecteur + " ("}}).section(u'(', 0, 0);
    const QString personne = TexteProgramme(kTexteTenuePar, {{"|1", TexteProgramme(kTexteProgrammeInnomme)}});
    int enregistres = 0;
    const struct {
        const char* sorte;
        bool nomme;  // the system names its process
    } cas[] = {{"flock-sh", true}, {"flock-ex", true}, {"posix", true}, {"ofd", false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.sorte);
        {
            QFile f(verrou);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chown(QFile::encodeName(verrou).constData(), Uid(administrateur), Gid(groupe)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(verrou).constData(), 0664), 0);
        QProcess tient;
        Tient(tient, lecteur, cave, "tient", QString::fromLatin1(c.sorte));
        EXPECT_TRUE(TenuParSelonLAdministrateur(cave, Uid(lecteur)));
        QProcess ecrit;
        Demarre(ecrit, administrateur, cave, "enregistre",
                {"VADU_SUFFIXE= " + QString::number(++enregistres)});
        QString e = Fin(ecrit);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        QProcess compacte;
        Demarre(compacte, administrateur, cave, "compacte-contient",
                Messages({compactage, c.nomme ? lui : personne}));
        e = Fin(compacte);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        e = Relache(tient, lecteur);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    }
    QString e = Agit(administrateur, cave, "compacte");
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();

    // His read left open on the cellar, or its bytes held.
    const struct {
        const char* etape;
        const char* sorte;
        bool nomme;
    } lectures[] = {{"lit-tient", "", true}, {"tient", "ofd-cave", false}};
    for (const auto& l : lectures) {
        SCOPED_TRACE(l.etape + std::string(" ") + l.sorte);
        const QString tenue = l.nomme ? lui : personne;
        QProcess lit;
        Tient(lit, lecteur, cave, l.etape, l.sorte);
        QProcess ecrit;
        Demarre(ecrit, administrateur, cave, "attend-enregistre",
                Messages({TexteProgramme(9130), tenue})
                    << "VADU_CONTIENT=1"
                    << "VADU_SUFFIXE= " + QString::number(enregistres + 1)
                    << "VADU_PRET=" + Racine("maison-" + administrateur) + "/pret"
                    << "VADU_GO=" + Racine("maison-" + administrateur) + "/pret");
        e = Fin(ecrit);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        // Nothing was being saved: the compaction says what it refused.
        QProcess compacte;
        Demarre(compacte, administrateur, cave, "compacte-contient", Messages({compactage + "\r\n" + tenue}));
        e = Fin(compacte);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        e = Relache(lit, lecteur);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        QProcess apres;
        Demarre(apres, administrateur, cave, "enregistre",
                {"VADU_SUFFIXE= " + QString::number(++enregistres)});
        e = Fin(apres);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    }
    EXPECT_EQ(Compte(cave, "SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'"), enregistres);
}

// A reader's lock whose user the system does not tell the owner: his flock
// left to a child that outlived the process that took it (the system names
// that process, gone), or held while the owner's processes see only their
// own (hidepid). Such a holder may not write, whoever he is: every writer
// opens the cellar and saves, and the compaction, refused, names an unknown
// user, never the computer's administrator, who finds the reader himself.
TEST_F(PartageLecteur, AHolderWhoseUserIsNotToldKeepsNoWriterOutAndIsNeverRoot)
{
    const QString verrou = adodb::LockFileOf(cave);
    const QString refus = Lire_Lang("Mdbvadu0687mes") + "\r\n" + cave + "\r\n" +
                          TexteProgramme(kTexteTenuePar, {{"|1", TexteProgramme(kTexteUtilisateurInconnu)}});
    const struct {
        const char* sorte;
        bool cachee;  // the owner's /proc hides the other users' processes
    } cas[] = {{"flock-orphelin", false}, {"flock-ex", true}};
    int enregistres = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.sorte);
        if (c.cachee && !ProcCacheePossible())
            GTEST_SKIP() << "no /proc hiding the other users' processes can be mounted here";
        {
            QFile f(verrou);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chown(QFile::encodeName(verrou).constData(), Uid(administrateur), Gid(groupe)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(verrou).constData(), 0664), 0);
        const bool orphelin = !c.cachee;
        QProcess tient;
        Tient(tient, lecteur, cave, "tient", QString::fromLatin1(c.sorte));
        if (orphelin) {
            // The process that took it is gone.
            const QString e = Fin(tient);
            ASSERT_TRUE(e.isEmpty()) << e.toStdString();
        }
        EXPECT_TRUE(TenuParSelonLAdministrateur(cave, Uid(lecteur)));
        procCachee = c.cachee;
        QProcess ecrit;
        Demarre(ecrit, administrateur, cave, "ouvre-dit,enregistre",
                Messages({}) << "VADU_OUVERTE=1"
                             << "VADU_SUFFIXE= " + QString::number(++enregistres));
        QString e = Fin(ecrit);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        QProcess compacte;
        Demarre(compacte, administrateur, cave, "compacte-seul", Messages({refus}));
        e = Fin(compacte);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        procCachee = false;
        if (orphelin) {
            // Its child lets go once told, before the reader's account goes.
            QFile(Racine("maison-" + lecteur) + "/go").open(QIODevice::WriteOnly);
            const int fd = ::open(QFile::encodeName(verrou).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            for (int i = 0; i < 1200 && ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++i)
                QThread::msleep(50);
            ::close(fd);
        } else {
            e = Relache(tient, lecteur);
            EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        }
    }
    EXPECT_EQ(Compte(cave, "SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'"), enregistres);
}

// A writer's save cut short, and the writer no longer one (he left the
// group): his journal is never played as it is, and never advised away; the
// owner is told how to have it played, and the cellar stays closed and as it
// was until then. Given to the owner of the cellar as told, the next opening
// plays it: the cellar holds what it held before the cut save.
TEST_F(Partage, AJournalOfAWriterWhoLeftIsPlayedOnceGivenToTheOwner)
{
    if (!Outil("gpasswd"))
        GTEST_SKIP() << "gpasswd is not installed";
    const QString dossier = Dossier("collant", groupe, 03770);
    const QString administrateur = membres[0];
    const QString parti = membres[1];
    const QString cave = Cave(dossier, administrateur, groupe, 0660);
    const int avant = Compte(cave, "SELECT count(*) FROM sqlite_schema");
    QString e = Agit(parti, cave, "coupe");
    ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    const QString journal = cave + "-journal";
    ASSERT_TRUE(QFileInfo::exists(journal));
    ASSERT_TRUE(Lance("gpasswd", {"-d", parti, groupe}).isEmpty());
    const QByteArray coupee = testsupport::fileHash(cave);

    const QString dit = Lire_Lang("MVadu19626mes", {{"|1", cave}, {"|2", journal}, {"|3", parti}});
    EXPECT_FALSE(dit.contains("rm ")) << dit.toStdString();
    EXPECT_TRUE(dit.contains("sudo chown --reference=" + cave + " " + journal)) << dit.toStdString();
    e = Dit(administrateur, cave, "ouvre-dit", {dit});
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_EQ(testsupport::fileHash(cave), coupee);
    EXPECT_TRUE(QFileInfo::exists(journal));

    // What the administrator of the computer does, as told.
    ASSERT_TRUE(Lance("chown", {"--reference=" + cave, journal}).isEmpty());
    e = Dit(administrateur, cave, "ouvre-dit",
            {"was cut short (the program or the computer stopped during it): it was undone"}, true);
    EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    EXPECT_FALSE(QFileInfo::exists(journal));
    EXPECT_EQ(Compte(cave, "SELECT count(*) FROM sqlite_schema"), avant);
    adodb::Connection c;
    c.Open(cave);
    EXPECT_EQ(c.Scalar("PRAGMA integrity_check").toString(), "ok");
}

}  // namespace
