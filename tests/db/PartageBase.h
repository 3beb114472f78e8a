#pragma once
// A cellar shared by the members of a group in a folder of theirs: the
// fixtures of its tests (test_partage*.cpp), throwaway Linux users and group
// made as the administrator, and what they read of the files.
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

namespace partagetest {

using testsupport::BaseTest;

inline bool Outil(const char* nom)
{
    return !QStandardPaths::findExecutable(QLatin1String(nom), {"/usr/sbin", "/usr/bin", "/sbin", "/bin"})
                .isEmpty();
}

// Runs a command; its output when it fails.
inline QString Lance(const QString& programme, const QStringList& arguments)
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

inline Etat EtatDe(const QString& f)
{
    struct stat st {};
    if (::stat(QFile::encodeName(f).constData(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

inline std::ostream& operator<<(std::ostream& o, const Etat& e)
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

inline int Compte(const QString& cave, const QString& sql)
{
    adodb::Connection c;
    c.Open(cave);
    const int n = c.Scalar(sql).toInt();
    c.Close();
    return n;
}

}  // namespace partagetest
