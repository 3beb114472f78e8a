// A currency's row typed into the currencies window, not yet saved.
#pragma once

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "ui/refdata/FvaduJ.h"

namespace testsupport {

inline void SaisitDevise(FvaduJ& f, const QString& code, const QString& libelle, const QString& taux,
                         const QString& date)
{
    f.CDev->setEditText(code);
    f.LDev->setText(libelle);
    f.Taux->setText(taux);
    f.DVal->setText(date);
}

}  // namespace testsupport
