#include "reports/FenetreEtat.h"

#include <QtGui/QMouseEvent>

void FenetreEtat::Form_Unload()
{
    if (detruireApres)
        deleteLater();
}

void FenetreEtat::mouseDoubleClickEvent(QMouseEvent* e)
{
    TailleDeBase();
    e->accept();
}
