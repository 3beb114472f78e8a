/*
 * Builds a data file from the table and key definitions, reads it back through the catalog and
 * compares it with a layout spelled out by hand. SchemaTest makes that file once, hands each test
 * its own copy on an open connection and points the shared gCatalog at it, which must happen
 * before any catalog call or table-making function runs. The fixture tests then check columns,
 * indexes, key names and cascades with real rows. The last test uses no fixture: it attaches a
 * data file behind a front file and checks which of the two each table lands in.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>

#include "db/Schema.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::errorOf;

// The file format, written out independently of the schema code: columns in order
// (Tn text of width n, L Long, A AutoIncrement Long, B Yes/No, D Double, S Single,
// M memo, X binary; "?" nullable), then indexes in order ("*" primary key).
const char* const kLayout[] = {
    "App: AppLib T32, AppLab T8, Pay_Id L, Ter_Id L, App_Id A, AppMaj T16 | *AppId(AppLib,Pay_Id,Ter_Id) "
    "IdApp(App_Id)",
    "Art: ArtLib T16, Art_Id A, ArtMaj T16 | *ArtId(ArtLib) IdArt(Art_Id)",
    "Categ: CatLib T32, CatLAb T8, Cat_Id A, CatMaj T16 | IdCat(Cat_Id) *CatId(CatLib)",
    "Classement: ClaLib T32, ClaLab T8, Cla_Id A, ClaMaj T16 | IdCla(Cla_Id) *ClaId(ClaLib)",
    "ClaVin: CVn_Id A, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, Cla_Id L, CVnMaj T16 | "
    "*CVnId(CVn_Id) IdCVn(Pay_Id,Ter_Id,Cat_Id,App_Id,Cru_Id,Mil_Id)",
    "Client: Nom T32, Prénom T32, Adr1 T32, Monnaie L, Cli_Id A, CliMaj T16 | IdCli(Cli_Id) "
    "*CliId(Nom,Prénom)",
    "Cmnt: Com_Id A, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, ComLib M?, ComMaj T16 | "
    "*ComId(Com_Id) IdCom(Pay_Id,Ter_Id,Cat_Id,App_Id,Cru_Id,Mil_Id)",
    "Cond: CndLib T32, CndLab T8, QtéCnd L, Cnd_Id A, Cnt_Id L, CndMaj T16 | *CndId(CndLib) IdCnd(Cnd_Id)",
    "Cont: CntLib T32, CntLab T8, CntVol S, Cnt_Id A, CntMaj T16 | IdCnt(Cnt_Id) *CntId(CntLib)",
    "Cru: CruLib T32, CruLab T8, CruCom T64, Cru_Id A, Pay_Id L, Ter_Id L, App_Id L, Tit_Id L, Art_Id L, "
    "Eff_Chk B, "
    "CruMaj T16 | *CruId(CruLib,Pay_Id,Ter_Id,App_Id) IdCru(Cru_Id)",
    "CruMet: CMt_Id A, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, Met_Id L, TMt_Id L, "
    "Cli_Id L, "
    "CMtMaj T16 | *CMtId(CMt_Id) IdCMt(Pay_Id,Ter_Id,Cat_Id,App_Id,Cru_Id,Mil_Id,Met_Id,TMt_Id,Cli_Id)",
    "Deg: Deg_Id A, Cli_Id L, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, CHECKS, DegMaj T16 "
    "| "
    "*DegId(Deg_Id) IdDeg(Cli_Id,Pay_Id,Ter_Id,Cat_Id,App_Id,Cru_Id,Mil_Id)",
    "Devise: DevLib T32, DevCod T3, Taux D, Decim B, DatEff T8, Dev_Id A, DevMaj T16 | *DevId(Dev_Id) "
    "IdDev(DevCod,DatEff)",
    "Etiquet: Eti_Id A, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, EtiImg X?, EtiMaj T16 | "
    "*EtiId(Eti_Id) IdEti(Pay_Id,Ter_Id,Cat_Id,App_Id,Cru_Id,Mil_Id)",
    "Fournisseur: FouNom T32, FouAdr T32, FouCPo T8, FouVil T32, FouTel T16, FouFax T16, FouObs T128, TFo_Id "
    "L, "
    "Fou_Id A, FouMaj T16 | *FouId(FouNom) IdFou(Fou_Id)",
    "Met: MetLib T32, MetRec M?, Met_Id A, TMt_Id L, MetMaj T16 | *MetId(Met_Id) IdMet(MetLib)",
    "Mill: MilLib T4, Mil_Id A, MilMaj T16 | IdMil(Mil_Id) *MilId(MilLib)",
    "Entree: MvE_Id A, Cli_Id L, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, Cnt_Id L, "
    "Cnd_Id L, "
    "Fou_Id L, QtéCnd L, QtéCnt L, PrixUn D, PrixUE D, DevOri T3, MntOri D, Date D, Dat1 T8, Dat2 T6, MvEMaj "
    "T16 | "
    "*MvEId(MvE_Id)",
    "Sortie: MvS_Id A, Cli_Id L, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, Cnt_Id L, "
    "Cnd_Id L, "
    "QtéCnd L, QtéCnt L, PrixUn D, PrixUE D, DevOri T3, MntOri D, Date D, Dat1 T8, Dat2 T6, MvSMaj T16 | "
    "*MvSId(MvS_Id)",
    "Pays: PayLib T32, PayLAb T8, Pay_Id A, PayMaj T16 | IdPay(Pay_Id) *PayId(PayLib)",
    "Rng: Nom T32, Tab X, Cli_Id L, Rng_Id A, RngMaj T16 | IdRng(Rng_Id) *RngId(Nom)",
    "RDt: Lig T4, Col T4, Sol_Id L, Rng_Id L, RDt_Id A, RDtMaj T16 | IdRDt(RDt_Id) *RDtId(Lig,Col,RDt_Id) "
    "CaseRDt(Lig,Col,Rng_Id)",
    "Solde: Sol_Id A, Cli_Id L, Pay_Id L, Ter_Id L, Cat_Id L, App_Id L, Cru_Id L, Mil_Id L, Cnt_Id L, Cnd_Id "
    "L, "
    "QtéCnd L, QtéCnt L, PrixUn D, PrixUE D, Avant L, Apres L, Empl T64, DevOri T3, MntOri D, SolMaj T16 | "
    "*SolId(Sol_Id) IdSol(Cli_Id,Pay_Id,Ter_Id,Cat_Id,App_Id,Cru_Id,Mil_Id,Cnt_Id,Cnd_Id)",
    "Terroir: TerLib T32, TerLab T8, Pay_Id L, Ter_Id A, TerMaj T16 | *TerId(TerLib,Pay_Id) IdTer(Ter_Id)",
    "Titre: TitLib T32, Tit_Id A, TitMaj T16 | *TitId(TitLib) IdTit(Tit_Id)",
    "TypFou: TFoLib T32, TFo_Id A, TFoMaj T16 | *TFoId(TFoLib) IdTFo(TFo_Id)",
    "TypMet: TMtLib T32, TMt_Id A, TMtMaj T16 | *TMtId(TMtLib) IdTMt(TMt_Id)",
    "Setting: SetCle T32, SetLib T255, Set_Id A, SetMaj T16 | IdSet(Set_Id) *SetId(SetCle)",
};

// Writes one column in the notation of kLayout: a required text of width 32 named PayLib gives
// "PayLib T32", a nullable memo named ComLib gives "ComLib M?".
QString code(const adodb::ColumnSpec& c)
{
    QString t;
    switch (c.type) {
    case adodb::adVarWChar:
        t = u"T%1"_s.arg(c.size);
        break;
    case adodb::adInteger:
        // Both kinds of Long carry the type adInteger, so only the autoIncrement flag tells A from
        // L.
        t = c.autoIncrement ? u"A"_s : u"L"_s;
        break;
    case adodb::adBoolean:
        t = u"B"_s;
        break;
    case adodb::adDouble:
        t = u"D"_s;
        break;
    case adodb::adSingle:
        t = u"S"_s;
        break;
    case adodb::adLongVarWChar:
        t = u"M"_s;
        break;
    case adodb::adLongVarBinary:
        t = u"X"_s;
        break;
    default:
        // No line of kLayout contains this mark, so a column of an unexpected type makes the
        // layout comparison fail and shows in its message.
        t = u"?type"_s;
    }
    return c.name + u' ' + t + (c.nullable ? u"?"_s : QString());
}

// What the catalog reads back from a file, in the layout's notation.
QString layoutOf(const adodb::Catalog& cat, const QString& table)
{
    QStringList cols, ixs;
    for (const auto& c : cat.Columns(table))
        cols << code(c);
    // Indexes are kept in the order the catalog gives them, so their order is part of what is
    // compared, as it is for the columns.
    for (const auto& i : cat.Indexes(table))
        ixs << (i.primaryKey ? u"*"_s : QString()) + i.name + u'(' + i.columns.join(u',') + u')';
    return table + u": "_s + cols.join(u", "_s) + u" | "_s + ixs.join(u' ');
}

// Expands the word CHECKS, which stands in the Deg line alone, to the 64 columns "Check01 B" to
// "Check64 B"; the number is padded to two digits. Other lines come back unchanged, decoded as
// UTF-8 for names such as QtéCnd.
QString expectedLayout(const char* line)
{
    QStringList checks;
    for (int i = 1; i <= 64; ++i)
        checks << u"Check%1 B"_s.arg(i, 2, 10, QLatin1Char('0'));
    return QString::fromUtf8(line).replace(u"CHECKS"_s, checks.join(u", "_s));
}

// Makes an empty data file with its tables, then its keys. The create functions take no argument
// and work on whatever connection gCatalog holds, so it is set before them.
void createDataFile(const QString& file)
{
    adodb::Catalog::Create(file);
    adodb::Connection cnx;
    cnx.Open(file);
    cnx.Execute(u"PRAGMA synchronous = OFF"_s);  // a file being made has nothing to lose yet
    gCatalog.SetActiveConnection(&cnx);
    // A front table is skipped here because it does not belong in the data file; Setting is the
    // one the layout test leaves out for that reason.
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable)
            t.create();
    // A key joins two tables, so this loop waits until all of them exist.
    for (const db::KeyDef& k : db::keyDefs())
        k.create();
    // cnx is local: gCatalog must let go of it before the function returns, or it would keep a
    // pointer to a destroyed connection.
    gCatalog.SetActiveConnection(nullptr);
}

}  // namespace

// Building the full schema is done once for the suite; a test only pays for a file copy, and rows
// it adds or deletes are not seen by the others.
class SchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        createDataFile(s_dir->filePath(u"new.mdb"_s));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder and the template file in it.
        delete s_dir;
        s_dir = nullptr;
    }
    // Each test works on its own copy of the new file.
    void SetUp() override
    {
        const QString file = dir.filePath(u"cave.mdb"_s);
        // A failed copy is fatal: GoogleTest then skips the test body but still calls TearDown.
        ASSERT_TRUE(QFile::copy(s_dir->filePath(u"new.mdb"_s), file));
        cnx.Open(file);
        gCatalog.SetActiveConnection(&cnx);
    }
    // Runs before the fixture's members are destroyed, so gCatalog does not outlive cnx with a
    // pointer to it.
    void TearDown() override { gCatalog.SetActiveConnection(nullptr); }

    // Inserts a row with the given values; other required columns get a blank or 0.
    long long add(const QString& table, const QMap<QString, QVariant>& values)
    {
        // The result is used at once, so the table has to be one that db::tableDef knows.
        const db::TableDef* def = db::tableDef(table);
        QStringList cols, marks;
        QVariantList params;
        // The loop follows the table's columns, not the caller's map, so an entry naming a column
        // the table lacks is ignored. The cascade test relies on it to give one map to four
        // tables; a misspelled name would likewise just leave the default in place.
        for (const db::ColumnDef& c : def->columns) {
            // The database numbers this column itself; the number comes back through LastInsertId.
            if (c.autoIncrement)
                continue;
            cols << u'"' + c.name + u'"';
            marks << u"?"_s;
            if (values.contains(c.name))
                params << values.value(c.name);
            else if (c.nullable)
                params << QVariant();
            else if (c.type == adodb::adVarWChar || c.type == adodb::adLongVarWChar)
                params << u" "_s;
            else if (c.type == adodb::adLongVarBinary)
                params << QByteArray(1, '\0');
            else
                params << 0;
        }
        // Names are quoted because some are accented or, like Date, read as ordinary words of SQL;
        // values are bound to the marks, in the same order as the columns.
        cnx.Execute(u"INSERT INTO \"%1\" (%2) VALUES (%3)"_s.arg(table, cols.join(u','), marks.join(u',')),
                    params);
        return cnx.LastInsertId();
    }
    int count(const QString& table)
    {
        return cnx.Scalar(u"SELECT count(*) FROM \"%1\""_s.arg(table)).toInt();
    }

    static QTemporaryDir* s_dir;
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first: the connection goes before the folder holding
    // its file.
    adodb::Connection cnx;
};

QTemporaryDir* SchemaTest::s_dir = nullptr;

TEST_F(SchemaTest, NewFileHasTheTwentySevenTablesOfTheFileFormat)
{
    QStringList expectedTables;
    for (const char* line : kLayout) {
        const QString expected = expectedLayout(line);
        const QString table = expected.section(u':', 0, 0);
        // Looked up in upper case here, while add() passes the name as written: the lookup has to
        // find both spellings.
        ASSERT_NE(db::tableDef(table.toUpper()), nullptr) << table.toStdString();
        // kLayout has 28 lines; without Setting, whose definition is only checked to exist, 27
        // remain for the data file.
        if (table == u"Setting"_s)
            continue;
        expectedTables << table;
        EXPECT_EQ(layoutOf(gCatalog, table).toStdString(), expected.toStdString());
    }
    // The catalog lists tables without regard to case: Classement comes before ClaVin, where a
    // plain comparison would put the capital V first.
    std::sort(expectedTables.begin(), expectedTables.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(gCatalog.Tables().join(u' ').toStdString(), expectedTables.join(u' ').toStdString());
    EXPECT_EQ(expectedTables.size(), 27);

    // A second call fails and leaves the table as it was.
    add(u"Pays"_s, {{u"PayLib"_s, u"France"_s}});
    EXPECT_EQ(errorOf(CreeTabPays), vb::ErrDbSyntax);
    EXPECT_EQ(errorOf(CreeRel_Pay_Ter), vb::ErrDbSyntax);
    // The row added before the two refused calls is still there, so the table was not dropped and
    // made again.
    EXPECT_EQ(count(u"Pays"_s), 1);
}

TEST_F(SchemaTest, SeventyThreeCascadingKeysNamedAfterTheirTables)
{
    // Table name to short name, from which the expected names are built: the key from Terroir to
    // Pays is Pay_Ter and points to Pay_Id.
    QMap<QString, QString> abbrev;
    for (const db::TableDef& t : db::tableDefs())
        abbrev[t.name] = t.abbrev;
    QStringList names;
    for (const QString& table : gCatalog.Tables()) {
        for (const auto& k : gCatalog.Keys(table)) {
            names << k.name;
            EXPECT_TRUE(k.cascadeUpdate && k.cascadeDelete) << k.name.toStdString();
            EXPECT_EQ(k.table, table);
            EXPECT_EQ(k.relatedColumn, abbrev[k.relatedTable] + u"_Id"_s) << k.name.toStdString();
            const QString rule = abbrev[k.relatedTable] + u'_' + abbrev[table];
            // One name departs from the rule: the key from CruMet to Cru is Cru_CMet, not Cru_CMt.
            EXPECT_EQ(k.name, rule == u"Cru_CMt"_s ? u"Cru_CMet"_s : rule);
            // The referring column bears the name of the one it refers to, except in Client, where
            // Monnaie holds a Dev_Id.
            EXPECT_EQ(k.column, k.name == u"Dev_Cli"_s ? u"Monnaie"_s : k.relatedColumn)
                << k.name.toStdString();
            // Columns that carry no key.
            EXPECT_FALSE(table == u"Cmnt"_s && k.column == u"Cat_Id"_s);
            EXPECT_FALSE(table == u"CruMet"_s && k.column == u"Cli_Id"_s);
            EXPECT_NE(k.column, u"Cnd_Id"_s);
        }
    }
    EXPECT_EQ(names.size(), 73);
    // The set drops repeats, so an equal size means that no two keys share a name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 73);
    // Catches a defined key that did not reach the file; the fixed count of 73 catches one too
    // many.
    for (const db::KeyDef& k : db::keyDefs())
        EXPECT_TRUE(names.contains(k.name)) << k.name.toStdString();
}

TEST_F(SchemaTest, DeletingACountryCascadesDownToTheRackCells)
{
    const auto dev =
        add(u"Devise"_s, {{u"DevLib"_s, u"Euro"_s}, {u"DevCod"_s, u"EUR"_s}, {u"DatEff"_s, u"20020101"_s}});
    // This link from owner to currency is what the last deletion of the test travels along.
    const auto cli = add(u"Client"_s, {{u"Nom"_s, u"Dupont"_s}, {u"Monnaie"_s, dev}});
    const auto tit = add(u"Titre"_s, {{u"TitLib"_s, u"."_s}});
    const auto art = add(u"Art"_s, {{u"ArtLib"_s, u"Le"_s}});
    const auto cat = add(u"Categ"_s, {{u"CatLib"_s, u"Rouge"_s}});
    const auto mil = add(u"Mill"_s, {{u"MilLib"_s, u"2015"_s}});
    const auto cnt = add(u"Cont"_s, {{u"CntLib"_s, u"Bouteille"_s}});
    const auto cnd = add(u"Cond"_s, {{u"CndLib"_s, u"Carton"_s}, {u"Cnt_Id"_s, cnt}});
    const auto tfo = add(u"TypFou"_s, {{u"TFoLib"_s, u"Divers"_s}});
    const auto fou = add(u"Fournisseur"_s, {{u"FouNom"_s, u"Cave"_s}, {u"TFo_Id"_s, tfo}});
    const auto rng = add(u"Rng"_s, {{u"Nom"_s, u"Casier"_s}, {u"Cli_Id"_s, cli}});
    // One wine in each of two countries, with stock, movements, a comment and a rack cell.
    for (const QString& country : {u"France"_s, u"Italie"_s}) {
        const auto pay = add(u"Pays"_s, {{u"PayLib"_s, country}});
        const auto ter = add(u"Terroir"_s, {{u"TerLib"_s, country + u" T"_s}, {u"Pay_Id"_s, pay}});
        const auto app =
            add(u"App"_s, {{u"AppLib"_s, country + u" A"_s}, {u"Pay_Id"_s, pay}, {u"Ter_Id"_s, ter}});
        const auto cru = add(u"Cru"_s, {{u"CruLib"_s, country + u" C"_s},
                                        {u"Pay_Id"_s, pay},
                                        {u"Ter_Id"_s, ter},
                                        {u"App_Id"_s, app},
                                        {u"Tit_Id"_s, tit},
                                        {u"Art_Id"_s, art}});
        // One map serves Solde, Entree, Sortie and Cmnt; add() takes from it the columns each
        // table has, so Cmnt ignores Fou_Id.
        const QMap<QString, QVariant> wine{{u"Pay_Id"_s, pay}, {u"Ter_Id"_s, ter}, {u"Cat_Id"_s, cat},
                                           {u"App_Id"_s, app}, {u"Cru_Id"_s, cru}, {u"Mil_Id"_s, mil},
                                           {u"Cli_Id"_s, cli}, {u"Cnt_Id"_s, cnt}, {u"Cnd_Id"_s, cnd},
                                           {u"Fou_Id"_s, fou}};
        const auto sol = add(u"Solde"_s, wine);
        add(u"Entree"_s, wine);
        add(u"Sortie"_s, wine);
        add(u"Cmnt"_s, wine);
        // A cell of its own: a cell holds one bottle.
        add(u"RDt"_s,
            {{u"Lig"_s, country.left(1)}, {u"Col"_s, u"1"_s}, {u"Sol_Id"_s, sol}, {u"Rng_Id"_s, rng}});
    }
    // A reference that matches no parent row is refused.
    EXPECT_EQ(errorOf([&] {
                  // Every id column of this row is 0, and numbering starts at 1, so no parent can
                  // match.
                  add(u"Cru"_s, {{u"CruLib"_s, u"Orphan"_s}, {u"Tit_Id"_s, 0}});
              }),
              vb::ErrDbIntegrity);

    // Each of these tables holds two rows, one per country, so a count of 1 below means exactly
    // one went. For Cru it also shows that the refused row was not stored.
    const QString children[] = {u"Terroir"_s, u"App"_s,    u"Cru"_s,  u"Solde"_s,
                                u"Entree"_s,  u"Sortie"_s, u"Cmnt"_s, u"RDt"_s};
    // The row was stored as "France": text has to compare without regard to case for this to
    // delete anything.
    cnx.Execute(u"DELETE FROM Pays WHERE PayLib = ?"_s, {u"FRANCE"_s});
    for (const QString& t : children)
        EXPECT_EQ(count(t), 1) << t.toStdString();  // only Italy's row is left
    EXPECT_EQ(cnx.Scalar(u"SELECT PayLib FROM Pays"_s).toString(), u"Italie"_s);
    EXPECT_EQ(count(u"Cond"_s), 1);  // no key on Cnd_Id: neither refused nor cascaded
    // The rack belongs to the owner, not to a country, so it stays although one of its cells went
    // with the stock row.
    EXPECT_EQ(count(u"Rng"_s), 1);

    // Deleting the currency takes the owner and, through it, every row of the owner.
    cnx.Execute(u"DELETE FROM Devise"_s);
    for (const QString& t : {u"Client"_s, u"Solde"_s, u"Entree"_s, u"Sortie"_s, u"Rng"_s, u"RDt"_s})
        EXPECT_EQ(count(t), 0) << t.toStdString();
    // Cru has no owner column, so Italy's wine outlives the owner.
    EXPECT_EQ(count(u"Cru"_s), 1);
}

TEST(SchemaFront, ThroughTheFrontSettingStaysThereAndDataTablesGoBehindIt)
{
    QTemporaryDir dir;
    const QString front = dir.filePath(u"Syst.Mda"_s), data = dir.filePath(u"cave.mdb"_s);
    adodb::Catalog::Create(front);
    adodb::Catalog::Create(data);
    adodb::Connection cnx;
    cnx.Open(front);
    // The data file is reached under a second schema name on the same connection, which the query
    // on data.sqlite_schema uses further down.
    cnx.Attach(data, QString::fromLatin1(adodb::kLinkSchema));
    gCatalog.SetActiveConnection(&cnx);
    CreeTabSetting();
    CreeTabPays();
    CreeTabTerroir();
    CreeRel_Pay_Ter();
    // Only the two data tables count as links; Setting, made by the same kind of call, is not
    // among them.
    EXPECT_EQ(gCatalog.Links(), (QStringList{u"Pays"_s, u"Terroir"_s}));
    EXPECT_EQ(gCatalog.Keys(u"Terroir"_s).size(), 1u);
    gCatalog.SetActiveConnection(nullptr);
    EXPECT_EQ(
        cnx.Scalar(
               u"SELECT group_concat(name) FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"_s)
            .toString()
            .toStdString(),
        "Setting,MSysCatalog");
    // Would be 3 if Setting had been made in the data file as well.
    EXPECT_EQ(
        cnx.Scalar(u"SELECT count(*) FROM data.sqlite_schema WHERE name IN ('Pays', 'Terroir', 'Setting')"_s)
            .toInt(),
        2);

    const QString ins = u"INSERT INTO Setting (SetCle, SetLib, SetMaj) VALUES (?, ?, ?)"_s;
    // The longest values allowed, 32 and 255 characters, are accepted; the next two inserts go one
    // character over, each in a different column.
    cnx.Execute(ins, {QString(32, u'k'), QString(255, u'v'), u"x"_s});
    EXPECT_EQ(errorOf([&] { cnx.Execute(ins, {QString(33, u'a'), u"v"_s, u"x"_s}); }), vb::ErrDbIntegrity);
    EXPECT_EQ(errorOf([&] { cnx.Execute(ins, {u"a"_s, QString(256, u'v'), u"x"_s}); }), vb::ErrDbIntegrity);
    // Its length is allowed, but the primary key on SetCle ignores case, so 32 K's repeat the 32
    // k's already stored.
    EXPECT_EQ(errorOf([&] { cnx.Execute(ins, {QString(32, u'K'), u"v"_s, u"x"_s}); }), vb::ErrDbIntegrity);
}
