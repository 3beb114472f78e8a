#pragma once
// Plan rack chooser: one of the owner's racks, whose plan opens.
#include "app/FormBase.h"

class QComboBox;
class QLabel;
class QPushButton;

class FvaduW1 : public FormBase {
    Q_OBJECT
public:
    explicit FvaduW1(QWidget* parent = nullptr);
    // Opens the chooser, not modal (the main window hides itself first).
    static FvaduW1* Ouvre();

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Rangmnt;
    QPushButton* Fermer;

    void Rangmnt_Click();
    void Fermer_Click();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};
