#pragma once
// What the two rack choosers share: a title, the list of racks and a close
// button, in a small window kept at its design proportions.
#include "app/FormBase.h"

class QComboBox;
class QLabel;
class QPushButton;

class ChoixCasier : public FormBase {
    Q_OBJECT
public:
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* Rangmnt;
    QPushButton* Fermer;

    virtual void Rangmnt_Click() = 0;
    void Fermer_Click();

protected:
    ChoixCasier(const QString& nom, const QString& codePile, QWidget* parent);
    // Texts of the section (title 11xxtit given), size and saved place.
    void ChargeFenetre(const char* cleTitre);
    bool Form_QueryUnload() override;
};
