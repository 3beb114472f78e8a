#pragma once
// Key/value settings of the program (options, window geometry).
#include <QtCore/QString>
#include <cstdint>

struct Rec_Setting {
    QString SetCle;  // 32
    QString SetLib;  // 255
    int32_t Set_Id = 0;
    QString SetMaj;  // 16
};

extern Rec_Setting gSetting;

// The value of a key, or its default (stored when the key is missing).
// With no database open it returns the default unchanged and stores nothing.
QString Setting_Get(Rec_Setting& rec, const QString& cle, const QString& defaut);
// Stores a value; with no database open it does nothing.
void Setting_Save(Rec_Setting& rec, const QString& cle, const QString& valeur);
