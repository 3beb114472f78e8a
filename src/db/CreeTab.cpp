/*
 * Creates the tables and keys of the schema one at a time, each through a parameterless function
 * of its own that the macros at the end generate. Each function hands its name as text to one of
 * two helpers, which look up the definition in the schema and append it to a catalog. The work
 * rests on the shared gCatalog, which must already be bound to a connection: that binding decides
 * which database receives a table.
 */
#include "db/Schema.h"

#include "platform/adodb/Connection.h"

namespace {

// The name must be one the schema describes, since the definition found is used at once.
void creeTab(const char* name)
{
    const db::TableDef* def = db::tableDef(QString::fromLatin1(name));
    // Taken from gCatalog rather than gCnx, so the table follows whatever connection the catalog
    // is bound to at the time of the call.
    adodb::Connection* cnx = gCatalog.ActiveConnection();
    const QString dataSchema = QString::fromLatin1(adodb::kLinkSchema);
    if (def->frontTable) {
        // Settings belong to the database the connection itself is open on, never to an attached data file.
        adodb::Catalog front;
        // A local catalog is bound here, so gCatalog keeps its own connection and schema for the
        // calls that follow.
        front.SetActiveConnection(cnx);
        front.AppendTable(def->catalogue());
    } else if (cnx && cnx->IsOpen() && gCatalog.Schema() == QLatin1String("main") &&
               !cnx->AttachedFile(dataSchema).isEmpty()) {
        // Through a front database: the table goes into the data file behind it, reached by a link.
        adodb::Catalog data;
        data.SetActiveConnection(cnx, dataSchema);
        data.AppendTable(def->catalogue());
        // The link comes after the table it points to, and carries the same name, so statements on
        // the main schema reach the data file's table.
        gCatalog.AppendLink(def->name, cnx->AttachedFile(dataSchema));
    } else {
        // Reached when gCatalog is bound to a schema other than "main", or when no data file is
        // attached: the table is then made directly where gCatalog points, without a link.
        gCatalog.AppendTable(def->catalogue());
    }
}

// Unlike tables, keys are not routed: each goes to gCatalog as bound, with no link or front
// database case.
void creeRel(const char* name)
{
    gCatalog.AppendKey(db::keyDef(QString::fromLatin1(name))->catalogue());
}

}  // namespace

// The argument serves twice, pasted into the function name and quoted as the schema name:
// CREE_TAB(App) defines CreeTabApp(), which calls creeTab("App"). A misspelt entry still compiles
// here and shows only at the lookup.
#define CREE_TAB(T)                                                                                          \
    void CreeTab##T()                                                                                        \
    {                                                                                                        \
        creeTab(#T);                                                                                         \
    }
#define CREE_REL(K)                                                                                          \
    void CreeRel_##K()                                                                                       \
    {                                                                                                        \
        creeRel(#K);                                                                                         \
    }

CREE_TAB(App)
CREE_TAB(Art)
CREE_TAB(Categ)
CREE_TAB(Classement)
CREE_TAB(ClaVin)
CREE_TAB(Client)
CREE_TAB(Cmnt)
CREE_TAB(Cond)
CREE_TAB(Cont)
CREE_TAB(Cru)
CREE_TAB(CruMet)
CREE_TAB(Deg)
CREE_TAB(Devise)
CREE_TAB(Etiquet)
CREE_TAB(Fournisseur)
CREE_TAB(Met)
CREE_TAB(Mill)
CREE_TAB(Entree)
CREE_TAB(Sortie)
CREE_TAB(Pays)
CREE_TAB(Rng)
CREE_TAB(RDt)
CREE_TAB(Solde)
CREE_TAB(Terroir)
CREE_TAB(Titre)
CREE_TAB(TypFou)
CREE_TAB(TypMet)
CREE_TAB(Setting)

CREE_REL(Cat_CVn)
CREE_REL(Cat_CMt)
CREE_REL(Cat_Deg)
CREE_REL(Cat_MvE)
CREE_REL(Cat_MvS)
CREE_REL(Cat_Eti)
CREE_REL(Cat_Sol)
CREE_REL(App_Cru)
CREE_REL(App_CVn)
CREE_REL(App_CMt)
CREE_REL(App_Deg)
CREE_REL(App_MvE)
CREE_REL(App_MvS)
CREE_REL(App_Eti)
CREE_REL(App_Com)
CREE_REL(App_Sol)
CREE_REL(Cru_Deg)
CREE_REL(Cru_Sol)
CREE_REL(Cru_MvE)
CREE_REL(Cru_MvS)
CREE_REL(Cru_Eti)
CREE_REL(Cru_Com)
CREE_REL(Cru_CVn)
CREE_REL(Cru_CMet)
CREE_REL(Art_Cru)
CREE_REL(Tit_Cru)
CREE_REL(Cla_CVn)
CREE_REL(Cli_Deg)
CREE_REL(Cli_MvE)
CREE_REL(Cli_MvS)
CREE_REL(Cli_Rng)
CREE_REL(Cli_Sol)
CREE_REL(Cnt_Cnd)
CREE_REL(Cnt_MvE)
CREE_REL(Cnt_MvS)
CREE_REL(Cnt_Sol)
CREE_REL(Dev_Cli)
CREE_REL(Fou_MvE)
CREE_REL(Met_CMt)
CREE_REL(Mil_Com)
CREE_REL(Mil_CVn)
CREE_REL(Mil_CMt)
CREE_REL(Mil_Deg)
CREE_REL(Mil_Eti)
CREE_REL(Mil_MvE)
CREE_REL(Mil_MvS)
CREE_REL(Mil_Sol)
CREE_REL(Rng_RDt)
CREE_REL(Sol_RDt)
CREE_REL(Pay_App)
CREE_REL(Pay_CMt)
CREE_REL(Pay_Com)
CREE_REL(Pay_Cru)
CREE_REL(Pay_CVn)
CREE_REL(Pay_Deg)
CREE_REL(Pay_Eti)
CREE_REL(Pay_MvE)
CREE_REL(Pay_MvS)
CREE_REL(Pay_Sol)
CREE_REL(Pay_Ter)
CREE_REL(Ter_App)
CREE_REL(Ter_CMt)
CREE_REL(Ter_Com)
CREE_REL(Ter_Cru)
CREE_REL(Ter_CVn)
CREE_REL(Ter_Deg)
CREE_REL(Ter_Eti)
CREE_REL(Ter_MvE)
CREE_REL(Ter_MvS)
CREE_REL(Ter_Sol)
CREE_REL(TFo_Fou)
CREE_REL(TMt_CMt)
CREE_REL(TMt_Met)
