#include "db/access/Art.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"

Rec_EtatTable gEtatArt;
Rec_Art gArt;

namespace {

const QString kSourceArt = QStringLiteral("SELECT * FROM Art ORDER BY Art.ArtLib;");

const Champs<Rec_Art>& champsArt()
{
    static const Champs<Rec_Art> c = {
        {"Art_Id", &Rec_Art::Art_Id, Stockage::RowId},
        {"ArtLib", &Rec_Art::ArtLib, Stockage::Apos},
        {"ArtMaj", &Rec_Art::ArtMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Art_Open()
{
    famille::Open(gEtatArt, kSourceArt);
}
void Art_Close()
{
    famille::Close(gEtatArt);
}

void Art_LoadBuffer(Rec_Art& r)
{
    famille::LoadBuffer(gEtatArt, r, champsArt());
}

void Art_MoveFirst(Rec_Art& r)
{
    famille::MoveFirst(gEtatArt, kSourceArt);
    Art_LoadBuffer(r);
}

void Art_MoveNext(Rec_Art& r)
{
    famille::MoveNext(gEtatArt, kSourceArt);
    Art_LoadBuffer(r);
}

void Art_FindById(Rec_Art& r)
{
    famille::Find(gEtatArt, kSourceArt, {{QStringLiteral("Art_Id"), r.Art_Id}});
    Art_LoadBuffer(r);
}

void Art_FindByLib(Rec_Art& r)
{
    Apos2Hash(r.ArtLib);
    famille::FindNom(gEtatArt, kSourceArt, {{QStringLiteral("ArtLib"), r.ArtLib.str()}});
    Art_LoadBuffer(r);
}

void Art_AddNew(Rec_Art& r)
{
    famille::Open(gEtatArt, kSourceArt);
    gEtatArt.Rs->AddNew();
    famille::EcritChamps(gEtatArt, r, champsArt());
    famille::Ecrit(gEtatArt);
    Art_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void Art_Update(Rec_Art& r)
{
    famille::PositionneSignet(gEtatArt);
    famille::EcritChamps(gEtatArt, r, champsArt());
    gEtatArt.Rs->Update();
    NoteEcriture(gEtatArt);
    gEtatArt.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Art_Delete()
{
    famille::Delete(gEtatArt);
}

void Art_Clear()
{
    gArt.Art_Id = 0;
    gArt.ArtLib.efface();
    gArt.ArtMaj = QStringLiteral("0000000000000000");
}

void ListeArt(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT ArtLib, Art_Id FROM Art ORDER BY ArtLib"));
}

std::optional<Rec_Art> Art_ParId(int32_t id)
{
    return famille::Cherche(gEtatArt, Art_FindById, [id](Rec_Art& r) { r.Art_Id = id; });
}

std::optional<Rec_Art> Art_Premier()
{
    return famille::Cherche(gEtatArt, Art_MoveFirst, [](Rec_Art&) {});
}
