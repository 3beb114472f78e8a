/*
 * Builds the widgets of a menu column, reports mouse actions on them through signals, and paints
 * 16 x 16 pictures by code. Widget attributes decide who gets the mouse: click areas, panels and
 * the column keep events from climbing to their parent, while the hover frame and flat shapes let
 * them through to what lies beneath. The setters here store a state and queue a repaint, and
 * paintEvent later reads that state. A command icon is found by name in a table giving a motif and
 * a colour, which one switch then paints.
 */
#include "ui/main/Menu.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

ZoneClic::ZoneClic(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and survol would stay silent
    // on a plain hover.
    setMouseTracking(true);
    // Stops an ignored event from climbing to the parent, where a Colonne would emit its own
    // survol or doubleClic for the same gesture.
    setAttribute(Qt::WA_NoMousePropagation);
}

void ZoneClic::mousePressEvent(QMouseEvent* e)
{
    // Any press rewrites the flag, so pressing the right button while the left one is held cancels
    // the pending click.
    m_appui = e->button() == Qt::LeftButton;
}

void ZoneClic::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt keeps sending the mouse to the pressed widget until release, even outside it. The rect
    // test is therefore what lets the user cancel by dragging away: in an area 100 wide, a release
    // at x = 120 gives no click.
    const bool clic = m_appui && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Reset before the emit, so that a slot which runs for long or re-enters the event loop finds
    // no press pending.
    m_appui = false;
    // The local bool hides the signal of the same name, hence the explicit this->.
    if (clic)
        emit this->clic();
}

void ZoneClic::mouseMoveEvent(QMouseEvent*)
{
    // Repeated for each move inside the area, not just on entry: a receiver has to tolerate many
    // calls in a row.
    emit survol();
}

void ZoneClic::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double-click still ends in a click.
    m_appui = e->button() == Qt::LeftButton;
    // Qt replaces the second press by this event, so a left double-click is seen by receivers as
    // clic, doubleClic, clic. The signal itself does not look at the button.
    emit doubleClic();
}

CadreSurvol::CadreSurvol(QWidget* parent) : QWidget(parent)
{
    // The frame shares the place of an item; without this attribute it would take the presses and
    // moves meant for the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CadreSurvol::setAllume(bool allume)
{
    // An unchanged state queues no repaint, which makes it cheap to call this on every mouse move.
    if (m_allume == allume)
        return;
    m_allume = allume;
    update();
}

void CadreSurvol::paintEvent(QPaintEvent*)
{
    // Painting nothing leaves the parent's background visible, which is how the unlit frame stays
    // invisible.
    if (!m_allume)
        return;
    QPainter p(this);
    p.setPen(QPen(QColor(255, 192, 128), 2));
    p.setBrush(QColor(255, 224, 192));
    // A 2-pixel pen is centred on its path, so the path is pulled in by 1 on each side. For a 100
    // x 24 widget it runs from (1, 1) to (99, 23) and the stroke reaches the edges without being
    // clipped.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

Panneau::Panneau(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoMousePropagation);
}

void Panneau::setCouleur(const QColor& c)
{
    m_couleur = c;
    update();
}

void Panneau::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The rounded form returns early and so ignores m_bordure. The corners outside the 7-pixel
    // radius are not painted and show what lies behind.
    if (m_arrondi) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_couleur);
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        return;
    }
    p.fillRect(rect(), m_couleur);
    if (!m_bordure)
        return;
    const QPalette& pal = palette();
    // Last column and row, since drawLine includes its end points: a 100 x 24 panel has r = 99 and
    // b = 23, its outer ring running from 0 to 99 and its inner one from 1 to 98.
    const int r = width() - 1, b = height() - 1;
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(1, 1, r - 1, 1);
    p.drawLine(1, 1, 1, b - 1);
    // Light on the bottom and right against dark on the top and left gives the sunken look. These
    // lines come later, so they win the two corners shared with the dark ones, (0, b) and (r, 0).
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
    p.setPen(pal.color(QPalette::Midlight));
    p.drawLine(1, b - 1, r - 1, b - 1);
    p.drawLine(r - 1, 1, r - 1, b - 1);
}

void Panneau::mouseMoveEvent(QMouseEvent* e)
{
    // The base handler would ignore the move; accepting it marks it as handled here.
    e->accept();
}

Aplat::Aplat(QWidget* parent, bool arrondie) : Panneau(parent)
{
    m_arrondi = arrondie;
    // Overrides in effect the parent class's hold on the mouse: events go to the widget under the
    // shape.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Colonne::Colonne(QWidget* parent) : Panneau(parent)
{
    setMouseTracking(true);
}

// A ZoneClic or Panneau child keeps its moves, so this fires over the bare column or over a child
// transparent to the mouse. The base handler is not called.
void Colonne::mouseMoveEvent(QMouseEvent*)
{
    emit survol();
}

void Colonne::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClic();
}

namespace couleurs {

QColor LegendeActive()
{
    // Naming the Active group keeps the colour independent of the window having the focus.
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}
QColor LegendeInactive()
{
    const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Same hue, two fifths of the saturation and a fixed brightness of 225: a saturation of 200
    // becomes 80. A grey highlight has hue -1, which fromHsv accepts.
    return QColor::fromHsv(c.hsvHue(), c.hsvSaturation() * 2 / 5, 225);
}
QColor TexteLegende()
{
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}
QColor FaceBouton()
{
    // A light palette's button colour is barely apart from white: darkened a little.
    return QApplication::palette().color(QPalette::Active, QPalette::Button).darker(110);
}
QColor FondFenetre()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}
QColor TexteMenu()
{
    return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

}  // namespace couleurs

QPixmap Chevron(bool haut)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it must be cleared before the strokes are laid on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Each y is the top of a stroke 4 pixels high. Pointing up, the first has its tip at 3 and its
    // ends at 7, the second its tip at 9 and its ends at 13; pointing down swaps tip and ends.
    for (int y : {3, 9}) {
        const double pointe = haut ? y : y + 4, bord = haut ? y + 4 : y;
        p.drawPolyline(QPolygonF({QPointF(3.5, bord), QPointF(8, pointe), QPointF(12.5, bord)}));
    }
    return pm;
}

namespace {

// Shapes shared between commands, which are told apart by colour. A value added here needs its
// case in dessine, or the icon stays blank.
enum class Motif {
    Personnes, Base, Dossier, Image, Etiquette, Casier, Disquette, Porte, Echange,
    Entree, Sortie, Croix, Assiette, Verres, Feuille, Liste, Loupe, Calendrier,
    Outil, Cle, Piece, Globe, Langue, Imprimante, Reglage, Aide, Lettre
};

struct IconeDef {
    const char* nom;
    Motif motif;
    QRgb couleur;
};

// The names are those of the command table, and a command without a row gets a blank icon. Colours
// are 0xRRGGBB with no alpha byte; QColor built from a QRgb ignores alpha, so 0x2e7d32 is an
// opaque (46, 125, 50).
const IconeDef kIcones[] = {
    {"MFCpte", Motif::Personnes, 0x2e7d32}, {"MFNou", Motif::Base, 0x1565c0},
    {"MFOuv", Motif::Dossier, 0xc49000},    {"MFDec", Motif::Image, 0x00838f},
    {"MFEtiq", Motif::Etiquette, 0x6a1b9a}, {"MFNRg", Motif::Casier, 0x795548},
    {"MFSauv", Motif::Disquette, 0x283593}, {"MFQuit", Motif::Porte, 0xb71c1c},
    {"MFImpExp", Motif::Echange, 0x00695c}, {"MFOuvSrv", Motif::Globe, 0xc49000},
    {"MFCopSrv", Motif::Echange, 0x1565c0}, {"MFCopFic", Motif::Disquette, 0x1565c0},
    {"MSEnt", Motif::Entree, 0x2e7d32},
    {"MSSor", Motif::Sortie, 0xc62828},     {"MSSup", Motif::Croix, 0xb71c1c},
    {"MTypMet", Motif::Liste, 0xef6c00},    {"MMets", Motif::Assiette, 0xef6c00},
    {"MAccVM", Motif::Verres, 0x8e244d},    {"MFDeg", Motif::Feuille, 0x8e244d},
    {"MEStd", Motif::Liste, 0x1565c0},      {"MESp", Motif::Loupe, 0x1565c0},
    {"MEaCo", Motif::Verres, 0x8e244d},     {"MEsz", Motif::Liste, 0x616161},
    {"MEvar", Motif::Casier, 0x795548},     {"MEPU0", Motif::Piece, 0x616161},
    {"MEVaS", Motif::Sortie, 0x8e244d},     {"LMESt", Motif::Calendrier, 0x2e7d32},
    {"LMESp", Motif::Loupe, 0x2e7d32},      {"LMSSt", Motif::Calendrier, 0xc62828},
    {"LMSSp", Motif::Loupe, 0xc62828},      {"LInv", Motif::Feuille, 0x1565c0},
    {"MECo", Motif::Loupe, 0x8e244d},       {"MECCa", Motif::Casier, 0x795548},
    {"MECFo", Motif::Personnes, 0x00695c},  {"MECHi", Motif::Calendrier, 0x1565c0},
    {"MCAMV", Motif::Assiette, 0x8e244d},   {"MCDeg", Motif::Feuille, 0x6a1b9a},
    {"MMUID", Motif::Personnes, 0x283593},  {"MMUser", Motif::Cle, 0x283593},
    {"MMChUser", Motif::Echange, 0x283593}, {"MMLib", Motif::Outil, 0x616161},
    {"MMSElm", Motif::Croix, 0x616161},     {"MMDep", Motif::Echange, 0x795548},
    {"MFDev", Motif::Piece, 0xc49000},      {"MMCompDB", Motif::Base, 0x616161},
    {"MMMaJ", Motif::Globe, 0x1565c0},      {"MFPLng", Motif::Langue, 0x00838f},
    {"MFCIm", Motif::Imprimante, 0x424242}, {"MFRIm", Motif::Reglage, 0x424242},
    {"MFPOpt", Motif::Reglage, 0x1565c0},   {"MAHlp", Motif::Aide, 0x1565c0},
    {"MAhl", Motif::Lettre, 0x00695c},      {"MAdwnl", Motif::Entree, 0x1565c0},
    {"MPageWeb", Motif::Globe, 0x00838f},   {"MAApr", Motif::Aide, 0x616161},
};

// Paints one motif in a 16 x 16 space. The common start is a dark 1-pixel outline with a light
// fill of the same hue. Cases change pen and brush without restoring them, so a painter should
// serve for one motif.
void dessine(QPainter& p, Motif m, const QColor& c)
{
    const QColor clair = c.lighter(170);
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(clair);
    switch (m) {
    case Motif::Personnes:
        p.drawEllipse(QRectF(2, 2, 5, 5));
        p.drawEllipse(QRectF(9, 3, 5, 5));
        p.drawRoundedRect(QRectF(1, 8, 7, 6), 2, 2);
        p.drawRoundedRect(QRectF(8, 9, 7, 5), 2, 2);
        break;
    case Motif::Base:
        p.drawRect(QRectF(3, 4, 10, 9));
        p.drawEllipse(QRectF(3, 1.5, 10, 5));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // starting at 180 and sweeping 180 draws the lower half.
        p.drawArc(QRectF(3, 7, 10, 4), 180 * 16, 180 * 16);
        break;
    case Motif::Dossier:
        // With antialiasing, a 1-pixel line centred on a half coordinate fills exactly one pixel;
        // on a whole one it would blur over two.
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        p.drawRect(QRectF(1.5, 5.5, 13, 8));
        break;
    case Motif::Image:
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(6, 7), QPointF(9, 11), QPointF(11, 9), QPointF(14, 13)}));
        p.setBrush(QColor(255, 200, 0));
        p.drawEllipse(QRectF(10, 4, 3, 3));
        break;
    case Motif::Etiquette:
        p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(10, 4.5), QPointF(14.5, 8), QPointF(10, 11.5),
                                 QPointF(1.5, 11.5)}));
        p.drawEllipse(QRectF(9, 7, 2, 2));
        break;
    case Motif::Casier:
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(c);
        // Dots 3 wide at a step of 4: the last starts at 11 and ends at 14, inside the frame's
        // edge at 14.5.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                p.drawEllipse(QRectF(3 + 4 * x, 3 + 4 * y, 3, 3));
        break;
    case Motif::Disquette:
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    case Motif::Porte:
        p.drawRect(QRectF(3.5, 1.5, 8, 13));
        p.setBrush(c);
        p.drawEllipse(QRectF(9, 8, 2, 2));
        p.drawLine(QPointF(11.5, 8), QPointF(15, 8));
        break;
    case Motif::Echange:
    case Motif::Entree:
    case Motif::Sortie: {
        p.setBrush(c);
        auto fleche = [&p](double y, bool droite) {
            // The shaft runs from a to b, and the head's base lies 4 behind the tip: tip 14 and
            // base 10 to the right, tip 2 and base 6 to the left.
            const double a = droite ? 2 : 14, b = droite ? 14 : 2, pointe = droite ? 10 : 6;
            p.drawLine(QPointF(a, y), QPointF(b, y));
            p.drawPolygon(QPolygonF({QPointF(b, y), QPointF(pointe, y - 3), QPointF(pointe, y + 3)}));
        };
        // The two heads are 6 high, so around y = 5 and y = 11 they span 2 to 8 and 8 to 14 and
        // just touch.
        if (m == Motif::Echange) {
            fleche(5, true);
            fleche(11, false);
        } else {
            fleche(8, m == Motif::Entree);
        }
        break;
    }
    case Motif::Croix:
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Motif::Assiette:
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        break;
    case Motif::Verres:
        p.setBrush(c);
        // The lower half of an ellipse from y = 1 to 9: a flat rim at 5 and a bottom at 9, where
        // the stem begins.
        p.drawChord(QRectF(2, 1, 6, 8), 180 * 16, 180 * 16);
        p.drawChord(QRectF(8, 1, 6, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(5, 9), QPointF(5, 14));
        p.drawLine(QPointF(11, 9), QPointF(11, 14));
        p.drawLine(QPointF(3, 14.5), QPointF(7, 14.5));
        p.drawLine(QPointF(9, 14.5), QPointF(13, 14.5));
        break;
    case Motif::Feuille:
    case Motif::Liste:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (int y : {4, 7, 10}) {
            if (m == Motif::Liste) {
                // The 2 x 2 mark covers y to y + 2, so the line beside it at y + 1 meets its
                // middle.
                p.fillRect(QRectF(4, y, 2, 2), c);
                p.drawLine(QPointF(7, y + 1), QPointF(12, y + 1));
            } else {
                p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
            }
        }
        break;
    case Motif::Loupe:
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case Motif::Calendrier:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        // fillRect draws no outline, which leaves the frame's own border intact.
        p.fillRect(QRectF(2, 3, 12, 3), c);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                p.fillRect(QRectF(3.5 + 3.5 * x, 7.5 + 3 * y, 2, 2), c);
        break;
    case Motif::Outil:
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 13), QPointF(10, 6));
        p.setPen(QPen(c, 1.5));
        p.setBrush(Qt::NoBrush);
        // From -30 degrees the sweep of 270 ends at 240, leaving the ring open at the bottom.
        p.drawArc(QRectF(8, 1.5, 6.5, 6.5), -30 * 16, 270 * 16);
        break;
    case Motif::Cle:
        p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
        p.setPen(QPen(c, 2));
        p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 7.5));
        p.drawLine(QPointF(12.5, 7.5), QPointF(12.5, 11));
        break;
    case Motif::Piece:
        p.setBrush(QColor(255, 213, 79));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        break;
    case Motif::Globe:
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case Motif::Langue:
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 10), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(4, 11), QPointF(4, 15), QPointF(8, 11)}));
        p.setPen(c.darker(150));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 6, QFont::Bold));
        p.drawText(QRectF(1.5, 1.5, 13, 10), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case Motif::Imprimante:
        // Painted back to front: the last sheet has to come after the body, which it overlaps from
        // 10.5 to 12.5.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(clair);
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case Motif::Reglage:
        p.setPen(QPen(c, 1.5));
        for (int y : {4, 8, 12})
            p.drawLine(QPointF(2, y), QPointF(14, y));
        // The knobs follow the lines so that their fill hides the stretch behind them.
        p.setBrush(clair);
        p.drawRect(QRectF(4, 2.5, 3, 3));
        p.drawRect(QRectF(9, 6.5, 3, 3));
        p.drawRect(QRectF(6, 10.5, 3, 3));
        break;
    case Motif::Aide:
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case Motif::Lettre:
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
        break;
    }
}

}  // namespace

// An unknown name gives a transparent 16 x 16 pixmap rather than a null one. The match is
// case-sensitive.
QPixmap IconeCommande(const QString& nom)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    for (const IconeDef& d : kIcones)
        if (nom == QLatin1String(d.nom)) {
            // Scoped to the match, so painting has ended before pm is returned.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            dessine(p, d.motif, QColor(d.couleur));
            break;
        }
    return pm;
}
