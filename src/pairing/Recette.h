#pragma once
// The recipe of the dish on which the dish table stands travels through the
// work file gFicRecette to the recipe windows, and back on validation.
#include <QtCore/QByteArray>

#include "db/access/Met.h"

class QWidget;

// A stored recipe as bytes the editor reads: RTF with each character
// Windows-1252 lacks as \uN, plain text in UTF-8.
QByteArray OctetsRecette(const QString& recette);

// The recipe of the dish of that id as stored now: the dish table read
// again and standing on its row (the data layer's error when it is gone).
QString RecetteStockee(int32_t metId);
// Writes the recipe of the dish table's current row, as stored now, into
// the work file, and that dish into gMetLu. A failure is reported; false then.
bool Ecrit_FichierRecette();
// The dish whose recipe the work file was last given: its id, and its
// recipe as stored then (MetRec), what the editor's save compares with.
extern Rec_Met gMetLu;
// The recipe editor, modally, on the current dish (gMet, gTypMet).
void Ouvrir_FAMV03(QWidget* parent = nullptr);
// The recipe viewer, modally, on the current dish.
void Ouvrir_FAMV05(QWidget* parent = nullptr);
