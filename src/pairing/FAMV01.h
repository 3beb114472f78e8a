#pragma once
// The dish types: the existing ones listed, a new one added at a time.
#include "app/FormBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class FAMV01 : public FormBase {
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
    bool Form_QueryUnload() override;
    void Form_Activate() override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void creeControles();
    void Refuse(const char* cle);
    int m_haut = 0, m_gauche = 0;  // place taken at load, given back on activation
};

// The main window's dish-type command: the window shown modally.
void Ouvrir_FAMV01(QWidget* parent = nullptr);
