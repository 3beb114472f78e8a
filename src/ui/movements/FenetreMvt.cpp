#include "ui/movements/FenetreMvt.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "platform/ui/Twips.h"
#include "ui/movements/Mouvements.h"

void FenetreMvt::RetientPlace()
{
    m_haut = ui::WindowTopTw(this);
    m_gauche = ui::WindowLeftTw(this);
}

void FenetreMvt::RevientPlace()
{
    if (windowState() == Qt::WindowNoState)
        ui::MoveWindowTw(this, m_gauche, m_haut);
}

void FenetreMvt::RetientEtSauve()
{
    if (windowState() == Qt::WindowNoState)
        RetientPlace();
    SauveGeometrie();
}

void FenetreMvt::MontreFenetreDessous()
{
    if (gPile[gNivPile] == QLatin1String("5")) {
        gSolIdSel = 0;
        gLVActif = true;
    }
    FormBase::MontreFenetreDessous();
}

void FenetreMvt::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    if (m_fond)
        m_fond->setGeometry(rect());
}

QLabel* FenetreMvt::Etiquette(const char* nom, int x, int y, int w, int h)
{
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(nom));
    ui::SetGeometryTw(l, x, y, w, h);
    return l;
}

void FenetreMvt::Principal(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 225));
    w->setPalette(p);
}

QComboBox* FenetreMvt::Liste(const char* nom, int x, int y, int w, bool saisie, bool principal)
{
    auto* l = new QComboBox(this);
    l->setObjectName(QString::fromUtf8(nom));
    if (saisie)
        mvt::RendSaisissable(l);
    else
        l->setPlaceholderText(QStringLiteral(" "));
    if (principal)
        Principal(l);
    l->setMaxVisibleItems(20);
    ui::SetGeometryTw(l, x, y, w, 330);
    l->installEventFilter(this);
    return l;
}

QLineEdit* FenetreMvt::Texte(const char* nom, int x, int y, int w)
{
    auto* t = new QLineEdit(this);
    t->setObjectName(QString::fromUtf8(nom));
    ui::SetGeometryTw(t, x, y, w, 330);
    t->installEventFilter(this);
    return t;
}

QPushButton* FenetreMvt::Bouton(const char* nom, int x, int y, int w)
{
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(nom));
    ui::SetGeometryTw(b, x, y, w, 420);
    return b;
}
