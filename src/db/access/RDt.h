#pragma once
// The rack cells: one row per bottle placed in a rack, and the queries of
// what the racks hold.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <optional>
#include <vector>

#include "db/Etat.h"
#include "db/access/Rng.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_RDt {
    vb::TexteFixe Lig{4};
    vb::TexteFixe Col{4};
    int32_t Sol_Id = 0;
    int32_t Rng_Id = 0;
    int32_t RDt_Id = 0;
    vb::TexteFixe RDtMaj{16};
    vb::TexteFixe CatLib{32};  // colour of the wine in the cell: filled by the rack-content query only
};

extern Rec_EtatTable gEtatRDt;
extern Rec_RDt gRDt;
// The rack-content query (the occupied cells of one rack with their wines:
// its rows are kept outside any recordset) and the query of the racks holding
// the stock line gSolde; neither keeps a bookmark.
extern Rec_EtatTable gEtatRngVin;
extern Rec_EtatTable gEtatRngSol;
// Display name of the wine in the current row of the rack-content query.
extern QString gNomVin;

void RDt_Open();
void RDt_Close();
void RDt_MoveFirst(Rec_RDt& r);
void RDt_MoveNext(Rec_RDt& r);
void RDt_FindByCell(Rec_RDt& r);
// On a server, a bottle placed writes its rack's row and its stock line's
// too, once a transaction, before the cell (so that saves placing at once
// refuse each other, the first to write them going through).
void RDt_AddNew(Rec_RDt& r);
// The stock line was written in the transaction under way: a bottle placed
// in it need not write it again.
void RDt_LigneEcrite(int32_t solId);
void RDt_Update(Rec_RDt& r);
void RDt_Delete();
void RDt_LoadBuffer(Rec_RDt& r);
// The row of FindByCell for a rack's cell, none when it holds no bottle.
std::optional<Rec_RDt> RDt_ParCellule(int32_t rngId, const QString& lig, const QString& col);
// Moves every cell of the stock line ancien to nouveau; deletes the old line
// (gSolde) when no entry has its key any more.
void RDt_ChangeSol(int32_t ancien, int32_t nouveau);

// Forgets the rows read: the next find reads them again.
void RngVin_Close();
// Reads the rows of one rack, unless they were read for it and the cellar
// has not changed since; Nb becomes the rack's number of placed bottles.
void RngVin_FindByRngId(const Rec_Rng& rng);
void RngVin_MoveFirst(Rec_RDt& r);
void RngVin_MoveNext(Rec_RDt& r);
void RngVin_LoadBuffer(Rec_RDt& r);

// Loads into gSolde the stock line placed in the cell gRDt of the rack gRng;
// gEtatSolde.Fin is -1 (gSolde untouched) when the cell holds none.
void Solde_FindByCell();

void RngSol_Open();
void RngSol_Close();

void ListeRngSol(ui::ListSink& liste);
void ListeRngSol2(ui::ListSink& liste);
void ListeRDtSolCli(ui::ListSink& liste);
void ListeRDtSolRng(ui::ListSink& liste);
// Number of bottles of the stock line placed in rack cells.
int32_t RDt_NbCasesSol(int32_t solId);
// The stock line's bottles less its cells, as the database holds them now
// (negative when the cells are more; 0 when the line is gone). Read inside a
// save that places or takes out bottles of the line: of two such saves at
// once on a server the second is refused (each writes the line's row) and,
// run again, reads the first's.
int32_t RDt_ResteARanger(int32_t solId);
// The storage place of the cell's stock line becomes the name of the cell's rack.
void MajEmplRDt(Rec_RDt& r);

// Every placement row of a rack (Lig, Col, Sol_Id, Rng_Id, RDt_Id), by id.
std::vector<Rec_RDt> RDt_DuCasier(int32_t rngId);
// Each row of deplacees (by its RDt_Id) takes the record's Lig and Col, and the
// rows of the ids supprimees go; no cell holds two rows at any step.
void RDt_Reecrit(const std::vector<Rec_RDt>& deplacees, const std::vector<int32_t>& supprimees);

// Placement rows of a cell as the database holds them now (whoever wrote
// them): their number, and the stock line of the first.
int RDt_CompteCellule(int32_t rngId, const QString& lig, const QString& col, int32_t* solId = nullptr);
// Letters of the row of rank k (from 1) of a lettered rack: "A" … "Z", then
// "AA", "AB" …; in small letters alike.
QString LettresLigne(int k, bool minuscules);
// A row label as older versions wrote it past "Z" (the codes after "Z" or
// "z": "[" … "`", "{" … "€") in its present form ("AA" … "AF", "aa" … "af");
// any other label as it is.
QString LigneActuelle(const QString& lib);
// The older labels of RDt.Lig, in rank order (upper case, then lower case).
QStringList LignesAnciennes();
