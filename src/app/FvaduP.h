#pragma once
// The language chooser: the language files of the program folder.
#include "app/FormBase.h"

class QLabel;
class QListWidget;
class QPushButton;

class FvaduP : public FormBase {
    Q_OBJECT
public:
    explicit FvaduP(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;

    void Valider_Click();
    void Fermer_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;

private:
    void creeControles();
};

// Shows the chooser modally.
void ChoixLangueFichier();
