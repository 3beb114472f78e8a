// Program-wide values that the movement windows share with the main, report,
// consultation, supplier and rack windows. Each is defined once in the program:
// where the window that owns it defines it too, this definition goes.
#include "ui/movements/Mouvements.h"

bool gLVActif = true;
