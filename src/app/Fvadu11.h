#pragma once
// The notice of a language file, with a box that stops it from coming back.
#include "app/FormBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

class Fvadu11 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu11(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* btnFermer = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* FormName = nullptr;

    void btnFermer_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private:
    void creeControles();
};

// Shows the notice modally.
void MontreNotice();
