/*
 * Holds the foreign keys of the database as one constant table and serves them in three forms: the
 * full list, a lookup by name, and a specification for the database engine. The list is built from
 * the table at its first request, the name index from that list at the first lookup, and both are
 * then kept for the rest of the run. A key added as a row of the table therefore reaches the list
 * and the lookup with no other change here.
 */
#include <QtCore/QHash>

#include "db/Schema.h"

namespace db {

namespace {

// One key as plain literals and a function address, so that the table needs no QString until the
// list is first asked for. The rows are filled by position: two names swapped in a row still
// compile and would describe another key.
struct KeyRow {
    const char* name;
    // The child side: the table that holds the reference, with the referring column next.
    const char* table;
    const char* column;
    // The parent side. Its column usually bears the child column's name, but not in Dev_Cli, where
    // Client.Monnaie refers to Devise.Dev_Id; both names are therefore kept.
    const char* relatedTable;
    const char* relatedColumn;
    // Must be the function of the same key as the row's name: all of them share this signature, so
    // the compiler accepts a mismatch. It returns nothing, so a caller gets no result to test.
    void (*create)();
};

// Each key ties a child column to its parent's row id; every one cascades.
const KeyRow kKeys[] = {
    {"Cat_CVn", "ClaVin", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_CVn},
    {"Cat_CMt", "CruMet", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_CMt},
    {"Cat_Deg", "Deg", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_Deg},
    {"Cat_MvE", "Entree", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_MvE},
    {"Cat_MvS", "Sortie", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_MvS},
    {"Cat_Eti", "Etiquet", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_Eti},
    {"Cat_Sol", "Solde", "Cat_Id", "Categ", "Cat_Id", CreeRel_Cat_Sol},
    {"App_Cru", "Cru", "App_Id", "App", "App_Id", CreeRel_App_Cru},
    {"App_CVn", "ClaVin", "App_Id", "App", "App_Id", CreeRel_App_CVn},
    {"App_CMt", "CruMet", "App_Id", "App", "App_Id", CreeRel_App_CMt},
    {"App_Deg", "Deg", "App_Id", "App", "App_Id", CreeRel_App_Deg},
    {"App_MvE", "Entree", "App_Id", "App", "App_Id", CreeRel_App_MvE},
    {"App_MvS", "Sortie", "App_Id", "App", "App_Id", CreeRel_App_MvS},
    {"App_Eti", "Etiquet", "App_Id", "App", "App_Id", CreeRel_App_Eti},
    {"App_Com", "Cmnt", "App_Id", "App", "App_Id", CreeRel_App_Com},
    {"App_Sol", "Solde", "App_Id", "App", "App_Id", CreeRel_App_Sol},
    {"Cru_Deg", "Deg", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_Deg},
    {"Cru_Sol", "Solde", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_Sol},
    {"Cru_MvE", "Entree", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_MvE},
    {"Cru_MvS", "Sortie", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_MvS},
    {"Cru_Eti", "Etiquet", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_Eti},
    {"Cru_Com", "Cmnt", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_Com},
    {"Cru_CVn", "ClaVin", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_CVn},
    {"Cru_CMet", "CruMet", "Cru_Id", "Cru", "Cru_Id", CreeRel_Cru_CMet},
    {"Art_Cru", "Cru", "Art_Id", "Art", "Art_Id", CreeRel_Art_Cru},
    {"Tit_Cru", "Cru", "Tit_Id", "Titre", "Tit_Id", CreeRel_Tit_Cru},
    {"Cla_CVn", "ClaVin", "Cla_Id", "Classement", "Cla_Id", CreeRel_Cla_CVn},
    {"Cli_Deg", "Deg", "Cli_Id", "Client", "Cli_Id", CreeRel_Cli_Deg},
    {"Cli_MvE", "Entree", "Cli_Id", "Client", "Cli_Id", CreeRel_Cli_MvE},
    {"Cli_MvS", "Sortie", "Cli_Id", "Client", "Cli_Id", CreeRel_Cli_MvS},
    {"Cli_Rng", "Rng", "Cli_Id", "Client", "Cli_Id", CreeRel_Cli_Rng},
    {"Cli_Sol", "Solde", "Cli_Id", "Client", "Cli_Id", CreeRel_Cli_Sol},
    {"Cnt_Cnd", "Cond", "Cnt_Id", "Cont", "Cnt_Id", CreeRel_Cnt_Cnd},
    {"Cnt_MvE", "Entree", "Cnt_Id", "Cont", "Cnt_Id", CreeRel_Cnt_MvE},
    {"Cnt_MvS", "Sortie", "Cnt_Id", "Cont", "Cnt_Id", CreeRel_Cnt_MvS},
    {"Cnt_Sol", "Solde", "Cnt_Id", "Cont", "Cnt_Id", CreeRel_Cnt_Sol},
    {"Dev_Cli", "Client", "Monnaie", "Devise", "Dev_Id", CreeRel_Dev_Cli},
    {"Fou_MvE", "Entree", "Fou_Id", "Fournisseur", "Fou_Id", CreeRel_Fou_MvE},
    {"Met_CMt", "CruMet", "Met_Id", "Met", "Met_Id", CreeRel_Met_CMt},
    {"Mil_Com", "Cmnt", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_Com},
    {"Mil_CVn", "ClaVin", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_CVn},
    {"Mil_CMt", "CruMet", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_CMt},
    {"Mil_Deg", "Deg", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_Deg},
    {"Mil_Eti", "Etiquet", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_Eti},
    {"Mil_MvE", "Entree", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_MvE},
    {"Mil_MvS", "Sortie", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_MvS},
    {"Mil_Sol", "Solde", "Mil_Id", "Mill", "Mil_Id", CreeRel_Mil_Sol},
    {"Rng_RDt", "RDt", "Rng_Id", "Rng", "Rng_Id", CreeRel_Rng_RDt},
    {"Sol_RDt", "RDt", "Sol_Id", "Solde", "Sol_Id", CreeRel_Sol_RDt},
    {"Pay_App", "App", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_App},
    {"Pay_CMt", "CruMet", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_CMt},
    {"Pay_Com", "Cmnt", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_Com},
    {"Pay_Cru", "Cru", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_Cru},
    {"Pay_CVn", "ClaVin", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_CVn},
    {"Pay_Deg", "Deg", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_Deg},
    {"Pay_Eti", "Etiquet", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_Eti},
    {"Pay_MvE", "Entree", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_MvE},
    {"Pay_MvS", "Sortie", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_MvS},
    {"Pay_Sol", "Solde", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_Sol},
    {"Pay_Ter", "Terroir", "Pay_Id", "Pays", "Pay_Id", CreeRel_Pay_Ter},
    {"Ter_App", "App", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_App},
    {"Ter_CMt", "CruMet", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_CMt},
    {"Ter_Com", "Cmnt", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_Com},
    {"Ter_Cru", "Cru", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_Cru},
    {"Ter_CVn", "ClaVin", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_CVn},
    {"Ter_Deg", "Deg", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_Deg},
    {"Ter_Eti", "Etiquet", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_Eti},
    {"Ter_MvE", "Entree", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_MvE},
    {"Ter_MvS", "Sortie", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_MvS},
    {"Ter_Sol", "Solde", "Ter_Id", "Terroir", "Ter_Id", CreeRel_Ter_Sol},
    {"TFo_Fou", "Fournisseur", "TFo_Id", "TypFou", "TFo_Id", CreeRel_TFo_Fou},
    {"TMt_CMt", "CruMet", "TMt_Id", "TypMet", "TMt_Id", CreeRel_TMt_CMt},
    {"TMt_Met", "Met", "TMt_Id", "TypMet", "TMt_Id", CreeRel_TMt_Met},
};

}  // namespace

// Returns the one shared list, in the order of the table's rows. The reference stays good between
// calls, since the list is const and never grows after it is built.
const std::vector<KeyDef>& keyDefs()
{
    // Built by the first call only; the language makes concurrent first calls wait for it.
    static const std::vector<KeyDef> defs = [] {
        std::vector<KeyDef> v;
        for (const KeyRow& k : kKeys)
            v.push_back({QString::fromLatin1(k.name), QString::fromLatin1(k.table),
                         QString::fromLatin1(k.column), QString::fromLatin1(k.relatedTable),
                         QString::fromLatin1(k.relatedColumn), k.create});
        return v;
    }();
    return defs;
}

// Finds a key by name whatever its case, or gives nullptr for an unknown one, so the result is to
// be tested before use. The pointer leads into the shared list: the caller must not delete it.
const KeyDef* keyDef(const QString& name)
{
    // Maps the lower-case name to a position in the list. Two names that differ only by case would
    // share an entry, the later row replacing the earlier, so names must stay distinct without
    // regard to case.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        const auto& defs = keyDefs();
        for (int i = 0; i < int(defs.size()); ++i)
            h.insert(defs[i].name.toLower(), i);
        return h;
    }();
    // The default has to be -1, since 0 is a real position: "CAT_CVN" becomes "cat_cvn" and gives
    // 0, the first row, while an unknown name gives -1 and so nullptr.
    const int i = byName.value(name.toLower(), -1);
    return i < 0 ? nullptr : &keyDefs()[i];
}

// Describes this key to the engine as a value of its own, which the caller may change without
// touching the shared list. The create function is not carried over.
adodb::ForeignKeySpec KeyDef::catalogue() const
{
    adodb::ForeignKeySpec k;
    k.name = name;
    k.table = table;
    k.column = column;
    k.relatedTable = relatedTable;
    k.relatedColumn = relatedColumn;
    // Set here for every key, as the rows hold no cascade setting: a key that must not cascade
    // would need a field of its own. For Cat_Deg, this asks that a changed Categ.Cat_Id be carried
    // into Deg, and that deleting a Categ row delete the Deg rows that refer to it.
    k.cascadeUpdate = true;
    k.cascadeDelete = true;
    return k;
}

}  // namespace db
