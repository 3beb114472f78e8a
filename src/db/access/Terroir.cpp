/*
 * Keeps the Terroir table behind one shared state, gEtatTerroir, and copies rows between its
 * recordset and Rec_Terroir records. Moves and finds place that state first, then load the
 * caller's record from it; updates and deletes start from the same state, so a find made in
 * between changes the row they meet. The LitPar reads are given the table's name instead of the
 * state. The list fillers run queries of their own.
 */
#include "db/access/Terroir.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Pays.h"

Rec_EtatTable gEtatTerroir;
Rec_Terroir gTerroir;
Rec_Terroir gTerroirNouv;

namespace {

const QString kSourceTerroir = QStringLiteral("SELECT * FROM Terroir ORDER BY TerLib;");

// Loads, writes and direct reads share this map, so a column added here takes part in all of them.
const Champs<Rec_Terroir>& champsTerroir()
{
    static const Champs<Rec_Terroir> c = {
        {"TerLib", &Rec_Terroir::TerLib, Stockage::Apos},
        {"TerLab", &Rec_Terroir::TerLab},
        {"Pay_Id", &Rec_Terroir::Pay_Id},
        {"Ter_Id", &Rec_Terroir::Ter_Id, Stockage::RowId},
        {"TerMaj", &Rec_Terroir::TerMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Terroir_Open()
{
    famille::Open(gEtatTerroir, kSourceTerroir);
}
void Terroir_Close()
{
    famille::Close(gEtatTerroir);
}

void Terroir_LoadBuffer(Rec_Terroir& r)
{
    famille::LoadBuffer(gEtatTerroir, r, champsTerroir());
}

void Terroir_MoveFirst(Rec_Terroir& r)
{
    famille::MoveFirst(gEtatTerroir, kSourceTerroir);
    Terroir_LoadBuffer(r);
}

void Terroir_MoveNext(Rec_Terroir& r)
{
    famille::MoveNext(gEtatTerroir, kSourceTerroir);
    Terroir_LoadBuffer(r);
}

void Terroir_FindById(Rec_Terroir& r)
{
    famille::Find(gEtatTerroir, kSourceTerroir, {{QStringLiteral("Ter_Id"), r.Ter_Id}});
    Terroir_LoadBuffer(r);
}

// Apos2Hash works on r.TerLib itself and must run before its text is taken for the search; the
// load then fills r from the family.
void Terroir_FindByLibPay(Rec_Terroir& r)
{
    Apos2Hash(r.TerLib);
    famille::FindNom(gEtatTerroir, kSourceTerroir,
                     {{QStringLiteral("TerLib"), r.TerLib.str()}, {QStringLiteral("Pay_Id"), r.Pay_Id}});
    Terroir_LoadBuffer(r);
}

void Terroir_LitParLibPay(Rec_Terroir& r)
{
    Apos2Hash(r.TerLib);
    famille::LitParNom("Terroir",
                       {{QStringLiteral("TerLib"), r.TerLib.str()}, {QStringLiteral("Pay_Id"), r.Pay_Id}}, r,
                       champsTerroir());
}

void Terroir_LitParId(Rec_Terroir& r)
{
    famille::LitParTermes("Terroir", {famille::T("Ter_Id", r.Ter_Id)}, r, champsTerroir());
}

std::optional<Rec_Terroir> Terroir_ParId(int32_t id)
{
    return famille::Cherche(gEtatTerroir, Terroir_FindById, [id](Rec_Terroir& r) { r.Ter_Id = id; });
}

std::optional<Rec_Terroir> Terroir_ParLibPay(const QString& lib, int32_t payId)
{
    return famille::Cherche(gEtatTerroir, Terroir_FindByLibPay, [&lib, payId](Rec_Terroir& r) {
        r.TerLib = lib;
        r.Pay_Id = payId;
    });
}

std::optional<Rec_Terroir> Terroir_ParLib(const QString& lib)
{
    return famille::Cherche(gEtatTerroir, Terroir_FindByLib, [&lib](Rec_Terroir& r) { r.TerLib = lib; });
}

void Terroir_FindByLib(Rec_Terroir& r)
{
    Apos2Hash(r.TerLib);
    famille::FindNom(gEtatTerroir, kSourceTerroir, {{QStringLiteral("TerLib"), r.TerLib.str()}});
    Terroir_LoadBuffer(r);
}

// Opens first because Rs is used directly. The find at the end reads the row back by name and
// country, which is how r gets its Ter_Id.
void Terroir_AddNew(Rec_Terroir& r)
{
    famille::Open(gEtatTerroir, kSourceTerroir);
    gEtatTerroir.Rs->AddNew();
    famille::EcritChamps(gEtatTerroir, r, champsTerroir());
    famille::Ecrit(gEtatTerroir);
    Terroir_FindByLibPay(r);
    gModifBase = QStringLiteral("1");
}

// The row is chosen from gEtatTerroir alone, not from r.Ter_Id. It must be placed before the
// fields are set, or they would go to another row.
void Terroir_Update(Rec_Terroir& r)
{
    famille::PositionneSignet(gEtatTerroir);
    famille::EcritChamps(gEtatTerroir, r, champsTerroir());
    gEtatTerroir.Rs->Update();
    NoteEcriture(gEtatTerroir);
    gModifBase = QStringLiteral("1");
}

void Terroir_Delete()
{
    famille::Delete(gEtatTerroir);
}

// Resets gTerroir only; gTerroirNouv keeps its content. The stamp gets sixteen zeros, the full
// width of TerMaj.
void Terroir_Clear()
{
    gTerroir.TerLib.efface();
    gTerroir.TerLab.efface();
    gTerroir.Pay_Id = 0;
    gTerroir.Ter_Id = 0;
    gTerroir.TerMaj = QStringLiteral("0000000000000000");
}

namespace {
// The id is taken from gPays as the list is filled, so the country must be loaded beforehand.
void RegionsDuPays(ui::ListSink& liste)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT TerLib, Ter_Id FROM Terroir WHERE Terroir.Pay_Id = ? ORDER BY TerLib"),
                       {gPays.Pay_Id});
}
}  // namespace

void ListeTerPay(ui::ListSink& liste)
{
    RegionsDuPays(liste);
}
void ListeTerPay2(ui::ListSink& liste)
{
    RegionsDuPays(liste);
}

void ListeTer(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT TerLib FROM Terroir ORDER BY TerLib"));
}

// The join yields one row per stock line and DISTINCT folds them: a region with lines of 6, 0 and
// 12 loses the 0 to the filter and is listed once for the other two.
void ListeTerPaySol(ui::ListSink& liste)
{
    famille::ListeNoms(
        liste,
        QStringLiteral("SELECT DISTINCT Terroir.TerLib FROM Terroir INNER JOIN Solde "
                       "ON Terroir.Ter_Id = Solde.Ter_Id WHERE Terroir.Pay_Id = ? AND Solde.QtéCnt > 0 "
                       "ORDER BY Terroir.TerLib"),
        {gPays.Pay_Id});
}
