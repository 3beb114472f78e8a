/*
 * Gives the containers table its finds, moves, writes and list fillers, mostly by handing the
 * famille helpers the state gEtatCont, the source query and the column map champsCont. The finds
 * and moves position that shared state first, then Cont_LoadBuffer fills the caller's record from
 * the row reached. Cont_Update and Cont_Delete act on the row the family stands on, so a find made
 * in between changes their target. The two LitPar reads go by table name and leave gEtatCont
 * alone. The list fillers run their own SQL, two of them with keys taken from the current owner,
 * wine, category and vintage.
 */
#include "db/access/Cont.h"

#include "db/TableSet.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Mill.h"

Rec_EtatTable gEtatCont;
Rec_Cont gCont;
Rec_Cont gContNouv;

namespace {

const QString kSourceCont = QStringLiteral("SELECT * FROM Cont ORDER BY Cont.CntLib;");

// One map serves both loading and writing, so a column added to Rec_Cont needs its line here to be
// carried either way. As a function static it is built on the first call.
const Champs<Rec_Cont>& champsCont()
{
    static const Champs<Rec_Cont> c = {
        {"Cnt_Id", &Rec_Cont::Cnt_Id, Stockage::RowId},
        {"CntLib", &Rec_Cont::CntLib, Stockage::Apos},
        {"CntLAb", &Rec_Cont::CntLAb},
        {"CntVol", &Rec_Cont::CntVol},
        {"CntMaj", &Rec_Cont::CntMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Cont_Open()
{
    famille::Open(gEtatCont, kSourceCont);
}
void Cont_Close()
{
    famille::Close(gEtatCont);
}

void Cont_LoadBuffer(Rec_Cont& r)
{
    famille::LoadBuffer(gEtatCont, r, champsCont());
}

void Cont_MoveFirst(Rec_Cont& r)
{
    famille::MoveFirst(gEtatCont, kSourceCont);
    Cont_LoadBuffer(r);
}

void Cont_MoveNext(Rec_Cont& r)
{
    famille::MoveNext(gEtatCont, kSourceCont);
    Cont_LoadBuffer(r);
}

void Cont_FindById(Rec_Cont& r)
{
    famille::Find(gEtatCont, kSourceCont, {{QStringLiteral("Cnt_Id"), r.Cnt_Id}});
    Cont_LoadBuffer(r);
}

void Cont_FindByLib(Rec_Cont& r)
{
    famille::Open(gEtatCont, kSourceCont);
    // The row count is known once Open has run; on an empty table the caller's name is left as
    // written.
    if (gEtatCont.Nb > 0)
        Apos2Hash(r.CntLib);
    famille::FindNom(gEtatCont, kSourceCont, {{QStringLiteral("CntLib"), r.CntLib.str()}});
    Cont_LoadBuffer(r);
}

void Cont_LitParLib(Rec_Cont& r)
{
    // Converts the name in the caller's record whatever the table's size, since this read never
    // opens the family and has no count to look at.
    Apos2Hash(r.CntLib);
    famille::LitParNom("Cont", {{QStringLiteral("CntLib"), r.CntLib.str()}}, r, champsCont());
}

void Cont_LitParId(Rec_Cont& r)
{
    famille::LitParTermes("Cont", {famille::T("Cnt_Id", r.Cnt_Id)}, r, champsCont());
}

void Cont_AddNew(Rec_Cont& r)
{
    famille::Open(gEtatCont, kSourceCont);
    gEtatCont.Rs->AddNew();
    famille::EcritChamps(gEtatCont, r, champsCont());
    famille::Ecrit(gEtatCont);
    // Finding the row again by its name brings the new Cnt_Id into r and leaves the family on that
    // row.
    Cont_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void Cont_Update(Rec_Cont& r)
{
    // The fields go to the bookmarked row, whatever r.Cnt_Id says, so the family must still stand
    // on the container being changed.
    famille::PositionneSignet(gEtatCont);
    famille::EcritChamps(gEtatCont, r, champsCont());
    gEtatCont.Rs->Update();
    NoteEcriture(gEtatCont);
    gModifBase = QStringLiteral("1");
}

void Cont_Delete()
{
    famille::Delete(gEtatCont);
}

void Cont_Clear()
{
    gCont.Cnt_Id = 0;
    gCont.CntLib.efface();
    gCont.CntLAb.efface();
    gCont.CntVol = 0;
    gCont.CntMaj = QStringLiteral("0000000000000000");
}

void ListeCnt(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT CntLib, Cnt_Id FROM Cont ORDER BY CntLib"));
}

void ListeCntMil(ui::ListSink& liste)
{
    // DISTINCT folds several stock lines in one container into one item. The four values follow
    // the order of the question marks: owner, wine, category, vintage.
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT DISTINCT Cont.CntLib, Cont.Cnt_Id FROM Solde"
                                      " INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id"
                                      " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id"
                                      " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
                                      " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
                                      " WHERE Solde.Cli_Id = ? AND Cru.Cru_Id = ? AND Categ.Cat_Id = ?"
                                      " AND Mill.Mil_Id = ? ORDER BY Cont.CntLib"),
                       {gClient.Cli_Id, gCru.Cru_Id, gCateg.Cat_Id, gMill.Mil_Id});
}

void ListeCntCru(ui::ListSink& liste)
{
    // Without a vintage term, but with stricter joins: the stock line and its wine must agree on
    // appellation, country and region. A line with App_Id 4 whose wine has App_Id 5 adds nothing.
    famille::ListeNoms(
        liste,
        QStringLiteral(
            "SELECT DISTINCT Cont.CntLib, Cont.Cnt_Id FROM Solde"
            " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
            " INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id"
            " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id"
            " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
            " INNER JOIN App ON App.App_Id = Solde.App_Id AND App.App_Id = Cru.App_Id"
            " INNER JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id AND Pays.Pay_Id = Cru.Pay_Id"
            " AND Pays.Pay_Id = App.Pay_Id"
            " INNER JOIN Terroir ON Terroir.Ter_Id = Solde.Ter_Id AND Terroir.Ter_Id = Cru.Ter_Id"
            " AND Terroir.Ter_Id = App.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id"
            " WHERE Solde.Cli_Id = ? AND Cru.Cru_Id = ? AND Categ.Cat_Id = ? ORDER BY Cont.CntLib"),
        {gClient.Cli_Id, gCru.Cru_Id, gCateg.Cat_Id});
}

std::optional<Rec_Cont> Cont_ParId(int32_t id)
{
    return famille::Cherche(gEtatCont, Cont_FindById, [id](Rec_Cont& r) { r.Cnt_Id = id; });
}
