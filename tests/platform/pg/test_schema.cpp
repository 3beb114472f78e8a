// The program's tables made on a server from the descriptions a data file is
// made from, against a data file the program makes.
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <algorithm>

#include "BasePg.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Schema.h"

using namespace adodb::pg;

namespace {

// Definitions marked frontTable are left out, and the rest are turned into catalogue form.
// MadeWholeOrNotAtAll also counts this list against the tables on the server, so the filter has to
// match what a cellar really holds.
std::vector<adodb::TableSpec> tables()
{
    std::vector<adodb::TableSpec> l;
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            l.push_back(t.catalogue());
    return l;
}

// Keys are not filtered as the tables are, so a key in db::keyDefs() that named a front table
// would have no table to stand on and CreateSchema would throw, as MadeWholeOrNotAtAll shows with
// "Rien".
std::vector<adodb::ForeignKeySpec> keys()
{
    std::vector<adodb::ForeignKeySpec> l;
    for (const db::KeyDef& k : db::keyDefs())
        l.push_back(k.catalogue());
    return l;
}

// One table's design in words, names as the server keeps them.
QString design(const QString& table, const std::vector<adodb::ColumnSpec>& cols,
               std::vector<adodb::IndexSpec> indexes, std::vector<adodb::ForeignKeySpec> fks)
{
    // Names from both catalogues go through ServerName, so a difference of spelling between the
    // data file and the server does not count.
    QString s = ServerName(table) + u'\n';
    // Columns are not sorted, unlike indexes and keys: their order in the table is part of what is
    // compared.
    for (const adodb::ColumnSpec& c : cols)
        s += QStringLiteral("  %1 type %2 width %3%4%5\n")
                 .arg(ServerName(c.name))
                 .arg(int(c.type))
                 .arg(c.size)
                 .arg(c.nullable ? QLatin1String(" null") : QLatin1String(""))
                 .arg(c.autoIncrement ? QLatin1String(" auto") : QLatin1String(""));
    // Sorting by server name takes away the order in which each catalogue happens to list indexes
    // and keys. The two lists come by value, so the caller's are untouched.
    const auto byName = [](const auto& a, const auto& b) { return ServerName(a.name) < ServerName(b.name); };
    std::sort(indexes.begin(), indexes.end(), byName);
    for (const adodb::IndexSpec& i : indexes)
        s += QStringLiteral("  index %1 (%2)%3%4\n")
                 .arg(ServerName(i.name), ServerName(i.columns.join(u',')))
                 .arg(i.primaryKey ? QLatin1String(" primary") : QLatin1String(""))
                 .arg(i.unique ? QLatin1String(" unique") : QLatin1String(""));
    std::sort(fks.begin(), fks.end(), byName);
    for (const adodb::ForeignKeySpec& k : fks)
        s += QStringLiteral("  key %1 %2.%3 -> %4.%5%6%7\n")
                 .arg(ServerName(k.name), ServerName(k.table), ServerName(k.column),
                      ServerName(k.relatedTable), ServerName(k.relatedColumn))
                 .arg(k.cascadeUpdate ? QLatin1String(" update") : QLatin1String(""))
                 .arg(k.cascadeDelete ? QLatin1String(" delete") : QLatin1String(""));
    return s;
}

}  // namespace

class SchemaPg : public BasePg {
protected:
    // The kind of the error a statement raises.
    ErrorKind refus(const QString& sql, const QVariantList& valeurs = {})
    {
        // No transaction is open here, so a refused statement undoes itself alone and the test can
        // go on with the same connection.
        return kindOf([&] { cnx.Execute(sql, valeurs); });
    }
};

TEST_F(SchemaPg, SameTablesColumnsKindsAndKeysAsADataFile)
{
    CreateSchema(cnx, tables(), keys());
    EXPECT_EQ(SchemaVersion(cnx), kSchemaVersion);

    // Declared before the connection and the catalogue, so destroyed after them: the folder goes
    // only once the file is no longer in use.
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("cave.mdb"));
    CreeFichierDonnees(fichier);
    adodb::Connection fic;
    fic.Open(fichier);
    adodb::Catalog cat;
    cat.SetActiveConnection(&fic);
    QStringList attendues;
    for (const QString& t : cat.Tables())
        attendues << ServerName(t);
    // Sorted after the names are converted, since ServerName can change their order; Tables(cnx)
    // has to give the same order for the lists to be equal.
    attendues.sort();
    // An ASSERT, because the loop below asks the server about each table of the file and makes
    // sense only if both have the same ones.
    ASSERT_EQ(Tables(cnx), attendues);
    for (const QString& t : cat.Tables())
        EXPECT_EQ(design(t, Columns(cnx, t), Indexes(cnx, t), Keys(cnx, t)).toStdString(),
                  design(t, cat.Columns(t), cat.Indexes(t), cat.Keys(t)).toStdString());
}

TEST_F(SchemaPg, RefusesWhatADataFileRefuses)
{
    CreateSchema(cnx, tables(), keys());
    const qint64 france = cnx.Insert(
        QStringLiteral("INSERT INTO pays (paylib, paylab, paymaj) VALUES ($1, 'FR', 'x') RETURNING pay_id"),
        {QStringLiteral("France")});
    cnx.Insert(
        QStringLiteral("INSERT INTO terroir (terlib, terlab, pay_id, termaj) VALUES ('Bordeaux', 'B', $1, "
                       "'x') RETURNING ter_id"),
        {france});
    // The label is 'X' in each row and two such rows do go in, so a label may repeat and the
    // refusals below come from the name.
    const QString pays = QStringLiteral("INSERT INTO pays (paylib, paylab, paymaj) VALUES ($1, 'X', 'x')");
    // A name that differs in case or trailing blanks only is the same name.
    EXPECT_EQ(refus(pays, {QStringLiteral("FRANCE  ")}), ErrorKind::Constraint);
    // An accent makes another name: this goes in beside France, and a refusal would throw and fail
    // the test.
    cnx.Execute(pays, {QStringLiteral("Fránce")});
    // Texts from 1 character to the width, blanks counted.
    EXPECT_EQ(refus(pays, {QString()}), ErrorKind::Constraint);
    // 32 letters and a blank make 33 characters, one too many. The next row, 31 letters and a
    // blank, makes exactly 32 and goes in; its é take two bytes each in UTF-8, so the width counts
    // characters, not bytes.
    EXPECT_EQ(refus(pays, {QString(32, u'x') + u' '}), ErrorKind::Constraint);
    cnx.Execute(pays, {QString(31, u'é') + u' '});
    EXPECT_EQ(refus(pays, {QVariant()}), ErrorKind::Constraint);
    // A region of no country; a country's regions go with it.
    EXPECT_EQ(refus(QStringLiteral(
                  "INSERT INTO terroir (terlib, terlab, pay_id, termaj) VALUES ('X', 'X', 999, 'x')")),
              ErrorKind::Constraint);
    // Bordeaux was the one region that went in, so a count of 0 shows both that the delete reached
    // it and that the region of country 999 was never kept.
    cnx.Execute(QStringLiteral("DELETE FROM pays WHERE pay_id = $1"), {france});
    EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT count(*) FROM terroir")).toInt(), 0);
}

TEST_F(SchemaPg, NewIdsComePastTheIdsWrittenIn)
{
    CreateSchema(cnx, tables(), keys());
    // An id written by hand does not move the server's own numbering, which is why the next insert
    // below still gets 1.
    cnx.Execute(QStringLiteral("INSERT INTO titre (tit_id, titlib, titmaj) VALUES (41, 'Grand vin', 'x')"));
    const QString nouveau =
        QStringLiteral("INSERT INTO titre (titlib, titmaj) VALUES ($1, 'x') RETURNING tit_id");
    EXPECT_EQ(cnx.Insert(nouveau, {QStringLiteral("Cru classé")}), 1);
    // The largest id is now 41, so the numbering moves on and the next insert gets 42.
    SetIdentitiesPastLargest(cnx);
    EXPECT_EQ(cnx.Insert(nouveau, {QStringLiteral("Premier cru")}), 42);
    // Never back: an id given out stays given out once its row is gone.
    cnx.Execute(QStringLiteral("DELETE FROM titre WHERE tit_id >= 41"));
    // Only id 1 is left by now. Numbering taken from the largest row alone would go back to 2; it
    // has to stay past 42, the last id given out.
    SetIdentitiesPastLargest(cnx);
    EXPECT_EQ(cnx.Insert(nouveau, {QStringLiteral("Second vin")}), 43);
}

// Where a table's numbering stands is the owner's to read, until he shows it:
// then any login reads it, as a copy out of the cellar by an administrator
// needs; the owner's upkeep shows it on a cellar made before.
TEST_F(SchemaPg, ANumberingShownIsReadByEveryLogin)
{
    CreateSchema(cnx, tables(), keys());
    NumberPast(cnx, QStringLiteral("Titre"), 41);
    // Roles belong to the whole server, not to one database, so the name is built from this
    // database's own and the role is dropped at the end.
    const QString lecteur = testsupport::NomBase(base) + QStringLiteral("_lecteur");
    cnx.ExecuteScript(QStringLiteral("CREATE ROLE \"%1\"").arg(lecteur));
    // Reads the numbering with the reader's rights on the same connection. The result is held
    // until RESET ROLE has run, so that what follows has the first login's rights again.
    const auto commeLui = [&] {
        cnx.ExecuteScript(QStringLiteral("SET ROLE \"%1\"").arg(lecteur));
        const std::optional<qint64> n = Numbering(cnx, QStringLiteral("Titre"));
        cnx.ExecuteScript(QStringLiteral("RESET ROLE"));
        return n;
    };
    EXPECT_EQ(Numbering(cnx, QStringLiteral("Titre")), 41);
    EXPECT_EQ(commeLui(), std::nullopt);
    // Shown as he may not: nothing changes.
    cnx.ExecuteScript(QStringLiteral("SET ROLE \"%1\"").arg(lecteur));
    // Called without the right to do it, this must neither throw nor show anything: the reader
    // still gets nullopt below.
    ShowNumbering(cnx);
    cnx.ExecuteScript(QStringLiteral("RESET ROLE"));
    EXPECT_EQ(commeLui(), std::nullopt);

    adodb::Connection proprietaire;
    proprietaire.Open(testsupport::AdresseCave(base));
    proprietaire.OwnersUpkeep();
    EXPECT_EQ(commeLui(), 41);
    cnx.ExecuteScript(QStringLiteral("DROP ROLE \"%1\"").arg(lecteur));
}

TEST_F(SchemaPg, MadeWholeOrNotAtAll)
{
    std::vector<adodb::ForeignKeySpec> k = keys();
    // The key leads from Pays to a table "Rien" that is not in the list, so the failure comes from
    // the keys while the tables themselves are sound.
    k.push_back({QStringLiteral("Pay_Rien"), QStringLiteral("Pays"), QStringLiteral("Pay_Id"),
                 QStringLiteral("Rien"), QStringLiteral("Rien_Id")});
    EXPECT_THROW(CreateSchema(cnx, tables(), k), vb::Error);
    EXPECT_TRUE(Tables(cnx).isEmpty());
    // Version 0 stands for a database without the program's tables, so a failed making looks the
    // same as none.
    EXPECT_EQ(SchemaVersion(cnx), 0);
    // Making them again on the same connection shows that the failure left neither tables in the
    // way nor a transaction still open.
    CreateSchema(cnx, tables(), keys());
    EXPECT_EQ(Tables(cnx).size(), qsizetype(tables().size()));
}

TEST_F(SchemaPg, UpgradesGoInWholeOrNotAtAll)
{
    CreateSchema(cnx, tables(), keys());
    cnx.ExecuteScript(QStringLiteral("INSERT INTO pays (paylib, paylab, paymaj) VALUES ('France', 'X', 'x'), "
                                     "('Italie', 'x ', 'x')"));
    const adodb::ColumnSpec note{QStringLiteral("PayNote"), adodb::adVarWChar, 8};
    // The last flag makes the index unique, the one before it would make it the primary key.
    const adodb::IndexSpec parLabel{QStringLiteral("PayLabel"), {QStringLiteral("PayLAb")}, false, true};
    // Asks the server for the columns at each call, so it sees the table as it stands after a
    // rollback or a commit. The name is compared in lower case, as the server keeps it.
    const auto aUneNote = [this] {
        for (const adodb::ColumnSpec& c : Columns(cnx, QStringLiteral("Pays")))
            if (c.name == QLatin1String("paynote"))
                return true;
        return false;
    };
    // Both countries have the label "x": the key is refused, the column with it.
    cnx.Begin();
    AddColumn(cnx, QStringLiteral("Pays"), note);
    EXPECT_THROW(AddIndex(cnx, QStringLiteral("Pays"), parLabel), Error);
    // After an error PostgreSQL refuses further statements in the transaction until it is rolled
    // back, so the columns can be read only after this. The rollback also takes back the column
    // added before the error.
    cnx.Rollback();
    EXPECT_FALSE(aUneNote());

    // With the labels now 'X' and 'IT', the same index can be built.
    cnx.Execute(QStringLiteral("UPDATE pays SET paylab = 'IT' WHERE paylib = 'Italie'"));
    cnx.Begin();
    AddColumn(cnx, QStringLiteral("Pays"), note);
    AddIndex(cnx, QStringLiteral("Pays"), parLabel);
    // This column may be null, so a title need not have a country; the key added next checks only
    // the titles that name one.
    AddColumn(cnx, QStringLiteral("Titre"), {QStringLiteral("Pay_Id"), adodb::adInteger, 0, true});
    AddKey(cnx, {QStringLiteral("Pay_Tit"), QStringLiteral("Titre"), QStringLiteral("Pay_Id"),
                 QStringLiteral("Pays"), QStringLiteral("Pay_Id")});
    // The version is written in the same transaction as the changes, so it can never tell of an
    // upgrade that did not go in.
    SetSchemaVersion(cnx, kSchemaVersion + 1);
    cnx.Commit();
    EXPECT_TRUE(aUneNote());
    EXPECT_EQ(SchemaVersion(cnx), kSchemaVersion + 1);
    // A country that was there before the column holds eight blanks in it, the column's full
    // width, not null or an empty text.
    EXPECT_EQ(cnx.Scalar(QStringLiteral("SELECT paynote FROM pays WHERE paylib = 'France'")).toString(),
              QString(8, u' '));
    EXPECT_EQ(
        refus(QStringLiteral("INSERT INTO pays (paylib, paylab, paymaj) VALUES ('Espagne', 'x ', 'x')")),
        ErrorKind::Constraint);
    EXPECT_EQ(refus(QStringLiteral("INSERT INTO titre (titlib, titmaj, pay_id) VALUES ('T', 'x', 999)")),
              ErrorKind::Constraint);
    EXPECT_EQ(Keys(cnx, QStringLiteral("Titre")).size(), 1u);
}
