#pragma once
// The storage racks of the owners. A rack's layout lives in the byte column
// Tab and travels only through the layout work file named by gFicRngmnt.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

namespace ui {
class ListSink;
}

struct Rec_Rng {
    vb::TexteFixe Nom{32};
    int32_t Cli_Id = 0;
    int32_t Rng_Id = 0;
    vb::TexteFixe RngMaj{16};
};

extern Rec_EtatTable gEtatRng;
extern Rec_Rng gRng;
extern Rec_Rng gRngTmp;
// Full path of the layout work file; emptied when no rack (or no layout) is loaded.
extern QString gFicRngmnt;
// Name of the layout work file in the program folder.
inline const QString kFicRngmnt = QStringLiteral("rngmnt.tmp");

void Rng_Open();
void Rng_Close();
// avecPlan: the loaded rack's layout is also written to gFicRngmnt.
void Rng_MoveFirst(Rec_Rng& r, bool avecPlan);
void Rng_MoveNext(Rec_Rng& r, bool avecPlan);
void Rng_FindById(Rec_Rng& r, bool avecPlan);
// True when the rack is there with its layout (a rack without one counts as none).
bool Rng_FindByNom(Rec_Rng& r, bool avecPlan);
// As Rng_FindByNom without the layout, in one statement, the recordset left
// where it is: a rack looked up for its id.
void Rng_TrouveNom(Rec_Rng& r);
// Stores the content of gFicRngmnt as the new rack's layout.
void Rng_AddNew(Rec_Rng& r);
// Rewrites the name and layout of the current row; the owner is kept.
void Rng_Update(Rec_Rng& r);
void Rng_Delete();
void Rng_LoadBuffer(Rec_Rng& r, bool avecPlan);
// Names of the racks of the current owner gClient.
void ListeRngCli(ui::ListSink& liste);
// Resets gRng for a new rack; its owner stays.
void Rng_Clear();
// The name and the stored layout of the rack of that id, read without moving
// the recordset; false when there is none (or no layout).
bool Rng_LitTab(int32_t rngId, QString& nom, QByteArray& tab);
