#pragma once
// Stock-line rack chooser: the racks where the bottles of gSolde go, or the
// racks they are taken out of, by the sign of gResteARanger.
#include <QtCore/QStringList>

#include "racks/pickers/ChoixCasier.h"

class FvaduW2 : public ChoixCasier {
    Q_OBJECT
public:
    explicit FvaduW2(QWidget* parent = nullptr);
    // Opens the chooser (not modal) for the stock line gSolde; may close
    // during its load (report mode "9"); returns nullptr then.
    static FvaduW2* Ouvre();

    QStringList LC;  // the line's cells in the chosen rack, for the removal

    void Rangmnt_Click() override;

protected:
    void Form_Load() override;
    void Form_Activate() override;

private:
    bool m_fermeApresChargement = false;
};
