/*
 * Keeps the Deg table in step with Rec_Deg records, each made of ordinary columns plus 64 yes/no
 * marks. The ordinary columns go through a field map, the marks through a loop over generated
 * column names, and both loading and writing must run the two parts. Finds position the shared
 * state gEtatDeg and then load the record; updates write to the row that state last pointed at.
 */
#include "db/access/Deg.h"

#include "db/TableSet.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Famille.h"
#include "db/access/Mill.h"
#include "db/access/Terroir.h"

Rec_EtatTable gEtatDeg;
Rec_Deg gDeg;
Rec_Deg gDegNouv;

// The finds by key take the key from the selection or the current records,
// never from the record they fill.

namespace {

const QString kSourceDeg = QStringLiteral("SELECT * FROM Deg;");

// The 64 marks are not in this map: EcritFiche writes them and Deg_LoadBuffer reads them.
const Champs<Rec_Deg>& champsDeg()
{
    static const Champs<Rec_Deg> c = {
        {"Deg_Id", &Rec_Deg::Deg_Id, Stockage::RowId},
        {"Cli_Id", &Rec_Deg::Cli_Id},
        {"Pay_Id", &Rec_Deg::Pay_Id},
        {"Ter_Id", &Rec_Deg::Ter_Id},
        {"Cat_Id", &Rec_Deg::Cat_Id},
        {"App_Id", &Rec_Deg::App_Id},
        {"Cru_Id", &Rec_Deg::Cru_Id},
        {"Mil_Id", &Rec_Deg::Mil_Id},
        {"DegMaj", &Rec_Deg::DegMaj, Stockage::Stamp},
    };
    return c;
}

// Column names of the 64 marks: "Check01" to "Check64".
const std::array<QString, 64>& colonnesMarques()
{
    static const std::array<QString, 64> noms = [] {
        std::array<QString, 64> n;
        // Index i names column i + 1, padded to two digits: 0 gives Check01, 9 gives Check10, 63
        // gives Check64.
        for (int i = 0; i < 64; ++i)
            n[size_t(i)] = QStringLiteral("Check%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        return n;
    }();
    return noms;
}

// Only fills the fields of the row being added or edited; the caller must still commit it, with
// famille::Ecrit or Update.
void EcritFiche(Rec_Deg& r)
{
    famille::EcritChamps(gEtatDeg, r, champsDeg());
    adodb::Recordset& rs = *gEtatDeg.Rs;
    for (size_t i = 0; i < 64; ++i)
        rs.Fields(colonnesMarques()[i]) = bool(r.Check[i]);
}

// All seven arguments are plain int32_t, so the compiler accepts them in a wrong order: owner
// first, then the order of the names below.
adodb::Criteria Cle(int32_t cli, int32_t pay, int32_t ter, int32_t cat, int32_t app, int32_t cru, int32_t mil)
{
    return {{QStringLiteral("Cli_Id"), cli}, {QStringLiteral("Pay_Id"), pay}, {QStringLiteral("Ter_Id"), ter},
            {QStringLiteral("Cat_Id"), cat}, {QStringLiteral("App_Id"), app}, {QStringLiteral("Cru_Id"), cru},
            {QStringLiteral("Mil_Id"), mil}};
}

}  // namespace

void Deg_Open()
{
    famille::Open(gEtatDeg, kSourceDeg);
}
void Deg_Close()
{
    famille::Close(gEtatDeg);
}

void Deg_LoadBuffer(Rec_Deg& r)
{
    famille::LoadBuffer(gEtatDeg, r, champsDeg());
    // With no current row there are no mark fields to read, so the marks are cleared here, or the
    // record would keep those of the sheet it held before.
    if (gEtatDeg.Fin != 0) {
        r.Check.fill(false);
        return;
    }
    adodb::Recordset& rs = *gEtatDeg.Rs;
    for (size_t i = 0; i < 64; ++i) {
        // A mark without a value reads as false.
        const QVariant v = rs.Fields(colonnesMarques()[i]).Value();
        r.Check[i] = v.isValid() && v.toBool();
    }
}

void Deg_FindById(Rec_Deg& r)
{
    famille::Find(gEtatDeg, kSourceDeg, {{QStringLiteral("Deg_Id"), r.Deg_Id}});
    Deg_LoadBuffer(r);
}

void Deg_FindByKey(Rec_Deg& r)
{
    famille::Find(gEtatDeg, kSourceDeg, Cle(gCliId, gPayId, gTerId, gCatId, gAppId, gCruId, gMilId));
    Deg_LoadBuffer(r);
}

void Deg_FindByKeyNoPays(Rec_Deg& r)
{
    // Six columns, without Pay_Id, so sheets that differ only by it match alike. The values come
    // from the current records, where Deg_FindByKey takes the selection ids.
    famille::Find(gEtatDeg, kSourceDeg,
                  {{QStringLiteral("Cli_Id"), gClient.Cli_Id},
                   {QStringLiteral("Ter_Id"), gTerroir.Ter_Id},
                   {QStringLiteral("Cat_Id"), gCateg.Cat_Id},
                   {QStringLiteral("App_Id"), gApp.App_Id},
                   {QStringLiteral("Cru_Id"), gCru.Cru_Id},
                   {QStringLiteral("Mil_Id"), gMill.Mil_Id}});
    Deg_LoadBuffer(r);
}

void Deg_AddNew(Rec_Deg& r)
{
    Deg_Open();
    gEtatDeg.Rs->AddNew();
    EcritFiche(r);
    famille::Ecrit(gEtatDeg);
    // Found again by the table's unique key, from the record.
    adodb::Recordset& rs = *gEtatDeg.Rs;
    rs.ClearFilter();
    rs.SetFilter(Cle(r.Cli_Id, r.Pay_Id, r.Ter_Id, r.Cat_Id, r.App_Id, r.Cru_Id, r.Mil_Id));
    // This path bypasses famille::Find, so the state is set by hand: a non-zero Fin would make
    // Deg_LoadBuffer clear the marks, and Signet is what a later Deg_Update returns to.
    gEtatDeg.Fin = 0;
    gEtatDeg.Signet = rs.Bookmark();
    Deg_LoadBuffer(r);
    gModifBase = QStringLiteral("1");
}

void Deg_Update(Rec_Deg& r)
{
    Deg_Open();
    // The bookmark chooses the row, not r.Deg_Id; the sheet must have been found or added
    // beforehand.
    famille::PositionneSignet(gEtatDeg);
    EcritFiche(r);
    gEtatDeg.Rs->Update();
    NoteEcriture(gEtatDeg);
    gModifBase = QStringLiteral("1");
}

void Deg_Delete(Rec_Deg& r)
{
    Deg_Open();
    famille::DeleteParId(gEtatDeg, QStringLiteral("Deg_Id"), r.Deg_Id);
}
