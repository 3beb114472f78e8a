// A cellar shared by the members of a group in a folder of theirs: whatever one
// of them does to it (a compaction, a backup beside it, a restore over it), it
// stays the group's, and every member opens it and saves in it afterwards. A
// user who could only take it from its group is refused before anything is
// written. Throwaway Linux users and group, made as the administrator (the
// tests skip otherwise); each member acts in a process of his own.
#include "PartageBase.h"

using namespace partagetest;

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
        } else if (etape == u"compacte-refuse") {
            // The cellar alone, refused in a message (no error), whose sentence holds each text given.
            ui::ModalScript script;
            QString texte;
            script.message(ui::vbOK, {}, [&](const ui::ModalCall& m) { texte = m.text; });
            EXPECT_FALSE(CompacteDB(cave, true));
            EXPECT_TRUE(script.done());
            for (const QString& m : Attendus())
                EXPECT_TRUE(texte.contains(m)) << texte.toStdString() << " lacks " << m.toStdString();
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
