/*
 * Draws a captioned progress bar from small built-in strips and keeps it as a finished image.
 * MasqueCouleur makes the coloured strip m_Buffer, DessineCadre the empty framed bar m_Vide, and
 * Paint lays the filled part and the caption on a copy of m_Vide. PivoteImage turns the result if
 * the bar is vertical and stores it in m_Affiche, which paintEvent copies to the screen. The
 * drawing itself is done lying down, m_W being the length and m_H the thickness in both
 * orientations. DessineCadre shows an empty bar, so Paint must follow it for the value to appear.
 */
#include "app/ProgressBar.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <cmath>

namespace {

// The bar strip, top row first, as 0xRRGGBB: a grey pair (end cap, body) and
// the blue pair used when no colour mask is chosen. Upper half lighter.
constexpr int kBarLignes = 29;
constexpr uint32_t kBar[kBarLignes][4] = {
    {0xB5B5B5, 0xB5B5B5, 0x84BFF0, 0x84BFF0}, {0xB4B4B4, 0x999999, 0x82BEEE, 0x65A2E1},
    {0xB2B2B2, 0x979797, 0x80BCEC, 0x63A0DE}, {0xB0B0B0, 0x949494, 0x7FBAEA, 0x629DDB},
    {0xAEAEAE, 0x929292, 0x7DB8E8, 0x609BD8}, {0xADADAD, 0x909090, 0x7CB6E6, 0x5F99D5},
    {0xAAAAAA, 0x8E8E8E, 0x79B4E4, 0x5D97D2}, {0xA9A9A9, 0x8D8D8D, 0x79B2E2, 0x5D95CF},
    {0xA6A6A6, 0x8A8A8A, 0x77AFE0, 0x5B92CC}, {0xA5A5A5, 0x898989, 0x74AEDE, 0x5991C9},
    {0xA2A2A2, 0x868686, 0x73ABDB, 0x588EC5}, {0xA1A1A1, 0x848484, 0x71AAD9, 0x568CC3},
    {0x9F9F9F, 0x828282, 0x70A8D6, 0x558ABF}, {0x9C9C9C, 0x808080, 0x6EA5D4, 0x5488BC},
    {0x9A9A9A, 0x7E7E7E, 0x6CA3D1, 0x5286B9}, {0x909090, 0x727272, 0x6598CA, 0x4A78AE},
    {0x8E8E8E, 0x707070, 0x6296C7, 0x4876AB}, {0x8C8C8C, 0x6E6E6E, 0x6194C4, 0x4774A7},
    {0x898989, 0x6B6B6B, 0x5F91C1, 0x4571A4}, {0x878787, 0x696969, 0x5D8FBF, 0x446FA1},
    {0x848484, 0x666666, 0x5B8BBB, 0x426C9D}, {0x828282, 0x646464, 0x5889B9, 0x406A9A},
    {0x808080, 0x626262, 0x5787B6, 0x3F6897}, {0x7D7D7D, 0x5F5F5F, 0x5584B2, 0x3D6593},
    {0x7B7B7B, 0x5E5E5E, 0x5382B0, 0x3C6390}, {0x777777, 0x5B5B5B, 0x517EAC, 0x3A608C},
    {0x757575, 0x595959, 0x507CA9, 0x395E89}, {0x737373, 0x575757, 0x4D7AA6, 0x375C86},
    {0x707070, 0x707070, 0x4B76A2, 0x4B76A2},
};

// Colour masks of BarColor 1 to 6, ANDed with the grey strip.
constexpr uint32_t kMasques[7] = {0xFFFFFF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF};

const QImage& picBar()
{
    static const QImage img = [] {
        QImage i(4, kBarLignes, QImage::Format_RGB32);
        for (int y = 0; y < kBarLignes; ++y)
            for (int x = 0; x < 4; ++x)
                i.setPixel(x, y, 0xFF000000u | kBar[y][x]);
        return i;
    }();
    return img;
}

// The border strip: columns 0 to 2 for the enabled control, 3 to 5 for the
// disabled one (outer edge, inner edge, interior); dark top and bottom rows.
const QImage& picBorder()
{
    static const QImage img = [] {
        constexpr int corps[6] = {0x1C, 0x2A, 0x30, 0x1D, 0x3C, 0x45};
        constexpr int bord[6] = {0x1D, 0x1C, 0x1B, 0x1D, 0x1C, 0x1B};
        QImage i(6, ProgressBar::kEpaisseur, QImage::Format_RGB32);
        for (int y = 0; y < ProgressBar::kEpaisseur; ++y)
            for (int x = 0; x < 6; ++x) {
                const int g = (y == 0 || y == ProgressBar::kEpaisseur - 1) ? bord[x] : corps[x];
                i.setPixel(x, y, qRgb(g, g, g));
            }
        return i;
    }();
    return img;
}

// Halves to even, as the original's conversions to whole pixels.
int arrondiProgressBar(double v)
{
    // nearbyint follows the current rounding mode, by default to the nearest even number on a tie:
    // 24.5 gives 24 and 25.5 gives 26.
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    resize(100, kEpaisseur);
    // A widget not yet shown gets no resizeEvent from resize() at once, so the sizes are set by
    // hand for the first drawing.
    m_W = width();
    m_H = kEpaisseur;
    MasqueCouleur();
    DessineCadre();
    Paint();
}

void ProgressBar::SetAlignment(int v)
{
    m_Alignment = v;
    Paint();
}

void ProgressBar::SetBarColor(int v)
{
    if (!isEnabled())
        return;
    // 0 chooses the blue pair and 1 to 6 a mask; another number is kept but shows plain grey.
    m_BarColor = v;
    MasqueCouleur();
    Paint();
}

void ProgressBar::SetBorderColor(const QColor& c)
{
    if (!isEnabled())
        return;
    // The colour is drawn while m_BorderDefault is false; set at another time, it waits for
    // SetBorderDefault(false).
    m_BorderColor = c;
    DessineCadre();
    Paint();
}

void ProgressBar::SetBorderDefault(bool v)
{
    if (!isEnabled())
        return;
    // Going back to the default overwrites the chosen colour with the strip's outer grey, so a
    // later SetBorderDefault(false) does not bring the old colour back.
    if (v)
        SetBorderColor(picBorder().pixelColor(0, 0));
    m_BorderDefault = v;
    DessineCadre();
    Paint();
}

void ProgressBar::SetCaption(const QString& s)
{
    if (!isEnabled() && !m_Effacement)
        return;
    m_Caption = s;
    Paint();
}

void ProgressBar::SetEnabled(bool v)
{
    setEnabled(v);
    Redessine();
}

void ProgressBar::SetFont(const QFont& f)
{
    setFont(f);
    Paint();
}

void ProgressBar::SetForeColor(const QColor& c)
{
    if (!isEnabled())
        return;
    m_ForeColor = c;
    Paint();
}

void ProgressBar::SetOrientation(int v)
{
    m_Orientation = v;
    Oriente();
}

void ProgressBar::SetValue(int v)
{
    bool change = false;
    if (!m_Effacement) {
        if (!isEnabled())
            return;
        // Clamped before the comparison: 150 sent to a full bar becomes 100, equal to the value
        // held, and raises no Change.
        v = std::clamp(v, 0, 100);
        change = v != m_Value;
    }
    m_Value = static_cast<int16_t>(v);
    Paint();
    // Emitted last, so that a handler finds the new value and its image in place.
    if (change && isEnabled())
        emit Change();
}

void ProgressBar::Clear()
{
    // The flag lets a disabled bar be emptied and keeps Change silent. It must drop again at the
    // end, or SetValue would go on taking values unclamped.
    m_Effacement = true;
    SetValue(0);
    SetCaption(QString());
    m_Effacement = false;
}

void ProgressBar::Redessine()
{
    MasqueCouleur();
    DessineCadre();
    Paint();
}

void ProgressBar::MasqueCouleur()
{
    const bool actif = isEnabled();
    uint32_t masque = kMasques[0];
    if (actif && m_BarColor >= 1 && m_BarColor <= 6)
        masque = kMasques[m_BarColor];
    // Column 0 is the end cap and column 1 the body. The mask keeps the shading: a grey 0x999999
    // under 0xFF0000 gives 0x990000, a darker grey a darker red.
    m_Buffer = QImage(2, kBarLignes, QImage::Format_RGB32);
    const QImage& bar = picBar();
    for (int y = 0; y < kBarLignes; ++y)
        for (int x = 0; x < 2; ++x) {
            // The blue pair unchanged, or the grey pair under the mask (a
            // disabled control shows plain grey).
            const QRgb p =
                actif && m_BarColor == 0 ? bar.pixel(x + 2, y) : (bar.pixel(x, y) & (0xFF000000u | masque));
            m_Buffer.setPixel(x, y, p);
        }
}

void ProgressBar::DessineCadre()
{
    // An image without width or height cannot be painted on, hence one pixel at least.
    const int W = std::max(m_W, 1);
    const int H = std::max(m_H, 1);
    // Pixels for one percent, the two outer columns left out: a length of 100 gives 0.98.
    m_Unite = (W - 2) / 100.0;
    const int g = isEnabled() ? 0 : 3;
    const QImage& bord = picBorder();
    const int h = std::min(H, bord.height());

    QImage s(W, H, QImage::Format_RGB32);
    s.fill(Qt::black);
    {
        QPainter p(&s);
        p.drawImage(QRect(0, 0, 2, h), bord, QRect(g, 0, 2, h));
        // Up to 4 pixels long, the two ends cover the whole bar and no interior is left to
        // stretch.
        if (W > 4)
            p.drawImage(QRect(2, 0, W - 4, h), bord, QRect(g + 2, 0, 1, h));
        // The right end mirrors the left one.
        p.drawImage(QRect(W - 1, 0, 1, h), bord, QRect(g, 0, 1, h));
        p.drawImage(QRect(W - 2, 0, 1, h), bord, QRect(g + 1, 0, 1, h));
        if (!m_BorderDefault) {
            p.setPen(m_BorderColor);
            p.setBrush(Qt::NoBrush);
            // With a one-pixel pen drawRect reaches one pixel beyond the size given, so W - 1 and
            // H - 1 put the outline on the last column and row.
            p.drawRect(0, 0, W - 1, H - 1);
        }
    }
    m_Vide = s;
    PivoteImage(m_Vide);
}

void ProgressBar::Paint()
{
    // At 0 the bare frame is shown, without the caption.
    if (m_Value == 0) {
        DessineCadre();
        return;
    }
    // The copy gets its own pixels once painted on, so m_Vide stays empty for the next value.
    QImage s = m_Vide;
    const int W = s.width();
    const int H = s.height();
    {
        QPainter p(&s);
        // On a length of 100, the value 50 gives 49 pixels, drawn from x = 1 to 49; 100 gives 98
        // and stops short of the right edge. The caps are then drawn over the body's first and
        // last columns.
        const int L = arrondiProgressBar(m_Value * m_Unite);
        p.drawImage(QRect(1, 1, L, H - 2), m_Buffer, QRect(1, 0, 1, kBarLignes));
        p.drawImage(QRect(1, 1, 1, H - 2), m_Buffer, QRect(0, 0, 1, kBarLignes));
        p.drawImage(QRect(L, 1, 1, H - 2), m_Buffer, QRect(0, 0, 1, kBarLignes));

        const QColor c = isEnabled() ? m_ForeColor : QColor(0xC0, 0xC0, 0xC0);
        // Each channel keeps its 0x40 bit alone: 0xC0 gives 0x40, 0x80 gives 0. The shadow is
        // drawn first, so that the text, one pixel up and to the left, lies over it.
        const QColor ombre(c.red() & 0x40, c.green() & 0x40, c.blue() & 0x40);
        const QFontMetricsF fm(font());
        const double tw = fm.horizontalAdvance(m_Caption);
        const double th = fm.height();
        // 0 puts the caption 5 pixels from the left, 1 as far from the right, another value
        // centres it. drawText takes the baseline, which is why the ascent is added to y below.
        const double x = m_Alignment == 0 ? 5.0 : m_Alignment == 1 ? W - tw - 5 : (W - tw) / 2;
        const double y = (H - th) / 2 + fm.ascent();
        p.setFont(font());
        p.setPen(ombre);
        p.drawText(QPointF(x, y), m_Caption);
        p.setPen(c);
        p.drawText(QPointF(x - 1, y - 1), m_Caption);
    }
    PivoteImage(s);
}

void ProgressBar::PivoteImage(const QImage& p)
{
    // Vertical: a quarter turn against the clock, so that the bar's left end
    // is at the bottom and the caption reads upwards.
    m_Affiche = m_Orientation == 0 ? p : p.transformed(QTransform().rotate(-90));
    update();
}

void ProgressBar::Oriente()
{
    // The sides are exchanged when the shape contradicts the orientation; on a visible widget this
    // resize comes back through resizeEvent, which redraws.
    if ((m_Orientation != 0 && width() > height()) || (m_Orientation == 0 && height() > width()))
        resize(height(), width());
}

void ProgressBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The resizes made below call this handler again; the flag stops the inner calls, and the
    // outer one does the drawing.
    if (m_Occupe)
        return;
    m_Occupe = true;
    // The shape decides the orientation, a square counting as vertical. The short side is then
    // forced to kEpaisseur and the long one becomes m_W.
    SetOrientation(width() <= height() ? 1 : 0);
    if (m_Orientation == 0) {
        if (height() != kEpaisseur)
            resize(width(), kEpaisseur);
        m_W = width();
        m_H = height();
    } else {
        if (width() != kEpaisseur)
            resize(kEpaisseur, height());
        m_W = height();
        m_H = width();
    }
    Oriente();
    DessineCadre();
    // Keep showing the value, not the empty bar, after a change of size.
    Paint();
    m_Occupe = false;
}

void ProgressBar::changeEvent(QEvent* e)
{
    // Changes that bypass the setters arrive here, such as a parent being disabled or a font
    // inherited from it.
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        Redessine();
    else if (e->type() == QEvent::FontChange)
        Paint();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_Affiche);
}
