#pragma once
// The database schema, declared once: every table's columns (creation order, type,
// width, nullability, AutoIncrement) and named indexes, and the cascading keys
// between tables. The table and key procedures are built from these descriptions;
// record code reads them for column names and widths.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <vector>

#include "platform/adodb/Catalog.h"
#include "platform/adodb/Types.h"

// The table and key procedures create their objects in the database of gCatalog
// (declared with the connection).
#include "db/Connexion.h"

namespace db {

// The version of the design this program makes and reads (db/cellar/Upgrade.h
// brings older cellars up to it), kept in each cellar's table kTableVersion,
// each upgrade's record in kTableMiseAJour.
inline constexpr int kVersionDesign = 15;
// The design a cellar file records: that of the last step that changes what a
// file holds (the steps after it change server cellars only), so that the
// releases since it open the file as it is. A file recording a later design,
// up to kVersionDesign, holds the same.
inline constexpr int kVersionDesignFichier = 11;
inline constexpr const char* kTableVersion = "vadu_schema";
inline constexpr const char* kTableMiseAJour = "vadu_upgrade";
// The two tables made in the cellar the connection is open on when missing,
// and its design version set.
void NoteVersionDesign(adodb::Connection& cnx, int version);
// The keys of the lines imports stored (the values each held), the list each
// was stored from (`liste`, an id the runs of one list share) and how many
// times each: a server cellar has the table from its design, a file from its
// first import (the releases before pass it by).
inline constexpr const char* kTableLignesImportees = "vadu_ligne_importee";
// Its name as the connection reaches it in the cellar (a file linked to a
// front database, or opened), empty when the cellar has none; made in a file
// when missing.
QString TableLignesImportees(adodb::Connection& cnx);
QString CreeTableLignesImportees(adodb::Connection& cnx);

struct ColumnDef {
    QString name;
    adodb::DataType type = adodb::adInteger;
    int size = 0;  // width of a text column, 0 otherwise
    bool nullable = false;
    bool autoIncrement = false;
};

struct IndexDef {
    QString name;
    bool primaryKey = false;  // every index of the schema is unique
    QStringList columns;
    // Made in older files by their upgrade as the tables open, once the rows
    // that would break it are mended; not by the opening's check.
    bool madeByUpgrade = false;
};

struct TableDef {
    QString name;    // "Pays"
    QString abbrev;  // "Pay": prefix of the row id ("Pay_Id") and of the stamp ("PayMaj")
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    bool frontTable = false;  // kept in the front database, never in a data file
    void (*create)() = nullptr;

    // Position of a column (any letter case), -1 when the table has none of that name.
    int columnIndex(const QString& column) const;
    const ColumnDef* column(const QString& column) const;
    QString idColumn() const;     // the AutoIncrement row id
    QString stampColumn() const;  // the last column
    adodb::TableSpec catalogue() const;
};

struct KeyDef {
    QString name;           // parent abbreviation _ child abbreviation, as "Pay_Ter"
    QString table;          // child table
    QString column;         // its column
    QString relatedTable;   // parent table
    QString relatedColumn;  // parent's row id
    void (*create)() = nullptr;

    adodb::ForeignKeySpec catalogue() const;  // cascading update and delete
};

// The 28 tables: the 27 of a data file in the order a new file creates them, then Setting.
const std::vector<TableDef>& tableDefs();
// nullptr when the schema has no such table; any letter case.
const TableDef* tableDef(const QString& table);
// The 73 keys in the order a new file creates them.
const std::vector<KeyDef>& keyDefs();
const KeyDef* keyDef(const QString& name);

// A column of a data-file table that holds a row id of another table.
struct ReferenceDef {
    QString table;
    QString column;
};
// Every column that holds the table's row ids: those of its keys, and the
// columns named after its row id that no key covers (a comment's colour).
std::vector<ReferenceDef> referencesTo(const QString& table);

}  // namespace db

// One procedure per table: creates it in the database gCatalog is bound to
// (Setting: in the front database of gCatalog's connection).
void CreeTabApp();
void CreeTabArt();
void CreeTabCateg();
void CreeTabClassement();
void CreeTabClaVin();
void CreeTabClient();
void CreeTabCmnt();
void CreeTabCond();
void CreeTabCont();
void CreeTabCru();
void CreeTabCruMet();
void CreeTabDeg();
void CreeTabDevise();
void CreeTabEtiquet();
void CreeTabFournisseur();
void CreeTabMet();
void CreeTabMill();
void CreeTabEntree();
void CreeTabSortie();
void CreeTabPays();
void CreeTabRng();
void CreeTabRDt();
void CreeTabSolde();
void CreeTabTerroir();
void CreeTabTitre();
void CreeTabTypFou();
void CreeTabTypMet();
void CreeTabSetting();

// One procedure per key: adds it to its child table in gCatalog's database.
void CreeRel_Cat_CVn();
void CreeRel_Cat_CMt();
void CreeRel_Cat_Deg();
void CreeRel_Cat_MvE();
void CreeRel_Cat_MvS();
void CreeRel_Cat_Eti();
void CreeRel_Cat_Sol();
void CreeRel_App_Cru();
void CreeRel_App_CVn();
void CreeRel_App_CMt();
void CreeRel_App_Deg();
void CreeRel_App_MvE();
void CreeRel_App_MvS();
void CreeRel_App_Eti();
void CreeRel_App_Com();
void CreeRel_App_Sol();
void CreeRel_Cru_Deg();
void CreeRel_Cru_Sol();
void CreeRel_Cru_MvE();
void CreeRel_Cru_MvS();
void CreeRel_Cru_Eti();
void CreeRel_Cru_Com();
void CreeRel_Cru_CVn();
void CreeRel_Cru_CMet();
void CreeRel_Art_Cru();
void CreeRel_Tit_Cru();
void CreeRel_Cla_CVn();
void CreeRel_Cli_Deg();
void CreeRel_Cli_MvE();
void CreeRel_Cli_MvS();
void CreeRel_Cli_Rng();
void CreeRel_Cli_Sol();
void CreeRel_Cnt_Cnd();
void CreeRel_Cnt_MvE();
void CreeRel_Cnt_MvS();
void CreeRel_Cnt_Sol();
void CreeRel_Dev_Cli();
void CreeRel_Fou_MvE();
void CreeRel_Met_CMt();
void CreeRel_Mil_Com();
void CreeRel_Mil_CVn();
void CreeRel_Mil_CMt();
void CreeRel_Mil_Deg();
void CreeRel_Mil_Eti();
void CreeRel_Mil_MvE();
void CreeRel_Mil_MvS();
void CreeRel_Mil_Sol();
void CreeRel_Rng_RDt();
void CreeRel_Sol_RDt();
void CreeRel_Pay_App();
void CreeRel_Pay_CMt();
void CreeRel_Pay_Com();
void CreeRel_Pay_Cru();
void CreeRel_Pay_CVn();
void CreeRel_Pay_Deg();
void CreeRel_Pay_Eti();
void CreeRel_Pay_MvE();
void CreeRel_Pay_MvS();
void CreeRel_Pay_Sol();
void CreeRel_Pay_Ter();
void CreeRel_Ter_App();
void CreeRel_Ter_CMt();
void CreeRel_Ter_Com();
void CreeRel_Ter_Cru();
void CreeRel_Ter_CVn();
void CreeRel_Ter_Deg();
void CreeRel_Ter_Eti();
void CreeRel_Ter_MvE();
void CreeRel_Ter_MvS();
void CreeRel_Ter_Sol();
void CreeRel_TFo_Fou();
void CreeRel_TMt_CMt();
void CreeRel_TMt_Met();
