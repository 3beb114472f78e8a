#include "pairing/FAMV06.h"

#include <QtWidgets/QLabel>

#include "base/Selection.h"

FAMV06::FAMV06(QWidget* parent) : AccordsVins(QStringLiteral("FAMV06"), 6225, true, parent)
{
    // The two pairing windows keep one place and size.
    m_clePosition = m_cleTaille = QStringLiteral("FAMV04");
}

void FAMV06::Form_Load()
{
    ChargeAccords({});
}

void Ouvrir_FAMV06(QWidget* parent)
{
    MontreModale<FAMV06>(parent);
}
