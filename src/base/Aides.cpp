#include "base/Aides.h"

QString FichierAide(int contexte)
{
    if (contexte <= 0 || contexte == 1001)
        return {};
    // These pages were written under the name of the window they tell of.
    switch (contexte) {
    case kAideAssistantCasier:
        return QStringLiteral("FvaduW.html");
    case kAideChoixCases:
        return QStringLiteral("FvaduZ.html");
    case kAideRangementLigne:
        return QStringLiteral("FvaduW2.html");
    default:
        return QString::number(contexte) + QStringLiteral(".html");
    }
}
