#pragma once
// The pairings consultation: the current owner's pairings, read only.
#include "pairing/AccordsVins.h"

class FAMV06 : public AccordsVins {
    Q_OBJECT
public:
    explicit FAMV06(QWidget* parent = nullptr);

protected:
    void Form_Load() override;
};

// The main window's consultation command: the window shown modally.
void Ouvrir_FAMV06(QWidget* parent = nullptr);
