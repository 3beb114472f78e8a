#pragma once
// Choice of the reference currency of a new data file.
#include "app/FormBase.h"

class QLabel;
class QPushButton;

class FvaduK : public FormBase {
    Q_OBJECT
public:
    explicit FvaduK(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* Euro = nullptr;
    QPushButton* USD = nullptr;
    QLabel* FormName = nullptr;

    void Euro_Click();
    void USD_Click();
    // A currency was chosen (not closed through the close box).
    bool Choisie() const { return m_choisie; }

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private:
    void creeControles();
    int m_sourisChargement = 0;
    bool m_choisie = false;
};

// Shows the window modally; gDevise.DevCod holds the choice afterwards. False
// when the window was closed without a choice (DevCod unchanged).
bool ChoixDeviseReference();
