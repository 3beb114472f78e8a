// The main window's keyboard: Escape, and the Ctrl shortcuts of the menu.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/MVadu1.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Raccourcis.h"

bool Fvadu1::eventFilter(QObject* o, QEvent* e)
{
    if (o == Image45 && e->type() == QEvent::MouseButtonDblClick) {
        Image45_DblClick();
        return true;
    }
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && o->isWidgetType() &&
        static_cast<QWidget*>(o)->window() == this && estCharge()) {
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers etat = k->modifiers() & ~Qt::KeypadModifier;
        if (k->isAutoRepeat())
            return false;
        // Escape chooses the cancel button.
        if (e->type() == QEvent::KeyPress && k->key() == Qt::Key_Escape && etat == Qt::NoModifier) {
            MCde[7]->click();
            return true;
        }
        // A shortcut is taken when its letter goes down with Ctrl held: a quick
        // typist often lets go of Ctrl before the letter. Its release is then spent.
        const bool lettre = k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z;
        if (e->type() == QEvent::KeyPress && lettre && etat == Qt::ControlModifier) {
            m_lettrePrise = k->key();
            Form_KeyUp(k->key(), k->modifiers());
            return true;
        }
        if (e->type() == QEvent::KeyRelease && lettre && k->key() == m_lettrePrise) {
            m_lettrePrise = 0;
            return true;
        }
    }
    return FormBase::eventFilter(o, e);
}

void Fvadu1::Form_KeyUp(int touche, Qt::KeyboardModifiers etat)
{
    if ((etat & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return;
    for (int g = 1; g <= 7; ++g)
        if (GroupeOuvert[g]) {
            RaccourciGroupe(g, touche);
            return;
        }
    ExecuteCible(CibleRaccourci(0, gLangue, touche));
}

void Fvadu1::RaccourciGroupe(int g, int touche)
{
    ExecuteCible(CibleRaccourci(g, gLangue, touche));
}

void Fvadu1::ExecuteCible(const QString& cible)
{
    if (cible.startsWith(QLatin1String("MnuI")))
        BasculeGroupe(cible.mid(4).toInt());
    else if (!cible.isEmpty())
        Commande_Click(cible);
}
