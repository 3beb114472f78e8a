#pragma once
#include <optional>
// The exits of bottles from the cellar. The family holds only the exits of
// the owner current when it was opened.
#include <vector>

#include "db/access/Entree.h"

// The layout of an entry; the table has no supplier column.
struct Rec_Sortie : CleVin {
    int32_t MvS_Id = 0;
    int32_t Cli_Id = 0;
    int32_t Cnt_Id = 0;
    int32_t Cnd_Id = 0;
    double Date = 0;
    int32_t QtéCnt = 0;
    int32_t QtéCnd = 0;
    double PrixUn = 0;
    double PrixUE = 0;
    vb::TexteFixe DevOri{3};
    double MntOri = 0;   // stored as 0, never loaded
    int32_t Fou_Id = 0;  // never read or written here
    vb::TexteFixe Dat1{8};
    vb::TexteFixe Dat2{6};
    vb::TexteFixe MvSMaj{16};
};

extern Rec_EtatTable gEtatSortie;
extern Rec_Sortie gSortie;

// Adds the day and month columns to an older table before opening.
void Sortie_Open();
void Sortie_Close();
void Sortie_MoveFirst(Rec_Sortie& r);
void Sortie_MoveNext(Rec_Sortie& r);
void Sortie_FindById(Rec_Sortie& r);
// The cellar book loads exits into its entry-shaped working record.
void Sortie_FindById(Rec_Entree& r);
void Sortie_FindByKey(Rec_Sortie& r);
void Sortie_AddNew(Rec_Sortie& r);
// As AddNew, the row written straight on the connection and not read back:
// the record keeps its fields and gets its id. For the runs that add many rows.
void Sortie_Insere(Rec_Sortie& r);
// Sortie_Insere for many records in one go (their ids not read).
void Sortie_InsereLot(std::vector<Rec_Sortie>& r);
// For each record, the exits of every owner of its wine, vintage and
// container holding its number of bottles at its unit price (in the owner's
// currency or the reference one).
std::vector<qint64> Sortie_Nombres(const std::vector<Rec_Sortie>& r);
void Sortie_Update(Rec_Sortie& r);
void Sortie_Delete();
void Sortie_LoadBuffer(Rec_Sortie& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Sortie> Sortie_ParId(int32_t id);
// Resets gSortie for a new exit.
void Sortie_Clear();

// One movement of a wine as its list shows it.
struct MouvementVin {
    bool entree = true;
    int32_t id = 0;
    double date = 0;
    int32_t quantite = 0;
};
// The owner cli's entries in id order, then its exits in id order, of one
// wine (container, wine, vintage, colour).
std::vector<MouvementVin> Mouvements_DuVin(int32_t cli, int32_t cnt, int32_t cru, int32_t mil, int32_t cat);
