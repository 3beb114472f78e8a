#pragma once
// The subtitle of the reports and the copy of one grouping level of a row.
#include <QtCore/QString>

// The program title, the open database and, for the movement lists chosen
// by criteria, the period.
QString TitreSelection();
// The period alone (after two blanks), "" for other lists.
QString PeriodeSelection();
// Title of the printout being made; printouts may overwrite it.
extern QString gTitreEtat;
// Copies the field of the level gCritereCourant from gLignesEtat(gIndice)
// into gLigneCourante; nothing when the level names no column.
void CopieLibCritere();
