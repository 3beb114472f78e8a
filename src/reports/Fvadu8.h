#pragma once
// The period window: the first and last day of a movement report, or every
// movement of the owner up to today.
#include "reports/FenetreEtat.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Fvadu8 : public FenetreEtat {
    Q_OBJECT
public:
    explicit Fvadu8(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* DTdu = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* DTau = nullptr;
    QLabel* Label7 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Fermer = nullptr;

    void Option1_Click();
    void Option2_Click();
    void OK_Click();
    void Fermer_Click();
    // Where the period goes next (tests replace it): the report or the criteria window.
    static void (*gSuite)(bool rapport);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void creeControles();
    // The date of a box, false when it is not a day of the calendar from 1800 on.
    bool LitDate(QLineEdit* boite, double& date) const;
    bool m_chargement = false;
    bool m_saisieDu = false;
    bool m_saisieAu = false;
};

// Opens the period window of the movement report set in gModeEtat ("1" to "4").
void OuvrirFvadu8(QWidget* parent = nullptr);
