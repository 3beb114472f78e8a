/*
 * Keeps the state of a printout (page set-up, current position, font, pen and fill) and turns each
 * output call into placed drawing calls on the back end's hooks. Print, Line, Circle, PaintPicture
 * and NewPage first go through openDocument, which starts a document when none is open; EndDoc or
 * KillDoc closes it. Text is measured through fontUsed, which keeps metrics and advances per font,
 * so that placing a line and moving the position use the same widths. One printer at a time is the
 * program's current one, held in a single slot that is created on demand and emptied when the
 * application object goes.
 */
#include "platform/print/Printer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtPrintSupport/QPrinterInfo>
#include <cmath>
#include <numbers>

#include "platform/print/PaintPrinter.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"

namespace print {

namespace {

constexpr long ErrInvalidProperty = 380;
constexpr long ErrInvalidPicture = 481;

// The setters call this before they store anything, so a refused value leaves the old setting in
// place.
[[noreturn]] void invalidProperty(const char* name)
{
    throw vb::Error(ErrInvalidProperty, QStringLiteral("Invalid property value"), QString::fromLatin1(name));
}

// Paper codes of the device mode that Qt knows.
struct PaperCode {
    int code;
    QPageSize::PageSizeId id;
};
constexpr PaperCode kPapers[] = {
    {1, QPageSize::Letter},    {3, QPageSize::Tabloid}, {4, QPageSize::Ledger}, {5, QPageSize::Legal},
    {7, QPageSize::Executive}, {8, QPageSize::A3},      {9, QPageSize::A4},     {11, QPageSize::A5},
    {20, QPageSize::Comm10E},  {27, QPageSize::DLE},    {28, QPageSize::C5E},
};

// Lines of a printed text: CR LF, CR and LF each end one.
QStringList splitLines(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return {text};
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            // Skips the LF of a CR LF pair, which would otherwise count as a second line end.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    lines.append(current);
    return lines;
}

// Owns the current printer. Being a local static, it is built at the first call, whatever the
// order in which other statics are initialised.
std::unique_ptr<Printer>& currentSlot()
{
    static std::unique_ptr<Printer> printer;
    return printer;
}

// The printer must go before the application's font and print machinery.
void releaseAtExit()
{
    static bool registered = false;
    // Without an application object there is nothing to hook on to, so the flag stays false and a
    // later call tries again. Once registered, the routine empties whatever the slot holds at that
    // time.
    if (registered || !QCoreApplication::instance())
        return;
    registered = true;
    qAddPostRoutine([] { currentSlot().reset(); });
}

}  // namespace

// Red is in the low byte: 0x0000FF gives pure red, 0xFF0000 pure blue. A negative value has no
// colour bytes to read and gives black.
QColor ColorFromLong(int32_t bgr)
{
    if (bgr < 0)
        return QColor(Qt::black);
    return QColor(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255);
}

int32_t LongFromColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

std::optional<QPageSize> PageSizeOfCode(int code)
{
    for (const PaperCode& p : kPapers)
        if (p.code == code)
            return QPageSize(p.id);
    return std::nullopt;
}

// Looks for the same page size id first, then compares dimensions. The comparison does not swap
// width and height, so the size must be given in portrait like the table's: 210.3 x 296.8 mm still
// gives 9 (A4), 297 x 210 mm does not.
int PaperCodeOf(const QPageSize& size)
{
    for (const PaperCode& p : kPapers)
        if (size.id() == p.id)
            return p.code;
    // A custom size that matches a known one within half a millimetre.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    for (const PaperCode& p : kPapers) {
        const QSizeF k = QPageSize(p.id).size(QPageSize::Millimeter);
        if (std::abs(k.width() - mm.width()) < 0.5 && std::abs(k.height() - mm.height()) < 0.5)
            return p.code;
    }
    return vbPRPSUser;
}

QPainterPath CircleShape::path() const
{
    QPainterPath p;
    // The box that encloses the whole ellipse; Qt takes arcs as angles on such a box.
    const QRectF box(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    if (!arc) {
        p.addEllipse(box);
        return p;
    }
    constexpr double deg = 180.0 / std::numbers::pi;
    // Arcs run counter-clockwise from start to end, so an end below the start passes through 0:
    // from 3π/2 to π/2 the difference is -π, and adding 2π gives a sweep of π.
    double sweep = end - start;
    if (sweep < 0)
        sweep += 2 * std::numbers::pi;
    if (startRadius) {
        p.moveTo(centre);
        // An arc of zero length still joins the centre to the arc's first point, which draws the
        // starting radius. Without that radius, arcMoveTo goes there with the pen up.
        p.arcTo(box, start * deg, 0);
    } else {
        p.arcMoveTo(box, start * deg);
    }
    p.arcTo(box, start * deg, sweep * deg);
    if (endRadius)
        p.lineTo(centre);
    return p;
}

// Turns the exception of checkUsable into an answer; exceptions of other types pass through.
bool Printer::Ready() const
{
    try {
        checkUsable();
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

Printer::Printer() = default;
Printer::~Printer() = default;

void Printer::SetOrientation(int orientation)
{
    // Checked before the value, so an unusable printer raises its own error even when the argument
    // is wrong too.
    checkUsable();
    if (orientation != vbPRORPortrait && orientation != vbPRORLandscape)
        invalidProperty("Orientation");
    m_orientation = orientation;
    pageSetupChanged();
}

void Printer::SetPaperSize(int code)
{
    checkUsable();
    if (code <= 0)
        invalidProperty("PaperSize");
    m_paperSize = code;
    // A known code also sets the paper, in whole twips: A4 is 210 x 297 mm, which gives 11906 x
    // 16838. A code without a Qt size is stored while the paper keeps its dimensions.
    if (auto size = PageSizeOfCode(code)) {
        const QSizeF mm = size->size(QPageSize::Millimeter);
        m_paper = QSizeF(std::round(TwipsFromMm(mm.width())), std::round(TwipsFromMm(mm.height())));
    }
    pageSetupChanged();
}

void Printer::SetCopies(int n)
{
    if (n < 1)
        invalidProperty("Copies");
    m_copies = n;
}

void Printer::SetColorMode(int mode)
{
    if (mode != vbPRCMMonochrome && mode != vbPRCMColor)
        invalidProperty("ColorMode");
    m_colorMode = mode;
}

void Printer::SetDuplex(int duplex)
{
    if (duplex < vbPRDPSimplex || duplex > vbPRDPShortEdge)
        invalidProperty("Duplex");
    m_duplex = duplex;
}

void Printer::SetPaperBin(int bin)
{
    m_paperBin = bin;
}
void Printer::SetPrintQuality(int quality)
{
    m_printQuality = quality;
}

// Does not call pageSetupChanged, so a back end can use it from within that hook without
// recursion.
void Printer::setPaper(const QSizeF& portraitTw, int paperCode)
{
    m_paper = portraitTw;
    m_paperSize = paperCode;
}

// The paper is stored in portrait and swapped here: A4 in landscape is 16838 wide. The margins
// already belong to the page as oriented, so ScaleWidth and ScaleHeight subtract them without
// swapping.
double Printer::Width() const
{
    checkUsable();
    return m_orientation == vbPRORLandscape ? m_paper.height() : m_paper.width();
}

double Printer::Height() const
{
    checkUsable();
    return m_orientation == vbPRORLandscape ? m_paper.width() : m_paper.height();
}

double Printer::ScaleWidth() const
{
    return Width() - m_margins.left() - m_margins.right();
}
double Printer::ScaleHeight() const
{
    return Height() - m_margins.top() - m_margins.bottom();
}

// The first six members are the key that fontUsed compares with the printer's settings; the rest
// is derived from them and stays valid as long as the entry lives.
struct Printer::FontUsed {
    QString name;
    double size;
    bool bold, italic, underline, strikethru;
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, double> advances;
};

// Drops only the shortcut to the current entry. The entry itself stays in m_fonts, and the next
// measurement finds it or builds it; several settings changed in a row thus cost one lookup.
void Printer::fontChanged()
{
    m_fontUsed = nullptr;
}

// Finds the entry for the current settings, building it when missing. Entries are held by pointer,
// so m_fontUsed remains valid when the vector grows or shifts.
Printer::FontUsed& Printer::fontUsed() const
{
    if (m_fontUsed)
        return *m_fontUsed;
    for (const auto& f : m_fonts)
        if (f->size == m_fontSize && f->bold == m_bold && f->italic == m_italic &&
            f->underline == m_underline && f->strikethru == m_strikethru && f->name == m_fontName)
            return *(m_fontUsed = f.get());
    // A printout uses a few fonts; one that changes them at every line keeps the latest.
    constexpr size_t kFontsKept = 16;
    // Removes the entry that was created first. m_fontUsed is null at this point, so it cannot be
    // left pointing to the entry removed.
    if (m_fonts.size() >= kFontsKept)
        m_fonts.erase(m_fonts.begin());
    const QFont f = qFont();
    m_fonts.push_back(std::make_unique<FontUsed>(FontUsed{
        m_fontName, m_fontSize, m_bold, m_italic, m_underline, m_strikethru, f, QFontMetricsF(f), {}}));
    return *(m_fontUsed = m_fonts.back().get());
}

void Printer::SetFontName(const QString& name)
{
    if (name == m_fontName)
        return;
    m_fontName = name;
    fontChanged();
}

void Printer::SetFontSize(double points)
{
    // Written as a negated range so that NaN is refused as well.
    if (!(points > 0 && points <= 2160))
        invalidProperty("FontSize");
    if (points == m_fontSize)
        return;
    m_fontSize = points;
    fontChanged();
}

void Printer::SetFontBold(bool on)
{
    if (on == m_bold)
        return;
    m_bold = on;
    fontChanged();
}

void Printer::SetFontItalic(bool on)
{
    if (on == m_italic)
        return;
    m_italic = on;
    fontChanged();
}

void Printer::SetFontUnderline(bool on)
{
    if (on == m_underline)
        return;
    m_underline = on;
    fontChanged();
}

void Printer::SetFontStrikethru(bool on)
{
    if (on == m_strikethru)
        return;
    m_strikethru = on;
    fontChanged();
}

void Printer::SetDrawWidth(int dots)
{
    if (dots < 1)
        invalidProperty("DrawWidth");
    m_drawWidth = dots;
}

void Printer::SetDrawStyle(int style)
{
    if (style < 0 || style > 6)
        invalidProperty("DrawStyle");
    m_drawStyle = style;
}

void Printer::SetFillStyle(int style)
{
    if (style < 0 || style > 7)
        invalidProperty("FillStyle");
    m_fillStyle = style;
}

QFont Printer::qFont() const
{
    QFont f(ui::FamillePolice(m_fontName));
    // One pixel is one twip: the same metrics on every device.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(m_fontSize * 20))));
    f.setBold(m_bold);
    f.setItalic(m_italic);
    f.setUnderline(m_underline);
    f.setStrikeOut(m_strikethru);
    // Hinting would fit glyphs to a pixel grid and change their widths; without it the text keeps
    // the proportions that were measured.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::ForceOutline);
    return f;
}

const QFont& Printer::currentFont() const
{
    return fontUsed().font;
}

const QFontMetricsF& Printer::metrics() const
{
    return fontUsed().metrics;
}

double Printer::advance(const QString& line) const
{
    FontUsed& f = fontUsed();
    if (const auto it = f.advances.constFind(line); it != f.advances.constEnd())
        return *it;
    // Most texts of a long list come back (a region, a colour, a price); the
    // others are let go once many are kept.
    constexpr qsizetype kAdvancesKept = 50000;
    // The limit applies to each font separately, and reaching it empties that font's table at
    // once. This only costs new measurements, as the advances can be computed again.
    if (f.advances.size() >= kAdvancesKept)
        f.advances.clear();
    const double w = f.metrics.horizontalAdvance(line);
    f.advances.insert(line, w);
    return w;
}

// The width of the widest line, not the sum; an empty text has width 0.
double Printer::TextWidth(const QString& text) const
{
    double w = 0;
    for (const QString& line : splitLines(text))
        w = std::max(w, advance(line));
    return w;
}

double Printer::TextHeight(const QString& text) const
{
    return metrics().height() * static_cast<double>(splitLines(text).size());
}

// Opens a document when none is open. The current position is not reset, so one set before the
// first output is honoured.
void Printer::openDocument()
{
    if (m_docOpen)
        return;
    checkUsable();
    // The fonts are looked up again for each document (the fonts installed may have changed).
    m_fontUsed = nullptr;
    // Cleared after the shortcut, which points into this list.
    m_fonts.clear();
    startDocument();
    // Set after startDocument has returned: if that throws, the document counts as closed and the
    // next output tries again.
    m_docOpen = true;
    m_page = 1;
}

void Printer::newLine()
{
    m_x = 0;
    m_y += metrics().height();
}

void Printer::Print(const QString& text, End end)
{
    openDocument();
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            newLine();
        const QString& line = lines[i];
        // An empty line draws nothing and asks for no page, so line ends at the bottom of a page
        // do not by themselves produce a blank one.
        if (line.isEmpty())
            continue;
        // A line that does not fit goes to the top of a new page.
        if (m_y > 0 && m_y + metrics().height() > ScaleHeight()) {
            const double x = m_x;
            NewPage();
            m_x = x;
        }
        drawText(QPointF(m_x, m_y), line);
        m_x += advance(line);
    }
    switch (end) {
    case End::Line:
        newLine();
        break;
    case End::Stay:
        break;
    case End::Zone: {
        const double zone = 14 * metrics().averageCharWidth();
        // Moves to the start of the next zone, also from exactly on a boundary: with zones of 1000
        // twips, x = 0 goes to 1000 and x = 1000 to 2000. The small addition makes a position that
        // rounding left just short of a boundary count as on it.
        if (zone > 0)
            m_x = (std::floor(m_x / zone + 1e-9) + 1) * zone;
        break;
    }
    }
}

void Printer::Line(double x1, double y1, double x2, double y2, int32_t color, Box box)
{
    openDocument();
    const int32_t c = color == kForeColor ? m_foreColor : color;
    if (box == Box::None)
        drawLine(QPointF(x1, y1), QPointF(x2, y2), c);
    else
        drawBox(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), c, box == Box::Filled);
    m_x = x2;
    m_y = y2;
}

void Printer::LineTo(double x2, double y2, int32_t color, Box box)
{
    Line(m_x, m_y, x2, y2, color, box);
}

void Printer::Circle(double x, double y, double radius, int32_t color, double start, double end,
                     double aspect)
{
    if (!(aspect > 0))
        invalidProperty("Circle");
    openDocument();
    CircleShape s;
    s.centre = QPointF(x, y);
    radius = std::abs(radius);
    // The radius runs along the longer axis.
    if (aspect < 1) {
        s.rx = radius;
        s.ry = radius * aspect;
    } else {
        s.rx = radius / aspect;
        s.ry = radius;
    }
    // NaN marks an angle that was left out. One given angle is enough to make an arc, the missing
    // one becoming 0 or a full turn.
    const bool hasStart = !std::isnan(start);
    const bool hasEnd = !std::isnan(end);
    if (hasStart || hasEnd) {
        s.arc = true;
        s.start = hasStart ? std::abs(start) : 0;
        s.end = hasEnd ? std::abs(end) : 2 * std::numbers::pi;
        // The sign only asks for the radius, while the angle is its absolute value: -π/2 starts at
        // π/2 with a line from the centre. Zero cannot carry the request, not even as -0.0.
        s.startRadius = hasStart && std::signbit(start) && start != 0;
        s.endRadius = hasEnd && std::signbit(end) && end != 0;
    }
    drawCircle(s, color == kForeColor ? m_foreColor : color);
    m_x = x;
    m_y = y;
}

void Printer::PaintPicture(const QImage& picture, double x, double y, double width, double height)
{
    // Checked before openDocument, so a null picture does not start a document.
    if (picture.isNull())
        throw vb::Error(ErrInvalidPicture, QStringLiteral("Invalid picture"), QStringLiteral("PaintPicture"));
    openDocument();
    auto twips = [](int pixels, int dotsPerMeter) {
        // Dots per metre times 0.0254 is dots per inch, and an inch has 1440 twips: at 3780 dots
        // per metre, about 96 per inch, 100 pixels take about 1500 twips.
        return dotsPerMeter > 0 ? pixels * 1440.0 / (dotsPerMeter * 0.0254) : pixels * 15.0;
    };
    // Each side is defaulted on its own, so giving only a width does not keep the picture's
    // proportions. A size of 0 is taken as given.
    if (width < 0)
        width = twips(picture.width(), picture.dotsPerMeterX());
    if (height < 0)
        height = twips(picture.height(), picture.dotsPerMeterY());
    drawPicture(picture, QRectF(x, y, width, height));
}

// With no document open this opens one and ends its first page at once, which leaves that page
// blank and Page at 2.
void Printer::NewPage()
{
    openDocument();
    endPage();
    ++m_page;
    m_x = 0;
    m_y = 0;
}

void Printer::EndDoc()
{
    if (!m_docOpen)
        return;
    // The state is reset before the back end is called, so the printer is ready for a new document
    // even if finishDocument throws. KillDoc follows the same order.
    m_docOpen = false;
    m_page = 1;
    m_x = 0;
    m_y = 0;
    finishDocument();
}

void Printer::KillDoc()
{
    if (!m_docOpen)
        return;
    m_docOpen = false;
    m_page = 1;
    m_x = 0;
    m_y = 0;
    abortDocument();
}

QPen Printer::penFor(int32_t color) const
{
    QPen pen(ColorFromLong(color));
    pen.setWidthF(m_drawWidth * kTwipsPerDot);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Broken styles apply to thin lines only, as with the original.
    const int style = m_drawWidth > 1 && m_drawStyle >= 1 && m_drawStyle <= 4 ? 0 : m_drawStyle;
    // Dashes as long as on the screen (15 twips a pixel), in units of the
    // pen's width, so that a dotted cut line shows as dotted on paper.
    auto dashes = [&](std::initializer_list<double> pixels) {
        QList<qreal> pattern;
        for (double px : pixels)
            pattern.append(px * 15 / kTwipsPerDot);
        pen.setDashPattern(pattern);
        // Square caps would lengthen each dash at both ends and narrow the gaps.
        pen.setCapStyle(Qt::FlatCap);
    };
    switch (style) {
    case 1:
        dashes({18, 6});
        break;
    case 2:
        dashes({3, 3});
        break;
    case 3:
        dashes({9, 6, 3, 6});
        break;
    case 4:
        dashes({9, 3, 3, 3, 3, 3});
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    return pen;
}

QBrush Printer::fillBrush() const
{
    const QColor c = ColorFromLong(m_fillColor);
    switch (m_fillStyle) {
    case 0:
        return QBrush(c, Qt::SolidPattern);
    case 2:
        return QBrush(c, Qt::HorPattern);
    case 3:
        return QBrush(c, Qt::VerPattern);
    case 4:
        return QBrush(c, Qt::BDiagPattern);
    case 5:
        return QBrush(c, Qt::FDiagPattern);
    case 6:
        return QBrush(c, Qt::CrossPattern);
    case 7:
        return QBrush(c, Qt::DiagCrossPattern);
    // Style 1, transparent, ends here.
    default:
        return QBrush(Qt::NoBrush);
    }
}

// The reference is valid until SetPrinter replaces the printer or the application ends, so callers
// should ask again instead of keeping it.
Printer& CurrentPrinter()
{
    auto& slot = currentSlot();
    if (!slot) {
        QString name = QPrinterInfo::defaultPrinterName();
        // Without a default printer the first installed one serves. With none at all the name
        // stays empty, and the object is created nevertheless, so callers get a printer whose
        // Ready can be asked.
        if (name.isEmpty()) {
            const QStringList all = InstalledPrinters();
            if (!all.isEmpty())
                name = all.first();
        }
        slot = std::make_unique<SystemPrinter>(name);
        releaseAtExit();
    }
    return *slot;
}

void SetPrinter(std::unique_ptr<Printer> p)
{
    // The previous printer is destroyed by this assignment.
    currentSlot() = std::move(p);
    releaseAtExit();
}

QStringList InstalledPrinters()
{
    return QPrinterInfo::availablePrinterNames();
}

}  // namespace print
