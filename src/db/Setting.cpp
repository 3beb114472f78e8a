#include "db/Setting.h"

#include "db/Connexion.h"

Rec_Setting gSetting;

// No connection can be opened yet: every read gives its default and a save is
// dropped, as with no database open.
QString Setting_Get(Rec_Setting&, const QString&, const QString& defaut)
{
    return defaut;
}

void Setting_Save(Rec_Setting&, const QString&, const QString&) {}
