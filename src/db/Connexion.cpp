#include "db/Connexion.h"

int16_t gBaseOuverte = 0;
