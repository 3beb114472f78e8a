/*
 * Fills a list with racks and opens the plan of the one picked. It hands the plan no position
 * list, so no cell there is drawn blue.
 */
#include "racks/plans/FvaduW1.h"

#include <QtWidgets/QComboBox>

#include "db/access/Rng.h"
#include "platform/ui/ListSink.h"
#include "racks/plans/FvaduZ1.h"

FvaduW1::FvaduW1(QWidget* parent) : ChoixCasier(QStringLiteral("FvaduW1"), QStringLiteral("W1"), parent)
{
    setHelpContextID(1240);
}

void FvaduW1::Form_Load()
{
    {
        // Blocked so that neither the filling nor the reset to -1 signals a change of index.
        const QSignalBlocker bloque(Rangmnt);
        ui::ComboSink liste(Rangmnt);
        liste.Clear();
        ListeRngCli(liste);
        Rangmnt->setCurrentIndex(-1);
    }
    ChargeFenetre("1178tit");
}

void FvaduW1::Rangmnt_Click()
{
    if (Rangmnt->currentIndex() < 0)
        return;
    // The list shows a stored "#" as an apostrophe.
    QString nom = Rangmnt->currentText();
    // The name is tried as shown first.
    if (!FvaduZ1::AfficheCasier(nom, nullptr, this))
        FvaduZ1::AfficheCasier(nom.replace(u'\'', u'#'), nullptr, this);
}

FvaduW1* FvaduW1::Ouvre()
{
    auto* f = new FvaduW1;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Load();
    f->show();
    return f;
}
