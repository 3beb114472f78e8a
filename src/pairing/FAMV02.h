#pragma once
// The dishes: those of a dish type listed, a new one added, the recipe of
// either opened in the recipe editor.
#include "pairing/FenetreAccord.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FAMV02 : public FenetreAccord {
    Q_OBJECT
public:
    static constexpr int kLargeur = 7365;
    static constexpr int kHauteur = 4440;

    explicit FAMV02(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* LTypM = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* NMet = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* LMets = nullptr;
    QPushButton* Recette = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;

    void LTypM_Click();
    void LMets_Click();
    void NMet_Change();
    void Ecrire_Recette();
    void Valider_Click();

protected:
    void Form_Load() override;

private:
    void Protege(const char* procedure, const std::function<void()>& f);
    void Refuse(const QString& texte);
};

// The main window's dishes command: the window shown modally.
void Ouvrir_FAMV02(QWidget* parent = nullptr);
