#include "app/Form_ControlPos.h"

#include <QtCore/QEvent>
#include <algorithm>
#include <cmath>

#include "base/MVadu1.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

namespace controlpos {

namespace {
// Round half to even, as the original's conversions do (nearbyint follows the
// default rounding mode, which is to nearest, ties to even).
int arrondiControlPos(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
}  // namespace

Ecart CalculeEcart(int largeurDepart, int hauteurDepart, double largeur, double hauteur)
{
    Ecart e;
    e.dW = arrondiControlPos(largeur - largeurDepart);
    e.dH = arrondiControlPos(hauteur - hauteurDepart);
    e.dH2 = arrondiControlPos(e.dH / 2.0);
    e.dW3 = arrondiControlPos(e.dW / 1.25);
    e.rWValide = largeurDepart != 0;
    e.rHValide = hauteurDepart != 0;
    e.rW = e.rWValide ? largeur / largeurDepart : 0;
    e.rH = e.rHValide ? hauteur / hauteurDepart : 0;
    return e;
}

std::optional<double> NouvelleValeur(double stockee, int mode, bool horizontal, const Ecart& e)
{
    switch (mode) {
    case 1:
        return stockee + (horizontal ? e.dW : e.dH);
    case 2:
        if (!(horizontal ? e.rWValide : e.rHValide))
            return std::nullopt;
        return stockee * (horizontal ? e.rW : e.rH);
    case 3:
        return stockee + (horizontal ? e.dW3 : e.dH2);
    default:
        return std::nullopt;
    }
}

int EtatFenetre(const QWidget* w)
{
    const Qt::WindowStates s = w->windowState();
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

}  // namespace controlpos

using namespace controlpos;

namespace {

// Twips to pixels for a control's geometry; empty when the value is out of
// what a widget can take (the control keeps its value, as a refused one).
std::optional<int> enPixels(double twips)
{
    if (!std::isfinite(twips))
        return std::nullopt;
    const double px = std::round(twips / vb::TwipsPerPixel);
    if (std::fabs(px) > QWIDGETSIZE_MAX)
        return std::nullopt;
    return static_cast<int>(px);
}

}  // namespace

Form_ControlPos::Form_ControlPos(QObject* parent) : QObject(parent) {}

Form_ControlPos::~Form_ControlPos()
{
    if (m_Form)
        m_Form->removeEventFilter(this);
}

void Form_ControlPos::Init(QWidget* frm)
{
    if (!frm)
        throw vb::Error(91, QStringLiteral("Object variable or With block variable not set"),
                        QStringLiteral("Form_ControlPos"));
    if (m_Form && m_Form != frm)
        m_Form->removeEventFilter(this);
    m_Controles.clear();
    m_Form = frm;
    m_LargeurDepart = vb::pxToTwips(frm->width());
    m_HauteurDepart = vb::pxToTwips(frm->height());
    m_EtatDernier = EtatFenetre(frm);
    frm->removeEventFilter(this);
    frm->installEventFilter(this);
}

void Form_ControlPos::Add(QWidget* ctl, int MoveLeft, int MoveTop, int MoveWidth, int MoveHeight,
                          bool MoveFontSize)
{
    if (!m_Form || !ctl)
        return;
    Form_Control item;
    item.Control = ctl;
    Form_Control::Proprietes& p = item.Properties;
    const QRect g = ctl->geometry();
    p.Left = vb::pxToTwips(g.x());
    p.Top = vb::pxToTwips(g.y());
    p.Width = vb::pxToTwips(g.width());
    p.Height = vb::pxToTwips(g.height());
    // A font sized in pixels has no point size to scale.
    const double taille = ctl->font().pointSizeF();
    if (taille > 0)
        p.FontSize = taille;
    p.MoveLeft = MoveLeft;
    p.MoveTop = MoveTop;
    p.MoveWidth = MoveWidth;
    p.MoveHeight = MoveHeight;
    p.MoveFontSize = MoveFontSize;
    m_Controles.push_back(std::move(item));
}

void Form_ControlPos::SetBandeHaut(QWidget* bande, int px)
{
    m_Bande = bande;
    m_BandeHaut = std::max(0, px);
}

void Form_ControlPos::AddProp(QWidget* ctl)
{
    Add(ctl, 2, 2, 2, 2, true);
}

bool Form_ControlPos::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_Form && e->type() == QEvent::Resize) {
        // The window's own handling (minimum size, leaving the maximised
        // state) must run before the controls are placed.
        QPointer<QObject> garde(o);
        o->event(e);
        if (garde)
            m_Form_Resize();
        return true;
    }
    return QObject::eventFilter(o, e);
}

void Form_ControlPos::m_Form_Resize()
{
    // A window going back to the normal state gets a second pass.
    for (int passe = 0; passe < 2; ++passe) {
        if (!gRedimActif || !m_Form)
            return;
        const Ecart e = CalculeEcart(m_LargeurDepart, m_HauteurDepart, vb::pxToTwips(m_Form->width()),
                                     vb::pxToTwips(m_Form->height() - m_BandeHaut));
        // By index: placing a control may run code that registers another.
        for (size_t i = 0; i < m_Controles.size(); ++i) {
            const Form_Control item = m_Controles[i];
            Place(item, e);
        }
        if (!m_Form)
            return;
        const int etat = EtatFenetre(m_Form);
        if (etat == m_EtatDernier)
            return;
        m_EtatDernier = etat;
        if (etat != 0)
            return;
    }
}

void Form_ControlPos::Place(const Form_Control& item, const Ecart& e)
{
    QWidget* c = item.Control;
    if (!c || c == m_Bande)
        return;
    const Form_Control::Proprietes& p = item.Properties;
    QRect g = c->geometry();

    // A negative size is refused: the control keeps its current one.
    auto calcule = [&e](const std::optional<double>& stockee, int mode, bool horizontal,
                        bool taille) -> std::optional<int> {
        if (!stockee)
            return std::nullopt;
        const std::optional<double> v = NouvelleValeur(*stockee, mode, horizontal, e);
        if (!v || (taille && *v < 0))
            return std::nullopt;
        return enPixels(*v);
    };
    if (auto v = calcule(p.Left, p.MoveLeft, true, false))
        g.moveLeft(*v);
    // The band is the window's: controls inside a frame keep their place in it.
    if (auto v = calcule(p.Top, p.MoveTop, false, false))
        g.moveTop(*v + (c->parentWidget() == m_Form ? m_BandeHaut : 0));
    if (auto v = calcule(p.Width, p.MoveWidth, true, true))
        g.setWidth(*v);
    if (auto v = calcule(p.Height, p.MoveHeight, false, true))
        g.setHeight(*v);
    if (g != c->geometry())
        c->setGeometry(g);

    if (p.MoveFontSize && p.MoveHeight != 0 && p.FontSize && e.rHValide) {
        // A control that keeps its proportions takes the smaller of the two
        // changes: a text that fit it at the start still fits, taller or narrower.
        const double rapport = p.MoveWidth == 2 && e.rWValide ? std::min(e.rW, e.rH) : e.rH;
        const double taille = *p.FontSize * rapport;
        if (std::isfinite(taille) && taille > 0) {
            QFont f = c->font();
            if (f.pointSizeF() != taille) {
                f.setPointSizeF(taille);
                c->setFont(f);
            }
        }
    }
}
