/*
 * Turns each drawing call into a Drawn record, stamped with the page and the printer's settings at
 * that moment. The records gather in m_open, which startDocument resets and endPage credits with
 * one more page. Finishing or aborting moves it to the end of m_done and leaves an empty document
 * open.
 */
#include "platform/print/RecordingPrinter.h"

#include <QtGui/QImage>

namespace print {

// Page 0 takes the texts of the whole document; a page without text gives an empty list.
QStringList RecordedDocument::texts(int page) const
{
    QStringList out;
    for (const Drawn& d : items)
        if (d.kind == Drawn::Text && (page == 0 || d.page == page))
            out.append(d.text);
    return out;
}

RecordingPrinter::RecordingPrinter(const QSizeF& paperTw, const QMarginsF& unprintableTw)
{
    setPaper(paperTw,
             PaperCodeOf(QPageSize(QSizeF(MmFromTwips(paperTw.width()), MmFromTwips(paperTw.height())),
                                   QPageSize::Millimeter)));
    setMargins(unprintableTw);
}

void RecordingPrinter::startDocument()
{
    m_open = RecordedDocument();
    // The first page counts from the start and endPage adds to it: two calls leave pages at 3.
    m_open.pages = 1;
}

Drawn RecordingPrinter::shape(Drawn::Kind kind, int32_t color) const
{
    Drawn d;
    d.kind = kind;
    d.page = Page();
    d.color = color;
    d.drawWidth = DrawWidth();
    d.drawStyle = DrawStyle();
    d.fillColor = FillColor();
    // Fill style 1 is the transparent one. Lines and pictures clear this flag afterwards.
    d.filled = FillStyle() != 1;
    return d;
}

void RecordingPrinter::drawText(const QPointF& topLeft, const QString& text)
{
    Drawn d;
    d.kind = Drawn::Text;
    d.page = Page();
    d.x = topLeft.x();
    d.y = topLeft.y();
    d.text = text;
    d.fontName = FontName();
    d.fontSize = FontSize();
    d.bold = FontBold();
    d.italic = FontItalic();
    d.underline = FontUnderline();
    d.strikethru = FontStrikethru();
    d.color = ForeColor();
    m_open.items.push_back(d);
}

void RecordingPrinter::drawLine(const QPointF& a, const QPointF& b, int32_t color)
{
    Drawn d = shape(Drawn::Line, color);
    d.x = a.x();
    d.y = a.y();
    d.x2 = b.x();
    d.y2 = b.y();
    d.filled = false;
    m_open.items.push_back(d);
}

void RecordingPrinter::drawBox(const QRectF& r, int32_t color, bool filled)
{
    Drawn d = shape(Drawn::Box, color);
    d.x = r.left();
    d.y = r.top();
    d.x2 = r.right();
    d.y2 = r.bottom();
    // A filled box takes its own colour whatever the fill style; otherwise the fill set by shape()
    // stands.
    if (filled) {
        d.filled = true;
        d.fillColor = color;
    }
    m_open.items.push_back(d);
}

void RecordingPrinter::drawCircle(const CircleShape& s, int32_t color)
{
    Drawn d = shape(Drawn::Circle, color);
    d.x = s.centre.x();
    d.y = s.centre.y();
    d.x2 = s.rx;
    d.y2 = s.ry;
    d.arc = s.arc;
    d.start = s.start;
    d.end = s.end;
    // An arc with neither radius is an open curve, so it has no fill; one radius is enough to keep
    // the fill style's answer.
    if (s.arc && !s.startRadius && !s.endRadius)
        d.filled = false;
    m_open.items.push_back(d);
}

void RecordingPrinter::drawPicture(const QImage& picture, const QRectF& target)
{
    Drawn d = shape(Drawn::Picture, 0);
    d.x = target.left();
    d.y = target.top();
    d.x2 = target.right();
    d.y2 = target.bottom();
    d.filled = false;
    d.pictureSize = picture.size();
    m_open.items.push_back(d);
}

void RecordingPrinter::endPage()
{
    ++m_open.pages;
}

void RecordingPrinter::finishDocument()
{
    m_done.push_back(std::move(m_open));
    m_open = RecordedDocument();
}

void RecordingPrinter::abortDocument()
{
    // Set before the move, so that the flag travels into m_done.
    m_open.killed = true;
    m_done.push_back(std::move(m_open));
    m_open = RecordedDocument();
}

}  // namespace print
