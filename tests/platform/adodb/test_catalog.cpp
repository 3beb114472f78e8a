#include <gtest/gtest.h>

#include "ServeurPg.h"
#include "Definitions.h"
#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;
using namespace adodb;

namespace {

using testsupport::errorOf;

using definitions::col;
using definitions::idx;

// Parent "Pays" and child "Terroir", row id in the middle of the columns as in the program's tables.
TableSpec pays()
{
    // The primary key is the text PayLib, while the self-numbered Pay_Id has a separate unique
    // index. That index lets Pay_Id be the target of a foreign key, which needs a unique column on
    // the parent side. The order of columns and indexes matters, as the read-back test compares
    // them by position.
    return {u"Pays"_s,
            {col(u"PayLib"_s, adVarWChar, 8), col(u"Pay_Id"_s, adInteger, 0, false, true),
             col(u"Actif"_s, adBoolean), col(u"Note"_s, adLongVarWChar, 0, true), col(u"Taux"_s, adDouble),
             col(u"Vol"_s, adSingle), col(u"Img"_s, adLongVarBinary, 0, true)},
            {idx(u"IdPay"_s, {u"Pay_Id"_s}, false), idx(u"PayId"_s, {u"PayLib"_s}, true)}};
}

TableSpec terroir()
{
    // The primary key covers two columns, so the same TerLib may appear under two countries but
    // not twice under one.
    return {u"Terroir"_s,
            {col(u"TerLib"_s, adVarWChar, 16), col(u"Pay_Id"_s, adInteger),
             col(u"Ter_Id"_s, adInteger, 0, false, true)},
            {idx(u"TerId"_s, {u"TerLib"_s, u"Pay_Id"_s}, true), idx(u"IdTer"_s, {u"Ter_Id"_s}, false)}};
}

ForeignKeySpec payTer()
{
    // No cascade flag is set here, yet the tests expect both cascades to be on once the key is
    // read back.
    ForeignKeySpec k;
    k.name = u"Pay_Ter"_s;
    k.table = u"Terroir"_s;
    k.column = u"Pay_Id"_s;
    k.relatedTable = u"Pays"_s;
    k.relatedColumn = u"Pay_Id"_s;
    return k;
}

bool memeNom(const QString& a, const QString& b)
{
    // Ignoring case lets one expectation serve both engines: "pays" read from a server matches the
    // declared "Pays".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// Two tables made by the catalog on a cellar (a server keeps names in lower case).
class CatalogBase : public ::testing::Test {
protected:
    void ouvre(const QString& cave)
    {
        // The true argument lets Open create the database file, which does not exist yet in the
        // new directory. The catalog is given the connection only once it is open, since both
        // AppendTable calls work through it.
        cnx.Open(cave, true);
        cat.SetActiveConnection(&cnx);
        cat.AppendTable(pays());
        cat.AppendTable(terroir());
    }
    long long insertPays(const QString& lib)
    {
        // Fills the required columns that do not number themselves; Note and Img may be null and
        // are left out. The Pay_Id returned is what child rows must carry to satisfy the key.
        cnx.Execute(u"INSERT INTO Pays (PayLib, Actif, Taux, Vol) VALUES (?, ?, 1.5, 0.75)"_s, {lib, true});
        return cnx.LastInsertId();
    }
    // Members are destroyed in reverse order: the catalog goes before the connection whose address
    // it was given, and the connection before the directory holding its file is removed.
    QTemporaryDir dir;
    Connection cnx;
    Catalog cat;
};

class CatalogTest : public CatalogBase {
protected:
    void SetUp() override { ouvre(dir.filePath(u"cave.mdb"_s)); }
};

// On a cellar file and on a cellar on the server.
class CatalogBothEngines : public CatalogBase, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The parameter is a C string, so one side is made a std::string; comparing two char
        // pointers would compare addresses.
        if (GetParam() != std::string("PostgreSQL")) {
            ouvre(dir.filePath(u"cave.mdb"_s));
            return;
        }
        VADU_EXIGE_POSTGRESQL();
        const QString base = testsupport::ServeurPg::Commun().nouvelleBase(u"catalogue"_s);
        // A fatal failure in SetUp keeps the test body from running, so no case goes on with a
        // connection that was never opened.
        ASSERT_FALSE(base.isEmpty()) << testsupport::ServeurPg::Commun().raison().toStdString();
        ouvre(testsupport::AdresseCave(base));
    }
};

// The lambda puts the engine's name at the end of each test's name, so a failure shows which
// engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, CatalogBothEngines, ::testing::Values("SQLite", "PostgreSQL"),
                         [](const auto& moteur) { return std::string(moteur.param); });

TEST_P(CatalogBothEngines, ColumnsAndIndexesReadBackAsDeclared)
{
    // The table was declared as "Pays": its lookup must ignore case.
    const auto cols = cat.Columns(u"pays"_s);
    ASSERT_EQ(cols.size(), 7u);
    const auto expected = pays().columns;
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_TRUE(memeNom(cols[i].name, expected[i].name)) << cols[i].name.toStdString();
        EXPECT_EQ(cols[i].type, expected[i].type) << cols[i].name.toStdString();
        EXPECT_EQ(cols[i].size, expected[i].size) << cols[i].name.toStdString();
        EXPECT_EQ(cols[i].nullable, expected[i].nullable) << cols[i].name.toStdString();
        EXPECT_EQ(cols[i].autoIncrement, expected[i].autoIncrement) << cols[i].name.toStdString();
    }
    EXPECT_EQ(cat.ColumnType(u"Pays"_s, u"Taux"_s), adDouble);
    // An unknown column or table gives type 0 and raises no error; other tests use this to check
    // that a column is gone.
    EXPECT_EQ(cat.ColumnType(u"Pays"_s, u"Nowhere"_s), 0);
    EXPECT_EQ(cat.ColumnType(u"Nowhere"_s, u"Taux"_s), 0);
    const auto ix = cat.Indexes(u"Pays"_s);
    ASSERT_EQ(ix.size(), 2u);
    EXPECT_TRUE(memeNom(ix[0].name, u"IdPay"_s));
    EXPECT_FALSE(ix[0].primaryKey);
    EXPECT_TRUE(memeNom(ix[1].name, u"PayId"_s));
    EXPECT_TRUE(ix[1].primaryKey && ix[1].unique);
    ASSERT_EQ(ix[1].columns.size(), 1);
    EXPECT_TRUE(memeNom(ix[1].columns[0], u"PayLib"_s));
    const QStringList tables = cat.Tables();
    ASSERT_EQ(tables.size(), 2);
    EXPECT_TRUE(memeNom(tables[0], u"Pays"_s) && memeNom(tables[1], u"Terroir"_s));
    EXPECT_TRUE(cat.HasTable(u"PAYS"_s));
    EXPECT_EQ(cat.TableType(u"Terroir"_s), u"TABLE"_s);
    EXPECT_FALSE(cat.HasTable(u"Nowhere"_s));
    EXPECT_EQ(errorOf([&] { cat.AppendTable(pays()); }), vb::ErrDbSyntax);
    // Pays already has its primary key PayId, so a second one is an integrity error, whereas a
    // table that exists already is a syntax error.
    EXPECT_EQ(errorOf([&] { cat.AppendIndex(u"Pays"_s, idx(u"Other"_s, {u"Taux"_s}, true)); }),
              vb::ErrDbIntegrity);
}

TEST_P(CatalogBothEngines, EngineRefusesWhatJetRefuses)
{
    const long long id = insertPays(u"France"_s);
    // True was bound and -1 comes back, the value stored for True on both engines.
    EXPECT_EQ(cnx.Scalar(u"SELECT Actif FROM Pays WHERE Pay_Id = ?"_s, {id}).toInt(), -1);
    // The other values are all valid, so a refusal can only come from the text bound to PayLib.
    const QString ins = u"INSERT INTO Pays (PayLib, Actif, Taux, Vol) VALUES (?, 0, 1, 1)"_s;
    // PayLib holds 8 characters. "Nine char" has 9, one too many; "FRANCE  " has 6 letters and 2
    // blanks, exactly 8, so the width lets it through and only the primary key can refuse it,
    // against the "France" already there.
    struct Case {
        QVariant lib;
        const char* why;
    } refused[] = {
        {u"Nine char"_s, "longer than its width"},
        {u""_s, "empty text"},
        {QVariant(), "null in a required column"},
        {u"FRANCE  "_s, "primary key, case and trailing blanks ignored"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(errorOf([&] { cnx.Execute(ins, {c.lib}); }), vb::ErrDbIntegrity) << c.why;
    // The width holds for updates as well: "Too long!" has 9 characters.
    EXPECT_EQ(errorOf([&] {
                  cnx.Execute(u"UPDATE Pays SET PayLib = ? WHERE Pay_Id = ?"_s, {u"Too long!"_s, id});
              }),
              vb::ErrDbIntegrity);
    cnx.Execute(ins, {u"Éire"_s});  // eight characters of any script fit
    cnx.Execute(ins, {u"12345678"_s});
    // France, Éire and 12345678: none of the refused statements left a row.
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 3);
}

TEST_F(CatalogTest, KeyAddedByRebuildKeepsRowsIndexesAndCounter)
{
    // One row is deleted from each table so that the numbering has moved past rows no longer
    // there. Terroir numbers its first three rows, loses the last, then adds Toscana again under a
    // new id.
    const long long fr = insertPays(u"France"_s);
    const long long it = insertPays(u"Italie"_s);
    const long long gone = insertPays(u"Gone"_s);
    cnx.Execute(u"DELETE FROM Pays WHERE Pay_Id = ?"_s, {gone});
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?), (?, ?), (?, ?)"_s,
                {u"Bordeaux"_s, fr, u"Bourgogne"_s, fr, u"Toscana"_s, it});
    const long long lastTer = cnx.LastInsertId();
    cnx.Execute(u"DELETE FROM Terroir WHERE Ter_Id = ?"_s, {lastTer});
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"Toscana"_s, it});
    const long long toscana = cnx.LastInsertId();

    // SQLite cannot add a foreign key to an existing table, so the table is made anew and its rows
    // copied. The checks below cover what such a copy could lose: row ids, both indexes and their
    // order, the primary key's way of comparing text, and the numbering.
    cat.AppendKey(payTer());

    EXPECT_EQ(cnx.Scalar(u"SELECT group_concat(TerLib || ':' || Ter_Id, ',') FROM Terroir"_s).toString(),
              u"Bordeaux:1,Bourgogne:2,Toscana:%1"_s.arg(toscana));
    const auto ix = cat.Indexes(u"Terroir"_s);
    ASSERT_EQ(ix.size(), 2u);
    EXPECT_EQ(ix[0].name, u"TerId"_s);
    EXPECT_TRUE(ix[0].primaryKey);
    EXPECT_EQ(ix[1].name, u"IdTer"_s);
    // "BORDEAUX" under the same country must still collide with "Bordeaux", which shows that the
    // rebuilt key ignores case.
    EXPECT_EQ(errorOf([&] {
                  cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"BORDEAUX"_s, fr});
              }),
              vb::ErrDbIntegrity);
    const auto keys = cat.Keys(u"Terroir"_s);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].name, u"Pay_Ter"_s);
    EXPECT_EQ(keys[0].relatedTable, u"Pays"_s);
    EXPECT_TRUE(keys[0].cascadeUpdate && keys[0].cascadeDelete);
    // Ids are not reused after the copy.
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"Chianti"_s, it});
    EXPECT_GT(cnx.LastInsertId(), toscana);
}

TEST_F(CatalogTest, KeyOverOrphanRowsIsRefusedAndNothingChanges)
{
    // No key exists yet, so a row pointing to country 7 is accepted although Pays is empty.
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"Nowhere"_s, 7});
    EXPECT_EQ(errorOf([&] { cat.AppendKey(payTer()); }), vb::ErrDbIntegrity);
    EXPECT_TRUE(cat.Keys(u"Terroir"_s).empty());
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Terroir"_s).toInt(), 1);
    // After the refusal the connection must be as it was before: foreign keys enforced and no
    // transaction left open. Otherwise later writes would go unchecked or stay uncommitted.
    EXPECT_EQ(cnx.Scalar(u"PRAGMA foreign_keys"_s).toInt(), 1);
    EXPECT_FALSE(cnx.InTransaction());
    cnx.BeginTrans();
    EXPECT_EQ(errorOf([&] { cat.AppendKey(payTer()); }), vb::ErrDbUnspecified);
    cnx.RollbackTrans();
}

TEST_P(CatalogBothEngines, ColumnsAddedAndDropped)
{
    insertPays(u"France"_s);
    cat.AppendColumn(u"Pays"_s, col(u"Eff_Chk"_s, adBoolean));
    cat.AppendColumn(u"Pays"_s, col(u"Code"_s, adVarWChar, 3));
    // The row inserted before the columns existed needs a value in each, as neither is nullable: 0
    // for the Boolean, and for the text as many blanks as its width, here three.
    EXPECT_EQ(cnx.Scalar(u"SELECT Eff_Chk FROM Pays"_s).toInt(), 0);
    EXPECT_EQ(cnx.Scalar(u"SELECT Code FROM Pays"_s).toString(), u"   "_s);
    EXPECT_EQ(cat.ColumnType(u"Pays"_s, u"Code"_s), adVarWChar);
    // The width is enforced on an added column too: four characters do not fit in three.
    EXPECT_EQ(errorOf([&] { cnx.Execute(u"UPDATE Pays SET Code = ?"_s, {u"ABCD"_s}); }), vb::ErrDbIntegrity);
    cat.DropColumn(u"Pays"_s, u"Code"_s);
    EXPECT_EQ(cat.ColumnType(u"Pays"_s, u"Code"_s), 0);
    EXPECT_NE(errorOf([&] { cat.DropColumn(u"Pays"_s, u"PayLib"_s); }), 0);  // indexed
}

TEST_P(CatalogBothEngines, AKeyIsRefusedOverOrphansThenEnforcedAndCascades)
{
    // Two countries are needed: one has its id changed and the other is deleted, to try each
    // cascade on its own child row.
    const long long fr = insertPays(u"France"_s);
    const long long it = insertPays(u"Italie"_s);
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"Nowhere"_s, 999});
    EXPECT_EQ(errorOf([&] { cat.AppendKey(payTer()); }), vb::ErrDbIntegrity);
    EXPECT_TRUE(cat.Keys(u"Terroir"_s).empty());
    // The orphan has to go first, or the second AppendKey would be refused like the first.
    cnx.Execute(u"DELETE FROM Terroir"_s);
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"Bordeaux"_s, fr});
    cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"Toscana"_s, it});
    cat.AppendKey(payTer());
    const auto keys = cat.Keys(u"Terroir"_s);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(memeNom(keys[0].name, u"Pay_Ter"_s));
    EXPECT_TRUE(memeNom(keys[0].relatedTable, u"Pays"_s));
    EXPECT_TRUE(keys[0].cascadeUpdate && keys[0].cascadeDelete);
    EXPECT_EQ(cat.Indexes(u"Terroir"_s).size(), 2u);  // the key's own index is not listed
    EXPECT_EQ(errorOf([&] {
                  cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id) VALUES (?, ?)"_s, {u"X"_s, 999});
              }),
              vb::ErrDbIntegrity);
    // Toscana follows its country from the old id to 50; then deleting France takes Bordeaux with
    // it, which leaves one row.
    cnx.Execute(u"UPDATE Pays SET Pay_Id = 50 WHERE Pay_Id = ?"_s, {it});
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Terroir WHERE Pay_Id = 50"_s).toInt(), 1);
    cnx.Execute(u"DELETE FROM Pays WHERE Pay_Id = ?"_s, {fr});
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Terroir"_s).toInt(), 1);
    EXPECT_EQ(errorOf([&] { cat.AppendKey(payTer()); }), vb::ErrDbSyntax);
    // The parent cannot be dropped while the child's key refers to it, so the child goes first.
    EXPECT_EQ(errorOf([&] { cat.DropTable(u"Pays"_s); }), vb::ErrDbIntegrity);
    cat.DropTable(u"Terroir"_s);
    EXPECT_FALSE(cat.HasTable(u"Terroir"_s));
}

TEST(CatalogLinks, FrontDatabaseReachesTheDataFileThroughItsLinks)
{
    QTemporaryDir dir;
    const QString front = dir.filePath(u"Syst.Mda"_s), data1 = dir.filePath(u"a.mdb"_s),
                  data2 = dir.filePath(u"b.mdb"_s);
    Catalog::Create(front);
    // Create does not replace an existing file; it fails.
    EXPECT_EQ(errorOf([&] { Catalog::Create(front); }), vb::ErrDbUnspecified);
    // Each data file stores its own path in its Pays row, so reading that row through the link
    // tells which file is being read.
    for (const QString& f : {data1, data2}) {
        Catalog::Create(f);
        Connection c;
        c.Open(f);
        c.Execute(u"CREATE TABLE Pays (PayLib TEXT)"_s);
        c.Execute(u"INSERT INTO Pays VALUES (?)"_s, {f});
    }
    Connection cnx;
    cnx.Open(front);
    Catalog cat;
    cat.SetActiveConnection(&cnx);
    cat.AppendLink(u"Pays"_s, data1);
    cat.AppendTable(terroir());  // a local table of the front database
    EXPECT_EQ(cat.TableType(u"Pays"_s), u"LINK"_s);
    EXPECT_EQ(cat.TableType(u"Terroir"_s), u"TABLE"_s);
    EXPECT_EQ(cat.Tables(), (QStringList{u"Pays"_s, u"Terroir"_s}));

    cat.RelinkAll(data1);
    EXPECT_EQ(cnx.Scalar(u"SELECT PayLib FROM Pays"_s).toString(), data1);
    EXPECT_EQ(cat.Columns(u"Pays"_s).size(), 1u);
    cat.RelinkAll(data2);
    EXPECT_EQ(cnx.Scalar(u"SELECT PayLib FROM Pays"_s).toString(), data2);
    EXPECT_EQ(cat.LinkDataSource(u"Pays"_s), data2);

    // Bound to the attached schema, the catalog creates tables in the data file.
    Catalog inData;
    inData.SetActiveConnection(&cnx, QString::fromLatin1(kLinkSchema));
    // This succeeds although the front database has its own Terroir: names are looked up in the
    // bound schema alone. The last relink pointed to data2, so the table goes there.
    inData.AppendTable(terroir());
    EXPECT_EQ(errorOf([&] { inData.AppendTable(terroir()); }), vb::ErrDbSyntax);
    EXPECT_EQ(inData.Indexes(u"Terroir"_s).size(), 2u);
    EXPECT_EQ(inData.Tables(), (QStringList{u"Pays"_s, u"Terroir"_s}));
    cnx.Close();
    Connection check;
    check.Open(data2);
    // Three entries are the table and its two indexes, which shows that the primary key too exists
    // as an index under its declared name.
    EXPECT_EQ(
        check.Scalar(u"SELECT count(*) FROM sqlite_schema WHERE name IN ('Terroir', 'IdTer', 'TerId')"_s)
            .toInt(),
        3);
}
