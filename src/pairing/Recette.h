#pragma once
// The recipe of the dish on which the dish table stands travels through the
// work file gFicRecette to the recipe windows, and back on validation.
class QWidget;

// Writes the recipe of the dish table's current row into the work file.
// A failure is reported; false then.
bool Ecrit_FichierRecette();
// The recipe editor, modally, on the current dish (gMet, gTypMet).
void Ouvrir_FAMV03(QWidget* parent = nullptr);
// The recipe viewer, modally, on the current dish.
void Ouvrir_FAMV05(QWidget* parent = nullptr);
