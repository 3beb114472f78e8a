#pragma once
// The packagings: only opened with the table set, for their count.
#include "db/Etat.h"

extern Rec_EtatTable gEtatCond;

void Cond_Open();
void Cond_Close();
