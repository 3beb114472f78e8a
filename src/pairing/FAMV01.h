#pragma once
// The dish types: the existing ones listed, a new one added at a time.
#include "pairing/FenetreAccord.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FAMV01 : public FenetreAccord {
    Q_OBJECT
public:
    static constexpr int kLargeur = 6855;
    static constexpr int kHauteur = 4440;

    explicit FAMV01(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* NTypM = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* LTypM = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;

    void NTypM_Change();
    void Valider_Click();
    void Fermer_Click();

protected:
    void Form_Load() override;

private:
    void creeControles();
    void Refuse(const char* cle);
};

// The main window's dish-type command: the window shown modally.
void Ouvrir_FAMV01(QWidget* parent = nullptr);
