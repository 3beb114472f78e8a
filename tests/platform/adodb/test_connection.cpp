#include <gtest/gtest.h>

#include "ServeurPg.h"
#include "Definitions.h"
#include "TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <atomic>
#include <csignal>
#include <functional>
#include <limits>
#include <chrono>
#include <semaphore>
#include <sqlite3.h>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/Recordset.h"
#include "platform/adodb/SideFiles.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;
using adodb::adBoolean;
using adodb::adDate;
using adodb::adDouble;
using adodb::adInteger;
using adodb::adLongVarBinary;
using adodb::adLongVarWChar;
using adodb::adVarWChar;
using adodb::Catalog;
using adodb::ColumnSpec;

namespace {

using testsupport::errorOf;

// The engine's files, opened through the layer below, statement journals counted.
struct Compteur {
    static inline sqlite3_vfs* dessous = nullptr;
    static inline int journaux = 0;  // statement journals opened as files
    static int ouvre(sqlite3_vfs*, const char* nom, sqlite3_file* f, int flags, int* sortie)
    {
        if (flags & SQLITE_OPEN_SUBJOURNAL)
            ++journaux;
        return dessous->xOpen(dessous, nom, f, flags, sortie);
    }
};

}  // namespace

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        front = dir.filePath(u"Syst.Mda"_s);
        data = dir.filePath(u"cave.mdb"_s);
        cnx.Open(front, true);
        cnx.Execute(u"CREATE TABLE Setting (k TEXT COLLATE JETTEXT PRIMARY KEY, v TEXT)"_s);
        adodb::Connection other;
        other.Open(data, true);
        other.Execute(
            u"CREATE TABLE Pays (Id INTEGER PRIMARY KEY, Nom TEXT COLLATE JETTEXT NOT NULL UNIQUE)"_s);
        other.Execute(u"INSERT INTO Pays (Nom) VALUES (?)"_s, {u"France"_s});
    }
    QTemporaryDir dir;
    QString front, data;
    adodb::Connection cnx;
};

TEST_F(ConnectionTest, OpenRefusesWhatIsNotADatabase)
{
    adodb::Connection c;
    EXPECT_EQ(errorOf([&] { c.Open(dir.filePath(u"missing.mdb"_s)); }), vb::ErrDbUnspecified);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"missing.mdb"_s)));
    QFile junk(dir.filePath(u"junk.mdb"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(errorOf([&] { c.Open(junk.fileName()); }), vb::ErrDbUnspecified);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(errorOf([&] { cnx.Attach(dir.filePath(u"missing.mdb"_s), u"data"_s); }), vb::ErrDbUnspecified);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"missing.mdb"_s)));
}

TEST_F(ConnectionTest, Pragmas)
{
    EXPECT_EQ(cnx.Scalar(u"PRAGMA foreign_keys"_s).toInt(), 1);
    EXPECT_EQ(cnx.Scalar(u"PRAGMA journal_mode"_s).toString(), u"delete"_s);
}

// The same cases on a cellar file and on a cellar on the server, their tables
// made by the catalog from one description.
class ConnectionBothEngines : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (GetParam() == std::string("PostgreSQL")) {
            VADU_EXIGE_POSTGRESQL();
            const QString base = testsupport::ServeurPg::Commun().nouvelleBase(u"cnx"_s);
            ASSERT_FALSE(base.isEmpty()) << testsupport::ServeurPg::Commun().raison().toStdString();
            cave = testsupport::AdresseCave(base);
        } else {
            cave = dir.filePath(u"cave.mdb"_s);
        }
        cnx.Open(cave, true);
        Catalog cat;
        cat.SetActiveConnection(&cnx);
        using definitions::col;
        ColumnSpec texte = col(u"t"_s, adLongVarWChar, 0, true);
        texte.allowZeroLength = true;
        cat.AppendTable({u"Setting"_s,
                         {col(u"k"_s, adVarWChar, 32), col(u"v"_s, adVarWChar, 64, true)},
                         {definitions::idx(u"SettingK"_s, {u"k"_s}, true)}});
        cat.AppendTable({u"V"_s,
                         {col(u"Id"_s, adInteger, 0, false, true), col(u"a"_s, adVarWChar, 64, true),
                          col(u"b"_s, adBoolean, 0, true), col(u"c"_s, adDouble, 0, true),
                          col(u"d"_s, adDate, 0, true), col(u"e"_s, adLongVarBinary, 0, true)},
                         {}});
        cat.AppendTable({u"T"_s, {col(u"n"_s, adInteger, 0, true), texte}, {}});
    }
    QTemporaryDir dir;
    QString cave;
    adodb::Connection cnx;
};

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionBothEngines, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& moteur) { return std::string(moteur.param); });

TEST_P(ConnectionBothEngines, BoundValuesComeBackAsTheyWent)
{
    const QString tricky = u"l'Étoile\"; DROP TABLE V; --"_s;
    EXPECT_EQ(cnx.Execute(u"INSERT INTO V (a, b, c, d, e) VALUES (?, ?, ?, ?, ?)"_s,
                          {tricky, true, 2.5, QVariant(), QByteArray("\0\1", 2)}),
              1);
    const auto rows = cnx.Query(u"SELECT a, b, c, d, e FROM V"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), tricky);
    EXPECT_EQ(rows[0][1].toInt(), -1);  // True is -1
    EXPECT_DOUBLE_EQ(rows[0][2].toDouble(), 2.5);
    EXPECT_TRUE(rows[0][3].isNull());
    EXPECT_EQ(rows[0][4].toByteArray(), QByteArray("\0\1", 2));
    EXPECT_FALSE(cnx.Scalar(u"SELECT a FROM V WHERE a = ?"_s, {u"none"_s}).isValid());
    cnx.Execute(u"INSERT INTO V (d) VALUES (?)"_s, {QDate(2000, 1, 1)});
    EXPECT_DOUBLE_EQ(cnx.Scalar(u"SELECT d FROM V WHERE Id = ?"_s, {cnx.LastInsertId()}).toDouble(), 36526.0);
}

// A recordset in the program's text order over rows whose ids are scattered
// in that order: the order's terms and the pages read by lists of ids reach
// the engine as it reads them.
TEST_P(ConnectionBothEngines, ARecordsetWalksScatteredRowsInTheProgramsOrder)
{
    const QStringList noms = {u"zèbre"_s, u"Abeille"_s, u"ÉCUREUIL"_s, u"cerf"_s, u"Daim"_s, u"buse"_s};
    cnx.BeginTrans();
    for (int tour = 0; tour < 40; ++tour) {
        for (const QString& n : noms)
            cnx.Execute(u"INSERT INTO V (a) VALUES (?)"_s, {n + QString::number(tour / 10)});
        // Rows outside the source between them.
        cnx.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                    "INSERT INTO V (b) SELECT -1 FROM n"_s);
    }
    cnx.CommitTrans();
    adodb::Recordset rs;
    rs.Open(u"SELECT * FROM V WHERE b IS NULL ORDER BY a"_s, cnx);
    QStringList lus;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        lus << rs.Fields(u"a"_s).Value().toString();
    QStringList attendus;
    for (const QString& n : noms)
        for (int tour = 0; tour < 40; ++tour)
            attendus << n + QString::number(tour / 10);
    std::stable_sort(attendus.begin(), attendus.end(),
                     [](const QString& a, const QString& b) { return adodb::jetCompare(a, b) < 0; });
    EXPECT_EQ(lus, attendus);
}

// Texts are bound from buffers the statement keeps: each value is its own,
// whatever came before it, and a statement run again from inside its own loop
// is refused without changing the values of the run in progress.
TEST_P(ConnectionBothEngines, TextsBoundInPlaceKeepTheirOwnValues)
{
    const QString longue(5000, u'é');
    const QStringList textes{u"Château Latour"_s, u"Ré"_s, QString(), u""_s, longue, u"x"_s};
    for (int i = 0; i < textes.size(); ++i)
        cnx.Execute(u"INSERT INTO T VALUES (?, ?)"_s, {i, textes[i]});
    for (int i = 0; i < textes.size(); ++i) {
        const auto r = cnx.Query(u"SELECT t, CASE WHEN t IS NULL THEN 1 ELSE 0 END FROM T WHERE n = ?"_s, {i});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0].toString(), textes[i]) << i;
        EXPECT_EQ(r[0][1].toInt(), 0) << i;  // an empty text is no Null
    }

    const QString sql = u"SELECT n FROM T WHERE t >= ? ORDER BY n"_s;
    QList<qint64> vus;
    cnx.Each(sql, {u"A"_s}, [&](const adodb::Row& r) {
        vus << r.Int(0);
        EXPECT_NE(errorOf([&] { cnx.Query(sql, {u"zzz"_s}); }), 0);
    });
    EXPECT_EQ(vus, (QList<qint64>{0, 1, 4, 5}));
}

// Rows whose values are made one at a time into the same list: each row
// has its own values (a Null after a text, a short text after a long one)
// and its own id.
TEST_P(ConnectionBothEngines, RowsMadeOneByOneAreAddedWithTheirIds)
{
    const QList<QVariantList> lignes{{QString(64, u'é'), 1.5}, {u"Ré"_s, QVariant()}, {QVariant(), -2.0}};
    std::vector<qint64> ids;
    cnx.InsertRows(u"V"_s, {u"a"_s, u"c"_s}, size_t(lignes.size()),
                   [&](size_t i, QVariantList& valeurs) {
                       EXPECT_TRUE(valeurs.isEmpty()) << i;
                       valeurs << lignes[qsizetype(i)];
                   },
                   &ids);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.back(), cnx.LastInsertId());
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto r = cnx.Query(u"SELECT a, c FROM V WHERE Id = ?"_s, {ids[i]});
        ASSERT_EQ(r.size(), 1u) << i;
        const QVariantList& l = lignes[qsizetype(i)];
        EXPECT_EQ(r[0][0].isNull(), l[0].isNull()) << i;
        EXPECT_EQ(r[0][0].toString(), l[0].toString()) << i;
        EXPECT_EQ(r[0][1].isNull(), l[1].isNull()) << i;
        EXPECT_DOUBLE_EQ(r[0][1].toDouble(), l[1].toDouble()) << i;
    }
}

// What each engine offers, asked of the open connection and, before any
// opening, of the address: the same answers.
TEST_P(ConnectionBothEngines, FeaturesAnswerForTheirEngine)
{
    const bool serveur = GetParam() == std::string("PostgreSQL");
    const struct {
        adodb::Feature f;
        bool fichier, serveur;
    } cas[] = {
        {adodb::Feature::LocalFile, true, false},
        {adodb::Feature::SharedByUsers, false, true},
        {adodb::Feature::EngineRights, false, true},
    };
    for (const auto& c : cas) {
        const bool attendu = serveur ? c.serveur : c.fichier;
        EXPECT_EQ(cnx.Has(c.f), attendu) << int(c.f);
        EXPECT_EQ(adodb::AddressHas(cave, c.f), attendu) << int(c.f);
    }
}

// An index made where none of its name is: asked twice, made once; a table
// that is not there is left alone.
TEST_P(ConnectionBothEngines, EnsureIndexMakesAMissingIndexOnce)
{
    cnx.EnsureIndex(u"T"_s, u"TParN"_s, {u"n"_s});
    cnx.EnsureIndex(u"t"_s, u"tparn"_s, {u"n"_s});
    cnx.EnsureIndex(u"Nowhere"_s, u"NowhereN"_s, {u"n"_s});
    Catalog cat;
    cat.SetActiveConnection(&cnx);
    int faits = 0;
    for (const IndexSpec& i : cat.Indexes(u"T"_s))
        if (i.name.compare(u"TParN"_s, Qt::CaseInsensitive) == 0) {
            ++faits;
            EXPECT_EQ(i.columns.size(), 1);
        }
    EXPECT_EQ(faits, 1);
}

// Where a table's numbering stands, read and moved on: never back, past its
// rows removed; at the program's largest id, no row is numbered any more.
TEST_P(ConnectionBothEngines, ANumberingMovedOnNeverGoesBackNorPastTheLargestId)
{
    const auto ajoute = [&] {
        cnx.Execute(u"INSERT INTO V (a) VALUES ('x')"_s);
        return cnx.LastInsertId();
    };
    EXPECT_EQ(cnx.Numbering(u"V"_s), 0);
    cnx.NumberPast(u"V"_s, 0);
    EXPECT_EQ(ajoute(), 1);
    EXPECT_EQ(cnx.Numbering(u"V"_s), 1);
    cnx.NumberPast(u"v"_s, 41);
    EXPECT_EQ(cnx.Numbering(u"V"_s), 41);
    EXPECT_EQ(ajoute(), 42);
    cnx.NumberPast(u"V"_s, 10);
    cnx.Execute(u"DELETE FROM V"_s);
    EXPECT_EQ(cnx.Numbering(u"V"_s), 42);
    EXPECT_EQ(ajoute(), 43);

    // The server's numbering ends there; a file's keeps the number, which its opening sets back.
    const bool serveur = GetParam() == std::string("PostgreSQL");
    for (const qint64 atteint : {adodb::kLargestId, qint64(3'000'000'000)}) {
        SCOPED_TRACE(atteint);
        cnx.NumberPast(u"V"_s, atteint);
        EXPECT_EQ(cnx.Numbering(u"V"_s), serveur ? adodb::kLargestId : atteint);
        EXPECT_NE(errorOf([&] { ajoute(); }), 0);
        EXPECT_EQ(cnx.Scalar(u"SELECT max(Id) FROM V"_s).toLongLong(), 43);
    }
}

TEST_P(ConnectionBothEngines, ErrorsCarryTheirNumbersAndFaults)
{
    EXPECT_EQ(errorOf([&] { cnx.Execute(u"SELECT * FROM Nowhere"_s); }), vb::ErrDbNoTable);
    EXPECT_EQ(errorOf([&] { cnx.Execute(u"SELEC 1"_s); }), vb::ErrDbSyntax);
    EXPECT_EQ(errorOf([&] { cnx.Execute(u"SELECT ?"_s); }), vb::ErrDbSyntax);  // value missing
    cnx.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"a"_s, u"1"_s});
    try {
        cnx.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"A "_s, u"2"_s});
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, vb::ErrDbIntegrity);
        EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::Constraint);
        EXPECT_TRUE(e.write);
    }
    // A failed statement leaves the cached statement usable.
    EXPECT_EQ(cnx.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"b"_s, u"2"_s}), 1);
    EXPECT_EQ(errorOf([&] { cnx.CommitTrans(); }), vb::ErrDbUnspecified);
    cnx.BeginTrans();
    EXPECT_EQ(errorOf([&] { cnx.BeginTrans(); }), vb::ErrDbUnspecified);
    cnx.Execute(u"UPDATE Setting SET v = ?"_s, {u"3"_s});
    cnx.RollbackTrans();
    EXPECT_FALSE(cnx.InTransaction());
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Setting WHERE v = ?"_s, {u"3"_s}).toInt(), 0);
}

TEST_F(ConnectionTest, RollbackSpansFrontAndAttachedFile)
{
    cnx.Attach(data, u"data"_s);
    EXPECT_EQ(cnx.AttachedFile(u"data"_s), QFileInfo(data).absoluteFilePath());
    cnx.BeginTrans();
    cnx.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"x"_s, u"1"_s});
    cnx.Execute(u"INSERT INTO Pays (Nom) VALUES (?)"_s, {u"Italie"_s});
    cnx.Execute(u"UPDATE Pays SET Nom = ? WHERE Nom = ?"_s, {u"FRANCE"_s, u"france"_s});
    cnx.RollbackTrans();
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Setting"_s).toInt(), 0);
    EXPECT_EQ(cnx.Scalar(u"SELECT group_concat(Nom) FROM Pays"_s).toString(), u"France"_s);

    cnx.BeginTrans();
    cnx.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"x"_s, u"1"_s});
    cnx.Execute(u"INSERT INTO Pays (Nom) VALUES (?)"_s, {u"Italie"_s});
    cnx.CommitTrans();
    cnx.Detach(u"data"_s);
    EXPECT_TRUE(cnx.AttachedFile(u"data"_s).isEmpty());
    adodb::Connection check;
    check.Open(data);
    EXPECT_EQ(check.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 2);
}

// The program's notes on itself (main.Setting) leave the change mark as it
// is; any change of the data moves it, whoever makes it, a table of that name
// in the data file included.
TEST_F(ConnectionTest, SettingsWrittenLeaveTheChangeMarkAsItIs)
{
    {
        adodb::Connection c;
        c.Open(data);
        c.Execute(u"CREATE TABLE Setting (k TEXT PRIMARY KEY, v TEXT)"_s);
    }
    cnx.Attach(data, u"data"_s);
    cnx.LeaveUnmarked(u"main"_s, u"Setting"_s);
    quint64 marque = cnx.ChangeMark();
    const auto bouge = [&] {
        const quint64 m = cnx.ChangeMark();
        const bool b = m != marque;
        marque = m;
        return b;
    };
    cnx.Execute(u"INSERT INTO main.Setting VALUES (?, ?)"_s, {u"x"_s, u"1"_s});
    cnx.Execute(u"UPDATE main.Setting SET v = ?"_s, {u"2"_s});
    cnx.BeginTrans();
    cnx.Execute(u"INSERT INTO main.Setting VALUES (?, ?)"_s, {u"y"_s, u"1"_s});
    cnx.CommitTrans();
    EXPECT_FALSE(bouge());

    cnx.Execute(u"UPDATE Pays SET Nom = ?"_s, {u"FRANCE"_s});
    EXPECT_TRUE(bouge());
    cnx.Execute(u"INSERT INTO data.Setting VALUES (?, ?)"_s, {u"x"_s, u"1"_s});
    EXPECT_TRUE(bouge());
    // A setting and a change of the data between two looks.
    cnx.Execute(u"DELETE FROM main.Setting WHERE k = ?"_s, {u"y"_s});
    cnx.Execute(u"DELETE FROM data.Setting"_s);
    EXPECT_TRUE(bouge());
    cnx.Execute(u"DELETE FROM main.Setting WHERE k = ?"_s, {u"x"_s});
    EXPECT_FALSE(bouge());

    // Another program's commits, to the data or to the settings.
    for (const QString& fichier : {data, front}) {
        adodb::Connection autre;
        autre.Open(fichier);
        autre.Execute(fichier == data ? u"INSERT INTO Pays (Nom) VALUES ('Chile')"_s
                                      : u"INSERT INTO Setting VALUES ('z', '1')"_s);
        EXPECT_TRUE(bouge()) << fichier.toStdString();
    }
}

TEST_F(ConnectionTest, BusyWriterIsReportedNotHung)
{
    adodb::Connection other;
    other.Open(front);
    other.BeginTrans();
    other.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"y"_s, u"1"_s});
    sqlite3_busy_timeout(cnx.Handle(), 50);
    EXPECT_EQ(errorOf([&] {
                  cnx.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"z"_s, u"1"_s});
              }),
              vb::ErrDbUnspecified);
    other.RollbackTrans();
}

// Another program holds the write lock a moment (a raw connection in a thread).
class VerrouTenu {
public:
    VerrouTenu(const QString& fichier, int ms)
    {
        m_fil = std::thread([this, f = QFile::encodeName(fichier), ms] {
            sqlite3* db = nullptr;
            sqlite3_open(f.constData(), &db);
            adodb::registerCollation(db);
            sqlite3_exec(db,
                         "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS Tenu (x); INSERT INTO Tenu VALUES (1)",
                         nullptr, nullptr, nullptr);
            m_tenu.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            m_libere = true;
            sqlite3_close(db);
        });
        m_tenu.acquire();
    }
    ~VerrouTenu() { m_fil.join(); }
    bool libere() const { return m_libere; }

private:
    std::atomic<bool> m_libere{false};
    std::binary_semaphore m_tenu{0};
    std::thread m_fil;
};

// A transaction that reads before it writes waits for another writer to end
// (it takes the write lock at its start), up to the busy time-out, which can
// be set; after a refusal the connection goes on.
TEST_F(ConnectionTest, TransactionsWaitForAnotherWriter)
{
    adodb::Connection c;
    c.Open(data);
    {
        VerrouTenu autre(data, 300);
        c.BeginTrans();
        EXPECT_TRUE(autre.libere());
        EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM Tenu"_s).toInt(), 1);  // what the other wrote
        c.Execute(u"INSERT INTO Pays (Nom) VALUES (?)"_s, {u"Italie"_s});
        c.CommitTrans();
    }
    EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 2);

    const int avant = adodb::BusyTimeout();
    adodb::SetBusyTimeout(100);
    adodb::Connection presse;
    presse.Open(data);
    adodb::SetBusyTimeout(avant);
    {
        VerrouTenu autre(data, 1500);
        try {
            presse.BeginTrans();
            ADD_FAILURE();
        } catch (const vb::Error& e) {
            EXPECT_TRUE(e.description.contains(u"locked"_s)) << e.description.toStdString();
        }
        EXPECT_FALSE(presse.InTransaction());
        EXPECT_FALSE(autre.libere());
    }
    presse.BeginTrans();
    presse.Execute(u"DELETE FROM Pays WHERE Nom = ?"_s, {u"Italie"_s});
    presse.CommitTrans();
    EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 1);
}

// A transaction for one table takes the write lock of that table's file
// alone, from its start: a file attached beside it that another program holds
// is neither waited for nor locked (BeginTrans waits for it once, in vain); a
// writer of its own file is waited for once, and kept out while it runs.
TEST_F(ConnectionTest, ATransactionForOneTableLocksItsFileAlone)
{
    const auto faute = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            return adodb::FaultOf(e);
        }
        return adodb::Fault::None;
    };
    const int avant = adodb::BusyTimeout();
    adodb::SetBusyTimeout(50);
    adodb::Connection c;
    c.Open(front);
    adodb::Connection ecrivain;
    ecrivain.Open(front);
    adodb::SetBusyTimeout(avant);
    c.Attach(data, u"data"_s);
    adodb::Connection autre;
    autre.Open(data);

    autre.Execute(u"BEGIN EXCLUSIVE"_s);
    quint64 attentes = adodb::LockWaits();
    EXPECT_EQ(faute([&] { c.BeginTrans(); }), adodb::Fault::Busy);
    EXPECT_EQ(adodb::LockWaits() - attentes, 1u);
    attentes = adodb::LockWaits();
    c.BeginTransFor(u"main"_s, u"Setting"_s);
    c.Execute(u"INSERT INTO main.Setting VALUES (?, ?)"_s, {u"x"_s, u"1"_s});
    c.CommitTrans();
    EXPECT_EQ(adodb::LockWaits(), attentes);
    autre.Execute(u"ROLLBACK"_s);

    c.BeginTransFor(u"main"_s, u"Setting"_s);
    EXPECT_EQ(faute([&] { ecrivain.Execute(u"INSERT INTO Setting VALUES (?, ?)"_s, {u"y"_s, u"1"_s}); }),
              adodb::Fault::Busy);
    EXPECT_NO_THROW(autre.Execute(u"BEGIN IMMEDIATE"_s));
    autre.Execute(u"ROLLBACK"_s);
    c.CommitTrans();

    ecrivain.Execute(u"BEGIN IMMEDIATE"_s);
    attentes = adodb::LockWaits();
    EXPECT_EQ(faute([&] { c.BeginTransFor(u"main"_s, u"Setting"_s); }), adodb::Fault::Busy);
    EXPECT_EQ(adodb::LockWaits() - attentes, 1u);
    EXPECT_FALSE(c.InTransaction());
    ecrivain.Execute(u"ROLLBACK"_s);
    EXPECT_EQ(c.Scalar(u"SELECT group_concat(k) FROM Setting"_s).toString(), u"x"_s);
}

// A cellar on a file system mounted read only: its transactions read, and a
// write is refused as the engine's read-only condition.
TEST_F(ConnectionTest, TransactionsOnAReadOnlyFileRead)
{
    const QString lecture = dir.filePath(u"lecture"_s);
    testsupport::DisquePlein disque(lecture, 1 << 20);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    QFile::copy(data, lecture + u"/cave.mdb"_s);
    if (QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro"_s, lecture}) != 0)
        GTEST_SKIP() << "the file system cannot be made read only here";
    for (const bool uneTable : {false, true}) {
        SCOPED_TRACE(uneTable ? "for one table" : "for all");
        adodb::Connection c;
        c.Open(lecture + u"/cave.mdb"_s);
        if (uneTable)
            c.BeginTransFor(u"main"_s, u"Pays"_s);
        else
            c.BeginTrans();
        EXPECT_TRUE(c.InTransaction());
        EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 1);
        try {
            c.Execute(u"INSERT INTO Pays (Nom) VALUES (?)"_s, {u"Italie"_s});
            ADD_FAILURE();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.lastDllError & 0xFF, SQLITE_READONLY);
        }
        c.RollbackTrans();
    }
    QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,rw"_s, lecture});
}

// Each file a connection has open (attached ones too) is marked in use for
// the other instances until the last connection on it lets it go.
TEST_F(ConnectionTest, FilesInUseAreMarkedUntilTheLastCloses)
{
    const QString verrouData = adodb::LockFileOf(data);
    EXPECT_EQ(verrouData, dir.filePath(u".cave.mdb.lock"_s));
    EXPECT_FALSE(QFileInfo::exists(verrouData));
    EXPECT_TRUE(adodb::AcquireExclusive(data));
    {
        // While held, this process's own connections still open it.
        adodb::Connection c;
        c.Open(data);
        EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(verrouData));
    adodb::ReleaseExclusive(data);
    EXPECT_FALSE(QFileInfo::exists(verrouData));

    cnx.Attach(data, u"data"_s);
    EXPECT_TRUE(QFileInfo::exists(verrouData));
    EXPECT_FALSE(adodb::AcquireExclusive(data));
    EXPECT_FALSE(adodb::AcquireExclusive(front));
    cnx.Detach(u"data"_s);
    EXPECT_FALSE(QFileInfo::exists(verrouData));
    EXPECT_TRUE(adodb::AcquireExclusive(data));
    adodb::ReleaseExclusive(data);
    cnx.Close();
    EXPECT_TRUE(adodb::AcquireExclusive(front));
    adodb::ReleaseExclusive(front);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({u"cave.mdb"_s, u"Syst.Mda"_s}));
}

// A lock the system's table of locks names no living process for (an open
// file description's; a flock whose taker is gone) is found, with its user, in
// the open files of the process that keeps it: here a child the taker left it
// to.
TEST_F(ConnectionTest, ALocksHolderTheTableDoesNotNameIsFoundInHisOpenFiles)
{
    QFile comm(u"/proc/self/comm"_s);
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString programme = QString::fromLocal8Bit(comm.readAll().trimmed());
    for (const bool parFlock : {false, true}) {
        SCOPED_TRACE(parFlock ? "flock" : "open file description");
        const QByteArray fichier = QFile::encodeName(dir.filePath(parFlock ? u"flock"_s : u"ofd"_s));
        QFile(QFile::decodeName(fichier)).open(QIODevice::WriteOnly);
        int dit[2], fin[2];
        ASSERT_EQ(::pipe(dit), 0);
        ASSERT_EQ(::pipe(fin), 0);
        const pid_t preneur = ::fork();
        ASSERT_GE(preneur, 0);
        if (preneur == 0) {
            // Takes it, leaves it to a child that tells its number and keeps it
            // until the tube closes, and is gone.
            ::close(dit[0]);
            ::close(fin[1]);
            const int fd = ::open(fichier.constData(), O_RDONLY);
            struct flock l {};
            l.l_type = F_RDLCK;
            l.l_whence = SEEK_SET;
            l.l_start = 1;
            l.l_len = 1;
            if (fd < 0 || (parFlock ? ::flock(fd, LOCK_SH) : ::fcntl(fd, F_OFD_SETLK, &l)) != 0)
                ::_exit(1);
            const pid_t tenant = ::fork();
            if (tenant == 0) {
                const pid_t moi = ::getpid();
                char c;
                if (::write(dit[1], &moi, sizeof moi) == sizeof moi)
                    while (::read(fin[0], &c, 1) > 0) {
                    }
                ::_exit(0);
            }
            ::_exit(tenant > 0 ? 0 : 1);
        }
        ::close(dit[1]);
        ::close(fin[0]);
        pid_t tenant = 0;
        EXPECT_EQ(::read(dit[0], &tenant, sizeof tenant), ssize_t(sizeof tenant));
        int statut = 0;
        ASSERT_EQ(::waitpid(preneur, &statut, 0), preneur);
        EXPECT_EQ(statut, 0);
        const std::vector<adodb::LockHolder> qui =
            adodb::LockHolders(QFile::decodeName(fichier), 1, 1, parFlock);
        ::close(fin[1]);
        ::close(dit[0]);
        ASSERT_EQ(qui.size(), 1u);
        EXPECT_EQ(qui[0].pid, tenant);
        EXPECT_EQ(qui[0].uid, std::optional<uid_t>(::geteuid()));
        EXPECT_EQ(qui[0].user, adodb::UserName(::geteuid()));
        EXPECT_EQ(qui[0].program, programme);
    }
}

// The whole-file lock of the lock file held alone is an older release's sole
// use only when this program holds it: another program keeping that lock (a
// process that got the number of a holder gone, a tool that took it) keeps
// no writer out.
TEST_F(ConnectionTest, AnOlderReleasesSoleUseIsThisProgramsLockNoOthers)
{
    const QByteArray verrou = QFile::encodeName(adodb::LockFileOf(data));
    const int attente = adodb::BusyTimeout();
    adodb::SetBusyTimeout(200);
    for (const bool ceProgramme : {true, false}) {
        SCOPED_TRACE(ceProgramme ? "this program" : "another program");
        int dit[2];
        ASSERT_EQ(::pipe(dit), 0);
        const pid_t tenant = ::fork();
        ASSERT_GE(tenant, 0);
        if (tenant == 0) {
            ::close(dit[0]);
            const int fd = ::open(verrou.constData(), O_RDWR | O_CREAT, 0664);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            if (ceProgramme) {
                (void)!::write(dit[1], "x", 1);
                ::pause();
            }
            // The lock kept by another program, under the same number.
            ::fcntl(dit[1], F_SETFD, FD_CLOEXEC);
            (void)!::write(dit[1], "x", 1);
            ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(1);
        }
        ::close(dit[1]);
        char prevenu = 0;
        ASSERT_EQ(::read(dit[0], &prevenu, 1), 1);
        ::close(dit[0]);
        // The other program is the one that runs under that number now.
        for (int i = 0; i < 200; ++i) {
            QFile nom(u"/proc/%1/comm"_s.arg(tenant));
            if (!ceProgramme && nom.open(QIODevice::ReadOnly) && nom.readAll().trimmed() == "sleep")
                break;
            QThread::msleep(10);
        }
        adodb::Connection c;
        adodb::Fault faute = adodb::Fault::None;
        try {
            c.Open(data);
        } catch (const vb::Error& e) {
            faute = adodb::FaultOf(e);
        }
        EXPECT_EQ(faute, ceProgramme ? adodb::Fault::Busy : adodb::Fault::None);
        ::kill(tenant, SIGKILL);
        ::waitpid(tenant, nullptr, 0);
    }
    adodb::SetBusyTimeout(attente);
}

// Holders as a sentence names them: each once; one whose user is not known
// in the words given, his program after it where the system shows it; a lock
// no process is named for only when nobody else is. An error carries them
// as they are named.
TEST(LockHolders, AreNamedEachOnceAndThoseTheSystemDoesNotTellInTheWordsGiven)
{
    const adodb::LockHolder lea{12, 1000, u"lea"_s, u"vadu"_s};
    const adodb::LockHolder parti{13, std::nullopt, {}, {}};
    const adodb::LockHolder cache{14, std::nullopt, {}, u"sqlite3"_s};
    const adodb::LockHolder aucun{0, std::nullopt, {}, {}};
    const struct {
        std::vector<adodb::LockHolder> qui;
        QString dit;
    } cas[] = {
        {{lea, lea}, u"lea (vadu)"_s},
        {{parti, parti}, u"unknown"_s},
        {{cache, lea}, u"unknown (sqlite3), lea (vadu)"_s},
        {{aucun, aucun}, u"unnamed"_s},
        {{aucun, parti}, u"unknown"_s},
        {{}, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.dit.toStdString());
        EXPECT_EQ(adodb::HoldersNamed(c.qui, u"unknown"_s, u"unnamed"_s), c.dit);
        EXPECT_EQ(
            adodb::HoldersNamed(adodb::HoldersIn(adodb::HolderValues(c.qui)), u"unknown"_s, u"unnamed"_s),
            c.dit);
    }
}

// A disk that filled up is the run time's "Disk full", whatever step met it.
// Inside a transaction, a row written to a table with the number guards has
// its changed pages journaled for itself, in case its statement must be
// undone: that journal stays in memory. Moved to a file, it would stay one
// for the rest of the transaction, each later row writing its pages there.
TEST_F(ConnectionTest, AGuardedTablesRowsKeepTheirOwnJournalInMemory)
{
    Compteur::dessous = sqlite3_vfs_find(nullptr);
    sqlite3_vfs compteur = *Compteur::dessous;
    compteur.zName = "compteur-journaux";
    compteur.pNext = nullptr;
    compteur.xOpen = Compteur::ouvre;
    ASSERT_EQ(sqlite3_vfs_register(&compteur, 1), SQLITE_OK);
    {
        adodb::Connection c;
        c.Open(data);
        // A price, guarded, and twenty indexed columns: each row changes more
        // pages than the engine keeps in memory by itself (64 KiB).
        adodb::TableSpec t{u"Lignes"_s, {definitions::col(u"Prix"_s, adDouble)}, {}};
        QStringList colonnes{u"Prix"_s}, valeurs{u"?"_s};
        for (int i = 0; i < 20; ++i) {
            const QString n = u"C%1"_s.arg(i);
            t.columns.push_back(definitions::col(n, adInteger));
            t.indexes.push_back(definitions::idx(u"Ix"_s + n, {n}, false));
            colonnes << n;
            valeurs << u"?"_s;
        }
        Catalog cat;
        cat.SetActiveConnection(&c);
        cat.AppendTable(t);
        c.BeginTrans();
        for (int ligne = 0; ligne < 200; ++ligne) {
            QVariantList v{12.5};
            for (int i = 0; i < 20; ++i)
                v << ligne * 20 + i;
            c.Execute(u"INSERT INTO Lignes (%1) VALUES (%2)"_s.arg(colonnes.join(u','), valeurs.join(u',')), v);
        }
        c.CommitTrans();
        EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM Lignes"_s).toInt(), 200);
        EXPECT_EQ(c.Scalar(u"SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'Lignes'"_s)
                      .toInt(),
                  2);
        c.Close();
    }
    sqlite3_vfs_register(Compteur::dessous, 1);
    sqlite3_vfs_unregister(&compteur);
    EXPECT_EQ(Compteur::journaux, 0);
}

TEST_F(ConnectionTest, AFullDiskIsErrorSixtyOne)
{
    cnx.Execute(u"CREATE TABLE Gros (x BLOB)"_s);
    cnx.Scalar(u"PRAGMA max_page_count="_s + QString::number(cnx.Scalar(u"PRAGMA page_count"_s).toInt()));
    try {
        cnx.Execute(u"INSERT INTO Gros VALUES (zeroblob(100000))"_s);
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 61);
        EXPECT_EQ(e.lastDllError & 0xFF, SQLITE_FULL);
    }
}

// A row the engine would number past the program's ids (a Long), or has no
// number left for: refused as such, whatever the statement, and nothing of it
// kept; the transaction that made one never commits. The largest id is given.
TEST_F(ConnectionTest, ARowLeftWithoutAnIdIsRefusedAsSuchAndNeverCommitted)
{
    adodb::Connection c;
    c.Open(data);
    c.Execute(u"CREATE TABLE Lot (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nom TEXT)"_s);
    c.Execute(u"INSERT INTO Lot (Nom) VALUES ('premier')"_s);
    const auto numerote = [&](qint64 seq) {
        c.Execute(u"UPDATE sqlite_sequence SET seq = ? WHERE name = 'Lot'"_s, {seq});
    };
    numerote(adodb::kLargestId - 1);
    c.Execute(u"INSERT INTO Lot (Nom) VALUES ('dernier')"_s);
    EXPECT_EQ(c.LastInsertId(), adodb::kLargestId);
    const auto refus = [](const std::function<void()>& f, qint64 atteint) {
        try {
            f();
            ADD_FAILURE() << "saved";
        } catch (const vb::Error& e) {
            EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::NumberingFull) << e.description.toStdString();
            EXPECT_NE(e.number, vb::ErrDiskFull);
            EXPECT_TRUE(e.write);
            EXPECT_EQ(e.values, QStringList({u"Lot"_s, QString::number(atteint)}));
        }
    };
    const qint64 fin = std::numeric_limits<qint64>::max();
    for (const qint64 seq : {adodb::kLargestId, qint64(3'000'000'000), fin}) {
        SCOPED_TRACE(seq);
        numerote(seq);
        refus([&] { c.Execute(u"INSERT INTO Lot (Nom) VALUES ('de trop')"_s); }, seq);
        refus([&] { c.Execute(u"INSERT INTO Lot (Nom) SELECT Nom FROM Lot"_s); }, seq);
        adodb::Recordset rs;
        rs.Open(u"Lot"_s, c);
        rs.AddNew();
        rs.Fields(u"Nom"_s).SetValue(u"de trop"_s);
        refus([&] { rs.Update(); }, seq);
        rs.CancelUpdate();
        rs.Close();
        EXPECT_EQ(c.Scalar(u"SELECT seq FROM sqlite_sequence WHERE name = 'Lot'"_s).toLongLong(), seq);
    }
    // Inside a transaction the caller goes on: its commit is refused, and nothing of it kept.
    numerote(adodb::kLargestId);
    c.BeginTrans();
    c.Execute(u"UPDATE Lot SET Nom = 'changé'"_s);
    refus([&] { c.Execute(u"INSERT INTO Lot (Nom) VALUES ('de trop')"_s); }, adodb::kLargestId);
    c.Execute(u"UPDATE Lot SET Nom = 'encore'"_s);
    refus([&] { c.CommitTrans(); }, adodb::kLargestId);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(c.Scalar(u"SELECT group_concat(Nom, ',') FROM Lot"_s).toString(), u"premier,dernier"_s);
    // With room again, the next transaction commits as usual.
    c.Execute(u"DELETE FROM Lot WHERE Nom = 'dernier'"_s);
    numerote(5);
    c.BeginTrans();
    c.Execute(u"INSERT INTO Lot (Nom) VALUES ('suivant')"_s);
    c.CommitTrans();
    EXPECT_EQ(c.Scalar(u"SELECT max(Id) FROM Lot"_s).toInt(), 6);
    // A disk really full stays one.
    c.Scalar(u"PRAGMA max_page_count="_s + QString::number(c.Scalar(u"PRAGMA page_count"_s).toInt()));
    try {
        c.Execute(u"INSERT INTO Lot (Nom) VALUES (zeroblob(100000))"_s);
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::DiskFull);
        EXPECT_EQ(e.number, vb::ErrDiskFull);
    }
}

// The guard sees every write, whatever its form, before it reaches the file.
TEST_F(ConnectionTest, WriteGuardRefusesBeforeTheFileIsTouched)
{
    cnx.Attach(data, u"data"_s);
    const QVariant prepared = cnx.Scalar(u"SELECT count(*) FROM data.Pays"_s);
    // Prepared before the guard: it is checked again all the same.
    cnx.Execute(u"UPDATE data.Pays SET Nom = Nom WHERE 0"_s);
    struct Seen {
        adodb::WriteKind kind;
        QString schema, table;
    };
    std::vector<Seen> seen;
    cnx.SetWriteGuard([&](adodb::WriteKind k, const QString& schema, const QString& table) {
        seen.push_back({k, schema, table});
        return schema != u"data"_s;
    });
    EXPECT_TRUE(cnx.HasWriteGuard());
    cnx.Close();
    cnx.Open(front);
    EXPECT_FALSE(cnx.HasWriteGuard());
    cnx.Attach(data, u"data"_s);
    cnx.SetWriteGuard([&](adodb::WriteKind k, const QString& schema, const QString& table) {
        seen.push_back({k, schema, table});
        return schema != u"data"_s;
    });
    const QByteArray before = testsupport::fileHash(data);
    struct Case {
        QString sql;
        adodb::WriteKind kind;
        QString table;
    };
    const Case refused[] = {
        {u"INSERT INTO data.Pays (Nom) VALUES ('Italie')"_s, adodb::WriteKind::Insert, u"Pays"_s},
        {u"UPDATE Pays SET Nom = 'Spain'"_s, adodb::WriteKind::Update, u"Pays"_s},
        {u"DELETE FROM data.Pays"_s, adodb::WriteKind::Delete, u"Pays"_s},
        {u"UPDATE data.Pays SET Nom = Nom WHERE 0"_s, adodb::WriteKind::Update, u"Pays"_s},
        {u"CREATE TABLE data.T (a)"_s, adodb::WriteKind::Design, u"T"_s},
        {u"CREATE INDEX data.PaysNom2 ON Pays (Nom)"_s, adodb::WriteKind::Design, u"Pays"_s},
        {u"ALTER TABLE data.Pays ADD COLUMN X TEXT"_s, adodb::WriteKind::Design, u"Pays"_s},
        {u"DROP TABLE data.Pays"_s, adodb::WriteKind::Design, u"Pays"_s},
    };
    for (const Case& c : refused) {
        seen.clear();
        try {
            cnx.Execute(c.sql);
            ADD_FAILURE() << c.sql.toStdString() << " was let through";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, vb::ErrDbPermission) << c.sql.toStdString();
            EXPECT_EQ(e.lastDllError & 0xFF, SQLITE_AUTH) << c.sql.toStdString();
            EXPECT_TRUE(e.write) << c.sql.toStdString();
        }
        const bool named = std::any_of(seen.begin(), seen.end(), [&c](const Seen& v) {
            return v.kind == c.kind && v.schema == u"data"_s && v.table == c.table;
        });
        EXPECT_TRUE(named) << c.sql.toStdString();
    }
    // Also inside a transaction, and through a statement kept by a recordset's handle.
    cnx.BeginTrans();
    EXPECT_EQ(errorOf([&] { cnx.Execute(u"INSERT INTO Pays (Nom) VALUES ('Chili')"_s); }), vb::ErrDbPermission);
    cnx.RollbackTrans();
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(cnx.Handle(), "DELETE FROM data.Pays", -1, &s, nullptr), SQLITE_AUTH);
    sqlite3_finalize(s);
    // Reads, the front database and temporary tables go on.
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM data.Pays"_s), prepared);
    cnx.Execute(u"INSERT INTO main.Setting (k, v) VALUES ('a', 'b')"_s);
    cnx.Execute(u"CREATE TEMP TABLE W (a)"_s);
    cnx.Execute(u"INSERT INTO W VALUES (1)"_s);
    EXPECT_EQ(testsupport::fileHash(data), before);
    // Without the guard the same statements write again.
    cnx.SetWriteGuard(nullptr);
    EXPECT_EQ(cnx.Execute(u"INSERT INTO data.Pays (Nom) VALUES ('Italie')"_s), 1);
    EXPECT_NE(testsupport::fileHash(data), before);
}

// The engine's failures reach the program as faults every engine shares,
// from the connection's statements and from the recordset's alike.
TEST_F(ConnectionTest, EngineFailuresCarryTheirFault)
{
    cnx.Attach(data, u"data"_s);
    const auto faultOf = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            return adodb::FaultOf(e);
        }
        return adodb::Fault::None;
    };
    EXPECT_EQ(faultOf([&] { cnx.Execute(u"INSERT INTO Pays (Nom) VALUES ('FRANCE')"_s); }),
              adodb::Fault::Constraint);
    {
        adodb::Recordset rs;
        rs.Open(u"Pays"_s, cnx);
        rs.AddNew();
        rs.Fields(u"Nom"_s).SetValue(u"france "_s);
        try {
            rs.Update();
            ADD_FAILURE();
        } catch (const vb::Error& e) {
            EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::Constraint);
            EXPECT_EQ(e.source, u"adodb.Recordset"_s);
            EXPECT_TRUE(e.write);
        }
    }
    // Another connection holds the write lock past the busy time-out.
    {
        const int avant = adodb::BusyTimeout();
        adodb::SetBusyTimeout(50);
        adodb::Connection autre;
        autre.Open(data);
        autre.BeginTrans();
        adodb::Connection c;
        c.Open(data);
        EXPECT_EQ(faultOf([&] { c.BeginTrans(); }), adodb::Fault::Busy);
        autre.RollbackTrans();
        adodb::SetBusyTimeout(avant);
    }
    cnx.Execute(u"PRAGMA query_only = 1"_s);
    EXPECT_EQ(faultOf([&] { cnx.Execute(u"DELETE FROM Pays"_s); }), adodb::Fault::ReadOnly);
    cnx.Execute(u"PRAGMA query_only = 0"_s);
    cnx.SetWriteGuard([](adodb::WriteKind, const QString&, const QString&) { return false; });
    EXPECT_EQ(faultOf([&] { cnx.Execute(u"DELETE FROM Pays"_s); }), adodb::Fault::Denied);
    cnx.SetWriteGuard({});
    cnx.Execute(u"CREATE TABLE Gros (x BLOB)"_s);
    cnx.Scalar(u"PRAGMA max_page_count="_s + QString::number(cnx.Scalar(u"PRAGMA page_count"_s).toInt()));
    EXPECT_EQ(faultOf([&] { cnx.Execute(u"INSERT INTO Gros VALUES (zeroblob(100000))"_s); }),
              adodb::Fault::DiskFull);
    adodb::Connection c;
    EXPECT_EQ(faultOf([&] { c.Open(dir.filePath(u"nowhere/cave.mdb"_s), true); }), adodb::Fault::NotFound);
    QFile junk(dir.filePath(u"junk.mdb"_s));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(faultOf([&] { c.Open(junk.fileName()); }), adodb::Fault::Damaged);
    // An error that is not the layer's has none.
    EXPECT_EQ(adodb::FaultOf(vb::Error(61, u"Disk full"_s, u"vadu"_s)), adodb::Fault::None);
}

// A backup copies the open database whole, saying how far it has gone; the
// raw bytes of the file read through the connection are the file's.
TEST_F(ConnectionTest, BackupAndRawBytesGoThroughTheConnection)
{
    adodb::Connection c;
    c.Open(data);
    c.Execute(u"CREATE TABLE Gros (x BLOB)"_s);
    c.BeginTrans();
    for (int i = 0; i < 400; ++i)
        c.Execute(u"INSERT INTO Gros VALUES (zeroblob(8000))"_s);
    c.CommitTrans();
    const QString copie = dir.filePath(u"copie.mdb"_s);
    QFile(copie).open(QIODevice::WriteOnly);
    qint64 fait = 0, total = 0;
    int appels = 0;
    c.BackupTo(copie, [&](qint64 f, qint64 t) {
        EXPECT_GE(f, fait);
        fait = f;
        total = t;
        ++appels;
    });
    EXPECT_GT(appels, 0);
    EXPECT_LE(fait, total);
    EXPECT_EQ(total, QFileInfo(data).size());
    {
        adodb::Connection lue;
        lue.Open(copie);
        EXPECT_EQ(lue.Scalar(u"SELECT count(*) FROM Gros"_s).toInt(), 400);
        EXPECT_EQ(lue.Scalar(u"SELECT Nom FROM Pays"_s).toString(), u"France"_s);
    }
    const qint64 taille = c.FileSize();
    ASSERT_EQ(taille, QFileInfo(data).size());
    QByteArray octets(int(taille), '\0');
    ASSERT_TRUE(c.ReadFile(0, octets.data(), int(taille)));
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(octets, f.readAll());
    EXPECT_FALSE(c.ReadFile(taille, octets.data(), 16));
    // A copy that cannot be made says so, as the copy's failure.
    try {
        c.BackupTo(dir.filePath(u"nowhere/copie.mdb"_s), {});
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_TRUE(e.write);
    }
}
