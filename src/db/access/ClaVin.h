#pragma once
#include <QtCore/QStringList>
#include <optional>
#include <vector>
// The classification of each wine and vintage (one row per wine identity).
#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

struct Rec_ClaVin : CleVin {
    int32_t Cla_Id = 0;
    int32_t CVn_Id = 0;
    vb::TexteFixe CVnMaj{16};
};

extern Rec_EtatTable gEtatClaVin;
extern Rec_ClaVin gClaVin;
extern Rec_ClaVin gClaVinNouv;

// Creates and fills the table from the owner's stock lines when the file lacks it.
void ClaVin_Open();
void ClaVin_Close();
void ClaVin_MoveFirst(Rec_ClaVin& r);
// The row after the last one reached, in the whole table.
void ClaVin_MoveNext(Rec_ClaVin& r);
void ClaVin_FindById(Rec_ClaVin& r);
void ClaVin_FindByKey(Rec_ClaVin& r);
void ClaVin_FindByKeyCla(Rec_ClaVin& r);
void ClaVin_AddNew(Rec_ClaVin& r);
// As AddNew, the row written straight on the connection and not read back:
// the record keeps its fields and gets its id. For the runs that add many rows.
void ClaVin_Insere(Rec_ClaVin& r);
// For many wine and vintage keys in one go: whether each has its classification row.
std::vector<bool> ClaVin_Existent(const std::vector<CleVin>& cles);
// ClaVin_Insere for many records in one go (their ids not read).
void ClaVin_InsereLot(std::vector<Rec_ClaVin>& r);
void ClaVin_Update(Rec_ClaVin& r);
void ClaVin_Delete(Rec_ClaVin& r);
void ClaVin_LoadBuffer(Rec_ClaVin& r);
// The rows of FindByKey and FindByKeyCla for a wine's key, none when no row
// matched (the family moves as they move it).
std::optional<Rec_ClaVin> ClaVin_ParCle(const CleVin& cle);
std::optional<Rec_ClaVin> ClaVin_ParCleCla(const CleVin& cle, int32_t claId);
// Adds the record as a new row when it has no id, else writes it into its
// own row (by its id, wherever finds left the family); then reads the table again.
void ClaVin_Enregistre(Rec_ClaVin& r);
// Merges a classification link a window showed into the link as stored now
// (famille::Fusionne): the columns changed both in the window and by another writer since.
QStringList ClaVin_Fusionne(Rec_ClaVin& lue, const Rec_ClaVin& fenetre, Rec_ClaVin& stocke);
// Loads into gClassement the classification of the selected wine and vintage.
void ClaVin_GetCla();
