#pragma once
// The contact box: name, version, the maker's contact lines and mail link.
#include "app/FormBase.h"

class QLabel;
class QPushButton;
class Lien;

class BteHotLin : public FormBase {
    Q_OBJECT
public:
    explicit BteHotLin(QWidget* parent = nullptr);
    QLabel* Eti_App = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Eti_Version = nullptr;
    QLabel* Label4 = nullptr;  // maker line
    QLabel* Etiquette1 = nullptr;
    QLabel* Label1 = nullptr;
    Lien* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* OK = nullptr;

    void Label2_Click();
    // Shows the box modally.
    static void Affiche();

protected:
    void Form_Load() override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
};
