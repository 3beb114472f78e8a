#pragma once
// The backup offered after changes, before the program closes or another data
// file is opened or made: the backup window with an explanation and the choice
// to go on without a copy (gModifBase "0").
#include "ui/database/FvaduC.h"
#include "db/TableSet.h"

class FvaduCQ : public FvaduC {
    Q_OBJECT
public:
    explicit FvaduCQ(QWidget* parent = nullptr);

    QLabel* Etiq2 = nullptr;
    QLabel* Etiq3 = nullptr;
    QLabel* Etiq4 = nullptr;
    QLabel* Etiq5 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Abandonner = nullptr;

    void Abandonner_Click();

    // Shows the window modally over the main window.
    static void Affiche();

protected:
    void ChargeTextesPropres() override;
    void EnregistreControlesPropres() override;
};
