#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <string>

#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Recordset.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;
using adodb::Recordset;

namespace {

using testsupport::errorOf;

}  // namespace

// A data file attached behind a front file, as the program opens its database.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = dir.filePath(u"cave.mdb"_s);
        {
            adodb::Connection c;
            c.Open(data, true);
            c.Execute(u"CREATE TABLE Pays (PayLib VARCHAR(32) COLLATE JETTEXT NOT NULL "
                      "CHECK(length(PayLib)<=32), PayLAb VARCHAR(8) COLLATE JETTEXT NOT NULL "
                      "CHECK(length(PayLAb)<=8), Pay_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                      "PayMaj VARCHAR(16) COLLATE JETTEXT NOT NULL CHECK(length(PayMaj)<=16))"_s);
            c.Execute(u"CREATE UNIQUE INDEX IdPay ON Pays (PayLib)"_s);
            c.Execute(u"CREATE TABLE Terroir (TerLib VARCHAR(32) COLLATE JETTEXT NOT NULL, Pay_Id INTEGER "
                      "NOT NULL, Ter_Id INTEGER PRIMARY KEY AUTOINCREMENT, Eff_Chk BOOLEAN, Prix DOUBLE, "
                      "TerMaj VARCHAR(16) COLLATE JETTEXT NOT NULL)"_s);
        }
        cnx.Open(dir.filePath(u"Syst.Mda"_s), true);
        cnx.Attach(data, u"data"_s);
    }

    void addPays(const QString& lib, const QString& lab = u"X"_s)
    {
        cnx.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES (?, ?, '0000000000000000')"_s,
                    {lib, lab});
    }
    void addTerroir(const QString& lib, int pay)
    {
        cnx.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id, Eff_Chk, Prix, TerMaj) VALUES (?, ?, -1, 2.5, "
                    "'0000000000000000')"_s,
                    {lib, pay});
    }
    QStringList walk(Recordset& rs, const QString& column)
    {
        QStringList out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            out << rs.Fields(column).Value().toString();
        return out;
    }

    QTemporaryDir dir;
    QString data;
    adodb::Connection cnx;
};

namespace {

TEST_F(RecordsetTest, EmptyTableIsAtBofAndEof)
{
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays ORDER BY PayLib;"_s, cnx);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(rs.AbsolutePosition(), adodb::adPosBOF);
    rs.MoveFirst();
    rs.MoveLast();
    EXPECT_TRUE(rs.Bof() && rs.Eof());
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), vb::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.MovePrevious(); }), vb::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"PayLib"_s).Value(); }), vb::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.Bookmark(); }), vb::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.Delete(); }), vb::ErrNoCurrentRecord);
    rs.SetFilter({{u"PayLib"_s, u"France"_s}});
    EXPECT_TRUE(rs.Bof() && rs.Eof());
    EXPECT_FALSE(rs.Find({u"PayLib"_s, u"France"_s}));
}

TEST_F(RecordsetTest, WalksInTheSourceOrderWithTypedFields)
{
    for (const QString& p : {u"Italie"_s, u"Espagne"_s, u"Équateur"_s, u"allemagne"_s})
        addPays(p);
    addTerroir(u"Médoc"_s, 1);
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays ORDER BY Pays.PayLib;"_s, cnx);
    EXPECT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    // Accented capitals sort among their letter, case does not count.
    EXPECT_EQ(walk(rs, u"paylib"_s), (QStringList{u"allemagne"_s, u"Équateur"_s, u"Espagne"_s, u"Italie"_s}));
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), adodb::adPosEOF);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
    rs.MoveLast();
    rs.MovePrevious();
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"PAYLIB"_s).Value().toString(), u"allemagne"_s);

    adodb::Field& lib = rs.Fields(u"PayLib"_s);
    EXPECT_EQ(lib.Name(), u"PayLib"_s);
    EXPECT_EQ(lib.Type(), adodb::adVarWChar);
    EXPECT_EQ(lib.DefinedSize(), 32);
    EXPECT_EQ(rs.Fields(u"Pay_Id"_s).Type(), adodb::adInteger);
    EXPECT_EQ(rs.Fields(u"Pay_Id"_s).Value().typeId(), QMetaType::Int);
    EXPECT_EQ(rs.FieldCount(), 4);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"Nope"_s); }), adodb::ErrItemNotFound);
    EXPECT_FALSE(rs.IsReadOnly());

    Recordset ter;
    ter.Open(u"Terroir"_s, cnx);
    EXPECT_EQ(ter.Fields(u"Eff_Chk"_s).Type(), adodb::adBoolean);
    EXPECT_EQ(ter.Fields(u"Eff_Chk"_s).Value(), QVariant(true));
    EXPECT_EQ(ter.Fields(u"Prix"_s).Value(), QVariant(2.5));
    ter.Fields(u"Eff_Chk"_s) = false;
    ter.Update();
    EXPECT_EQ(cnx.Scalar(u"SELECT Eff_Chk FROM Terroir"_s).toInt(), 0);
    ter.Fields(u"Eff_Chk"_s) = true;
    ter.Update();
    EXPECT_EQ(cnx.Scalar(u"SELECT Eff_Chk FROM Terroir"_s).toInt(), -1);
}

TEST_F(RecordsetTest, FiltersAndFindsCompareAsTheCollationDoes)
{
    addPays(u"France"_s);
    addPays(u"Côte d'Ivoire"_s);
    addTerroir(u"médoc"_s, 1);
    addTerroir(u"Graves"_s, 1);
    addTerroir(u"Medoc"_s, 1);
    addTerroir(u"MÉDOC"_s, 2);
    addTerroir(u"Coteaux d'Aix"_s, 1);
    Recordset rs;
    rs.Open(u"SELECT * FROM Terroir ORDER BY TerLib;"_s, cnx);

    struct Case {
        QString value;
        int pay;  // 0: any country
        long count;
    } cases[] = {
        {u"MÉDOC"_s, 0, 2},         {u"médoc  "_s, 0, 2},   {u"Médoc"_s, 1, 1},
        {u"Medoc"_s, 0, 1},         {u"medoc "_s, 1, 1},    {u"Coteaux d'Aix   "_s, 0, 1},
        {u"coteaux d'aix"_s, 1, 1}, {u"Coteaux d"_s, 0, 0}, {u"Médoc"_s, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        adodb::Criteria terms{{u"TerLib"_s, c.value}};
        if (c.pay)
            terms.push_back({u"Pay_Id"_s, c.pay});
        rs.SetFilter(terms);
        EXPECT_EQ(rs.RecordCount(), c.count);
        EXPECT_EQ(rs.Eof(), c.count == 0);
        if (c.count) {
            EXPECT_EQ(rs.Fields(u"TerLib"_s).Value().toString().trimmed().toCaseFolded(),
                      c.value.trimmed().toCaseFolded());
        }
        rs.MoveFirst();
        EXPECT_TRUE(rs.Find(terms) == (c.count > 0));
    }
    rs.SetFilter({{u"Pay_Id"_s, u"1"_s}});  // a number written as text
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.ClearFilter();
    EXPECT_EQ(rs.RecordCount(), 5);

    // A find goes on from the current row, itself included.
    rs.MoveFirst();
    ASSERT_TRUE(rs.Find({u"TerLib"_s, u"MÉDOC"_s}));
    const QVariant first = rs.Bookmark();
    EXPECT_TRUE(rs.Find({u"TerLib"_s, u"MÉDOC"_s}));
    EXPECT_EQ(rs.Bookmark(), first);
    rs.MoveNext();
    ASSERT_TRUE(rs.Find({u"TerLib"_s, u"MÉDOC"_s}));
    EXPECT_NE(rs.Bookmark(), first);
    rs.MoveNext();
    EXPECT_FALSE(rs.Find({u"TerLib"_s, u"MÉDOC"_s}));
    EXPECT_TRUE(rs.Eof());

    Recordset pays;
    pays.Open(u"Pays"_s, cnx);
    pays.SetFilter({{u"PayLib"_s, u"Côte d'Ivoire"_s.leftJustified(32)}});
    EXPECT_EQ(pays.RecordCount(), 1);
    EXPECT_EQ(errorOf([&] { pays.SetFilter({{u"Nope"_s, 1}}); }), adodb::ErrItemNotFound);
    EXPECT_EQ(pays.RecordCount(), 1);  // a refused filter changes nothing
}

TEST_F(RecordsetTest, BookmarksDesignateTheirRowUnderAnyFilter)
{
    for (const QString& p : {u"Chili"_s, u"France"_s, u"Italie"_s})
        addPays(p);
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays ORDER BY PayLib"_s, cnx);
    rs.SetFilter({{u"PayLib"_s, u"France"_s}});
    const QVariant france = rs.Bookmark();
    rs.ClearFilter();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Chili"_s);
    rs.SetBookmark(france);
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"France"_s);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.SetSort({{u"PayLib"_s, true}});
    EXPECT_EQ(walk(rs, u"PayLib"_s), (QStringList{u"Italie"_s, u"France"_s, u"Chili"_s}));
    rs.SetBookmark(france);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.SetSort({});
    EXPECT_EQ(walk(rs, u"PayLib"_s), (QStringList{u"Chili"_s, u"France"_s, u"Italie"_s}));

    // A row the filter hides cannot become current; a deleted one neither.
    rs.SetFilter({{u"PayLib"_s, u"Italie"_s}});
    EXPECT_EQ(errorOf([&] { rs.SetBookmark(france); }), vb::ErrNoCurrentRecord);
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
    rs.ClearFilter();
    rs.SetBookmark(france);
    rs.Delete();
    EXPECT_EQ(errorOf([&] { rs.SetBookmark(france); }), adodb::ErrRowDeleted);
}

// After a Requery a bookmark makes its row current before the rows are read
// again: its place, the walk from it and a write as before; a row outside the
// source or deleted is refused as before.
TEST_F(RecordsetTest, ABookmarkAfterARequeryIsCurrentWithoutReadingTheRows)
{
    addTerroir(u"Alsace"_s, 2);
    addTerroir(u"Bordeaux"_s, 2);
    addTerroir(u"Maipo"_s, 1);
    Recordset rs;
    rs.Open(u"SELECT * FROM Terroir WHERE Pay_Id = 2 ORDER BY TerLib"_s, cnx);
    rs.MoveLast();
    const QVariant bordeaux = rs.Bookmark();
    rs.Requery();
    rs.SetBookmark(bordeaux);
    EXPECT_EQ(rs.Fields(u"TerLib"_s).Value().toString(), u"Bordeaux"_s);
    rs.Fields(u"Prix"_s) = 7.0;
    rs.Update();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_DOUBLE_EQ(cnx.Scalar(u"SELECT Prix FROM Terroir WHERE TerLib = 'Bordeaux'"_s).toDouble(), 7.0);
    rs.Requery();
    rs.SetBookmark(bordeaux);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(u"TerLib"_s).Value().toString(), u"Alsace"_s);
    const QVariant alsace = rs.Bookmark();

    rs.Requery();
    EXPECT_EQ(errorOf([&] { rs.SetBookmark(QVariant(qlonglong(3))); }), adodb::ErrRowDeleted);
    cnx.Execute(u"DELETE FROM Terroir WHERE TerLib = 'Alsace'"_s);
    rs.Requery();
    EXPECT_EQ(errorOf([&] { rs.SetBookmark(alsace); }), adodb::ErrRowDeleted);
    rs.SetBookmark(bordeaux);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(RecordsetTest, WritesShowInTheRecordsetAndInTheFile)
{
    addPays(u"France"_s);
    addPays(u"Italie"_s);
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays ORDER BY PayLib"_s, cnx);
    rs.SetFilter({{u"PayLib"_s, u"Italie"_s}});

    rs.AddNew();
    EXPECT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.Fields(u"Pay_Id"_s).IsNull());
    rs.Fields(u"PayLib"_s) = u"Afrique du Sud"_s;
    rs.Fields(u"PayLAb"_s) = u"ZA"_s;
    rs.Fields(u"PayMaj"_s) = u"2002050217:58:59"_s;
    rs.Update();
    // Appended to the rows in view and current, with the id the database gave.
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(rs.Fields(u"Pay_Id"_s).Value().toInt(), 3);
    const QVariant added = rs.Bookmark();

    rs.MoveFirst();
    rs.Fields(u"PayLAb"_s) = u"IT"_s;
    EXPECT_EQ(rs.Mode(), adodb::EditMode::InProgress);
    EXPECT_EQ(rs.Fields(u"PayLAb"_s).Value().toString(), u"IT"_s);
    rs.Update();
    rs.Fields(u"PayLAb"_s) = u"ITA"_s;  // a second write of the same row is not stale
    rs.Update();
    rs.Fields(u"PayLAb"_s) = u"XX"_s;
    rs.CancelUpdate();
    EXPECT_EQ(rs.Fields(u"PayLAb"_s).Value().toString(), u"ITA"_s);
    rs.ClearFilter();
    EXPECT_EQ(walk(rs, u"PayLib"_s), (QStringList{u"France"_s, u"Italie"_s, u"Afrique du Sud"_s}));

    adodb::Connection other;
    other.Open(data);
    EXPECT_EQ(other.Scalar(u"SELECT PayLAb FROM Pays WHERE PayLib = 'Italie'"_s).toString(), u"ITA"_s);
    EXPECT_EQ(other.Scalar(u"SELECT Pay_Id FROM Pays WHERE PayLib = 'Afrique du Sud'"_s).toInt(), 3);

    // A write the engine refuses is reported and leaves the file as it was.
    rs.AddNew();
    rs.Fields(u"PayLib"_s) = u"FRANCE  "_s;
    rs.Fields(u"PayLAb"_s) = u"FR"_s;
    rs.Fields(u"PayMaj"_s) = u"x"_s;
    EXPECT_EQ(errorOf([&] { rs.Update(); }), vb::ErrDbIntegrity);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"PayLib"_s) = QString(33, u'x'); }), vb::ErrDbIntegrity);
    rs.MoveFirst();  // the refused row is dropped, not written again
    EXPECT_EQ(rs.Mode(), adodb::EditMode::None);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(other.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 3);

    rs.Requery();
    EXPECT_EQ(walk(rs, u"PayLib"_s), (QStringList{u"Afrique du Sud"_s, u"France"_s, u"Italie"_s}));
    rs.SetBookmark(added);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
}

// An added row shows its values as the database stored them, whether they
// come from what was written or from the database (a default, a trigger),
// and is found by a filtered find afterwards.
TEST_F(RecordsetTest, AnAddedRowShowsWhatTheDatabaseStored)
{
    cnx.Execute(u"CREATE TABLE data.Mvt (Mvt_Id INTEGER PRIMARY KEY AUTOINCREMENT, Lib VARCHAR(16) "
                "COLLATE JETTEXT NOT NULL, Qte INTEGER NOT NULL, Jour DATETIME, Prix CURRENCY, Note "
                "VARCHAR(8) DEFAULT 'neuf', MvtMaj VARCHAR(16) NOT NULL)"_s);
    cnx.Execute(u"CREATE TABLE data.Trace (Tra_Id INTEGER PRIMARY KEY, Lib VARCHAR(16), Qte INTEGER)"_s);
    cnx.Execute(u"CREATE TRIGGER data.Double AFTER INSERT ON Trace BEGIN UPDATE Trace SET Qte = Qte * 2 "
                "WHERE Tra_Id = new.Tra_Id; END"_s);
    Recordset rs;
    rs.Open(u"Mvt"_s, cnx);
    auto ajoute = [&](const QString& lib, int qte, bool note) {
        rs.AddNew();
        rs.Fields(u"Lib"_s) = lib;
        rs.Fields(u"Qte"_s) = qte;
        rs.Fields(u"Jour"_s) = 46000.0;
        rs.Fields(u"Prix"_s) = 12.5;
        if (note)
            rs.Fields(u"Note"_s) = u"vue"_s;
        rs.Fields(u"MvtMaj"_s) = u"x"_s;
        rs.Update();
    };
    ajoute(u"Margaux"_s, 6, true);
    EXPECT_EQ(rs.Fields(u"Mvt_Id"_s).Value(), QVariant(1));
    EXPECT_EQ(rs.Fields(u"Lib"_s).Value(), QVariant(u"Margaux"_s));
    EXPECT_EQ(rs.Fields(u"Qte"_s).Value(), QVariant(6));
    EXPECT_EQ(rs.Fields(u"Jour"_s).Value(), QVariant(46000.0));
    EXPECT_EQ(rs.Fields(u"Prix"_s).Value(), QVariant(12.5));
    EXPECT_EQ(rs.Fields(u"Note"_s).Value(), QVariant(u"vue"_s));
    // A column left out gets the database's default.
    ajoute(u"Pauillac"_s, 3, false);
    EXPECT_EQ(rs.Fields(u"Mvt_Id"_s).Value(), QVariant(2));
    EXPECT_EQ(rs.Fields(u"Note"_s).Value(), QVariant(u"neuf"_s));
    // The row just written is edited again without a stale refusal.
    rs.Fields(u"Qte"_s) = 4;
    rs.Update();
    rs.Requery();
    rs.SetFilter({{u"Lib"_s, u"MARGAUX"_s}});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(u"Qte"_s).Value(), QVariant(6));
    ajoute(u"margaux "_s, 1, true);
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(rs.Find({{u"Qte"_s, 1}}));
    EXPECT_EQ(rs.Fields(u"Mvt_Id"_s).Value(), QVariant(3));
    rs.ClearFilter();
    EXPECT_TRUE(rs.Find({{u"Lib"_s, u"Pauillac"_s}}));
    EXPECT_EQ(rs.Fields(u"Qte"_s).Value(), QVariant(4));

    // A trigger's change shows too.
    Recordset tr;
    tr.Open(u"Trace"_s, cnx);
    tr.AddNew();
    tr.Fields(u"Lib"_s) = u"a"_s;
    tr.Fields(u"Qte"_s) = 5;
    tr.Update();
    EXPECT_EQ(tr.Fields(u"Qte"_s).Value(), QVariant(10));
}

// After a Requery the rows are read when first needed: writes and finds in
// between see every row, in the source's order, counted right.
TEST_F(RecordsetTest, WritesAfterARequeryKeepTheSourcesRowsAndOrder)
{
    addPays(u"Chili"_s);
    addPays(u"Italie"_s);
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays ORDER BY PayLib;"_s, cnx);
    EXPECT_EQ(rs.RecordCount(), 2);
    auto ajoute = [&](const QString& lib) {
        rs.AddNew();
        rs.Fields(u"PayLib"_s) = lib;
        rs.Fields(u"PayLAb"_s) = u"X"_s;
        rs.Fields(u"PayMaj"_s) = u"x"_s;
        rs.Update();
    };
    // Under a find's filter: the new row joins the filter's rows, current.
    rs.Requery();
    rs.SetFilter({{u"PayLib"_s, u"France"_s}});
    EXPECT_EQ(rs.RecordCount(), 0);
    ajoute(u"France"_s);
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"France"_s);
    const QVariant france = rs.Bookmark();
    rs.Requery();
    rs.ClearFilter();
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 3);
    // Unfiltered: the new row is current, at the end of the rows until the next Requery.
    ajoute(u"Allemagne"_s);
    EXPECT_FALSE(rs.Bof() || rs.Eof());
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Allemagne"_s);
    EXPECT_EQ(rs.RecordCount(), 4);
    rs.Requery();
    ajoute(u"Espagne"_s);
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    rs.MovePrevious();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Allemagne"_s);
    // Another connection's row shows once the rows are read again.
    adodb::Connection other;
    other.Open(data);
    other.Execute(u"INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Bolivie', 'BO', 'x')"_s);
    rs.Requery();
    rs.SetBookmark(france);
    rs.Delete();
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(walk(rs, u"PayLib"_s),
              (QStringList{u"Allemagne"_s, u"Bolivie"_s, u"Chili"_s, u"Espagne"_s, u"Italie"_s}));
    // Rows of a rolled back transaction are gone from the count and the walk.
    cnx.BeginTrans();
    ajoute(u"Zambie"_s);
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 6);
    cnx.RollbackTrans();
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 5);
    rs.MoveLast();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
}

// A filter keeps to the source's own condition, however it is written.
TEST_F(RecordsetTest, FiltersAfterARequeryKeepTheSourcesCondition)
{
    addPays(u"France"_s);
    const std::pair<QString, int> terroirs[] = {
        {u"Alsace"_s, 1}, {u"Jura"_s, 1}, {u"Jura"_s, 2}, {u"Loire"_s, 3}};
    for (const auto& [lib, pay] : terroirs)
        addTerroir(lib, pay);
    struct Cas {
        QString source;
        QStringList jura;  // TerLib and Pay_Id of the rows named Jura, in order
        long lignes;
    };
    const Cas cas[] = {
        {u"SELECT * FROM Terroir WHERE Pay_Id = 1 ORDER BY TerLib"_s, {u"Jura 1"_s}, 2},
        {u"SELECT * FROM Terroir WHERE (Pay_Id = 1 OR TerLib = 'x ORDER BY y') ORDER BY Pay_Id DESC"_s,
         {u"Jura 1"_s},
         2},
        {u"SELECT * FROM Terroir WHERE Pay_Id IN (SELECT Pay_Id FROM Terroir ORDER BY 1) ORDER BY Pay_Id DESC"_s,
         {u"Jura 2"_s, u"Jura 1"_s},
         4},
        {u"SELECT * FROM Terroir ORDER BY TerLib, Pay_Id DESC"_s, {u"Jura 2"_s, u"Jura 1"_s}, 4},
        {u"Terroir"_s, {u"Jura 1"_s, u"Jura 2"_s}, 4},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.source.toStdString());
        Recordset rs;
        rs.Open(k.source, cnx);
        rs.Requery();
        rs.SetFilter({{u"TerLib"_s, u"JURA"_s}});
        QStringList jura;
        for (; !rs.Eof(); rs.MoveNext())
            jura << u"%1 %2"_s.arg(rs.Fields(u"TerLib"_s).Value().toString())
                        .arg(rs.Fields(u"Pay_Id"_s).Value().toInt());
        EXPECT_EQ(jura, k.jura);
        rs.ClearFilter();
        EXPECT_EQ(rs.RecordCount(), k.lignes);
    }
}

TEST_F(RecordsetTest, AStaleRowIsNotWritten)
{
    addPays(u"France"_s);
    addPays(u"Italie"_s);
    Recordset rs;
    rs.Open(u"Pays"_s, cnx);
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"France"_s);

    adodb::Connection other;
    other.Open(data);
    other.Execute(u"UPDATE Pays SET PayMaj = '2024010112:00:00' WHERE PayLib = 'France'"_s);

    rs.Fields(u"PayLAb"_s) = u"FR"_s;
    EXPECT_EQ(errorOf([&] { rs.Update(); }), vb::ErrDbConcurrency);
    EXPECT_EQ(other.Scalar(u"SELECT PayLAb FROM Pays WHERE PayLib = 'France'"_s).toString(), u"X"_s);
    EXPECT_EQ(other.Scalar(u"SELECT PayMaj FROM Pays WHERE PayLib = 'France'"_s).toString(),
              u"2024010112:00:00"_s);
    rs.CancelUpdate();

    // A change of case only is a change too.
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
    other.Execute(u"UPDATE Pays SET PayLib = 'ITALIE' WHERE PayLib = 'Italie'"_s);
    EXPECT_EQ(errorOf([&] { rs.Delete(); }), vb::ErrDbConcurrency);
    EXPECT_EQ(other.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 2);

    // Once read again the row can be written.
    rs.Requery();
    rs.Fields(u"PayLAb"_s) = u"FR"_s;
    rs.Update();
    EXPECT_EQ(other.Scalar(u"SELECT PayLAb FROM Pays WHERE PayLib = 'France'"_s).toString(), u"FR"_s);

    // A row deleted elsewhere: the write is refused too.
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"ITALIE"_s);
    other.Execute(u"DELETE FROM Pays WHERE PayLib = 'Italie'"_s);
    rs.Fields(u"PayLAb"_s) = u"IT"_s;
    EXPECT_EQ(errorOf([&] { rs.Update(); }), vb::ErrDbConcurrency);
    EXPECT_EQ(other.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 1);
    rs.CancelUpdate();

    // Fields given the values they hold: only the others are written, but a
    // change made elsewhere to any of them still refuses the write.
    rs.Requery();
    rs.Fields(u"PayLib"_s) = u"France"_s;
    rs.Fields(u"PayLAb"_s) = u"FRA"_s;
    rs.Update();
    EXPECT_EQ(other.Scalar(u"SELECT PayLib || PayLAb FROM Pays"_s).toString(), u"FranceFRA"_s);
    rs.Fields(u"PayLib"_s) = u"FRANCE"_s;  // a change of case is written
    rs.Update();
    EXPECT_EQ(other.Scalar(u"SELECT PayLib FROM Pays"_s).toString(), u"FRANCE"_s);
    rs.Fields(u"PayLAb"_s) = u"F"_s;
    other.Execute(u"UPDATE Pays SET PayLib = 'France'"_s);
    rs.Fields(u"PayLib"_s) = u"FRANCE"_s;
    EXPECT_EQ(errorOf([&] { rs.Update(); }), vb::ErrDbConcurrency);
    EXPECT_EQ(other.Scalar(u"SELECT PayLib || PayLAb FROM Pays"_s).toString(), u"FranceFRA"_s);
}

TEST_F(RecordsetTest, DeleteTakesTheRowOutOfTheRecordset)
{
    for (const QString& p : {u"Italie"_s, u"Chili"_s, u"France"_s})  // ids out of name order
        addPays(p);
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays ORDER BY PayLib"_s, cnx);
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"PayLib"_s).Value(); }), vb::ErrNoCurrentRecord);
    rs.MoveNext();  // the row after the deleted one
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Pays WHERE PayLib = 'France'"_s).toInt(), 0);

    // Deleting under a filter, then the last rows: an empty recordset at BOF and EOF.
    rs.SetFilter({{u"PayLib"_s, u"italie"_s}});
    rs.Delete();
    EXPECT_EQ(rs.RecordCount(), 0);
    rs.ClearFilter();
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.Delete();
    rs.ClearFilter();
    EXPECT_TRUE(rs.Bof() && rs.Eof());
    EXPECT_EQ(cnx.Scalar(u"SELECT count(*) FROM Pays"_s).toInt(), 0);
}

TEST_F(RecordsetTest, WritesJoinTheConnectionsTransaction)
{
    addPays(u"France"_s);
    Recordset rs;
    rs.Open(u"Pays"_s, cnx);
    cnx.BeginTrans();
    rs.AddNew();
    rs.Fields(u"PayLib"_s) = u"Italie"_s;
    rs.Fields(u"PayLAb"_s) = u"IT"_s;
    rs.Fields(u"PayMaj"_s) = u"x"_s;
    rs.Update();
    rs.MoveFirst();
    rs.Delete();
    cnx.RollbackTrans();
    rs.Requery();
    EXPECT_EQ(walk(rs, u"PayLib"_s), QStringList{u"France"_s});
}

TEST_F(RecordsetTest, LongWalksShowWhatTheConnectionWrote)
{
    // Two countries' regions interleaved, so the rows in view are not contiguous ids.
    cnx.BeginTrans();
    for (int i = 1; i <= 3000; ++i)
        addTerroir(u"T%1"_s.arg(i, 4, 10, QLatin1Char('0')), i % 3 == 0 ? 2 : 1);
    cnx.CommitTrans();
    const QStringList sources = {u"SELECT * FROM Terroir WHERE Pay_Id = 1 ORDER BY Ter_Id"_s,
                                 u"SELECT * FROM Terroir WHERE Pay_Id = 1 ORDER BY TerLib DESC"_s};
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        Recordset rs, other;
        rs.Open(source, cnx);
        other.Open(u"Terroir"_s, cnx);
        ASSERT_EQ(rs.RecordCount(), 2000);
        const bool descending = source.endsWith(u"DESC"_s);
        auto expected = [&](long at) {  // the name of the row at a position
            const long k = descending ? 1999 - at : at;
            const int i = int(k / 2 * 3 + k % 2 + 1);
            return u"T%1"_s.arg(i, 4, 10, QLatin1Char('0'));
        };
        long at = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++at) {
            if (at == 1500) {
                EXPECT_EQ(errorOf([&] { rs.Fields(u"TerLib"_s).Value(); }), adodb::ErrRowDeleted);
                continue;
            }
            ASSERT_EQ(rs.Fields(u"TerLib"_s).Value().toString(), expected(at)) << at;
            if (at == 700) {
                // A row further on, changed through another recordset and then deleted.
                other.SetFilter({{u"TerLib"_s, expected(900)}});
                other.Fields(u"TerMaj"_s) = u"vu"_s;
                other.Update();
                cnx.Execute(u"DELETE FROM Terroir WHERE TerLib = ?"_s, {expected(1500)});
                // Another one no longer meets the source's condition: still in view until a Requery.
                cnx.Execute(u"UPDATE Terroir SET Pay_Id = 2 WHERE TerLib = ?"_s, {expected(1200)});
            }
            if (at == 900) {
                EXPECT_EQ(rs.Fields(u"TerMaj"_s).Value().toString(), u"vu"_s);
            }
            if (at == 1200) {
                EXPECT_EQ(rs.Fields(u"Pay_Id"_s).Value().toInt(), 2);
            }
        }
        EXPECT_EQ(at, 2000);
        cnx.Execute(u"UPDATE Terroir SET Pay_Id = 1 WHERE TerLib = ?"_s, {expected(1200)});
        cnx.Execute(u"UPDATE Terroir SET TerMaj = 'x' WHERE TerLib = ?"_s, {expected(900)});
        addTerroir(expected(1500), 1);
    }
}

TEST_F(RecordsetTest, OtherQueriesGiveReadOnlySnapshots)
{
    addPays(u"France"_s);
    addPays(u"Italie"_s);
    addTerroir(u"Médoc"_s, 1);
    addTerroir(u"Toscane"_s, 2);
    addTerroir(u"Graves"_s, 1);
    Recordset rs;
    rs.Open(u"SELECT Pays.PayLib, Terroir.TerLib, Terroir.Prix FROM Pays INNER JOIN Terroir ON "
            "Pays.Pay_Id = Terroir.Pay_Id WHERE (((Pays.Pay_Id)=1)) ORDER BY Terroir.TerLib;"_s,
            cnx);
    EXPECT_TRUE(rs.IsReadOnly());
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(walk(rs, u"terlib"_s), (QStringList{u"Graves"_s, u"Médoc"_s}));
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(u"TerLib"_s).Type(), adodb::adVarWChar);
    EXPECT_EQ(rs.Fields(u"Prix"_s).Value(), QVariant(2.5));
    EXPECT_EQ(errorOf([&] { rs.AddNew(); }), adodb::ErrNotUpdatable);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"TerLib"_s) = u"x"_s; }), adodb::ErrNotUpdatable);
    rs.SetFilter({{u"TerLib"_s, u"MÉDOC  "_s}});
    EXPECT_EQ(rs.RecordCount(), 1);
    rs.ClearFilter();
    rs.SetSort({{u"TerLib"_s, true}});
    EXPECT_EQ(walk(rs, u"TerLib"_s), (QStringList{u"Médoc"_s, u"Graves"_s}));

    // A new row of another connection shows after Requery, in the keyset as in a snapshot.
    Recordset keyset;
    keyset.Open(u"SELECT * FROM Terroir WHERE Pay_Id = 1"_s, cnx);
    EXPECT_EQ(keyset.RecordCount(), 2);  // read when first needed
    adodb::Connection other;
    other.Open(data);
    other.Execute(u"INSERT INTO Terroir (TerLib, Pay_Id, TerMaj) VALUES ('Alsace', 1, 'x')"_s);
    EXPECT_EQ(keyset.RecordCount(), 2);
    keyset.Requery();
    EXPECT_EQ(keyset.RecordCount(), 3);
    rs.Requery();
    EXPECT_EQ(walk(rs, u"TerLib"_s), (QStringList{u"Médoc"_s, u"Graves"_s, u"Alsace"_s}));

    Recordset missing;
    EXPECT_EQ(errorOf([&] { missing.Open(u"SELECT * FROM Nulle ORDER BY X"_s, cnx); }), vb::ErrDbNoTable);
    EXPECT_FALSE(missing.IsOpen());
}

}  // namespace

namespace {

// The statements a connection runs while it is counted.
class Compte {
public:
    explicit Compte(adodb::Connection& c) : m_db(c.Handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, [](unsigned, void* compte, void*, void*) {
            ++*static_cast<int*>(compte);
            return 0;
        }, &n);
    }
    ~Compte() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int n = 0;

private:
    sqlite3* m_db;
};

}  // namespace

// A row found (not walked) is read whole at once: its fields, asked one after
// another, read nothing more. A walk still reads the fields it is asked for.
TEST_F(RecordsetTest, AFoundRowIsReadInOneStatement)
{
    addPays(u"France"_s, u"FR"_s);
    addPays(u"Italie"_s, u"IT"_s);
    Recordset rs;
    rs.Open(u"Pays"_s, cnx);
    rs.SetFilter({{u"PayLib"_s, u"ITALIE"_s}});
    Compte compte(cnx);
    EXPECT_EQ(rs.Fields(u"PayLib"_s).Value().toString(), u"Italie"_s);
    EXPECT_EQ(rs.Fields(u"PayLAb"_s).Value().toString(), u"IT"_s);
    EXPECT_EQ(rs.Fields(u"PayMaj"_s).Value().toString(), u"0000000000000000"_s);
    EXPECT_EQ(rs.Fields(u"Pay_Id"_s).Value().toInt(), 2);
    EXPECT_EQ(compte.n, 1);
    rs.ClearFilter();
    EXPECT_EQ(walk(rs, u"PayLAb"_s), QStringList({u"FR"_s, u"IT"_s}));
}

// Inside a transaction a table opened again is known without asking the
// engine; a change of its design in the transaction is seen.
TEST_F(RecordsetTest, TablesOpenedInATransactionAreLookedUpOnce)
{
    addPays(u"France"_s);
    cnx.BeginTrans();
    {
        Recordset rs;
        rs.Open(u"Pays"_s, cnx);
    }
    {
        Compte compte(cnx);
        Recordset rs;
        rs.Open(u"Pays"_s, cnx);
        EXPECT_EQ(compte.n, 0);
        EXPECT_EQ(rs.RecordCount(), 1);
    }
    cnx.Execute(u"ALTER TABLE Pays ADD COLUMN PayNote VARCHAR(10)"_s);
    {
        Recordset rs;
        rs.Open(u"Pays"_s, cnx);
        EXPECT_TRUE(rs.HasField(u"PayNote"_s));
    }
    cnx.RollbackTrans();
    Recordset rs;
    rs.Open(u"Pays"_s, cnx);
    EXPECT_FALSE(rs.HasField(u"PayNote"_s));
}

namespace {

// An engine that keys rows by their integer key, with its own markers, text
// functions, arrays and RETURNING: the SQLite engine reporting such a dialect,
// the recordset's statements kept, their arrays read by json_each.
QString dollar(int n)
{
    return u"$%1"_s.arg(n);
}
QString equalKeys(const QString& a, const QString& b)
{
    return u"vadu_eq_key(%1) = vadu_eq_key(%2)"_s.arg(a, b);
}
QString orderKeys(const QString& term, bool descending)
{
    return u"vadu_order_key(%1)%2, vadu_eq_key(%1)%2"_s.arg(term, descending ? u" DESC"_s : QString());
}
QString sameBytes(const QString& a, const QString& b)
{
    return u"CAST(%1 AS BLOB) = CAST(%2 AS BLOB)"_s.arg(a, b);
}
const adodb::Dialect kServer{.parameter = dollar,
                             .nullSafeEqual = u"IS NOT DISTINCT FROM"_s,
                             .rowId = QString(),
                             .orderOnly = QString(),
                             .noIndex = QString(),
                             .textEqual = equalKeys,
                             .textOrder = orderKeys,
                             .binaryEqual = sameBytes,
                             .returning = u" RETURNING %1"_s,
                             .arrays = true};

QStringList& prepared()
{
    static QStringList texts;
    return texts;
}
// The recordset's statements kept (not the engine's own lookups).
QString keepAndRun(const QString& sql, const char* source)
{
    if (qstrcmp(source, "adodb.Recordset") == 0)
        prepared() << sql;
    static const QRegularExpression any(u"= ANY\\((\\$\\d+)\\)"_s);
    return QString(sql).replace(any, u"IN (SELECT value FROM json_each(\\1))"_s);
}

// The program's equality and order keys: trailing blanks dropped, case folded
// (and accents for the order), compared byte for byte.
void foldedKey(sqlite3_context* c, sqlite3_value** v, bool primary)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
    while (text.endsWith(u' '))
        text.chop(1);
    std::u32string key;
    for (const char32_t cp : text.toUcs4()) {
        char32_t out[2];
        if (primary)
            key.append(out, size_t(adodb::jetFoldPrimary(cp, out)));
        else
            key.push_back(adodb::jetFoldSecondary(cp));
    }
    sqlite3_result_text(c, QString::fromUcs4(key.data(), qsizetype(key.size())).toUtf8().constData(), -1,
                        SQLITE_TRANSIENT);
}

}  // namespace

class ServerDialectTest : public RecordsetTest {
protected:
    void SetUp() override
    {
        RecordsetTest::SetUp();
        cnx.Execute(u"CREATE TABLE data.Note (Not_Id INTEGER PRIMARY KEY, Txt VARCHAR(10), Qte INTEGER, "
                    "Memo LONGTEXT)"_s);
        cnx.Execute(u"CREATE TABLE data.Libre (Lib VARCHAR(10))"_s);
        const auto eq = [](sqlite3_context* c, int, sqlite3_value** v) { foldedKey(c, v, false); };
        const auto order = [](sqlite3_context* c, int, sqlite3_value** v) { foldedKey(c, v, true); };
        sqlite3_create_function(cnx.Handle(), "vadu_eq_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                eq, nullptr, nullptr);
        sqlite3_create_function(cnx.Handle(), "vadu_order_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                order, nullptr, nullptr);
        prepared().clear();
        adodb::SetDialectForTests(&kServer, keepAndRun);
    }
    void TearDown() override { adodb::SetDialectForTests(nullptr, nullptr); }
};

// The recordset writes its SQL through the engine's dialect alone: rows keyed
// by the integer key, pages read by one array, the collation and the byte
// comparison of the optimistic check as the dialect says, the new id returned
// by the insert; a table without such a key is read only, its source kept.
TEST_F(ServerDialectTest, TheRecordsetSpeaksTheEnginesDialect)
{
    for (const QString& p : {u"Italie"_s, u"Espagne"_s, u"Équateur"_s, u"allemagne"_s})
        addPays(p);
    Recordset rs;
    rs.Open(u"SELECT * FROM Pays"_s, cnx);
    EXPECT_FALSE(rs.IsReadOnly());
    rs.SetSort({{u"PayLib"_s}});
    EXPECT_EQ(walk(rs, u"PayLib"_s), (QStringList{u"allemagne"_s, u"Équateur"_s, u"Espagne"_s, u"Italie"_s}));
    rs.SetFilter({{u"PayLib"_s, u"ITALIE  "_s}});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(u"PayLAb"_s).Value().toString(), u"X"_s);
    Recordset byName;
    byName.Open(u"SELECT * FROM Pays ORDER BY Pays.PayLib DESC"_s, cnx);
    EXPECT_EQ(walk(byName, u"PayLib"_s), (QStringList{u"Italie"_s, u"Espagne"_s, u"Équateur"_s, u"allemagne"_s}));
    EXPECT_TRUE(prepared().contains(u"SELECT \"Pay_Id\" FROM Pays ORDER BY vadu_order_key(Pays.PayLib) DESC, "
                                    "vadu_eq_key(Pays.PayLib) DESC"_s));

    // A change of case elsewhere refuses the write; read again, it is written.
    adodb::Connection other;
    other.Open(data);
    other.Execute(u"UPDATE Pays SET PayLib = 'ITALIE' WHERE Pay_Id = 1"_s);
    rs.Fields(u"PayLAb"_s) = u"IT"_s;
    EXPECT_EQ(errorOf([&] { rs.Update(); }), vb::ErrDbConcurrency);
    rs.CancelUpdate();
    rs.Requery();
    rs.Fields(u"PayLAb"_s) = u"IT"_s;
    rs.Update();
    EXPECT_EQ(other.Scalar(u"SELECT PayLAb FROM Pays WHERE Pay_Id = 1"_s).toString(), u"IT"_s);

    // Nulls pass the check; the new row's id comes back from the insert.
    Recordset notes;
    notes.Open(u"Note"_s, cnx);
    notes.AddNew();
    notes.Fields(u"Memo"_s) = u"long"_s;
    notes.Update();
    EXPECT_EQ(notes.Bookmark().toInt(), 1);
    notes.AddNew();
    notes.Fields(u"Txt"_s) = u"b"_s;
    notes.Update();
    EXPECT_EQ(notes.Fields(u"Not_Id"_s).Value().toInt(), 2);
    notes.MoveFirst();
    notes.Fields(u"Qte"_s) = 3;
    notes.Update();
    EXPECT_EQ(notes.Fields(u"Memo"_s).Value().toString(), u"long"_s);
    notes.MoveNext();
    notes.Delete();
    EXPECT_EQ(other.Query(u"SELECT Not_Id, Qte FROM Note"_s), (std::vector<QVariantList>{{1, 3}}));

    cnx.Execute(u"INSERT INTO Libre (Lib) VALUES ('a'), ('b')"_s);
    Recordset libre;
    libre.Open(u"SELECT * FROM Libre WHERE Lib <> 'b'"_s, cnx);
    EXPECT_TRUE(libre.IsReadOnly());
    EXPECT_EQ(walk(libre, u"Lib"_s), QStringList{u"a"_s});
    EXPECT_EQ(errorOf([&] { libre.AddNew(); }), adodb::ErrNotUpdatable);

    static const QRegularExpression engineOwn(u"rowid|\\?\\d|COLLATE|NOT INDEXED|\\+\\s*\""_s,
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : prepared())
        EXPECT_FALSE(engineOwn.match(sql).hasMatch()) << sql.toStdString();
    EXPECT_TRUE(std::any_of(prepared().begin(), prepared().end(), [](const QString& sql) {
        return sql.endsWith(u" FROM \"data\".\"Pays\" WHERE \"Pay_Id\" = ANY($1)"_s);
    })) << prepared().join(u'\n').toStdString();
    EXPECT_TRUE(prepared().contains(u"INSERT INTO \"data\".\"Note\" (\"Txt\") VALUES ($1) RETURNING \"Not_Id\""_s));
}
