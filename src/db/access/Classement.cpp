/*
 * Holds the list of classifications that the wine links name by Cla_Id, read by name through one
 * shared recordset and its state. Finds and moves set the current row, which update and delete
 * then act on without being told which. An add reads its row back by name, so the name has to
 * single out a row.
 */
#include "db/access/Classement.h"

#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/TableExiste.h"

Rec_EtatTable gEtatClassement;
Rec_Classement gClassement;

namespace {

// Sorted by name, so the first row is the first name in the alphabet, which is also the default
// link when ClaVin is first filled.
const QString kSourceClassement = QStringLiteral("SELECT * FROM Classement ORDER BY ClaLib;");

const Champs<Rec_Classement>& champsClassement()
{
    static const Champs<Rec_Classement> c = {
        {"ClaLib", &Rec_Classement::ClaLib, Stockage::Apos},
        {"ClaLab", &Rec_Classement::ClaLab},
        {"Cla_Id", &Rec_Classement::Cla_Id, Stockage::RowId},
        {"ClaMaj", &Rec_Classement::ClaMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Classement_Open()
{
    if (gEtatClassement.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    // Only a table really missing from an older file is created; any other
    // failure of the open reaches the caller.
    if (gCnx && gCnx->IsOpen() && !TableExiste(QStringLiteral("Classement"))) {
        // Classement_AddNew opens the table in turn; since it now exists, that inner call skips
        // this block. The close then lets the open below start afresh with the new row.
        CreeTabClassement();
        gClassement.ClaLib = QStringLiteral("Divers");
        gClassement.ClaLab = QStringLiteral("Divers");
        Classement_AddNew(gClassement);
        Classement_Close();
    }
    famille::Open(gEtatClassement, kSourceClassement);
}

void Classement_Close()
{
    famille::Close(gEtatClassement);
}

void Classement_LoadBuffer(Rec_Classement& r)
{
    famille::LoadBuffer(gEtatClassement, r, champsClassement());
}

void Classement_MoveFirst(Rec_Classement& r)
{
    Classement_Open();
    famille::MoveFirst(gEtatClassement, kSourceClassement);
    Classement_LoadBuffer(r);
}

void Classement_MoveNext(Rec_Classement& r)
{
    Classement_Open();
    famille::MoveNext(gEtatClassement, kSourceClassement);
    Classement_LoadBuffer(r);
}

void Classement_FindById(Rec_Classement& r)
{
    Classement_Open();
    famille::Find(gEtatClassement, kSourceClassement, {{QStringLiteral("Cla_Id"), r.Cla_Id}});
    Classement_LoadBuffer(r);
}

// The name is converted in the caller's record itself, to the form in which ClaLib is stored, and
// only when the table has rows.
void Classement_FindByLib(Rec_Classement& r)
{
    Classement_Open();
    if (gEtatClassement.Nb > 0)
        Apos2Hash(r.ClaLib);
    famille::FindNom(gEtatClassement, kSourceClassement, {{QStringLiteral("ClaLib"), r.ClaLib.str()}});
    Classement_LoadBuffer(r);
}

void Classement_AddNew(Rec_Classement& r)
{
    Classement_Open();
    gEtatClassement.Rs->AddNew();
    famille::EcritChamps(gEtatClassement, r, champsClassement());
    famille::Ecrit(gEtatClassement);
    // Reads the new row back, which gives the record its Cla_Id.
    Classement_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

// Needs a find or move beforehand, since it neither opens the table nor looks at r.Cla_Id to
// choose the row. The requery puts a renamed row in its new place in the name order.
void Classement_Update(Rec_Classement& r)
{
    famille::PositionneSignet(gEtatClassement);
    famille::EcritChamps(gEtatClassement, r, champsClassement());
    gEtatClassement.Rs->Update();
    NoteEcriture(gEtatClassement);
    gEtatClassement.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Classement_Delete()
{
    famille::Delete(gEtatClassement);
}

// Empties the shared record only; the table and the current row are untouched.
void Classement_Clear()
{
    gClassement.Cla_Id = 0;
    gClassement.ClaLib.efface();
    gClassement.ClaLab.efface();
    gClassement.ClaMaj = QStringLiteral("0000000000000000");
}

void ListeCla(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT ClaLib, Cla_Id FROM Classement ORDER BY ClaLib"));
}

std::optional<Rec_Classement> Classement_ParId(int32_t id)
{
    return famille::Cherche(gEtatClassement, Classement_FindById, [id](Rec_Classement& r) { r.Cla_Id = id; });
}
