#pragma once
// The offer to download the missing help file.
#include "app/FormBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

class Fvadu10 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu10(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* btnOUI = nullptr;
    QPushButton* btnNON = nullptr;

    void btnOUI_Click();
    void btnNON_Click();

protected:
    void Form_Load() override;
    void Form_Unload() override;
};

// Shows the offer modally.
void MontreFvadu10();
