#pragma once
// State of the stock reports shared by the report window, its queries, the
// windows that set a report up and the windows its rows open.
#include <QtCore/QString>
#include <cstdint>

#include "base/EtatRapport.h"
#include "base/Selection.h"
#include "app/SousTitre.h"
#include "db/access/CleVin.h"

// Layout number (1 to 12) last run in the report window, 0 for none.
extern int16_t gChoixEtat;
// Layout number of the report being printed.
extern int16_t gCodeImpr;
// Date ordering of movement reports: 0 none, 1 by day, 2 by month.
extern int16_t gTriDate;
// The value column shows quantity times price instead of the price.
extern bool gAffValeur;
// On while the report rows are written to an export file.
extern bool gExportEnCours;
// Totals of the last list fill.
extern int32_t gTotalBout;
extern double gTotalValeur;
extern int32_t gNbSansPrix;
// Values of the rows last read that could not be shown (a price not finite, a
// date past the run time's), taken as none.
extern int32_t gValeursHorsLimites;
// Movement kind of a movement report: 7 entries, 8 exits.
extern int16_t gTypeMvt;
// Period as whole day numbers, or the to-drink reference (yyyymm or yyyy).
extern int32_t gRefDebut;
extern int32_t gRefFin;
// Chosen criteria: name cut or padded to 14 characters and ": "; used slots.
extern QString gCriteres[9];
extern int16_t gNbCriteres;
// Column titles besides the level titles of app/EtatRapport.h.
extern QString gTitEmpl, gTitPU, gTitVal, gTitQte, gTitMilCol;
// Title of the report, printed by the printouts.
// Id handed to the next window (a stock line, a supplier, an entry); 0 none.
// -1 while the report list answers the mouse, 0 while a row command has a window open.
extern int16_t gListeLibre;
// -1 while a neck-collar selection is open.
extern int16_t gSelCollerettes;
// The movement period kept while an entry or exit window is open.
extern double gDateDebutEtat;
extern double gDateFinEtat;
// Change kind preset for the change window, -1 for none.
extern int16_t gTypeModif;
// On when each report row stands for one stock line.
extern bool gLignesDetail;

// Ids of the wine of the row last clicked in the report list.
struct Rec_IdsVin : CleVin {
    int32_t Cnt_Id = 0;
};
extern Rec_IdsVin gIdsVin;

// Delay of the relayout after the last change of the report window's width.
extern int gDelaiRelayoutMs;

// The six criteria modes ("3", "4", "5", "A", "B", "C").
bool EstModeCriteres(const QString& mode);

// The words a to-drink filter adds to a report title, from the keys of a text
// section ("Fvadu5", "BteAvert"); one blank first, nothing without a filter.
QString MotsFiltre(const QString& section);
// A month yyyymm as mm/yyyy.
QString MoisTexte(int32_t aaaamm);
// The owner's currency as a total ends with it: " euros" (in the language's words), " $", " £" or the code.
QString SuffixeDevise();
