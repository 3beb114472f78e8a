#pragma once
// The list row of a stock line in the report window, -1 when none.
#include "base/EtatRapport.h"
#include "reports/Fvadu5.h"

#include <QtWidgets/QTreeWidget>

inline int RangeeRapport(const Fvadu5* r, int32_t solId)
{
    for (int i = 0; i < r->ListView1->topLevelItemCount(); ++i)
        if (gLignesEtat(r->ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt()).Sol_Id == solId)
            return i;
    return -1;
}
