#pragma once
// The printer object of the original run time: coordinates in twips from the
// top-left corner of the printable area, a current position that Print and
// Line move, fonts by their original names, and documents opened by the first
// output and sent by EndDoc. The back ends (a system printer, a PDF file, a
// recorder for tests) only draw what this class has placed.
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPageSize>
#include <QtGui/QPen>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QFontMetricsF;
class QImage;
class QPainterPath;

namespace print {

// Error raised by every use of a printer that cannot print.
inline constexpr long ErrPrinter = 482;

// Orientation.
inline constexpr int vbPRORPortrait = 1;
inline constexpr int vbPRORLandscape = 2;
// Paper sizes (device-mode codes); others are kept as given.
inline constexpr int vbPRPSLetter = 1;
inline constexpr int vbPRPSLegal = 5;
inline constexpr int vbPRPSA3 = 8;
inline constexpr int vbPRPSA4 = 9;
inline constexpr int vbPRPSA5 = 11;
inline constexpr int vbPRPSUser = 256;
// Colour mode.
inline constexpr int vbPRCMMonochrome = 1;
inline constexpr int vbPRCMColor = 2;
// Duplex, as the device mode takes it: 1 one-sided, 2 flipped on the long
// edge, 3 flipped on the short edge.
inline constexpr int vbPRDPSimplex = 1;
inline constexpr int vbPRDPLongEdge = 2;
inline constexpr int vbPRDPShortEdge = 3;

// Twips per unit of DrawWidth: one dot of a 600-dpi printer, whatever the
// device, so that a printout looks the same on paper and in a PDF.
inline constexpr double kTwipsPerDot = 2.4;

// Colours are the original's 0x00BBGGRR longs.
constexpr int32_t RGB(int r, int g, int b)
{
    return (r & 255) | (g & 255) << 8 | (b & 255) << 16;
}
QColor ColorFromLong(int32_t bgr);
int32_t LongFromColor(const QColor& c);

// How Print ends: a line end, ';' (stay after the text), ',' (next print zone).
enum class End { Line, Stay, Zone };
// Line as a plain line, a box ("B") or a filled box ("BF").
enum class Box { None, Outline, Filled };

// Colour argument left out: the printer's ForeColor.
inline constexpr int32_t kForeColor = -1;

// An ellipse or an arc of Circle, in twips of the printable area.
struct CircleShape {
    QPointF centre;
    double rx = 0, ry = 0;
    bool arc = false;                             // false: the whole ellipse
    double start = 0, end = 0;                    // radians, counter-clockwise from the right, 0..2π
    bool startRadius = false, endRadius = false;  // a radius drawn to that end (a pie)
    // Outline as a path in the printer's coordinates.
    QPainterPath path() const;
};

class Printer {
public:
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // ---- device --------------------------------------------------------
    virtual QString DeviceName() const = 0;
    virtual QString DriverName() const = 0;
    virtual QString Port() const { return {}; }
    // The PDF file documents go to; empty for a printer.
    virtual QString OutputFile() const { return {}; }
    // False when every use would raise ErrPrinter (no such printer).
    bool Ready() const;

    // ---- page set-up; a change takes effect from the next page ---------
    int Orientation() const { return m_orientation; }
    void SetOrientation(int orientation);
    int PaperSize() const { return m_paperSize; }
    void SetPaperSize(int code);
    int Copies() const { return m_copies; }
    void SetCopies(int n);
    int ColorMode() const { return m_colorMode; }
    void SetColorMode(int mode);
    int Duplex() const { return m_duplex; }
    void SetDuplex(int duplex);
    int PaperBin() const { return m_paperBin; }
    void SetPaperBin(int bin);
    int PrintQuality() const { return m_printQuality; }
    void SetPrintQuality(int quality);
    bool TrackDefault() const { return m_trackDefault; }
    void SetTrackDefault(bool track) { m_trackDefault = track; }

    // Page size in twips, in the current orientation.
    double Width() const;
    double Height() const;
    // Printable area in twips: the extent of the coordinate system.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Back to the default coordinate system (twips, origin at the printable
    // area's corner), which is the only one here.
    void Scale() {}
    // Page of the open document, 1 when none is open.
    int Page() const { return m_page; }
    bool DocumentOpen() const { return m_docOpen; }

    // ---- position and drawing state -------------------------------------
    double CurrentX() const { return m_x; }
    void SetCurrentX(double x) { m_x = x; }
    double CurrentY() const { return m_y; }
    void SetCurrentY(double y) { m_y = y; }

    QString FontName() const { return m_fontName; }
    void SetFontName(const QString& name);
    double FontSize() const { return m_fontSize; }
    void SetFontSize(double points);
    bool FontBold() const { return m_bold; }
    void SetFontBold(bool on);
    bool FontItalic() const { return m_italic; }
    void SetFontItalic(bool on);
    bool FontUnderline() const { return m_underline; }
    void SetFontUnderline(bool on);
    bool FontStrikethru() const { return m_strikethru; }
    void SetFontStrikethru(bool on);
    // False: the text cell is painted white behind the text.
    bool FontTransparent() const { return m_transparent; }
    void SetFontTransparent(bool on) { m_transparent = on; }

    int DrawWidth() const { return m_drawWidth; }
    void SetDrawWidth(int dots);
    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside solid.
    int DrawStyle() const { return m_drawStyle; }
    void SetDrawStyle(int style);
    int32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(int32_t bgr) { m_foreColor = bgr; }
    int32_t FillColor() const { return m_fillColor; }
    void SetFillColor(int32_t bgr) { m_fillColor = bgr; }
    // 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal,
    // 5 downward diagonal, 6 cross, 7 diagonal cross.
    int FillStyle() const { return m_fillStyle; }
    void SetFillStyle(int style);

    // ---- output ----------------------------------------------------------
    // Prints text at the current position, top of the text at CurrentY.
    // Line ends inside the text start a new line at x = 0. A line that would
    // pass the bottom of the printable area goes to a new page first.
    void Print(const QString& text = {}, End end = End::Line);
    // Extent of a text in the current font; the height counts its lines.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // A line, a box or a filled box; the current position moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, int32_t color = kForeColor, Box box = Box::None);
    // The same from the current position.
    void LineTo(double x2, double y2, int32_t color = kForeColor, Box box = Box::None);
    // Circle, ellipse (aspect = height / width) or arc; angles in radians,
    // a negative angle also draws the radius to that end. The current
    // position moves to the centre.
    void Circle(double x, double y, double radius, int32_t color = kForeColor,
                double start = std::numeric_limits<double>::quiet_NaN(),
                double end = std::numeric_limits<double>::quiet_NaN(), double aspect = 1.0);
    // Draws a picture stretched into the rectangle; without a size, at the
    // picture's own size (its resolution, else 15 twips per pixel).
    void PaintPicture(const QImage& picture, double x, double y, double width = -1, double height = -1);

    // Ends the page and starts the next one at position (0, 0).
    void NewPage();
    // Ends the document and sends it; nothing happens when none is open.
    void EndDoc();
    // Drops the open document: nothing of it is printed.
    void KillDoc();

    // The font as drawn: the family the original name maps to, its size in
    // twips (pixels of the twips coordinate system).
    QFont qFont() const;

protected:
    Printer();

    // Page of the back end: paper in twips (portrait), unprintable margins in
    // twips of the page as oriented.
    void setPaper(const QSizeF& portraitTw, int paperCode);
    void setMargins(const QMarginsF& tw) { m_margins = tw; }
    QSizeF paperTw() const { return m_paper; }
    QMarginsF marginsTw() const { return m_margins; }

    // Raises ErrPrinter when the device cannot print.
    virtual void checkUsable() const {}
    // The orientation or the paper changed.
    virtual void pageSetupChanged() {}

    // Back-end hooks, called with the document open; positions in twips of
    // the printable area.
    virtual void startDocument() = 0;
    virtual void drawText(const QPointF& topLeft, const QString& text) = 0;
    virtual void drawLine(const QPointF& a, const QPointF& b, int32_t color) = 0;
    virtual void drawBox(const QRectF& r, int32_t color, bool filled) = 0;
    virtual void drawCircle(const CircleShape& shape, int32_t color) = 0;
    virtual void drawPicture(const QImage& picture, const QRectF& target) = 0;
    virtual void endPage() = 0;
    virtual void finishDocument() = 0;
    virtual void abortDocument() = 0;

    // What the hooks draw with.
    QPen penFor(int32_t color) const;
    QBrush fillBrush() const;  // the fill style's brush, Qt::NoBrush when transparent
    const QFontMetricsF& metrics() const;
    const QFont& currentFont() const;
    // The advance of one line of text in the current font (measured once a
    // document for each font and text).
    double advance(const QString& line) const;

private:
    // A font of the document: the font drawn, its metrics and the advances of
    // the texts measured in it.
    struct FontUsed;
    FontUsed& fontUsed() const;
    void openDocument();
    void fontChanged();
    void newLine();

    int m_orientation = vbPRORPortrait;
    int m_paperSize = vbPRPSA4;
    int m_copies = 1;
    int m_colorMode = vbPRCMColor;
    int m_duplex = vbPRDPSimplex;
    int m_paperBin = 0;
    int m_printQuality = 0;
    bool m_trackDefault = true;
    QSizeF m_paper{11906, 16838};
    QMarginsF m_margins;

    bool m_docOpen = false;
    int m_page = 1;
    double m_x = 0, m_y = 0;
    QString m_fontName = QStringLiteral("Arial");
    double m_fontSize = 10;
    bool m_bold = false, m_italic = false, m_underline = false, m_strikethru = false;
    bool m_transparent = true;
    int m_drawWidth = 1;
    int m_drawStyle = 0;
    int32_t m_foreColor = 0;
    int32_t m_fillColor = 0;
    int m_fillStyle = 1;
    // The fonts of the document so far, the current one first found again
    // when the settings come back to it.
    mutable std::vector<std::unique_ptr<FontUsed>> m_fonts;
    mutable FontUsed* m_fontUsed = nullptr;
};

// ---- the program's printer -----------------------------------------------
// The current printer; at first use the system's default printer (one that
// raises ErrPrinter on use when none is installed).
Printer& CurrentPrinter();
// Makes p the current printer; nullptr goes back to the default at next use.
void SetPrinter(std::unique_ptr<Printer> p);
// Device names of the installed printers.
QStringList InstalledPrinters();

// Paper size codes of the device mode and Qt's page sizes; nullopt for a
// code Qt does not know, vbPRPSUser for a size without a code.
std::optional<QPageSize> PageSizeOfCode(int code);
int PaperCodeOf(const QPageSize& size);
// Twips of a length in millimetres, and back.
constexpr double TwipsFromMm(double mm)
{
    return mm * 1440.0 / 25.4;
}
constexpr double MmFromTwips(double tw)
{
    return tw * 25.4 / 1440.0;
}

}  // namespace print
