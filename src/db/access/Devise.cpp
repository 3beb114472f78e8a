#include "db/access/Devise.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"

Rec_EtatTable gEtatDevise;
Rec_Devise gDevise;
Rec_Devise gDeviseCli;

namespace {

// Rows in the order of their ids.
const QString kSourceDevise = QStringLiteral("SELECT * FROM Devise;");

const Champs<Rec_Devise>& champsDevise()
{
    static const Champs<Rec_Devise> c = {
        {"Dev_Id", &Rec_Devise::Dev_Id, Stockage::RowId},
        {"DevLib", &Rec_Devise::DevLib},
        {"DevCod", &Rec_Devise::DevCod},
        {"Taux", &Rec_Devise::Taux},
        {"Decim", &Rec_Devise::Decim},
        {"DatEff", &Rec_Devise::DatEff},
        {"DevMaj", &Rec_Devise::DevMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Devise_Open()
{
    famille::Open(gEtatDevise, kSourceDevise);
}
void Devise_Close()
{
    famille::Close(gEtatDevise);
}

void Devise_LoadBuffer(Rec_Devise& r)
{
    famille::LoadBuffer(gEtatDevise, r, champsDevise());
    // A date of effect never written reads as "0".
    if (gEtatDevise.Fin == 0 && gEtatDevise.Rs->Fields(QStringLiteral("DatEff")).IsNull())
        r.DatEff = QStringLiteral("0");
}

void Devise_MoveFirst(Rec_Devise& r)
{
    famille::MoveFirst(gEtatDevise, kSourceDevise);
    Devise_LoadBuffer(r);
}

void Devise_MoveNext(Rec_Devise& r)
{
    famille::MoveNext(gEtatDevise, kSourceDevise);
    Devise_LoadBuffer(r);
}

std::vector<Rec_Devise> Devise_Toutes()
{
    return famille::Parcourt(gEtatDevise, Devise_MoveFirst, Devise_MoveNext,
                             [](const Rec_Devise&) { return true; });
}

void Devise_FindById(Rec_Devise& r)
{
    famille::Find(gEtatDevise, kSourceDevise, {{QStringLiteral("Dev_Id"), r.Dev_Id}});
    Devise_LoadBuffer(r);
}

void Devise_FindByCod(Rec_Devise& r)
{
    famille::Find(gEtatDevise, kSourceDevise, {{QStringLiteral("DevCod"), r.DevCod.str()}});
    Devise_LoadBuffer(r);
}

void Devise_AddNew(Rec_Devise& r)
{
    famille::Open(gEtatDevise, kSourceDevise);
    gEtatDevise.Rs->AddNew();
    famille::EcritChamps(gEtatDevise, r, champsDevise());
    gEtatDevise.Rs->Update();
    // Reload the row just inserted, not another row of the same code.
    r.Dev_Id = famille::Entier(*gEtatDevise.Rs, "Dev_Id");
    NoteEcriture(gEtatDevise);
    ++gEtatDevise.Nb;
    gEtatDevise.Rs->Requery();
    Devise_FindById(r);
    gModifBase = QStringLiteral("1");
}

void Devise_Update(Rec_Devise& r)
{
    famille::PositionneSignet(gEtatDevise);
    famille::EcritChamps(gEtatDevise, r, champsDevise());
    gEtatDevise.Rs->Update();
    NoteEcriture(gEtatDevise);
    gEtatDevise.Rs->Requery();
    gModifBase = QStringLiteral("1");
}
