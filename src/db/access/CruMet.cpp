/*
 * Reads and writes the rows of the CruMet table through one shared state, gEtatCruMet, leaving the
 * recordset work to the famille helpers. Finds and moves open the table on demand, position the
 * recordset, then copy the row reached into the caller's record. An add or update goes the other
 * way through the same column map and sets gModifBase to "1". An add also finds its row again by
 * key, so the record ends up holding its id.
 */
#include "db/access/CruMet.h"

#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/access/Famille.h"
#include "db/access/TableExiste.h"
#include "platform/adodb/Connection.h"

Rec_EtatTable gEtatCruMet;
Rec_CruMet gCruMet;
Rec_CruMet gCruMetNouv;

namespace {

const QString kSourceCruMet = QStringLiteral("SELECT * FROM CruMet ORDER BY CMt_Id;");
const QString kTable = QStringLiteral("CruMet");

// Loading and writing share this map of columns to members, so a column left out here is neither
// read nor stored. Built once, on first use.
const Champs<Rec_CruMet>& champsCruMet()
{
    static const Champs<Rec_CruMet> c = {
        {"Pay_Id", &Rec_CruMet::Pay_Id},
        {"Ter_Id", &Rec_CruMet::Ter_Id},
        {"Cat_Id", &Rec_CruMet::Cat_Id},
        {"App_Id", &Rec_CruMet::App_Id},
        {"Cru_Id", &Rec_CruMet::Cru_Id},
        {"Mil_Id", &Rec_CruMet::Mil_Id},
        {"Met_Id", &Rec_CruMet::Met_Id},
        {"TMt_Id", &Rec_CruMet::TMt_Id},
        {"CMt_Id", &Rec_CruMet::CMt_Id, Stockage::RowId},
        {"Cli_Id", &Rec_CruMet::Cli_Id},
        {"CMtMaj", &Rec_CruMet::CMtMaj, Stockage::Stamp},
    };
    return c;
}

// Older files: the table made with its keys when missing (the design's
// upgrade gives an older table its owner column). Runs on the main
// connection, inside its transaction when one is open.
void CreeSiAbsente()
{
    if (TableExiste(kTable))
        return;
    // The catalog needs the main connection before anything is created, and the table must exist
    // before the six relations that refer to it.
    gCatalog.SetActiveConnection(gCnx.get());
    CreeTabCruMet();
    CreeRel_Cat_CMt();
    CreeRel_App_CMt();
    CreeRel_Cru_CMet();
    CreeRel_Mil_CMt();
    CreeRel_Met_CMt();
    CreeRel_TMt_CMt();
}

}  // namespace

void CruMet_Open()
{
    if (gEtatCruMet.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    if (gCnx && gCnx->IsOpen())
        CreeSiAbsente();
    famille::Open(gEtatCruMet, kSourceCruMet);
    // MoveFirst calls CruMet_Open again; that inner call returns at once because Ouvert is set by
    // now. The first row lands in gCruMet and replaces what it held.
    if (gEtatCruMet.Nb > 0)
        CruMet_MoveFirst(gCruMet);
}

void CruMet_Close()
{
    famille::Close(gEtatCruMet, true);
}

void CruMet_LoadBuffer(Rec_CruMet& r)
{
    famille::LoadBuffer(gEtatCruMet, r, champsCruMet());
}

void CruMet_MoveFirst(Rec_CruMet& r)
{
    CruMet_Open();
    famille::MoveFirst(gEtatCruMet, kSourceCruMet);
    CruMet_LoadBuffer(r);
}

void CruMet_MoveNext(Rec_CruMet& r)
{
    CruMet_Open();
    famille::MoveNext(gEtatCruMet, kSourceCruMet);
    CruMet_LoadBuffer(r);
}

void CruMet_FindById(Rec_CruMet& r)
{
    CruMet_Open();
    famille::Find(gEtatCruMet, kSourceCruMet, {{QStringLiteral("CMt_Id"), r.CMt_Id}});
    CruMet_LoadBuffer(r);
}

void CruMet_FindByKey(Rec_CruMet& r)
{
    CruMet_Open();
    famille::Find(gEtatCruMet, kSourceCruMet,
                  {{QStringLiteral("Cat_Id"), r.Cat_Id},
                   {QStringLiteral("App_Id"), r.App_Id},
                   {QStringLiteral("Cru_Id"), r.Cru_Id},
                   {QStringLiteral("Mil_Id"), r.Mil_Id},
                   {QStringLiteral("Met_Id"), r.Met_Id},
                   {QStringLiteral("Cli_Id"), r.Cli_Id},
                   {QStringLiteral("Pay_Id"), r.Pay_Id},
                   {QStringLiteral("Ter_Id"), r.Ter_Id},
                   {QStringLiteral("TMt_Id"), r.TMt_Id}});
    CruMet_LoadBuffer(r);
    // Nine columns can match several rows; the second find, by the id just loaded, settles the
    // family on that single row.
    if (r.CMt_Id != 0)
        CruMet_FindById(r);
}

void CruMet_AddNew(Rec_CruMet& r)
{
    CruMet_Open();
    // The 0 is replaced in the caller's record itself, so the find by key below looks for the
    // value really written.
    if (r.Mil_Id == 0)
        r.Mil_Id = 1;
    gEtatCruMet.Rs->AddNew();
    famille::EcritChamps(gEtatCruMet, r, champsCruMet());
    famille::Ecrit(gEtatCruMet);
    CruMet_FindByKey(r);
    gModifBase = QStringLiteral("1");
}

void CruMet_Update(Rec_CruMet& r)
{
    CruMet_Open();
    // The row written is the one the family's bookmark points to, not one looked up by r.CMt_Id:
    // find or move to it first.
    famille::PositionneSignet(gEtatCruMet);
    famille::EcritChamps(gEtatCruMet, r, champsCruMet());
    gEtatCruMet.Rs->Update();
    NoteEcriture(gEtatCruMet);
    gModifBase = QStringLiteral("1");
}

void CruMet_Delete(Rec_CruMet& r)
{
    CruMet_Open();
    famille::DeleteParId(gEtatCruMet, QStringLiteral("CMt_Id"), r.CMt_Id);
}
