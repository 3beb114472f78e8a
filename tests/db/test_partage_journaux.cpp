// Journals left beside a shared cellar or its workgroup file by a member who
// may not write it, and lock files others cannot take: never played, told in words.
#include "PartageBase.h"

using namespace partagetest;

namespace {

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

}  // namespace
