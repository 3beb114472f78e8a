#pragma once
// The import window run on a file of thirteen columns without titles, in the
// order of the fields 1 to 8, 10, 11, 13, 14 and 15, and the first choice of
// the chooser it asks for an owner or a currency.
#include <QtCore/QString>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "import/ImpExp.h"
#include "import/LibErr.h"

inline void ImporteTreizeColonnes(ImpExp& f, const QString& csv)
{
    f.btnImport->click();
    f.chkTitres->setChecked(false);
    f.txtCSV->setText(csv);
    f.btnAct->click();
    const int champs[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};
    for (int i = 0; i < 13; ++i)
        f.appariement.colonne[champs[i]] = i;
    f.btnValider->click();
}

inline void ChoisitPremier(QWidget* w)
{
    auto* choix = static_cast<ChoixImport*>(w);
    choix->cbb->setCurrentIndex(0);
    choix->btnVal->click();
}
