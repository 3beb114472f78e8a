/*
 * Defines the title row that tests put before their CSV lines.
 */
#include "ImportBase.h"

namespace importtest {

// Same 13-column order as Ligne; the newline lets rows follow directly.
const QString ImportBaseTest::kTitres = QStringLiteral("pays;region;app;fou;vin;coul;cont;mil;cla;prix;s;st;e\n");

}  // namespace importtest
