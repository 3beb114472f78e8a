/*
 * Reads, writes and lists the rows of the Mill table. A find or a move places the shared cursor
 * gEtatMill, then Mill_LoadBuffer copies the row found there into the caller's record. Update and
 * delete act on the row where that cursor stands, so a find or a move has to come before them. The
 * list fillers leave the cursor alone: they run their own SQL, narrowed by the current records of
 * the other families (gClient, gCru, gCateg and so on), which must be set beforehand.
 */
#include "db/access/Mill.h"

#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Famille.h"
#include "db/access/Pays.h"
#include "db/access/Requete.h"
#include "db/access/Terroir.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"

Rec_EtatTable gEtatMill;
Rec_Mill gMill;
Rec_Mill gMillNouv;
Rec_Mill gMillTmp;

namespace {

const QString kSourceMill = QStringLiteral("SELECT * FROM Mill ORDER BY Mill.MilLib;");

// Vintage labels are stored and read as typed, apostrophes included.
const Champs<Rec_Mill>& champsMill()
{
    // Built once, on the first call. The same map serves loading and writing, so a column added
    // here is both read and written.
    static const Champs<Rec_Mill> c = {
        {"Mil_Id", &Rec_Mill::Mil_Id, Stockage::RowId},
        {"MilLib", &Rec_Mill::MilLib},
        {"MilMaj", &Rec_Mill::MilMaj, Stockage::Stamp},
    };
    return c;
}

// Adds one item per row: the first column, trimmed, is its text and the second, when the query has
// one, its integer data. The values fill the "?" marks in order.
void Labels(ui::ListSink& liste, const QString& sql, const QVariantList& valeurs = {})
{
    for (const QVariantList& l : famille::RequeteGardee(sql, valeurs))
        liste.AddItem(vb::Trim(l.value(0).toString()), l.size() > 1 ? QVariant(l.value(1).toInt()) : QVariant());
}

}  // namespace

void Mill_Open()
{
    famille::Open(gEtatMill, kSourceMill);
}
void Mill_Close()
{
    famille::Close(gEtatMill);
}

void Mill_LoadBuffer(Rec_Mill& r)
{
    famille::LoadBuffer(gEtatMill, r, champsMill());
}

void Mill_MoveFirst(Rec_Mill& r)
{
    famille::MoveFirst(gEtatMill, kSourceMill);
    Mill_LoadBuffer(r);
}

void Mill_MoveNext(Rec_Mill& r)
{
    famille::MoveNext(gEtatMill, kSourceMill);
    Mill_LoadBuffer(r);
}

void Mill_FindById(Rec_Mill& r)
{
    // The id sought is taken from r before the load below writes over r.
    famille::Find(gEtatMill, kSourceMill, {{QStringLiteral("Mil_Id"), r.Mil_Id}});
    Mill_LoadBuffer(r);
}

void Mill_FindByLib(Rec_Mill& r)
{
    famille::Find(gEtatMill, kSourceMill, {{QStringLiteral("MilLib"), r.MilLib.str()}});
    Mill_LoadBuffer(r);
}

void Mill_LitParLib(Rec_Mill& r)
{
    famille::LitParTermes("Mill", {{QStringLiteral("MilLib"), r.MilLib.str()}}, r, champsMill());
}

void Mill_LitParId(Rec_Mill& r)
{
    famille::LitParTermes("Mill", {famille::T("Mil_Id", r.Mil_Id)}, r, champsMill());
}

void Mill_AddNew(Rec_Mill& r)
{
    famille::Open(gEtatMill, kSourceMill);
    gEtatMill.Rs->AddNew();
    famille::EcritChamps(gEtatMill, r, champsMill());
    famille::Ecrit(gEtatMill);
    // Finding the new row by its label reloads r as stored, Mil_Id included, and leaves the cursor
    // there for a later update.
    Mill_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void Mill_Update(Rec_Mill& r)
{
    // The row written is the one the cursor is put back on, not one looked up from r.Mil_Id.
    famille::PositionneSignet(gEtatMill);
    famille::EcritChamps(gEtatMill, r, champsMill());
    gEtatMill.Rs->Update();
    NoteEcriture(gEtatMill);
    // Read again only after Update, so that the fresh rows hold the change.
    gEtatMill.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Mill_Delete()
{
    famille::Delete(gEtatMill);
}

// Empties gMill alone; gMillNouv and gMillTmp keep their values. The stamp becomes sixteen zeros,
// the full width of its field, not blanks.
void Mill_Clear()
{
    gMill.Mil_Id = 0;
    gMill.MilLib.efface();
    gMill.MilMaj = QStringLiteral("0000000000000000");
}

void ListeMil(ui::ListSink& liste)
{
    // Labels sort as text: "2010" comes before "1998".
    Labels(liste, QStringLiteral("SELECT MilLib, Mil_Id FROM Mill ORDER BY MilLib DESC"));
}

// The joins also compare the ids with each other: the country and region of the stock line must be
// those of its Cru and its App, or the line is left out. DISTINCT gives a vintage once, however
// many lines hold it.
void ListeMilFiltre(ui::ListSink& liste)
{
    Labels(
        liste,
        QStringLiteral("SELECT DISTINCT Mill.MilLib, Mill.Mil_Id FROM Solde"
                       " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
                       " INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id"
                       " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
                       " INNER JOIN App ON App.App_Id = Solde.App_Id"
                       " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id AND Cru.App_Id = App.App_Id"
                       " INNER JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id AND Pays.Pay_Id = Cru.Pay_Id"
                       " AND Pays.Pay_Id = App.Pay_Id"
                       " INNER JOIN Terroir ON Terroir.Ter_Id = Solde.Ter_Id AND Terroir.Ter_Id = Cru.Ter_Id"
                       " AND Terroir.Ter_Id = App.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id"
                       " WHERE Client.Cli_Id = ? AND Categ.Cat_Id = ? AND App.App_Id = ? AND Cru.Cru_Id = ?"
                       " AND Pays.Pay_Id = ? AND Terroir.Ter_Id = ? ORDER BY Mill.MilLib DESC"),
        {gClient.Cli_Id, gCateg.Cat_Id, gApp.App_Id, gCru.Cru_Id, gPays.Pay_Id, gTerroir.Ter_Id});
}

// The values are bound by position, here Cru, Cont, Client, Categ: a condition moved in the WHERE
// must move in the list too.
void ListeMilCruCnt(ui::ListSink& liste)
{
    Labels(
        liste,
        QStringLiteral("SELECT DISTINCT Mill.MilLib, Mill.Mil_Id FROM Solde"
                       " INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id"
                       " INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id"
                       " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id"
                       " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
                       " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
                       " WHERE Cru.Cru_Id = ? AND Cont.Cnt_Id = ? AND Client.Cli_Id = ? AND Categ.Cat_Id = ?"
                       " ORDER BY Mill.MilLib DESC"),
        {gCru.Cru_Id, gCont.Cnt_Id, gClient.Cli_Id, gCateg.Cat_Id});
}

// No category or container is asked for, so a vintage held in two containers shows once.
void ListeMilCruCli(ui::ListSink& liste)
{
    Labels(liste,
           QStringLiteral("SELECT DISTINCT Mill.MilLib, Mill.Mil_Id FROM Solde"
                          " INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id"
                          " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id"
                          " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
                          " INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id"
                          " WHERE Cru.Cru_Id = ? AND Client.Cli_Id = ? ORDER BY Mill.MilLib DESC"),
           {gCru.Cru_Id, gClient.Cli_Id});
}

void ListeMilCruCat(ui::ListSink& liste)
{
    const auto lignes = famille::Requete(
        QStringLiteral(
            "SELECT DISTINCT Mill.MilLib, Mill.Mil_Id FROM Solde"
            " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id"
            " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
            " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
            " WHERE Solde.Cli_Id = ? AND Cru.Cru_Id = ? AND Categ.Cat_Id = ? ORDER BY Mill.MilLib"),
        {gClient.Cli_Id, gCru.Cru_Id, gCateg.Cat_Id});
    // Cleared only once the rows are in hand: if the query throws, the list keeps its old items.
    liste.Clear();
    for (const QVariantList& l : lignes)
        liste.AddItem(vb::Trim(l.value(0).toString()), l.value(1).toInt());
}
