#pragma once
// The main window.
#include "app/FormBase.h"

class QLabel;
class QPushButton;
class QScrollBar;

class Fvadu1 : public FormBase {
    Q_OBJECT
public:
    explicit Fvadu1(QWidget* parent = nullptr);

    QWidget* MnuP0 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QLabel* Image45 = nullptr;
    QPushButton* MCde[8] = {};

    void Aff_Fvadu1_Init();
    void Aff_Fvadu1_ToolTips();
    void ChargeTextesMenu();
    void MemoPosition();
    void MCde_Click(int index);
    // The language command.
    void Langue_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;

private:
    void creeControles();
    int m_hautMemo = 0;
    int m_gaucheMemo = 0;
};
