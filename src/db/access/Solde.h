#pragma once
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <optional>
#include <vector>
// The stock lines: the balance of one wine of one owner in one container.
// The family holds only the lines of the owner current when it was opened.
#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Solde : CleVin {
    int32_t Sol_Id = 0;
    int32_t Cli_Id = 0;
    int32_t Cnt_Id = 0;
    int32_t Cnd_Id = 0;
    int32_t QtéCnd = 0;  // keeping year
    int32_t QtéCnt = 0;  // bottles held
    double PrixUn = 0;
    double PrixUE = 0;
    vb::TexteFixe DevOri{3};
    double MntOri = 0;  // drinking window: first year, second year / 10000
    int32_t Apres = 0;  // yyyymm
    int32_t Avant = 0;  // yyyymm
    vb::TexteFixe Empl{64};
    vb::TexteFixe SolMaj{16};
};

// The stock-line state has one more count: the lines the list fillers matched.
struct Rec_EtatSolde : Rec_EtatTable {
    int32_t NbFiltre = 0;
};

extern Rec_EtatSolde gEtatSolde;
extern Rec_Solde gSolde;
extern Rec_Solde gSoldeTmp;
extern Rec_Solde gSoldeNouv;

void Solde_Open();
void Solde_Close();
// The open family reads its lines and their count again as the file holds
// them now (Recompte); opened again when the current owner is another.
void Solde_Relit();
void Solde_MoveFirst(Rec_Solde& r);
void Solde_MoveNext(Rec_Solde& r);
void Solde_FindCurrent(Rec_Solde& r);
void Solde_FindCurrentKey(Rec_Solde& r);
void Solde_FindCurrentNew(Rec_Solde& r);
void Solde_FindById(Rec_Solde& r);
void Solde_FindByKey(Rec_Solde& r);
void Solde_FindByKeyNoCnt(Rec_Solde& r);
void Solde_FindByKeyCnt(Rec_Solde& r);
void ListeCatSol(Rec_Solde& r, ui::ListSink& liste);
void ListeMilSolCnt(Rec_Solde& r, ui::ListSink& liste);
void ListeMilSol(Rec_Solde& r, ui::ListSink& liste);
void Solde_AddNew(Rec_Solde& r);
// As AddNew, the row written straight on the connection and not read back:
// the record keeps its fields and gets its id. For the runs that add many rows.
void Solde_Insere(Rec_Solde& r);
// The first stock line of the record's key (owner, wine, vintage and
// container) read straight from the table: Sol_Id, QtéCnt, the prices, the
// currency and the place (as stored) set, Fin 0; Fin
// -1 when there is none. The recordset is not moved. For the runs that add to
// many lines.
void Solde_QuantiteDeCle(Rec_Solde& r);
// Writes the quantity, prices, currency and place of the record into its line
// (Sol_Id) straight on the connection, with the update stamp.
void Solde_EcritQuantite(Rec_Solde& r);
// The same three for many records in one go: which lines were found (the
// records as Solde_QuantiteDeCle leaves them), the lines added (their ids not
// read), the lines written (no line twice).
std::vector<bool> Solde_QuantitesDeCles(std::vector<Rec_Solde>& r);
// For each record, the stock lines of every owner of its wine, vintage and
// container (at its unit price, in the owner's currency or the reference
// one, when `prix`).
std::vector<qint64> Solde_Nombres(const std::vector<Rec_Solde>& r, bool prix);
void Solde_InsereLot(std::vector<Rec_Solde>& r);
void Solde_EcritQuantites(std::vector<Rec_Solde>& r);
void Solde_Update(Rec_Solde& r);
// The line r.Sol_Id read straight into r as stored now, whoever's it is (false,
// r emptied, when there is none); the family left as it is.
bool Solde_LitParId(Rec_Solde& r);
// Writes one drinking-window column ("Apres", "Avant", "MntOri" or "QtéCnd")
// of the stock line lue.Sol_Id (nothing else), with its stamp, merged over
// the line as stored now as a window's save merges it (Solde_Fusionne, the
// drinking window's two ends as one): true, lue then holding the line as
// stored with it. When another writer changed that value too since lue was
// read (changees names the columns), or removed the line (lue.Sol_Id 0),
// nothing is written and false is returned, lue holding the line as stored
// now. Inside the caller's transaction.
bool Solde_MajColonne(Rec_Solde& lue, const QString& colonne, double valeur, QStringList* changees = nullptr);
// Every stock line whose storage place reads ancien (a renamed rack) reads nouveau.
void Solde_RenommeEmpl(const QString& ancien, const QString& nouveau);
void Solde_Delete(Rec_Solde& r);
void Solde_LoadBuffer(Rec_Solde& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Solde> Solde_ParId(int32_t id);
// The place of each of the family's lines (the owner's) by its id, as FindById
// loads it, trimmed; read in one query. The family does not move.
QHash<int32_t, QString> Solde_Emplacements();
// The line of FindCurrent, none when there is none.
std::optional<Rec_Solde> Solde_Courante();
// Writes the record into its own row (by its id, wherever finds left the
// family), then reads the table again.
void Solde_Enregistre(Rec_Solde& r);
// Merges a line a window showed into the line as stored now (famille::Fusionne):
// the columns changed both in the window and by another writer since.
QStringList Solde_Fusionne(Rec_Solde& lue, const Rec_Solde& fenetre, Rec_Solde& stocke);
// Resets gSolde for a new line.
void Solde_Clear();
