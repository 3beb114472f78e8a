#pragma once
// The web page box: an explanation and the link to the program's web page.
#include "app/FormBase.h"

class QLabel;
class QPushButton;
class Lien;

class FvaduI : public FormBase {
    Q_OBJECT
public:
    explicit FvaduI(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
    Lien* Label2 = nullptr;
    QPushButton* Fermer = nullptr;

    // The web page address.
    static QString Adresse();
    void Label2_Click();
    void Fermer_Click();
    // Opens the box (not modal, code "I").
    static void Affiche();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
