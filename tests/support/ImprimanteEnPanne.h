/*
 * Lets a test break a printout midway through its texts. Other drawing calls are accepted and
 * ignored; the two public members then tell whether the document was finished or dropped.
 */
#pragma once
// A printer that fails after a number of texts, counting the documents it
// was told to drop.
#include <QtCore/QString>

#include "platform/print/Printer.h"
#include "platform/vb/Error.h"

namespace testsupport {

class ImprimanteEnPanne final : public print::Printer {
public:
    explicit ImprimanteEnPanne(int textes = 0) : m_reste(textes) { setPaper(QSizeF(11906, 16838), print::vbPRPSA4); }
    QString DeviceName() const override { return QStringLiteral("Panne"); }
    QString DriverName() const override { return QStringLiteral("Panne"); }
    int abandons = 0;
    bool termine = false;

protected:
    void startDocument() override {}
    void drawText(const QPointF&, const QString&) override
    {
        // With textes at 2, two texts pass (2 to 1, 1 to 0) and the third throws; the default 0
        // refuses the first. The count stays negative, so later texts throw too.
        if (--m_reste < 0)
            throw vb::Error(print::ErrPrinter, QStringLiteral("The printer stopped."), QStringLiteral("Printer"));
    }
    void drawLine(const QPointF&, const QPointF&, int32_t) override {}
    void drawBox(const QRectF&, int32_t, bool) override {}
    void drawCircle(const print::CircleShape&, int32_t) override {}
    void drawPicture(const QImage&, const QRectF&) override {}
    void endPage() override {}
    void finishDocument() override { termine = true; }
    void abortDocument() override { ++abandons; }

private:
    int m_reste;
};

}  // namespace testsupport
