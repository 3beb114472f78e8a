// Hostile and damaged cellars: each is refused or repaired with the program's
// own message before its tables are read, and stays as it was unless the user
// agreed to a repair.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <functional>
#include <limits>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Entree.h"
#include "platform/adodb/Collation.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

using testsupport::BaseTest;

namespace {

// SQL run straight on a file as another program would: keys off, the
// schema writable, the program's collation known.
void ModifieConfiance(const QString& chemin, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin).constData(), &db), SQLITE_OK);
    adodb::registerCollation(db);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

QString Q(const QString& nom)
{
    return u'"' + nom + u'"';
}

// A number column made to hold NULL: its NOT NULL taken out of the stored schema.
QString SansNotNull(const QString& table, const QString& colonne)
{
    return QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, '%1 INTEGER NOT "
                          "NULL', '%1 INTEGER') WHERE name = '%2'; UPDATE sqlite_schema SET sql = replace(sql, "
                          "'%1 DOUBLE NOT NULL', '%1 DOUBLE') WHERE name = '%2'; PRAGMA writable_schema=OFF;")
        .arg(Q(colonne), table);
}

// Another program first takes away what keeps a table's numbers in range.
QString SansGardes(const QString& table)
{
    return QStringLiteral("DROP TRIGGER IF EXISTS vadu_fini_%1_ins; DROP TRIGGER IF EXISTS vadu_fini_%1_maj; ")
        .arg(table);
}

// An object written straight into the schema, under a name the engine keeps for itself.
QString Cache(const QString& type, const QString& nom, const QString& table, const QString& sql)
{
    return QStringLiteral("PRAGMA writable_schema=ON; INSERT INTO sqlite_schema VALUES ('%1', '%2', '%3', 0, '%4'); "
                          "PRAGMA writable_schema=OFF;")
        .arg(type, nom, table, sql);
}
const QString kDeclencheurCache =
    QStringLiteral("CREATE TRIGGER sqlite_h5 AFTER UPDATE ON Solde BEGIN UPDATE Solde SET QtéCnt = 0; END");

struct CasConfiance {
    std::string nom;
    QString sql;      // run on the file before the opening
    QString message;  // part of the refusal
    QString suite;    // run next through a connection of its own (after a schema change)
};

std::vector<CasConfiance> CasHostiles()
{
    std::vector<CasConfiance> cas;
    const QString boucle =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n");
    for (const db::TableDef& t : db::tableDefs()) {
        if (t.frontTable)
            continue;
        const std::string n = t.name.toStdString();
        // The four tables that make a cellar: without them it is none.
        const bool coeur = QStringList{"Client", "Pays", "Cru", "Solde"}.contains(t.name);
        cas.push_back(CasConfiance{"view in place of " + n,
                                   QStringLiteral("ALTER TABLE %1 RENAME TO %2; CREATE VIEW %1 AS %3")
                                       .arg(Q(t.name), Q(t.name + "_x"), boucle),
                                   coeur ? QStringLiteral("is not a cellar of this program")
                                         : "holds views that this program did not make (" + t.name + ")",
                                   {}});
        cas.push_back(CasConfiance{
            "stamp column dropped from " + n,
            QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Q(t.name), Q(t.stampColumn())),
            "is damaged and was not opened: the column " + t.name + "." + t.stampColumn() + " is missing",
            {}});
        cas.push_back(CasConfiance{
            "foreign trigger on " + n,
            QStringLiteral("CREATE TRIGGER piege_%1 AFTER INSERT ON %2 BEGIN DELETE FROM Sortie; END")
                .arg(t.abbrev, Q(t.name)),
            "holds triggers that this program did not make (piege_" + t.abbrev + ")",
            {}});
    }
    cas.push_back(CasConfiance{"Sortie.PrixUE dropped",
                               SansGardes(QStringLiteral("Sortie")) + "ALTER TABLE Sortie DROP COLUMN PrixUE",
                               "the column Sortie.PrixUE is missing",
                               {}});
    cas.push_back(CasConfiance{"Solde.Avant dropped",
                               "ALTER TABLE Solde DROP COLUMN Avant",
                               "the column Solde.Avant is missing",
                               {}});
    cas.push_back(CasConfiance{"a view beside the tables",
                               "CREATE VIEW Fou AS SELECT * FROM Fournisseur",
                               "holds views that this program did not make (Fou)",
                               {}});
    // The engine refuses to make them, but loads and runs them from a file written by hand.
    cas.push_back(CasConfiance{"a view under the engine's prefix",
                               Cache("view", "sqlite_v", "sqlite_v",
                                     "CREATE VIEW sqlite_v AS SELECT * FROM Fournisseur"),
                               "holds views that this program did not make (sqlite_v)",
                               {}});
    cas.push_back(CasConfiance{"a trigger under the engine's prefix",
                               Cache("trigger", "sqlite_h5", "Solde", kDeclencheurCache),
                               "holds triggers that this program did not make (sqlite_h5)",
                               {}});
    cas.push_back(CasConfiance{
        "a required column unknown to the program",
        "ALTER TABLE Titre ADD COLUMN Secret INTEGER NOT NULL DEFAULT 1; "
        "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, 'NOT NULL DEFAULT 1', "
        "'NOT NULL') WHERE name = 'Titre'; PRAGMA writable_schema=OFF;",
        "the column Titre.Secret is required but unknown to this program",
        {}});
    cas.push_back(CasConfiance{
        "a row id that is not the rowid",
        "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, '\"Tit_Id\" INTEGER "
        "PRIMARY KEY AUTOINCREMENT', '\"Tit_Id\" INTEGER NOT NULL') WHERE name = 'Titre'; "
        "PRAGMA writable_schema=OFF;",
        "the column Titre.Tit_Id is not of its type",
        {}});
    cas.push_back(CasConfiance{"a column of another type",
                               "ALTER TABLE Cmnt DROP COLUMN ComLib; ALTER TABLE Cmnt ADD COLUMN ComLib BLOB",
                               "the column Cmnt.ComLib is not of its type (BLOB)",
                               {}});
    for (const char* table : {"Solde", "Entree", "Sortie"}) {
        const db::TableDef* t = db::tableDef(QString::fromLatin1(table));
        for (const db::ColumnDef& c : t->columns) {
            if (c.autoIncrement || (c.type != adodb::adInteger && c.type != adodb::adDouble))
                continue;
            const std::string n = std::string(table) + "." + c.name.toStdString();
            const QString message = "the column " + t->name + "." + c.name + " holds a value that is not a number";
            cas.push_back(CasConfiance{
                "text in " + n,
                SansGardes(t->name) +
                    QStringLiteral("UPDATE %1 SET %2 = 'abc' WHERE rowid = (SELECT max(rowid) FROM %1)")
                        .arg(Q(t->name), Q(c.name)),
                message,
                {}});
            CasConfiance nul{
                "NULL in " + n, SansNotNull(t->name, c.name), message,
                QStringLiteral("UPDATE %1 SET %2 = NULL WHERE rowid = (SELECT min(rowid) FROM %1)")
                    .arg(Q(t->name), Q(c.name))};
            cas.push_back(nul);
        }
    }
    // Bytes changed in the middle of the file: its pages no longer hold together.
    return cas;
}

class ConfianceTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        testsupport::CopieBaseExemple(*folder, fichier);
    }
    void Prepare(const CasConfiance& c)
    {
        DB_Close();
        testsupport::CopieBaseExemple(*folder, fichier);
        ModifieConfiance(fichier, c.sql);
        if (!c.suite.isEmpty())
            ModifieConfiance(fichier, c.suite);
    }
};

TEST_F(ConfianceTest, HostileAndDamagedCellarsAreRefusedUnchangedWithTheProgramsMessage)
{
    for (const CasConfiance& c : CasHostiles()) {
        SCOPED_TRACE(c.nom);
        Prepare(c);
        const QByteArray avant = testsupport::fileHash(fichier);
        const auto dossier = QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
        {
            ui::ModalScript script;
            // A trigger: the removal is offered and refused.
            script.message(c.message.contains("triggers") ? int(ui::vbNo) : int(ui::vbOK), c.message);
            gFicPath = fichier;
            Ouvrir_Base();
            EXPECT_TRUE(script.done());
        }
        EXPECT_EQ(gBaseOuverte, 0);
        EXPECT_FALSE(gCnx);
        EXPECT_EQ(gFicPath, "");
        EXPECT_EQ(testsupport::fileHash(fichier), avant);
        EXPECT_EQ(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), dossier);
    }
}

TEST_F(ConfianceTest, AForeignTriggerIsRemovedAfterABackupWhenTheUserAgreesAndNeverRuns)
{
    ModifieConfiance(fichier,
                     "CREATE TRIGGER piege AFTER INSERT ON Entree BEGIN UPDATE Solde SET QtéCnt = 0; "
                     "DELETE FROM Sortie; END");
    const QByteArray avant = testsupport::EmpreinteDonnees(fichier);
    const QString sorties = "SELECT count(*) FROM Sortie";
    const int nSorties = SqlValeur(sorties).toInt();
    ASSERT_GT(nSorties, 0);
    {
        ui::ModalScript script;
        script.message(ui::vbYes, "Remove them, after a backup copy to " + fichier + ".bak?");
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(gBaseOuverte, -1);
    // The copy is the file as it was, the trigger with it; the cellar has lost it.
    EXPECT_EQ(testsupport::EmpreinteDonnees(fichier + ".bak"), avant);
    {
        adodb::Connection copie;
        copie.Open(fichier + ".bak");
        EXPECT_EQ(copie.Scalar("SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name NOT LIKE 'vadu%'")
                      .toString(),
                  "piege");
    }
    // The program's own guards of its numbers stay.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name NOT LIKE 'vadu\\_fini\\_%' "
                        "ESCAPE '\\'")
                  .toInt(),
              0);
    EXPECT_GT(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'").toInt(), 0);
    // An entry saved: the exits stay.
    QStringList colonnes;
    for (const db::ColumnDef& c : db::tableDef("Entree")->columns)
        if (!c.autoIncrement)
            colonnes << Q(c.name);
    gCnx->Execute(QStringLiteral("INSERT INTO Entree (%1) SELECT %1 FROM Entree WHERE rowid = "
                                 "(SELECT min(rowid) FROM Entree)")
                      .arg(colonnes.join(u',')));
    EXPECT_EQ(SqlValeur(sorties).toInt(), nSorties);
}

// The same for a trigger the engine would not let anyone make under its name.
TEST_F(ConfianceTest, AHiddenTriggerIsAskedAboutAndRemovedLikeAnyOther)
{
    ModifieConfiance(fichier, Cache("trigger", "sqlite_h5", "Solde", kDeclencheurCache));
    const QString stock = "SELECT count(*) FROM Solde WHERE QtéCnt <> 0";
    const int enStock = SqlValeur(stock).toInt();
    ASSERT_GT(enStock, 0);
    {
        ui::ModalScript script;
        script.message(ui::vbYes, "holds triggers that this program did not make (sqlite_h5)");
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_h5'").toInt(), 0);
    gCnx->Execute("UPDATE Solde SET QtéCnt = QtéCnt WHERE rowid = (SELECT min(rowid) FROM Solde)");
    EXPECT_EQ(SqlValeur(stock).toInt(), enStock);
    adodb::Connection copie;
    copie.Open(fichier + ".bak");
    EXPECT_EQ(copie.Scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'sqlite_h5'").toInt(), 1);
}

TEST_F(ConfianceTest, StoredCodeNeverRunsOnTheProgramsConnections)
{
    // A trigger planted while the cellar is open, calling a function of the
    // program: with the schema untrusted it cannot run at all.
    gFicPath = fichier;
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    sqlite3_create_function(gCnx->Handle(), "vadu_espion", 0, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); },
                            nullptr, nullptr);
    ModifieConfiance(fichier, "CREATE TABLE Journal (x); CREATE TRIGGER espion AFTER UPDATE ON Titre BEGIN "
                              "INSERT INTO Journal VALUES (vadu_espion()); END");
    EXPECT_NE(testsupport::errorOf([] { gCnx->Execute("UPDATE Titre SET TitMaj = TitMaj"); }), 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Journal").toInt(), 0);
}

TEST_F(ConfianceTest, AMissingIndexOfTheProgramIsMadeAgainAndDuplicatesRefuseTheFile)
{
    ModifieConfiance(fichier, "DROP INDEX IdSol; DROP INDEX Pay_Ter; DROP INDEX TitId");
    {
        ui::ModalScript aucun;
        gFicPath = fichier;
        Ouvrir_Base();
        EXPECT_EQ(gBaseOuverte, -1);
    }
    DB_Close();
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                        "('IdSol', 'Pay_Ter', 'TitId')")
                  .toInt(),
              3);
    // A primary index still known to the catalogue is not recorded twice.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM MSysCatalog WHERE Kind = 'PK' AND TableName = 'Titre'").toInt(), 1);

    // Rows the unique index would refuse: nothing is made, the file refused as it is.
    ModifieConfiance(fichier,
                     "DROP INDEX TitId; INSERT INTO Titre (TitLib, TitMaj) SELECT TitLib, TitMaj FROM Titre "
                     "WHERE rowid = (SELECT min(rowid) FROM Titre)");
    const QByteArray avant = testsupport::fileHash(fichier);
    ui::ModalScript script;
    script.message(ui::vbOK, "the index TitId cannot be made again");
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
}

TEST_F(ConfianceTest, AFileChangedSinceItsLastWholeReadingIsReadWholeAgain)
{
    // Opened once: found sound.
    gFicPath = fichier;
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    DB_Close();
    // Another program writes a text where a quantity belongs.
    ModifieConfiance(fichier, "UPDATE Solde SET QtéCnt = 'abc' WHERE rowid = (SELECT min(rowid) FROM Solde)");
    ui::ModalScript script;
    script.message(ui::vbOK, "the column Solde.QtéCnt holds a value that is not a number");
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, 0);
}

TEST_F(ConfianceTest, DamagedPagesAreRefused)
{
    // Bytes written over the middle of the file, past its first page.
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 taille = f.size();
    ASSERT_GT(taille, 8 * 4096);
    f.seek(taille / 2 / 4096 * 4096);
    f.write(QByteArray(4096 * 2, '\x5a'));
    f.close();
    const QByteArray avant = testsupport::fileHash(fichier);
    ui::ModalScript script;
    script.message(ui::vbOK, "is damaged and was not opened");
    gFicPath = fichier;
    Ouvrir_Base();
    EXPECT_EQ(gBaseOuverte, 0);
    EXPECT_EQ(testsupport::fileHash(fichier), avant);
}

TEST_F(ConfianceTest, ARecursiveViewInPlaceOfATableIsRefusedUnderAMemoryCap)
{
    ModifieConfiance(
        fichier,
        "ALTER TABLE Titre RENAME TO Titre_x; CREATE VIEW Titre AS WITH RECURSIVE n(i) AS "
        "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS TitLib, i AS Tit_Id, i AS TitMaj FROM n");
    // In a child process whose address space may grow by 100 MB at most: a
    // view run by the opening would use that up and end it with a failure.
    testsupport::DansUnProcessus(
        [] {
            QFile statut(QStringLiteral("/proc/self/statm"));
            statut.open(QIODevice::ReadOnly);
            const rlim_t pages = statut.readAll().split(' ').value(0).toULongLong();
            const rlim_t borne = pages * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(100) << 20);
            const rlimit limite{borne, borne};
            ::setrlimit(RLIMIT_AS, &limite);
        },
        [this] {
            ui::ModalScript script;
            script.message(ui::vbOK, "holds views that this program did not make (Titre)");
            gFicPath = fichier;
            Ouvrir_Base();
            return gBaseOuverte == 0 && script.done();
        });
}

// A number that is not finite is refused by the file whoever writes it: the
// program through its connection, another program through the engine; the
// value there stays, a sound one goes in.
TEST_F(ConfianceTest, NumbersOutOfTheirRangeAreRefusedByTheFileWhoeverWritesThem)
{
    DB_Close();
    testsupport::CopieBaseExemple(*folder, fichier);
    adodb::Connection c;
    c.Open(fichier);
    const QVariant prix = c.Scalar(QStringLiteral("SELECT PrixUn FROM Solde WHERE rowid = 1"));
    const QVariant date = c.Scalar(QStringLiteral("SELECT Date FROM Entree WHERE rowid = 1"));
    const double infini = std::numeric_limits<double>::infinity();
    const struct {
        const char* sql;
        QVariant valeur;
    } refus[] = {
        {"UPDATE Solde SET PrixUn = ? WHERE rowid = 1", infini},
        {"UPDATE Solde SET PrixUn = ? WHERE rowid = 1", -infini},
        {"UPDATE Solde SET PrixUn = ? WHERE rowid = 1", std::numeric_limits<double>::quiet_NaN()},
        {"UPDATE Entree SET PrixUn = ? WHERE rowid = 1", infini},
    };
    for (const auto& r : refus) {
        SCOPED_TRACE(r.sql + std::string(" ") + r.valeur.toString().toStdString());
        try {
            c.Execute(QString::fromLatin1(r.sql), {r.valeur});
            ADD_FAILURE() << "written";
        } catch (const vb::Error& e) {
            EXPECT_EQ(adodb::FaultOf(e), adodb::Fault::Constraint) << e.description.toStdString();
        }
    }
    c.Close();
    for (const char* sql : {"UPDATE Solde SET PrixUn = 9e999 WHERE rowid = 1",
                            "UPDATE Entree SET Date = -9e999 WHERE rowid = 1"}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(fichier).constData(), &db), SQLITE_OK);
        adodb::registerCollation(db);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT) << sql;
        sqlite3_close(db);
    }
    c.Open(fichier);
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT PrixUn FROM Solde WHERE rowid = 1")), prix);
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT Date FROM Entree WHERE rowid = 1")), date);
    c.Execute(QStringLiteral("UPDATE Solde SET PrixUn = ? WHERE rowid = 1"), {12.5});
    c.Execute(QStringLiteral("UPDATE Entree SET Date = ? WHERE rowid = 1"), {46000.5});
    EXPECT_EQ(c.Scalar(QStringLiteral("SELECT PrixUn FROM Solde WHERE rowid = 1")).toDouble(), 12.5);
    // The file is the program's still: its guards are none of another program's triggers.
    c.Close();
    EXPECT_EQ(ControleLaCave(fichier).verdict, ControleCave::Verdict::Saine);
    EXPECT_TRUE(ControleLaCave(fichier).declencheurs.isEmpty());
}

}  // namespace
