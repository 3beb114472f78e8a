/*
 * Paints a document page by page through one QPainter, on a system printer or into a PDF file.
 * startDocument gets the device from the derived class's beginDevice and scales the painter to
 * twips; the draw methods then paint, endPage moves on, and finishDocument ends the painter before
 * finishDevice completes the output. Any step that fails raises the printer error. The font last
 * set and the glyphs already shaped are kept for the length of a document, as they belong to its
 * device.
 */
#include "platform/print/PaintPrinter.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>
#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPainterPath>
#include <QtGui/QPdfWriter>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include "platform/print/PaperBins.h"
#include "platform/vb/Error.h"
#include "platform/vb/SafeFile.h"

namespace print {

namespace {

[[noreturn]] void printerError(const QString& device)
{
    throw vb::Error(ErrPrinter, QStringLiteral("Printer error"), device);
}

QMarginsF mmToTwips(const QMarginsF& mm)
{
    return QMarginsF(TwipsFromMm(mm.left()), TwipsFromMm(mm.top()), TwipsFromMm(mm.right()),
                     TwipsFromMm(mm.bottom()));
}

}  // namespace

// ---- painting -----------------------------------------------------------

PaintPrinter::PaintPrinter() = default;
PaintPrinter::~PaintPrinter() = default;

// The paper's code decides the size when it is a known one; otherwise a custom size is made from
// the paper's measures in twips. 1440 twips are one inch, 25.4 mm.
QPageLayout PaintPrinter::pageLayout() const
{
    const QSizeF paper = paperTw();
    const QPageSize size =
        PageSizeOfCode(PaperSize())
            .value_or(QPageSize(QSizeF(MmFromTwips(paper.width()), MmFromTwips(paper.height())),
                                QPageSize::Millimeter));
    const QMarginsF m = marginsTw();
    const QMarginsF mm(MmFromTwips(m.left()), MmFromTwips(m.top()), MmFromTwips(m.right()),
                       MmFromTwips(m.bottom()));
    return QPageLayout(size,
                       Orientation() == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait, mm,
                       QPageLayout::Millimeter);
}

void PaintPrinter::startDocument()
{
    m_device = beginDevice();
    // Kept so that endPage can tell whether the setup has changed since.
    m_layoutInUse = pageLayout();
    // A painter begun anew has lost its font, and glyphs shaped for the earlier device do not fit
    // this one.
    m_fontSet.reset();
    m_glyphes.clear();
    if (!m_device || !m_painter.begin(m_device)) {
        m_device = nullptr;
        abortDevice();
        printerError(DeviceName());
    }
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                             QPainter::SmoothPixmapTransform);
    // Logical units are twips from the corner of the printable area.
    m_painter.scale(m_device->logicalDpiX() / 1440.0, m_device->logicalDpiY() / 1440.0);
}

void PaintPrinter::drawText(const QPointF& topLeft, const QString& text)
{
    const QFontMetricsF& fm = metrics();
    if (!FontTransparent())
        m_painter.fillRect(QRectF(topLeft, QSizeF(advance(text), fm.height())), Qt::white);
    // The painter makes a font of its device at every setFont: only a change of font is given.
    if (!m_fontSet || *m_fontSet != currentFont()) {
        m_painter.setFont(currentFont());
        m_fontSet = currentFont();
    }
    m_painter.setPen(ColorFromLong(ForeColor()));
    // Callers give the top left corner, the painter wants the baseline: the ascent is the
    // difference.
    const QPointF base(topLeft.x(), topLeft.y() + fm.ascent());
    // A text drawn before in this font is drawn from its glyphs, shaped once:
    // at the same places, as the painter puts a text's start on its grid of
    // 1/64 and adds the advances of its glyphs.
    if (const QGlyphRun* run = glyphes(text)) {
        // Cuts x down to the 1/64 grid: 100.3 becomes 6419 / 64 = 100.296875. The run's positions
        // include its baseline within the layout line, so that height is taken off to put the
        // baseline on base.y().
        const QPointF debut(std::trunc(base.x() * 64) / 64, base.y());
        m_painter.drawGlyphRun(debut - QPointF(0, run->positions().value(0).y()), *run);
        return;
    }
    m_painter.drawText(base, text);
}

// Gives the shaped glyphs of a text in the current font, or null when it is to be drawn as a text.
// The pointer leads into the cache and holds only until the next call, which may clear or move
// entries. drawText must have set the painter's font before, as the shaping uses it.
const QGlyphRun* PaintPrinter::glyphes(const QString& text)
{
    const QFont& f = currentFont();
    if (f.underline() || f.strikeOut() || text.isEmpty())
        return nullptr;
    // Fonts are kept in order of use, the current one last, so a run of texts in one font costs a
    // single comparison.
    if (m_glyphes.empty() || m_glyphes.back().first != f) {
        auto it =
            std::find_if(m_glyphes.begin(), m_glyphes.end(), [&f](const auto& p) { return p.first == f; });
        if (it == m_glyphes.end()) {
            constexpr size_t kPolicesGardees = 16;
            // The first font is the one unused for longest.
            if (m_glyphes.size() >= kPolicesGardees)
                m_glyphes.erase(m_glyphes.begin());
            m_glyphes.emplace_back(f, QHash<QString, Glyphes>());
        } else {
            // Moves the font found to the end and keeps the others in order: A B C D with B found
            // becomes A C D B.
            std::rotate(it, it + 1, m_glyphes.end());
        }
    }
    QHash<QString, Glyphes>& cache = m_glyphes.back().second;
    auto it = cache.find(text);
    // A text met once is drawn as a text: shaping it apart would cost more.
    if (it == cache.end()) {
        constexpr qsizetype kTextesGardes = 50000;
        if (cache.size() >= kTextesGardes)
            cache.clear();
        // The empty entry marks the first meeting; the second one shapes the text.
        cache.insert(text, Glyphes());
        return nullptr;
    }
    if (!it->faites) {
        // Set whatever comes of the shaping: a text that does not give exactly one run keeps an
        // empty one and is not shaped again.
        it->faites = true;
        QTextLayout l(text, m_painter.font(), m_device);
        l.beginLayout();
        l.createLine();
        l.endLayout();
        // A text in one run of one font only; others are drawn as texts.
        const QList<QGlyphRun> runs = l.glyphRuns();
        if (runs.size() == 1)
            it->run = runs.front();
    }
    return it->run.isEmpty() ? nullptr : &it->run;
}

void PaintPrinter::drawLine(const QPointF& a, const QPointF& b, int32_t color)
{
    m_painter.setPen(penFor(color));
    m_painter.drawLine(a, b);
}

void PaintPrinter::drawBox(const QRectF& r, int32_t color, bool filled)
{
    m_painter.setPen(penFor(color));
    // A filled box takes the line's colour inside, any other the current fill style. The brush is
    // put back to none so that it does not reach later shapes.
    m_painter.setBrush(filled ? QBrush(ColorFromLong(color)) : fillBrush());
    m_painter.drawRect(r);
    m_painter.setBrush(Qt::NoBrush);
}

void PaintPrinter::drawCircle(const CircleShape& shape, int32_t color)
{
    m_painter.setPen(penFor(color));
    // An open arc has no inside to fill.
    const bool closed = !shape.arc || shape.startRadius || shape.endRadius;
    m_painter.setBrush(closed ? fillBrush() : QBrush(Qt::NoBrush));
    m_painter.drawPath(shape.path());
    m_painter.setBrush(Qt::NoBrush);
}

void PaintPrinter::drawPicture(const QImage& picture, const QRectF& target)
{
    m_painter.drawImage(target, picture);
}

void PaintPrinter::endPage()
{
    // A new orientation or paper takes effect on the next page.
    const QPageLayout layout = pageLayout();
    // If the device refuses the layout, m_layoutInUse stays as it was and the change is tried
    // again at the next page. This has to come before newPage(), which starts the page with it.
    if (!layout.isEquivalentTo(m_layoutInUse) && m_device->setPageLayout(layout))
        m_layoutInUse = layout;
    if (!m_device->newPage())
        printerError(DeviceName());
}

void PaintPrinter::finishDocument()
{
    // The painter ends first: the device's output is complete only then, and finishDevice may free
    // the device.
    const bool ended = m_painter.end();
    m_device = nullptr;
    if (!ended) {
        abortDevice();
        printerError(DeviceName());
    }
    finishDevice();
}

void PaintPrinter::abortDocument()
{
    // PdfPrinter's abortDevice ends the painter itself before freeing its writer, hence the test
    // that follows.
    abortDevice();
    if (m_painter.isActive())
        m_painter.end();
    m_device = nullptr;
}

// Called from the derived destructors, while their printer or buffer still exists. An exception
// leaving a destructor would end the program, so an error here is dropped and the painter merely
// ended.
void PaintPrinter::closeOnDestruction() noexcept
{
    try {
        EndDoc();
    } catch (...) {
        if (m_painter.isActive())
            m_painter.end();
    }
}

// ---- printer of the system ------------------------------------------------

SystemPrinter::SystemPrinter(const QString& deviceName) : m_name(deviceName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(deviceName);
    // Without a printer of that name m_printer stays null, and checkUsable raises the error.
    if (deviceName.isEmpty() || info.isNull())
        return;
    m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    m_printer->setFullPage(false);
    const QPageLayout l = m_printer->pageLayout();
    const QSizeF mm = l.pageSize().size(QPageSize::Millimeter);
    // Whole twips: A4, 210 by 297 mm, gives 11906 by 16838.
    setPaper(QSizeF(std::round(TwipsFromMm(mm.width())), std::round(TwipsFromMm(mm.height()))),
             PaperCodeOf(l.pageSize()));
    SetCopies(std::max(1, m_printer->copyCount()));
    SetColorMode(m_printer->colorMode() == QPrinter::GrayScale ? vbPRCMMonochrome : vbPRCMColor);
    // The automatic mode has no counterpart here and counts as simplex.
    switch (m_printer->duplex()) {
    case QPrinter::DuplexLongSide:
        SetDuplex(vbPRDPLongEdge);
        break;
    case QPrinter::DuplexShortSide:
        SetDuplex(vbPRDPShortEdge);
        break;
    default:
        SetDuplex(vbPRDPSimplex);
        break;
    }
    // Calls applySetup, which also reads the printable area.
    SetOrientation(l.orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait);
}

SystemPrinter::~SystemPrinter()
{
    closeOnDestruction();
}

// Asked of the system by name at each call; empty when there is no such printer.
QString SystemPrinter::DriverName() const
{
    return m_printer ? QPrinterInfo::printerInfo(m_name).makeAndModel() : QString();
}

QString SystemPrinter::Port() const
{
    return m_printer ? QPrinterInfo::printerInfo(m_name).location() : QString();
}

void SystemPrinter::checkUsable() const
{
    if (!m_printer)
        printerError(m_name.isEmpty() ? QStringLiteral("Printer") : m_name);
}

void SystemPrinter::pageSetupChanged()
{
    // While a document is being painted the change waits for endPage, which applies it between two
    // pages.
    if (m_printer && !m_painter.isActive())
        applySetup();
}

// The page and the printable area: the device's own margins are the part it
// cannot print.
void SystemPrinter::applySetup()
{
    const QSizeF paper = paperTw();
    m_printer->setPageSize(
        PageSizeOfCode(PaperSize())
            .value_or(QPageSize(QSizeF(MmFromTwips(paper.width()), MmFromTwips(paper.height())),
                                QPageSize::Millimeter)));
    m_printer->setPageOrientation(Orientation() == vbPRORLandscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
    // Read after size and orientation are set, as the smallest margins depend on both. The margins
    // are then read back from the printer, so the program works with those it really took.
    const QPageLayout l = m_printer->pageLayout();
    m_printer->setPageMargins(l.minimumMargins(), l.units());
    setMargins(mmToTwips(m_printer->pageLayout().margins(QPageLayout::Millimeter)));
}

QPagedPaintDevice* SystemPrinter::beginDevice()
{
    // All settings are given before the painter begins, since a printer at work no longer takes
    // most of them.
    applySetup();
    m_printer->setCopyCount(Copies());
    m_printer->setColorMode(ColorMode() == vbPRCMMonochrome ? QPrinter::GrayScale : QPrinter::Color);
    m_printer->setDuplex(Duplex() == vbPRDPLongEdge    ? QPrinter::DuplexLongSide
                         : Duplex() == vbPRDPShortEdge ? QPrinter::DuplexShortSide
                                                       : QPrinter::DuplexNone);
    // A bin code missing from the table leaves the printer's own paper source.
    for (const PaperBinCode& b : kPaperBins)
        if (b.code == PaperBin())
            m_printer->setPaperSource(b.source);
    m_printer->setDocName(QCoreApplication::applicationName());
    return m_printer.get();
}

void SystemPrinter::abortDevice()
{
    if (m_printer)
        m_printer->abort();
}

// ---- PDF file ---------------------------------------------------------------

PdfPrinter::PdfPrinter(const QString& path, const QMarginsF& unprintableTw, FileChooser chooser)
    : m_path(path), m_chooser(std::move(chooser))
{
    SetPaperSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? vbPRPSLetter
                                                                                    : vbPRPSA4);
    setMargins(unprintableTw);
}

PdfPrinter::~PdfPrinter()
{
    closeOnDestruction();
}

QPagedPaintDevice* PdfPrinter::beginDevice()
{
    // The document is built in memory, so the file is untouched until finishDevice writes it.
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_buffer.get());
    // With 1440 dots to the inch the scale of startDocument is 1: one dot is one twip.
    m_writer->setResolution(1440);
    m_writer->setCreator(QCoreApplication::applicationName());
    m_writer->setPageLayout(pageLayout());
    return m_writer.get();
}

void PdfPrinter::finishDevice()
{
    // The bytes are held apart before the buffer goes. The writer is freed ahead of the buffer it
    // writes to.
    const QByteArray bytes = m_buffer->data();
    m_writer.reset();
    m_buffer.reset();
    // A file an earlier document (or another program) wrote is not replaced unasked.
    if (!m_mayReplace && m_chooser && QFileInfo::exists(m_path)) {
        const QString path = m_chooser(m_path);
        // No path chosen: the document is dropped without an error.
        if (path.isEmpty())
            return;
        m_path = path;
    }
    // The whole document or nothing in the file's place; a full disk is said so, with the file.
    vb::WriteWholeFile(m_path, bytes);
    // A permission to replace serves for one document; the next one asks again.
    m_mayReplace = false;
}

void PdfPrinter::abortDevice()
{
    // A painter must end before its device is destroyed.
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    m_buffer.reset();
}

}  // namespace print
