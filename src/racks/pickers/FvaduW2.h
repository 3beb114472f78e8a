#pragma once
// Stock-line rack chooser: the racks where the bottles of gSolde go, or the
// racks they are taken out of, by the sign of gResteARanger.
#include <QtCore/QStringList>

#include "app/FormBase.h"

class QComboBox;
class QLabel;
class QPushButton;

class FvaduW2 : public FormBase {
    Q_OBJECT
public:
    explicit FvaduW2(QWidget* parent = nullptr);
    // Opens the chooser (not modal) for the stock line gSolde; may close
    // during its load (report mode "9"); returns nullptr then.
    static FvaduW2* Ouvre();

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Rangmnt;
    QPushButton* Fermer;
    QStringList LC;  // the line's cells in the chosen rack, for the removal

    void Rangmnt_Click();
    void Fermer_Click();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    bool Form_QueryUnload() override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool m_fermeApresChargement = false;
};
