#pragma once
#include <optional>
#include <vector>
// The entries of bottles into the cellar. The family holds only the entries
// of the owner current when it was opened, in the order they were recorded.
#include <QtCore/QStringList>

#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

// An exit (Rec_Sortie) has the same layout.
struct Rec_Entree : CleVin {
    int32_t MvE_Id = 0;
    int32_t Cli_Id = 0;
    int32_t Cnt_Id = 0;
    int32_t Cnd_Id = 0;
    double Date = 0;  // OLE day number
    int32_t QtéCnt = 0;
    int32_t QtéCnd = 0;
    double PrixUn = 0;
    double PrixUE = 0;
    vb::TexteFixe DevOri{3};
    double MntOri = 0;  // stored as 0, never loaded
    int32_t Fou_Id = 0;
    vb::TexteFixe Dat1{8};  // "yyyymmdd"
    vb::TexteFixe Dat2{6};  // "yyyymm"
    vb::TexteFixe MvEMaj{16};
};

extern Rec_EtatTable gEtatEntree;
extern Rec_Entree gEntree;
// Working record of the cellar book (entries and exits alike).
extern Rec_Entree gMvtTmp;

// The columns of the key finds of entries and exits, in the order of their
// index (made by the family's opening when the file lacks it).
QStringList ColonnesCleMouvement();

void Entree_Open();
void Entree_Close();
void Entree_MoveFirst(Rec_Entree& r);
void Entree_MoveNext(Rec_Entree& r);
void Entree_MoveLast(Rec_Entree& r);
void Entree_FindById(Rec_Entree& r);
void Entree_FindByKey(Rec_Entree& r);
void Entree_FindByCru(Rec_Entree& r);
void Entree_AddNew(Rec_Entree& r);
// As AddNew, the row written straight on the connection and not read back:
// the record keeps its fields and gets its id. For the runs that add many rows.
void Entree_Insere(Rec_Entree& r);
// Entree_Insere for many records in one go (their ids not read).
void Entree_InsereLot(std::vector<Rec_Entree>& r);
// For each record, the entries of every owner of its wine, vintage and
// container holding its number of bottles at its unit price (in the owner's
// currency or the reference one).
std::vector<qint64> Entree_Nombres(const std::vector<Rec_Entree>& r);
void Entree_Update(Rec_Entree& r);
void Entree_Delete();
void Entree_LoadBuffer(Rec_Entree& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Entree> Entree_ParId(int32_t id);
// Resets gEntree for a new entry; the supplier stays.
void Entree_Clear();
