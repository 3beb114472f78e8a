#pragma once
// The back ends that paint: a printer of the system and a PDF file. Both
// paint in twips through a scaled painter, so a printout is laid out the same
// on paper and in a PDF.
#include <QtCore/QHash>
#include <QtGui/QGlyphRun>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <functional>
#include <memory>
#include <optional>

#include "platform/print/Printer.h"

class QBuffer;
class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace print {

class PaintPrinter : public Printer {
protected:
    PaintPrinter();
    ~PaintPrinter() override;

    // The page as the printer's settings give it.
    QPageLayout pageLayout() const;
    // The device that receives the document about to start, set up.
    virtual QPagedPaintDevice* beginDevice() = 0;
    // After the painter has ended: send the document, or drop it.
    virtual void finishDevice() = 0;
    virtual void abortDevice() = 0;

    void startDocument() override;
    void drawText(const QPointF& topLeft, const QString& text) override;
    void drawLine(const QPointF& a, const QPointF& b, int32_t color) override;
    void drawBox(const QRectF& r, int32_t color, bool filled) override;
    void drawCircle(const CircleShape& shape, int32_t color) override;
    void drawPicture(const QImage& picture, const QRectF& target) override;
    void endPage() override;
    void finishDocument() override;
    void abortDocument() override;

    // A document left open when the printer goes is sent.
    void closeOnDestruction() noexcept;

    QPainter m_painter;

private:
    QPagedPaintDevice* m_device = nullptr;
    QPageLayout m_layoutInUse;
    std::optional<QFont> m_fontSet;  // the painter's font
    // The glyphs of a text drawn before in the current font, shaped once;
    // nullptr for a text to draw as such.
    const QGlyphRun* glyphes(const QString& text);
    struct Glyphes {
        bool faites = false;
        QGlyphRun run;
    };
    // By font, the most recent last.
    std::vector<std::pair<QFont, QHash<QString, Glyphes>>> m_glyphes;
};

// A printer of the system by its device name. With a name that no installed
// printer has, every use raises ErrPrinter.
class SystemPrinter final : public PaintPrinter {
public:
    explicit SystemPrinter(const QString& deviceName);
    ~SystemPrinter() override;

    QString DeviceName() const override { return m_name; }
    QString DriverName() const override;
    QString Port() const override;

protected:
    void checkUsable() const override;
    void pageSetupChanged() override;
    QPagedPaintDevice* beginDevice() override;
    void finishDevice() override {}
    void abortDevice() override;

private:
    void applySetup();
    QString m_name;
    std::unique_ptr<QPrinter> m_printer;
};

// Each document goes to one PDF file, written when the document ends (a
// dropped document leaves the file as it was). The whole page is printable
// unless margins are given. The first document may replace the file chosen
// with the printer; a later one whose file exists asks the chooser where to
// go: the file it answers (the same to replace it) becomes the printer's, an
// empty answer drops the document. Without a chooser, every document replaces.
class PdfPrinter final : public PaintPrinter {
public:
    using FileChooser = std::function<QString(const QString& path)>;
    explicit PdfPrinter(const QString& path, const QMarginsF& unprintableTw = {}, FileChooser chooser = {});
    ~PdfPrinter() override;

    QString DeviceName() const override { return QStringLiteral("PDF"); }
    QString DriverName() const override { return QStringLiteral("PDF"); }
    QString OutputFile() const override { return m_path; }

protected:
    QPagedPaintDevice* beginDevice() override;
    void finishDevice() override;
    void abortDevice() override;

private:
    QString m_path;
    FileChooser m_chooser;
    bool m_mayReplace = true;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
};

}  // namespace print
