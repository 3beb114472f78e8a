#pragma once
// A printer that keeps what is drawn on it, page by page, so that tests can
// check a printout without paper.
#include <QtCore/QSize>
#include <vector>

#include "platform/print/Printer.h"

namespace print {

struct Drawn {
    enum Kind { Text, Line, Box, Circle, Picture };
    Kind kind = Text;
    int page = 1;
    // Text: top-left corner; Line and Box: the two corners; Circle: centre
    // (x, y) and radii (x2, y2); Picture: the target rectangle's corners.
    double x = 0, y = 0, x2 = 0, y2 = 0;
    QString text;
    QString fontName;
    double fontSize = 0;
    bool bold = false, italic = false, underline = false, strikethru = false;
    int32_t color = 0;  // ForeColor for a text, the colour drawn for a shape
    int drawWidth = 1;
    int drawStyle = 0;
    bool filled = false;  // a "BF" box, or a shape under a fill style other than transparent
    int32_t fillColor = 0;
    bool arc = false;
    double start = 0, end = 0;  // arc angles in radians
    QSize pictureSize;
};

struct RecordedDocument {
    std::vector<Drawn> items;
    int pages = 0;
    bool killed = false;
    // Texts in the order printed; of one page when page > 0.
    QStringList texts(int page = 0) const;
};

class RecordingPrinter final : public Printer {
public:
    // An A4 page whose whole surface is printable, unless told otherwise.
    explicit RecordingPrinter(const QSizeF& paperTw = QSizeF(11906, 16838),
                              const QMarginsF& unprintableTw = {});

    QString DeviceName() const override { return QStringLiteral("Recorder"); }
    QString DriverName() const override { return QStringLiteral("Recorder"); }

    // Documents ended or dropped, in order.
    const std::vector<RecordedDocument>& documents() const { return m_done; }
    // The document being printed (empty when none is open).
    const RecordedDocument& open() const { return m_open; }

protected:
    void startDocument() override;
    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawLine(const QPointF& a, const QPointF& b, int32_t color) override;
    void drawBox(const QRectF& r, int32_t color, bool filled) override;
    void drawCircle(const CircleShape& shape, int32_t color) override;
    void drawPicture(const QImage& picture, const QRectF& target) override;
    void endPage() override;
    void finishDocument() override;
    void abortDocument() override;

private:
    Drawn shape(Drawn::Kind kind, int32_t color) const;
    std::vector<RecordedDocument> m_done;
    RecordedDocument m_open;
};

}  // namespace print
