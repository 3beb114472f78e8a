#pragma once
// Colours the program chooses itself. A text it draws on a background of its
// own takes a colour that reads on it, and its own colours of text stay
// readable on the desktop's background, whatever the desktop's theme (a dark
// one gives light texts).
#include <QtGui/QColor>
#include <QtGui/QPalette>

class QWidget;

namespace ui {

// The light colours of a desktop with no theme of its own, for a window drawn
// over its own light picture and fields: the same under every theme.
QPalette PaletteClaire();

// The contrast of two colours: 1 for the same, 21 for black on white.
double Contraste(const QColor& a, const QColor& b);
// Black or white: the one that reads best on fond.
QColor TexteSur(const QColor& fond);
// The colour texte, moved towards black or white just enough to be read on
// fond (contrast 4.5 at least); texte itself where it reads already.
QColor LisibleSur(const QColor& texte, const QColor& fond);

// The control's background (role: Base for a field, Button for a list that
// takes no typed text, Window for a label) in fond, and its text in the
// colour that reads on it (fainter when the control is disabled).
void FondPropre(QWidget* w, const QColor& fond, QPalette::ColorRole role = QPalette::Base);
// The control's text in couleur, or as close to it as reads on the
// background it is drawn on.
void TextePropre(QWidget* w, const QColor& couleur);

}  // namespace ui
