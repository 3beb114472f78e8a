#pragma once
// The name of a new user or group and, for a user, its password typed twice.
// The dialog itself creates nothing: its caller reads gNouvNom (empty when
// nothing is to be created) and gNouvMotPasse.
#include "app/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Set by the caller before each opening: "Group" for a group, empty for a user.
extern QString gGroupe;
// What the dialog hands back, trimmed.
extern QString gNouvNom;
extern QString gNouvMotPasse;

// Shows "#" for every character typed in the box.
void MasqueMotPasse(QLineEdit* boite);

class FvaduV : public FormBase {
    Q_OBJECT
public:
    explicit FvaduV(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Ann = nullptr;
    QLabel* FormName = nullptr;

    void OK_Click();
    void Ann_Click();

    // Shows the dialog modally over parent.
    static void Affiche(QWidget* parent);

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Activate() override;

private:
    void creeControles();
};
