/*
 * Reads and writes the Titre table through one shared recordset state, gEtatTitre, with a single
 * column map serving both directions. A move or find places the state, then loads the caller's
 * record from it; an update or delete works on the row the state holds. Adding and updating both
 * mark the base as changed through gModifBase.
 */
#include "db/access/Titre.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"

Rec_EtatTable gEtatTitre;
Rec_Titre gTitre;

namespace {

const QString kSourceTitre = QStringLiteral("SELECT * FROM Titre ORDER BY Titre.TitLib;");

const Champs<Rec_Titre>& champsTitre()
{
    static const Champs<Rec_Titre> c = {
        {"Tit_Id", &Rec_Titre::Tit_Id, Stockage::RowId},
        {"TitLib", &Rec_Titre::TitLib, Stockage::Apos},
        {"TitMaj", &Rec_Titre::TitMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Titre_Open()
{
    famille::Open(gEtatTitre, kSourceTitre);
}
void Titre_Close()
{
    famille::Close(gEtatTitre);
}

void Titre_LoadBuffer(Rec_Titre& r)
{
    famille::LoadBuffer(gEtatTitre, r, champsTitre());
}

void Titre_MoveFirst(Rec_Titre& r)
{
    famille::MoveFirst(gEtatTitre, kSourceTitre);
    Titre_LoadBuffer(r);
}

void Titre_MoveNext(Rec_Titre& r)
{
    famille::MoveNext(gEtatTitre, kSourceTitre);
    Titre_LoadBuffer(r);
}

void Titre_FindById(Rec_Titre& r)
{
    famille::Find(gEtatTitre, kSourceTitre, {{QStringLiteral("Tit_Id"), r.Tit_Id}});
    Titre_LoadBuffer(r);
}

void Titre_FindByLib(Rec_Titre& r)
{
    Apos2Hash(r.TitLib);
    famille::FindNom(gEtatTitre, kSourceTitre, {{QStringLiteral("TitLib"), r.TitLib.str()}});
    Titre_LoadBuffer(r);
}

// The new id is not known until the row is found again by its title, so r.TitLib must be the title
// just written.
void Titre_AddNew(Rec_Titre& r)
{
    famille::Open(gEtatTitre, kSourceTitre);
    gEtatTitre.Rs->AddNew();
    famille::EcritChamps(gEtatTitre, r, champsTitre());
    famille::Ecrit(gEtatTitre);
    Titre_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

// Requery comes last, once the row is written: the source is ordered by TitLib, so a changed title
// may take another place in the walk.
void Titre_Update(Rec_Titre& r)
{
    famille::PositionneSignet(gEtatTitre);
    famille::EcritChamps(gEtatTitre, r, champsTitre());
    gEtatTitre.Rs->Update();
    NoteEcriture(gEtatTitre);
    gEtatTitre.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Titre_Delete()
{
    famille::Delete(gEtatTitre);
}

void Titre_Clear()
{
    gTitre.Tit_Id = 0;
    gTitre.TitLib.efface();
    gTitre.TitMaj = QStringLiteral("0000000000000000");
}

void ListeTit(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT TitLib, Tit_Id FROM Titre ORDER BY TitLib"));
}

// The lambda puts the id into the record that Titre_FindById then searches with.
std::optional<Rec_Titre> Titre_ParId(int32_t id)
{
    return famille::Cherche(gEtatTitre, Titre_FindById, [id](Rec_Titre& r) { r.Tit_Id = id; });
}
