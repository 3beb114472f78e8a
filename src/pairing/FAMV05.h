/*
 * Declares a window whose constructor makes the widgets as its children, which Qt deletes with it,
 * and whose Form_Load fills in texts, place and recipe.
 */
#pragma once
// The recipe viewer: the recipe of one dish, read-only.
#include "pairing/FenetreAccord.h"

class QLabel;
class QPushButton;
class QTextEdit;

class FAMV05 : public FenetreAccord {
    Q_OBJECT
public:
    explicit FAMV05(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QTextEdit* RTBx1 = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;

protected:
    void Form_Load() override;
};
