#pragma once
#include <optional>
// The label pictures of the wines; a picture travels through the work file
// "pic.tmp" of the temporary folder, named by gFicEtiquette.
#include <QtCore/QString>

#include "db/Etat.h"
#include "db/access/CleVin.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Etiquet : CleVin {
    int32_t Eti_Id = 0;
    vb::TexteFixe EtiMaj{16};
};

extern Rec_EtatTable gEtatEtiquet;
extern Rec_Etiquet gEtiquet;
extern Rec_Etiquet gEtiquetNouv;
// Path of the picture file of the current label ("" when none is loaded).
extern QString gFicEtiquette;

inline const QString kFicEtiquette = QStringLiteral("pic.tmp");
// The picture work file: "pic.tmp" in TempPath().
QString FicEtiquetteTravail();

void Etiquet_Open();
void Etiquet_Close();
// The label of the selected wine's vintage, or of its nearest earlier vintage.
void Etiquet_FindNearestMil(Rec_Etiquet& r);
void Etiquet_FindById(Rec_Etiquet& r);
void Etiquet_FindByKey(Rec_Etiquet& r);
// Inserts a label with the picture of gFicEtiquette.
void Etiquet_AddNew(Rec_Etiquet& r);
// Rewrites the label of the bookmark: the record's wine key, and the picture
// of gFicEtiquette when one is named (else the stored picture stays).
void Etiquet_Update(Rec_Etiquet& r);
void Etiquet_Delete(Rec_Etiquet& r);
void Etiquet_LoadBuffer(Rec_Etiquet& r);
// The row of FindById, none when no row matched (the family moves as it moves it).
std::optional<Rec_Etiquet> Etiquet_ParId(int32_t id);
