/*
 * Stores one free text per wine key, with the ids in the record and the text kept apart in
 * globals. A find loads both, the text going to gComLib. Cmnt_Save takes its text from gCmntTexte
 * and relies on the end flag of the last find to choose between adding and updating, so a find for
 * the selected wine must come first.
 */
#include "db/access/Cmnt.h"

#include "db/TableSet.h"
#include "base/Selection.h"
#include "db/access/Famille.h"

Rec_EtatTable gEtatCmnt;
Rec_Cmnt gCmnt;
Rec_Cmnt gCmntNouv;
QString gComLib;
QString gCmntTexte;

// The comment's text is not in the record: it is written and read in pieces
// of 128 characters through the memo column ComLib.

namespace {

const QString kSourceCmnt = QStringLiteral("SELECT * FROM Cmnt;");
const QString kComLib = QStringLiteral("ComLib");
constexpr int kMorceau = 128;

const Champs<Rec_Cmnt>& champsCmnt()
{
    static const Champs<Rec_Cmnt> c = {
        {"Com_Id", &Rec_Cmnt::Com_Id, Stockage::RowId},
        {"Pay_Id", &Rec_Cmnt::Pay_Id},
        {"Ter_Id", &Rec_Cmnt::Ter_Id},
        {"Cat_Id", &Rec_Cmnt::Cat_Id},
        {"App_Id", &Rec_Cmnt::App_Id},
        {"Cru_Id", &Rec_Cmnt::Cru_Id},
        {"Mil_Id", &Rec_Cmnt::Mil_Id},
        {"ComMaj", &Rec_Cmnt::ComMaj, Stockage::Stamp},
    };
    return c;
}

// The first piece replaces the stored text, the next ones extend it; an empty
// text writes nothing.
void EcritTexte(const QString& texte)
{
    // A text of 300 characters goes out in three pieces, of 128, 128 and 44.
    adodb::Field& f = gEtatCmnt.Rs->Fields(kComLib);
    for (qsizetype i = 0; i < texte.size(); i += kMorceau)
        f.AppendChunk(texte.mid(i, kMorceau));
}

void EcritStamp()
{
    // An update of the text alone does not go through the column map, so the stamp is written
    // separately.
    SetMajStamp();
    gEtatCmnt.Rs->Fields(QStringLiteral("ComMaj")) = gMajDate + gMajHeure;
}

}  // namespace

void Cmnt_Open()
{
    famille::Open(gEtatCmnt, kSourceCmnt);
}
void Cmnt_Close()
{
    famille::Close(gEtatCmnt);
}

void Cmnt_LoadBuffer(Rec_Cmnt& r)
{
    famille::LoadBuffer(gEtatCmnt, r, champsCmnt());
    // Cleared before the end test, so a find without a match does not leave the previous wine's
    // text behind.
    gComLib.clear();
    if (gEtatCmnt.Fin != 0)
        return;
    adodb::Field& f = gEtatCmnt.Rs->Fields(kComLib);
    const long taille = f.ActualSize();
    // Goes back to the start of the text, or a second load of the same row would carry on from
    // where the last one stopped.
    f.RestartChunks();
    for (long i = 0; i < taille; i += kMorceau) {
        const QVariant morceau = f.GetChunk(kMorceau);
        // A null piece ends the reading even if the size announced more.
        if (morceau.isNull())
            break;
        gComLib += morceau.toString();
    }
    RestoreApos(gComLib);
}

void Cmnt_FindById(Rec_Cmnt& r)
{
    famille::Find(gEtatCmnt, kSourceCmnt, {{QStringLiteral("Com_Id"), r.Com_Id}});
    Cmnt_LoadBuffer(r);
}

void Cmnt_FindByKey(Rec_Cmnt& r)
{
    famille::Find(gEtatCmnt, kSourceCmnt,
                  {{QStringLiteral("Pay_Id"), r.Pay_Id},
                   {QStringLiteral("Ter_Id"), r.Ter_Id},
                   {QStringLiteral("Cat_Id"), r.Cat_Id},
                   {QStringLiteral("App_Id"), r.App_Id},
                   {QStringLiteral("Cru_Id"), r.Cru_Id},
                   {QStringLiteral("Mil_Id"), r.Mil_Id}});
    Cmnt_LoadBuffer(r);
}

void Cmnt_AddNew(Rec_Cmnt& r, const QString& texte)
{
    Cmnt_Open();
    gEtatCmnt.Rs->AddNew();
    famille::EcritChamps(gEtatCmnt, r, champsCmnt());
    // Written between AddNew and the write, so that text and key are stored in the same new row.
    EcritTexte(texte);
    famille::Ecrit(gEtatCmnt);
    Cmnt_FindByKey(r);
    gModifBase = QStringLiteral("1");
}

// The row written is the current one; r.Com_Id serves to read it back afterwards.
void Cmnt_Update(Rec_Cmnt& r, const QString& texte)
{
    // The row keeps its key: only the text and the stamp are written.
    Cmnt_Open();
    famille::PositionneSignet(gEtatCmnt);
    EcritTexte(texte);
    EcritStamp();
    gEtatCmnt.Rs->Update();
    NoteEcriture(gEtatCmnt);
    Cmnt_FindById(r);
    gModifBase = QStringLiteral("1");
}

void Cmnt_Update(Rec_Cmnt& r)
{
    // A change of the wine's identity: the comment follows it, its text kept.
    Cmnt_Open();
    famille::PositionneSignet(gEtatCmnt);
    famille::EcritChamps(gEtatCmnt, r, champsCmnt());
    gEtatCmnt.Rs->Update();
    NoteEcriture(gEtatCmnt);
    Cmnt_FindById(r);
    gModifBase = QStringLiteral("1");
}

void Cmnt_Delete(Rec_Cmnt& r)
{
    Cmnt_Open();
    famille::DeleteParId(gEtatCmnt, QStringLiteral("Com_Id"), r.Com_Id);
}

void Cmnt_Save()
{
    QString texte = vb::Trim(gCmntTexte);
    // EcritTexte writes nothing for an empty text, so the old comment would survive being erased;
    // a single space replaces it.
    if (texte.isEmpty())
        texte = QStringLiteral(" ");
    // No row was found for the key: a new one is made under the selected wine. Otherwise gCmnt is
    // still the row found, and its key stays.
    if (gEtatCmnt.Fin == -1) {
        gCmnt.Pay_Id = gPayId;
        gCmnt.Ter_Id = gTerId;
        gCmnt.Cat_Id = gCatId;
        gCmnt.App_Id = gAppId;
        gCmnt.Cru_Id = gCruId;
        gCmnt.Mil_Id = gMilId;
        Cmnt_AddNew(gCmnt, texte);
    } else {
        Cmnt_Update(gCmnt, texte);
        gEtatCmnt.Rs->Requery();
    }
    gCmntTexte.clear();
}
