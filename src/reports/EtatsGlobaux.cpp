#include "reports/EtatsGlobaux.h"

int16_t gChoixEtat = 0;
int16_t gCodeImpr = 0;
int16_t gTriDate = 0;
bool gAffValeur = false;
bool gExportEnCours = false;
int32_t gTotalBout = 0;
double gTotalValeur = 0;
int32_t gNbSansPrix = 0;
bool gRafraichirEtat = false;
int16_t gTypeMvt = 7;
int32_t gRefDebut = 0;
int32_t gRefFin = 0;
QString gCriteres[9];
int16_t gNbCriteres = 0;
QString gTitEmpl, gTitPU, gTitVal, gTitQte, gTitMilCol;
QString gTitreEtat;
int32_t gSolIdSel = 0;
int16_t gListeLibre = -1;
int16_t gSelCollerettes = 0;
double gDateDebutEtat = 0;
double gDateFinEtat = 0;
int16_t gTypeModif = -1;
int32_t gResteARanger = 0;
bool gLignesDetail = false;
Rec_IdsVin gIdsVin;
int gDelaiRelayoutMs = 300;

bool EstModeCriteres(const QString& mode)
{
    return mode.size() == 1 && QStringLiteral("345ABC").contains(mode[0]);
}
