// The README's folder with a member who may only read: what he reads, and
// locks of his that keep no writer out.
#include "PartageBase.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace partagetest;

namespace {

// The reader's child that kept his flock told to let go (the file go), and
// waited for until the lock file is free.
void LacheOrphelin(const QString& go, const QString& verrou)
{
    QFile(go).open(QIODevice::WriteOnly);
    const int fd = ::open(QFile::encodeName(verrou).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 1200 && ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++i)
        QThread::msleep(50);
    ::close(fd);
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
        Demarre(compacte, administrateur, cave, "compacte-refuse",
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
        Demarre(compacte, administrateur, cave, "compacte-refuse", Messages({compactage + "\r\n" + tenue}));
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
        Demarre(compacte, administrateur, cave, "compacte-refuse", Messages({refus}));
        e = Fin(compacte);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        procCachee = false;
        if (orphelin) {
            // Its child lets go once told, before the reader's account goes.
            LacheOrphelin(Racine("maison-" + lecteur) + "/go", verrou);
        } else {
            e = Relache(tient, lecteur);
            EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        }
    }
    EXPECT_EQ(Compte(cave, "SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'"), enregistres);
}

// The number of the process the system names for the flock lock of that
// file (the one that took it, gone or not); 0 when none.
pid_t NommeParLeSysteme(const QString& fichier)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fichier).constData(), &st) != 0)
        return 0;
    QFile table("/proc/locks");
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino)) + ' ';
    for (const QByteArray& l : table.readAll().split('\n'))
        if (l.contains(" FLOCK ") && !l.contains("->") && l.contains(inode))
            return l.simplified().split(' ').value(4).toInt();
    return 0;
}

// A process of the computer's administrator given that number (the system
// hands out numbers again), named as asked (or as this program); 0 when the
// number could not be had.
pid_t ProcessusAuNumero(pid_t voulu, const char* nom)
{
    for (int essai = 0; essai < 200; ++essai) {
        QFile dernier("/proc/sys/kernel/ns_last_pid");
        if (!dernier.open(QIODevice::WriteOnly))
            return 0;
        dernier.write(QByteArray::number(voulu - 1));
        dernier.close();
        const pid_t p = ::fork();
        if (p == 0) {
            if (nom)
                ::prctl(PR_SET_NAME, nom);
            for (;;)
                ::pause();
        }
        if (p == voulu)
            return p;
        if (p > 0) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
    }
    return 0;
}

// A reader's flock left to a child once the process that took it is gone,
// and the number of that process given since to another program of the
// computer's administrator: the holder is still the reader's child, whom the
// owner cannot see. It keeps no writer out and is named as unknown, never as
// root. (The number given to a copy of this program is believed: an older
// release's sole use looks the same from outside.)
TEST_F(PartageLecteur, AHolderWhoseNumberWasGivenAgainIsNeitherRootNorAWriter)
{
    const QString verrou = adodb::LockFileOf(cave);
    const QString refus = Lire_Lang("Mdbvadu0687mes") + "\r\n" + cave + "\r\n" +
                          TexteProgramme(kTexteTenuePar, {{"|1", TexteProgramme(kTexteUtilisateurInconnu)}});
    const char* const noms[] = {"cron"};
    int enregistres = 0;
    for (const char* nom : noms) {
        SCOPED_TRACE(nom ? nom : "this program");
        {
            QFile f(verrou);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_EQ(::chown(QFile::encodeName(verrou).constData(), Uid(administrateur), Gid(groupe)), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(verrou).constData(), 0664), 0);
        QProcess tient;
        Tient(tient, lecteur, cave, "tient", "flock-orphelin");
        QString e = Fin(tient);
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
        const pid_t parti = NommeParLeSysteme(verrou);
        ASSERT_GT(parti, 0);
        const pid_t autre = ProcessusAuNumero(parti, nom);
        if (autre == 0)
            GTEST_SKIP() << "the system's next process number cannot be set here";
        QProcess ecrit;
        Demarre(ecrit, administrateur, cave, "ouvre-dit,enregistre",
                Messages({}) << "VADU_OUVERTE=1"
                             << "VADU_SUFFIXE= " + QString::number(++enregistres));
        e = Fin(ecrit);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        QProcess compacte;
        Demarre(compacte, administrateur, cave, "compacte-refuse", Messages({refus}));
        e = Fin(compacte);
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
        ::kill(autre, SIGKILL);
        ::waitpid(autre, nullptr, 0);
        LacheOrphelin(Racine("maison-" + lecteur) + "/go", verrou);
    }
    EXPECT_EQ(Compte(cave, "SELECT count(*) FROM Pays WHERE PayLib LIKE 'Pays de %'"), enregistres);
}

}  // namespace
