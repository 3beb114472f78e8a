#pragma once
// Plan rack chooser: one of the owner's racks, whose plan opens.
#include "racks/pickers/ChoixCasier.h"

class FvaduW1 : public ChoixCasier {
    Q_OBJECT
public:
    explicit FvaduW1(QWidget* parent = nullptr);
    // Opens the chooser, not modal (the main window hides itself first).
    static FvaduW1* Ouvre();

    void Rangmnt_Click() override;

protected:
    void Form_Load() override;
};
