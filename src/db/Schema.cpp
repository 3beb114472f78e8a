/*
 * Builds the in-memory description of the cellar's tables once, from small helpers that turn a
 * name into a column or an index, and answers questions about it. Creation, catalogue output and
 * lookups all read the same list, so a column changed in the builder changes for all of them.
 * Lookups by table or column name ignore letter case and give null, -1 or an empty string when
 * nothing matches. The last functions work on an open connection instead: they find or make the
 * table of imported lines and record the design version, with names that depend on whether the
 * cellar is a file or shared on a server.
 */
#include <QtCore/QHash>

#include "db/Schema.h"

#include "platform/adodb/Connection.h"

namespace db {

namespace {

// Text column that refuses nulls, as do the numeric and yes/no helpers below; only memo and binary
// let the caller choose. Names pass through fromUtf8 because some carry accents, such as "Prénom"
// and "QtéCnd".
ColumnDef txt(const char* name, int width)
{
    return {QString::fromUtf8(name), adodb::adVarWChar, width, false, false};
}
ColumnDef lng(const char* name)
{
    return {QString::fromUtf8(name), adodb::adInteger, 0, false, false};
}
// The one helper that sets autoIncrement. idColumn finds a table's row id by that flag, so each
// table takes exactly one column from here.
ColumnDef rowId(const char* name)
{
    return {QString::fromUtf8(name), adodb::adInteger, 0, false, true};
}
ColumnDef yesNo(const char* name)
{
    return {QString::fromUtf8(name), adodb::adBoolean, 0, false, false};
}
ColumnDef dbl(const char* name)
{
    return {QString::fromUtf8(name), adodb::adDouble, 0, false, false};
}
ColumnDef sgl(const char* name)
{
    return {QString::fromUtf8(name), adodb::adSingle, 0, false, false};
}
ColumnDef memo(const char* name, bool nullable)
{
    return {QString::fromUtf8(name), adodb::adLongVarWChar, 0, nullable, false};
}
ColumnDef binary(const char* name, bool nullable)
{
    return {QString::fromUtf8(name), adodb::adLongVarBinary, 0, nullable, false};
}
// Joins the abbreviation and "Maj": "Pay" gives "PayMaj", 16 wide. The joined bytes are a
// temporary, which is fine because txt copies them into a QString before the statement ends. It
// must stay the last column of its table, since stampColumn goes by position.
ColumnDef stamp(const char* abbrev)
{
    return txt((QByteArray(abbrev) + "Maj").constData(), 16);
}

QStringList names(std::initializer_list<const char*> cols)
{
    QStringList l;
    for (const char* c : cols)
        l << QString::fromUtf8(c);
    return l;
}
// Differs from unique only by the primary key flag: catalogue marks both kinds as unique.
IndexDef primary(const char* name, std::initializer_list<const char*> cols)
{
    return {QString::fromUtf8(name), true, names(cols)};
}
IndexDef unique(const char* name, std::initializer_list<const char*> cols)
{
    return {QString::fromUtf8(name), false, names(cols)};
}
// Works on its own copy of the index and returns it with the upgrade mark set. The mark stays in
// IndexDef; catalogue does not pass it on, so a table made from the catalogue description gets
// this index like the others.
IndexDef upgraded(IndexDef index)
{
    index.madeByUpgrade = true;
    return index;
}

// The six columns that identify a wine and vintage, always in this order.
void wineKey(std::vector<ColumnDef>& cols)
{
    // The macro below repeats these six names, because an index's brace list needs them as
    // literals and cannot take them from this loop. Change both together, or an index will name a
    // column its table lacks or miss one that tells two wines apart.
    for (const char* c : {"Pay_Id", "Ter_Id", "Cat_Id", "App_Id", "Cru_Id", "Mil_Id"})
        cols.push_back(lng(c));
}
#define WINE_KEY "Pay_Id", "Ter_Id", "Cat_Id", "App_Id", "Cru_Id", "Mil_Id"

// Takes the lists by value so that callers can move theirs in. The front table mark is left false;
// Setting sets it afterwards.
TableDef table(const char* name, const char* abbrev, void (*create)(), std::vector<ColumnDef> cols,
               std::vector<IndexDef> indexes)
{
    TableDef t;
    t.name = QString::fromUtf8(name);
    t.abbrev = QString::fromUtf8(abbrev);
    t.columns = std::move(cols);
    t.indexes = std::move(indexes);
    t.create = create;
    return t;
}

// Movement tables: Entree has the supplier, Sortie not.
TableDef movement(const char* name, const char* abbrev, void (*create)(), bool supplier)
{
    // The abbreviation makes the names: "MvE" gives the row id MvE_Id, the primary key MvEId and
    // the stamp MvEMaj. Unlike ClaVin or Solde, a movement has no unique index on the wine, so the
    // same wine may come in or go out many times.
    const QByteArray a(abbrev);
    std::vector<ColumnDef> cols{rowId((a + "_Id").constData()), lng("Cli_Id")};
    wineKey(cols);
    cols.insert(cols.end(), {lng("Cnt_Id"), lng("Cnd_Id")});
    // The supplier goes between Cnd_Id and QtéCnd, so the later columns of Entree stand one
    // position further than those of Sortie. Look positions up with columnIndex rather than
    // sharing numbers between the two.
    if (supplier)
        cols.push_back(lng("Fou_Id"));
    cols.insert(cols.end(), {lng("QtéCnd"), lng("QtéCnt"), dbl("PrixUn"), dbl("PrixUE"), txt("DevOri", 3),
                             dbl("MntOri"), dbl("Date"), txt("Dat1", 8), txt("Dat2", 6), stamp(abbrev)});
    return table(name, abbrev, create, std::move(cols),
                 {primary((a + "Id").constData(), {(a + "_Id").constData()})});
}

// The order of the calls is the order of the list, and the order of the columns in each call is
// their creation order. A new table needs one row id, its stamp last, and index columns spelled as
// its own columns are.
std::vector<TableDef> build()
{
    std::vector<TableDef> t;
    t.push_back(table(
        "App", "App", CreeTabApp,
        {txt("AppLib", 32), txt("AppLab", 8), lng("Pay_Id"), lng("Ter_Id"), rowId("App_Id"), stamp("App")},
        {primary("AppId", {"AppLib", "Pay_Id", "Ter_Id"}), unique("IdApp", {"App_Id"})}));
    t.push_back(table("Art", "Art", CreeTabArt, {txt("ArtLib", 16), rowId("Art_Id"), stamp("Art")},
                      {primary("ArtId", {"ArtLib"}), unique("IdArt", {"Art_Id"})}));
    t.push_back(table("Categ", "Cat", CreeTabCateg,
                      {txt("CatLib", 32), txt("CatLAb", 8), rowId("Cat_Id"), stamp("Cat")},
                      {unique("IdCat", {"Cat_Id"}), primary("CatId", {"CatLib"})}));
    t.push_back(table("Classement", "Cla", CreeTabClassement,
                      {txt("ClaLib", 32), txt("ClaLab", 8), rowId("Cla_Id"), stamp("Cla")},
                      {unique("IdCla", {"Cla_Id"}), primary("ClaId", {"ClaLib"})}));
    {
        std::vector<ColumnDef> c{rowId("CVn_Id")};
        wineKey(c);
        c.insert(c.end(), {lng("Cla_Id"), stamp("CVn")});
        t.push_back(table("ClaVin", "CVn", CreeTabClaVin, std::move(c),
                          {primary("CVnId", {"CVn_Id"}), unique("IdCVn", {WINE_KEY})}));
    }
    t.push_back(table(
        "Client", "Cli", CreeTabClient,
        {txt("Nom", 32), txt("Prénom", 32), txt("Adr1", 32), lng("Monnaie"), rowId("Cli_Id"), stamp("Cli")},
        {unique("IdCli", {"Cli_Id"}), primary("CliId", {"Nom", "Prénom"})}));
    {
        std::vector<ColumnDef> c{rowId("Com_Id")};
        wineKey(c);
        c.insert(c.end(), {memo("ComLib", true), stamp("Com")});
        t.push_back(table("Cmnt", "Com", CreeTabCmnt, std::move(c),
                          {primary("ComId", {"Com_Id"}), unique("IdCom", {WINE_KEY})}));
    }
    t.push_back(table(
        "Cond", "Cnd", CreeTabCond,
        {txt("CndLib", 32), txt("CndLab", 8), lng("QtéCnd"), rowId("Cnd_Id"), lng("Cnt_Id"), stamp("Cnd")},
        {primary("CndId", {"CndLib"}), unique("IdCnd", {"Cnd_Id"})}));
    t.push_back(table("Cont", "Cnt", CreeTabCont,
                      {txt("CntLib", 32), txt("CntLab", 8), sgl("CntVol"), rowId("Cnt_Id"), stamp("Cnt")},
                      {unique("IdCnt", {"Cnt_Id"}), primary("CntId", {"CntLib"})}));
    t.push_back(
        table("Cru", "Cru", CreeTabCru,
              {txt("CruLib", 32), txt("CruLab", 8), txt("CruCom", 64), rowId("Cru_Id"), lng("Pay_Id"),
               lng("Ter_Id"), lng("App_Id"), lng("Tit_Id"), lng("Art_Id"), yesNo("Eff_Chk"), stamp("Cru")},
              {primary("CruId", {"CruLib", "Pay_Id", "Ter_Id", "App_Id"}), unique("IdCru", {"Cru_Id"})}));
    {
        // The unique index covers nine columns, the wine and three more ids, so one wine may have
        // several rows here as long as Met_Id, TMt_Id or Cli_Id differs.
        std::vector<ColumnDef> c{rowId("CMt_Id")};
        wineKey(c);
        c.insert(c.end(), {lng("Met_Id"), lng("TMt_Id"), lng("Cli_Id"), stamp("CMt")});
        t.push_back(
            table("CruMet", "CMt", CreeTabCruMet, std::move(c),
                  {primary("CMtId", {"CMt_Id"}), unique("IdCMt", {WINE_KEY, "Met_Id", "TMt_Id", "Cli_Id"})}));
    }
    {
        std::vector<ColumnDef> c{rowId("Deg_Id"), lng("Cli_Id")};
        wineKey(c);
        // Makes 64 yes/no columns, Check01 to Check64. The number is padded to two digits with a
        // zero, so 1 gives Check01 and not Check1; code that builds these names must pad the same
        // way.
        for (int i = 1; i <= 64; ++i)
            c.push_back(
                yesNo(QStringLiteral("Check%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData()));
        c.push_back(stamp("Deg"));
        t.push_back(table("Deg", "Deg", CreeTabDeg, std::move(c),
                          {primary("DegId", {"Deg_Id"}), unique("IdDeg", {"Cli_Id", WINE_KEY})}));
    }
    // Uniqueness is on DevCod and DatEff together: a code may have a row for each DatEff, but not
    // two for the same one.
    t.push_back(table("Devise", "Dev", CreeTabDevise,
                      {txt("DevLib", 32), txt("DevCod", 3), dbl("Taux"), yesNo("Decim"), txt("DatEff", 8),
                       rowId("Dev_Id"), stamp("Dev")},
                      {primary("DevId", {"Dev_Id"}), unique("IdDev", {"DevCod", "DatEff"})}));
    {
        std::vector<ColumnDef> c{rowId("Eti_Id")};
        wineKey(c);
        c.insert(c.end(), {binary("EtiImg", true), stamp("Eti")});
        t.push_back(table("Etiquet", "Eti", CreeTabEtiquet, std::move(c),
                          {primary("EtiId", {"Eti_Id"}), unique("IdEti", {WINE_KEY})}));
    }
    t.push_back(
        table("Fournisseur", "Fou", CreeTabFournisseur,
              {txt("FouNom", 32), txt("FouAdr", 32), txt("FouCPo", 8), txt("FouVil", 32), txt("FouTel", 16),
               txt("FouFax", 16), txt("FouObs", 128), lng("TFo_Id"), rowId("Fou_Id"), stamp("Fou")},
              {primary("FouId", {"FouNom"}), unique("IdFou", {"Fou_Id"})}));
    t.push_back(table("Met", "Met", CreeTabMet,
                      {txt("MetLib", 32), memo("MetRec", true), rowId("Met_Id"), lng("TMt_Id"), stamp("Met")},
                      {primary("MetId", {"Met_Id"}), unique("IdMet", {"MetLib"})}));
    t.push_back(table("Mill", "Mil", CreeTabMill, {txt("MilLib", 4), rowId("Mil_Id"), stamp("Mil")},
                      {unique("IdMil", {"Mil_Id"}), primary("MilId", {"MilLib"})}));
    t.push_back(movement("Entree", "MvE", CreeTabEntree, true));
    t.push_back(movement("Sortie", "MvS", CreeTabSortie, false));
    t.push_back(table("Pays", "Pay", CreeTabPays,
                      {txt("PayLib", 32), txt("PayLAb", 8), rowId("Pay_Id"), stamp("Pay")},
                      {unique("IdPay", {"Pay_Id"}), primary("PayId", {"PayLib"})}));
    t.push_back(table("Rng", "Rng", CreeTabRng,
                      {txt("Nom", 32), binary("Tab", false), lng("Cli_Id"), rowId("Rng_Id"), stamp("Rng")},
                      {unique("IdRng", {"Rng_Id"}), primary("RngId", {"Nom"})}));
    // The primary key ends with the row id, which is unique by itself, so it does not stop two
    // rows from having the same Lig and Col. CaseRDt does that within one Rng_Id: row "1", column
    // "2" may be used once in each Rng_Id.
    t.push_back(
        table("RDt", "RDt", CreeTabRDt,
              {txt("Lig", 4), txt("Col", 4), lng("Sol_Id"), lng("Rng_Id"), rowId("RDt_Id"), stamp("RDt")},
              {unique("IdRDt", {"RDt_Id"}), primary("RDtId", {"Lig", "Col", "RDt_Id"}),
               // One bottle to a cell, whoever writes.
               upgraded(unique("CaseRDt", {"Lig", "Col", "Rng_Id"}))}));
    {
        std::vector<ColumnDef> c{rowId("Sol_Id"), lng("Cli_Id")};
        wineKey(c);
        c.insert(c.end(), {lng("Cnt_Id"), lng("Cnd_Id"), lng("QtéCnd"), lng("QtéCnt"), dbl("PrixUn"),
                           dbl("PrixUE"), lng("Avant"), lng("Apres"), txt("Empl", 64), txt("DevOri", 3),
                           dbl("MntOri"), stamp("Sol")});
        t.push_back(
            table("Solde", "Sol", CreeTabSolde, std::move(c),
                  {primary("SolId", {"Sol_Id"}), unique("IdSol", {"Cli_Id", WINE_KEY, "Cnt_Id", "Cnd_Id"})}));
    }
    t.push_back(table("Terroir", "Ter", CreeTabTerroir,
                      {txt("TerLib", 32), txt("TerLab", 8), lng("Pay_Id"), rowId("Ter_Id"), stamp("Ter")},
                      {primary("TerId", {"TerLib", "Pay_Id"}), unique("IdTer", {"Ter_Id"})}));
    t.push_back(table("Titre", "Tit", CreeTabTitre, {txt("TitLib", 32), rowId("Tit_Id"), stamp("Tit")},
                      {primary("TitId", {"TitLib"}), unique("IdTit", {"Tit_Id"})}));
    t.push_back(table("TypFou", "TFo", CreeTabTypFou, {txt("TFoLib", 32), rowId("TFo_Id"), stamp("TFo")},
                      {primary("TFoId", {"TFoLib"}), unique("IdTFo", {"TFo_Id"})}));
    t.push_back(table("TypMet", "TMt", CreeTabTypMet, {txt("TMtLib", 32), rowId("TMt_Id"), stamp("TMt")},
                      {primary("TMtId", {"TMtLib"}), unique("IdTMt", {"TMt_Id"})}));
    // Added last and marked as a front table, so that referencesTo leaves it out when it searches
    // the data file's tables.
    TableDef setting = table("Setting", "Set", CreeTabSetting,
                             {txt("SetCle", 32), txt("SetLib", 255), rowId("Set_Id"), stamp("Set")},
                             {unique("IdSet", {"Set_Id"}), primary("SetId", {"SetCle"})});
    setting.frontTable = true;
    t.push_back(std::move(setting));
    return t;
}

#undef WINE_KEY

}  // namespace

// Built at the first call and kept until the program ends; the language runs the initialisation
// once even if threads arrive together. The list never changes afterwards, so the pointers
// tableDef gives stay valid and tables can be compared by address.
const std::vector<TableDef>& tableDefs()
{
    static const std::vector<TableDef> defs = build();
    return defs;
}

const TableDef* tableDef(const QString& table)
{
    // Maps lower-case names to positions, filled on first use. The -1 default tells an unknown
    // name from the table at position 0, so "PAYS" and "Pays" find the same entry and a wrong name
    // gives null.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        const auto& defs = tableDefs();
        for (int i = 0; i < int(defs.size()); ++i)
            h.insert(defs[i].name.toLower(), i);
        return h;
    }();
    const int i = byName.value(table.toLower(), -1);
    return i < 0 ? nullptr : &tableDefs()[i];
}

int TableDef::columnIndex(const QString& col) const
{
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[i].name.compare(col, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer leads into this table's own column list: it lasts as long as the TableDef it was
// asked of, and is null for an unknown name.
const ColumnDef* TableDef::column(const QString& col) const
{
    const int i = columnIndex(col);
    return i < 0 ? nullptr : &columns[i];
}

// Gathers the columns in two passes, declared keys first, then columns sharing the name of the
// table's row id. For Categ the second pass looks for Cat_Id and so reaches Cmnt. Monnaie of
// Client is named after no row id, so only a key can bring such a column in.
std::vector<ReferenceDef> referencesTo(const QString& table)
{
    std::vector<ReferenceDef> refs;
    // Drops a pair already in the list, whatever its letter case. Without this, a column with a
    // key that is also named after the row id would come out twice, and a caller changing ids
    // would treat it twice.
    auto ajoute = [&refs](const QString& t, const QString& c) {
        for (const ReferenceDef& r : refs)
            if (r.table.compare(t, Qt::CaseInsensitive) == 0 && r.column.compare(c, Qt::CaseInsensitive) == 0)
                return;
        refs.push_back({t, c});
    };
    for (const KeyDef& k : keyDefs())
        if (k.relatedTable.compare(table, Qt::CaseInsensitive) == 0)
            ajoute(k.table, k.column);
    // The second pass needs the table's row id name; for a table outside the schema, only what the
    // keys gave is returned.
    const TableDef* parent = tableDef(table);
    if (!parent)
        return refs;
    const QString id = parent->idColumn();
    // The table itself is skipped because it holds its own row id, which is not a reference.
    for (const TableDef& t : tableDefs())
        if (!t.frontTable && &t != parent && t.columnIndex(id) >= 0)
            ajoute(t.name, id);
    return refs;
}

QString TableDef::idColumn() const
{
    for (const ColumnDef& c : columns)
        if (c.autoIncrement)
            return c.name;
    return {};
}

// Goes by position and not by name, so a column added after the stamp would be taken for it.
QString TableDef::stampColumn() const
{
    return columns.empty() ? QString() : columns.back().name;
}

// Copies the description into the form the database layer takes, keeping the order of columns and
// indexes. The abbreviation, the front table mark and the create procedure are not carried over.
adodb::TableSpec TableDef::catalogue() const
{
    adodb::TableSpec s;
    s.name = name;
    for (const ColumnDef& c : columns) {
        adodb::ColumnSpec col;
        col.name = c.name;
        col.type = c.type;
        col.size = c.size;
        col.nullable = c.nullable;
        col.autoIncrement = c.autoIncrement;
        s.columns.push_back(col);
    }
    for (const IndexDef& i : indexes) {
        adodb::IndexSpec ix;
        ix.name = i.name;
        ix.columns = i.columns;
        ix.primaryKey = i.primaryKey;
        // Set for every index, primary or not: IndexDef has no field for a non-unique one, so such
        // an index cannot be described here.
        ix.unique = true;
        s.indexes.push_back(ix);
    }
    return s;
}

namespace {
// A cellar file's table, in the file the connection links (a front
// database's own tables are the user's, not the cellar's) or opened.
QString TableDuFichier(adodb::Connection& cnx, const QString& table)
{
    // An empty answer means no file is linked under that schema name, so the cellar is the opened
    // file itself and its tables are in "main".
    const QString schema = cnx.AttachedFile(QLatin1String(adodb::kLinkSchema)).isEmpty()
                               ? QStringLiteral("main")
                               : QLatin1String(adodb::kLinkSchema);
    return schema + u'.' + table;
}
}  // namespace

QString TableLignesImportees(adodb::Connection& cnx)
{
    const QString t = QLatin1String(kTableLignesImportees);
    // A shared cellar gets the bare name with no look at the database; only a file is checked for
    // the table.
    if (cnx.Has(adodb::Feature::SharedByUsers))
        return t;
    const QString qualifiee = TableDuFichier(cnx, t);
    // Asks the catalogue of the same file the table would be in, since the front database has a
    // catalogue of its own. The table's name is bound as a value, but the schema is part of an
    // identifier and has to be written into the text. Callers must test for an empty result before
    // using it in SQL.
    return cnx.Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE type = 'table' AND name = ?")
                          .arg(TableDuFichier(cnx, QStringLiteral("sqlite_master"))),
                      {t})
                       .toInt() > 0
               ? qualifiee
               : QString();
}

// Can be called again without harm: an existing table is kept with its rows. The key is the pair
// (cle, liste), so key 5 stored three times from list 1 is the single row (5, 1, 3), and the same
// key from list 2 has its own. A count that would fall to 0 means deleting the row, as the check
// refuses 0.
QString CreeTableLignesImportees(adodb::Connection& cnx)
{
    const QString t = QLatin1String(kTableLignesImportees);
    if (cnx.Has(adodb::Feature::SharedByUsers))
        return t;
    const QString qualifiee = TableDuFichier(cnx, t);
    // One tree of the keys and their lists (64-bit numbers, not row ids: the
    // program's ids stay small), the key's columns first as the engine's
    // check of the file reads them.
    cnx.Execute(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS %1 (cle INTEGER NOT NULL, liste INTEGER NOT NULL DEFAULT 0, "
                    "nombre INTEGER NOT NULL CHECK (nombre > 0), PRIMARY KEY (cle, liste)) WITHOUT ROWID")
                    .arg(qualifiee));
    return qualifiee;
}

// Both names are unqualified, unlike those from TableDuFichier, so the connection must be open on
// the cellar itself. The upgrade table is only made here; no record is written to it.
void NoteVersionDesign(adodb::Connection& cnx, int version)
{
    const QString t = QString::fromLatin1(kTableVersion);
    cnx.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version INTEGER NOT NULL)").arg(t));
    cnx.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version INTEGER PRIMARY KEY, quand VARCHAR(20) "
                               "NOT NULL, note TEXT NOT NULL)")
                    .arg(QLatin1String(kTableMiseAJour)));
    // The version table has no key to prevent a second row, so the update comes first and a row is
    // inserted only when it touched none. A new cellar gets its single row that way, and later
    // calls overwrite it.
    if (cnx.Execute(QStringLiteral("UPDATE %1 SET version = ?").arg(t), {version}) == 0)
        cnx.Execute(QStringLiteral("INSERT INTO %1 (version) VALUES (?)").arg(t), {version});
}

}  // namespace db
