/*
 * Builds a fixed light palette and picks text colours that stay readable on a given background.
 * Contrast is computed from luminance, and both widget helpers rest on it: FondPropre sets a
 * background and derives its text, while TextePropre keeps the background and adjusts the wanted
 * text colour.
 */
#include "platform/ui/Couleurs.h"

#include <QtWidgets/QWidget>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Relative luminance as WCAG defines it: each channel is made linear, then weighted. The weights
// add up to 1, so black gives 0 and white 1.
double Luminance(const QColor& c)
{
    auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(c.redF()) + 0.7152 * canal(c.greenF()) + 0.0722 * canal(c.blueF());
}

// The WCAG AA minimum for text of normal size.
constexpr double kContrasteLisible = 4.5;

// The text role drawn on a background role.
QPalette::ColorRole RoleTexte(QPalette::ColorRole fond)
{
    switch (fond) {
    case QPalette::Button:
        return QPalette::ButtonText;
    case QPalette::Window:
        return QPalette::WindowText;
    case QPalette::ToolTipBase:
        return QPalette::ToolTipText;
    case QPalette::Highlight:
        return QPalette::HighlightedText;
    default:
        return QPalette::Text;
    }
}

}  // namespace

QPalette PaletteClaire()
{
    const QColor fond(0xef, 0xef, 0xef);
    const QColor sombre = fond.darker(150);
    const QColor ombre = sombre.darker(135);
    const QColor gris(190, 190, 190);
    QPalette p(Qt::black, fond, fond.lighter(150), sombre, fond.darker(130), Qt::black, Qt::white);
    p.setColor(QPalette::Midlight, fond.darker(130).lighter(110));
    p.setColor(QPalette::Shadow, ombre);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    p.setColor(QPalette::Link, Qt::blue);
    p.setColor(QPalette::LinkVisited, Qt::magenta);
    p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    // The calls above set a role for all groups at once, so the Disabled colours must come after
    // them or be overwritten.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, gris);
    p.setColor(QPalette::Disabled, QPalette::Base, fond);
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    p.setColor(QPalette::Disabled, QPalette::Shadow, ombre.lighter(150));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return p;
}

double Contraste(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The order of the colours does not matter. The ratio runs from 1 for equal luminance to 1.05
    // / 0.05 = 21 for black on white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The better of the two reaches at least about 4.58 on any background, so kContrasteLisible can
// always be met; a tie goes to black.
QColor TexteSur(const QColor& fond)
{
    return Contraste(Qt::black, fond) >= Contraste(Qt::white, fond) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor LisibleSur(const QColor& texte, const QColor& fond)
{
    if (Contraste(texte, fond) >= kContrasteLisible)
        return texte;
    const QColor vers = TexteSur(fond);
    QColor c = texte;
    // Each step mixes from the original colour, 5% further towards black or white, and step 20 is
    // that colour itself. Grey 190 on white has a contrast of about 1.9 and stops at step 8, as
    // grey 114.
    for (int pas = 1; pas <= 20 && Contraste(c, fond) < kContrasteLisible; ++pas) {
        const double t = pas / 20.0;
        c = QColor::fromRgbF(float(texte.redF() + (vers.redF() - texte.redF()) * t),
                             float(texte.greenF() + (vers.greenF() - texte.greenF()) * t),
                             float(texte.blueF() + (vers.blueF() - texte.blueF()) * t));
    }
    return c;
}

void FondPropre(QWidget* w, const QColor& fond, QPalette::ColorRole role)
{
    QPalette p = w->palette();
    // Sets the background for all groups; only the text differs when disabled. On white the text
    // is black, and the disabled grey is 127.
    p.setColor(role, fond);
    const QColor texte = TexteSur(fond);
    p.setColor(QPalette::Active, RoleTexte(role), texte);
    p.setColor(QPalette::Inactive, RoleTexte(role), texte);
    // Disabled: halfway to the background, faint yet readable.
    p.setColor(QPalette::Disabled, RoleTexte(role),
               QColor((texte.red() + fond.red()) / 2, (texte.green() + fond.green()) / 2,
                      (texte.blue() + fond.blue()) / 2));
    w->setPalette(p);
}

void TextePropre(QWidget* w, const QColor& couleur)
{
    QPalette p = w->palette();
    const QColor fond = p.color(w->backgroundRole());
    // Worked out against the background of this moment, so set the background first. The colour
    // goes to all groups, Disabled included.
    p.setColor(w->foregroundRole(), LisibleSur(couleur, fond));
    w->setPalette(p);
}

}  // namespace ui
