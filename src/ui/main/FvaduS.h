#pragma once
// The help downloads: one link per language's help archive.
#include "app/FormBase.h"

class QGroupBox;
class QPushButton;
class Lien;

class FvaduS : public FormBase {
    Q_OBJECT
public:
    explicit FvaduS(QWidget* parent = nullptr);
    QGroupBox* Frame1 = nullptr;
    QWidget* Picture1 = nullptr;
    Lien* Label[9] = {};  // Label1 ... Label8
    QPushButton* Fermer = nullptr;

    void Label_Click(int i);
    void Fermer_Click();

    // Shows the window modally.
    static void Affiche();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
