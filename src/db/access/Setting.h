#pragma once
// Key/value settings of the program (options, window geometry), in the table
// Setting of the user's front database (CnxFrontale: local also for a cellar
// on a server).
#include <QtCore/QString>
#include <cstdint>
#include <optional>

#include "db/Etat.h"
#include "platform/vb/TexteFixe.h"

struct Rec_Setting {
    vb::TexteFixe SetCle{32};
    vb::TexteFixe SetLib{255};
    int32_t Set_Id = 0;
    vb::TexteFixe SetMaj{16};
};

extern Rec_Setting gSetting;
extern Rec_EtatTable gEtatSetting;

// Opens the table (connecting first), creating it when the database lacks it.
void Setting_Open();
void Setting_Close();
void Setting_LoadBuffer(Rec_Setting& rec);
void Setting_AddNew(Rec_Setting& rec);
// The value of a key, or its default (stored when the key is missing). With no
// database open it returns the default unchanged and stores nothing. It never
// raises: a setting that cannot be read gives its default.
QString Setting_Get(Rec_Setting& rec, const QString& cle, const QString& defaut);
// A whole number kept under the key, between min and max; nullopt when what
// is stored is no number or lies outside (the default is stored when the key
// is missing, as Setting_Get does). It never raises.
std::optional<int32_t> Setting_LitEntier(Rec_Setting& rec, const QString& cle, int32_t defaut, int32_t min,
                                         int32_t max);
// True when the key is stored; stores nothing (false with no database open).
// It never raises: settings that cannot be read hold no key.
bool Setting_Existe(const QString& cle);
// Stores a value; with no database open it does nothing. It never raises: a
// value that cannot be written keeps the one stored before.
void Setting_Save(Rec_Setting& rec, const QString& cle, const QString& valeur);

// The settings written while it lives (the defaults a window stores as it
// first reads them, its choices) go to the database in one commit, not one
// each: the first write opens a transaction, the last lot to end commits it.
// That transaction locks the front database alone, never the cellar file
// attached beside it: a window's settings do not wait for another program
// that holds the cellar. Nothing changes when a transaction is open already.
// Keep it around the settings alone: other work does not run inside its
// transaction.
class Setting_Lot {
public:
    Setting_Lot();
    ~Setting_Lot();
    Setting_Lot(const Setting_Lot&) = delete;
    Setting_Lot& operator=(const Setting_Lot&) = delete;
};
