/*
 * Reads and writes the TypMet table through the shared state gEtatTypMet, creating the table when
 * the open database lacks it. Moves, finds and AddNew pass through TypMet_Open before using the
 * state, then load the caller's record from the row reached. Update and Delete work on the row the
 * state already holds. The two list fillers query the database separately.
 */
#include "db/access/TypMet.h"

#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/TableExiste.h"

Rec_EtatTable gEtatTypMet;
Rec_TypMet gTypMet;

namespace {

const QString kSourceTypMet = QStringLiteral("SELECT * FROM TypMet ORDER BY TypMet.TMtLib;");

const Champs<Rec_TypMet>& champsTypMet()
{
    static const Champs<Rec_TypMet> c = {
        {"TMt_Id", &Rec_TypMet::TMt_Id, Stockage::RowId},
        {"TMtLib", &Rec_TypMet::TMtLib, Stockage::Apos},
        {"TMtMaj", &Rec_TypMet::TMtMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void TypMet_Open()
{
    // An open family returns at once, so the look-up of the table is made only on a real open.
    if (gEtatTypMet.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    // An older file without the table gets it empty, without keys; any other
    // failure of the open reaches the caller.
    if (gCnx && gCnx->IsOpen() && !TableExiste(QStringLiteral("TypMet")))
        CreeTabTypMet();
    famille::Open(gEtatTypMet, kSourceTypMet);
}

void TypMet_LoadBuffer(Rec_TypMet& r)
{
    famille::LoadBuffer(gEtatTypMet, r, champsTypMet());
}

void TypMet_MoveFirst(Rec_TypMet& r)
{
    TypMet_Open();
    famille::MoveFirst(gEtatTypMet, kSourceTypMet);
    TypMet_LoadBuffer(r);
}

void TypMet_MoveNext(Rec_TypMet& r)
{
    TypMet_Open();
    famille::MoveNext(gEtatTypMet, kSourceTypMet);
    TypMet_LoadBuffer(r);
}

void TypMet_FindById(Rec_TypMet& r)
{
    TypMet_Open();
    famille::Find(gEtatTypMet, kSourceTypMet, {{QStringLiteral("TMt_Id"), r.TMt_Id}});
    TypMet_LoadBuffer(r);
}

void TypMet_FindByLib(Rec_TypMet& r)
{
    TypMet_Open();
    if (gEtatTypMet.Nb > 0)
        Apos2Hash(r.TMtLib);
    famille::FindNom(gEtatTypMet, kSourceTypMet, {{QStringLiteral("TMtLib"), r.TMtLib.str()}});
    TypMet_LoadBuffer(r);
}

// After the write the row is found again by its name, which gives r the id and the stamp as
// stored.
void TypMet_AddNew(Rec_TypMet& r)
{
    TypMet_Open();
    gEtatTypMet.Rs->AddNew();
    famille::EcritChamps(gEtatTypMet, r, champsTypMet());
    famille::Ecrit(gEtatTypMet);
    TypMet_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

// The order matters: place the row, set its fields, write, then requery. A requery before the
// write would lose the place the fields were set on.
void TypMet_Update(Rec_TypMet& r)
{
    famille::PositionneSignet(gEtatTypMet);
    famille::EcritChamps(gEtatTypMet, r, champsTypMet());
    gEtatTypMet.Rs->Update();
    NoteEcriture(gEtatTypMet);
    gEtatTypMet.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void TypMet_Delete()
{
    famille::Delete(gEtatTypMet);
}

void ListeTMt(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT TMtLib FROM TypMet ORDER BY TMtLib"));
}

// A dish type paired with three wines of the owner gives three joined rows, and DISTINCT keeps
// one. The owner is gClient at the moment of the call, so it must be loaded first.
void ListeTMtCli(ui::ListSink& liste)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT DISTINCT TypMet.TMtLib FROM TypMet INNER JOIN CruMet"
                                      " ON TypMet.TMt_Id = CruMet.TMt_Id WHERE CruMet.Cli_Id = ?"
                                      " ORDER BY TypMet.TMtLib"),
                       {gClient.Cli_Id});
}
