/*
 * Reads, writes and lists the countries through the shared cursor gEtatPays. Finds and moves place
 * the cursor and then load the caller's record from it; update and delete work on the row it
 * stands on. Names are searched in their stored form, with apostrophes turned into "#".
 */
#include "db/access/Pays.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"

Rec_EtatTable gEtatPays;
Rec_Pays gPays;
Rec_Pays gPaysNouv;

namespace {

const QString kSourcePays = QStringLiteral("SELECT * FROM Pays ORDER BY PayLib;");

const Champs<Rec_Pays>& champsPays()
{
    // PayLib alone is marked Apos, which is why the searches by name convert their text first;
    // PayLAb has no such mark.
    static const Champs<Rec_Pays> c = {
        {"Pay_Id", &Rec_Pays::Pay_Id, Stockage::RowId},
        {"PayLib", &Rec_Pays::PayLib, Stockage::Apos},
        {"PayLAb", &Rec_Pays::PayLAb},
        {"PayMaj", &Rec_Pays::PayMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Pays_Open()
{
    famille::Open(gEtatPays, kSourcePays);
}
void Pays_Close()
{
    famille::Close(gEtatPays);
}

void Pays_LoadBuffer(Rec_Pays& r)
{
    famille::LoadBuffer(gEtatPays, r, champsPays());
}

void Pays_MoveFirst(Rec_Pays& r)
{
    famille::MoveFirst(gEtatPays, kSourcePays);
    Pays_LoadBuffer(r);
}

void Pays_MoveNext(Rec_Pays& r)
{
    famille::MoveNext(gEtatPays, kSourcePays);
    Pays_LoadBuffer(r);
}

void Pays_FindById(Rec_Pays& r)
{
    famille::Find(gEtatPays, kSourcePays, {{QStringLiteral("Pay_Id"), r.Pay_Id}});
    Pays_LoadBuffer(r);
}

void Pays_FindByLib(Rec_Pays& r)
{
    // Converted in the caller's own record: "Côte d'Ivoire" is sought as "Côte d#Ivoire". Without
    // this, a name with an apostrophe would miss its stored row.
    Apos2Hash(r.PayLib);
    famille::FindNom(gEtatPays, kSourcePays, {{QStringLiteral("PayLib"), r.PayLib.str()}}, false);
    Pays_LoadBuffer(r);
}

void Pays_LitParLib(Rec_Pays& r)
{
    Apos2Hash(r.PayLib);
    famille::LitParNom("Pays", {{QStringLiteral("PayLib"), r.PayLib.str()}}, r, champsPays());
}

void Pays_LitParId(Rec_Pays& r)
{
    famille::LitParTermes("Pays", {famille::T("Pay_Id", r.Pay_Id)}, r, champsPays());
}

std::optional<Rec_Pays> Pays_ParId(int32_t id)
{
    // The lambda sets the one field that Pays_FindById takes as its key.
    return famille::Cherche(gEtatPays, Pays_FindById, [id](Rec_Pays& r) { r.Pay_Id = id; });
}

std::optional<Rec_Pays> Pays_ParLib(const QString& lib)
{
    return famille::Cherche(gEtatPays, Pays_FindByLib, [&lib](Rec_Pays& r) { r.PayLib = lib; });
}

void Pays_AddNew(Rec_Pays& r)
{
    famille::Open(gEtatPays, kSourcePays);
    gEtatPays.Rs->AddNew();
    famille::EcritChamps(gEtatPays, r, champsPays());
    famille::Ecrit(gEtatPays);
    // Reloads r from the stored row, Pay_Id included, and makes that row current.
    Pays_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void Pays_Update(Rec_Pays& r)
{
    // The cursor chooses the row to write; r only supplies the values.
    famille::PositionneSignet(gEtatPays);
    famille::EcritChamps(gEtatPays, r, champsPays());
    gEtatPays.Rs->Update();
    NoteEcriture(gEtatPays);
    gEtatPays.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Pays_Delete()
{
    famille::Delete(gEtatPays);
}

void Pays_Clear()
{
    gPays.Pay_Id = 0;
    gPays.PayLib.efface();
    gPays.PayLAb.efface();
    gPays.PayMaj = QStringLiteral("0000000000000000");
}

void ListePay(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT PayLib, Pay_Id FROM Pays ORDER BY PayLib"));
}

// A country with several stock lines is listed once, and one whose lines all stand at zero is left
// out. The query returns no id, unlike ListePay.
void ListePaySol(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT DISTINCT Pays.PayLib FROM Pays INNER JOIN Solde "
                                             "ON Pays.Pay_Id = Solde.Pay_Id WHERE Solde.QtéCnt > 0 "
                                             "ORDER BY Pays.PayLib"));
}
