/*
 * Prefills a QPrinter from the dialog's fields, lets the platform's dialog edit it, and copies the
 * result back. The QPrinter serves only to carry settings: nothing is painted on it. The fields
 * are written after the user has accepted, so a cancelled dialog leaves them as they were. The
 * paper bin and the paper size go through the code tables in both directions.
 */
#include "platform/print/PrintDialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>

#include "platform/print/PaperBins.h"
#include "platform/ui/Modal.h"

namespace print {

QString DefaultPdfFile()
{
    QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unknown or not yet created; the home folder then takes its
    // place, so that the proposed path lies in a folder that can be written to.
    if (dossier.isEmpty() || !QDir(dossier).exists())
        dossier = QDir::homePath();
    QString nom = QCoreApplication::applicationName();
    if (nom.isEmpty())
        nom = QStringLiteral("document");
    return QDir(dossier).filePath(nom + QStringLiteral(".pdf"));
}

bool PrintDialog::Show(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const QStringList installees = InstalledPrinters();
    // An installed printer wins over an output file. A name that is no longer installed falls
    // through: to a PDF when a file is given or no printer exists, else to the printer QPrinter
    // starts with.
    if (!printerName.isEmpty() && installees.contains(printerName)) {
        printer.setPrinterName(printerName);
    } else if (!outputFile.isEmpty() || installees.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(outputFile.isEmpty() ? DefaultPdfFile() : outputFile);
    }
    printer.setPageOrientation(orientation == vbPRORLandscape ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    // A code without a Qt page size leaves the size the printer already has.
    if (auto size = PageSizeOfCode(paperSize))
        printer.setPageSize(*size);
    printer.setCopyCount(std::max(1, copies));
    printer.setColorMode(colorMode == vbPRCMMonochrome ? QPrinter::GrayScale : QPrinter::Color);
    printer.setDuplex(duplex == vbPRDPLongEdge    ? QPrinter::DuplexLongSide
                      : duplex == vbPRDPShortEdge ? QPrinter::DuplexShortSide
                                                  : QPrinter::DuplexNone);
    for (const PaperBinCode& b : kPaperBins)
        if (b.code == paperBin)
            printer.setPaperSource(b.source);
    // Read back after the prefill, so that the comparison below sees only what the dialog changed.
    const QPrinter::PaperSource binBefore = printer.paperSource();

    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QLatin1String(kPrintDialogName));
    // A set-up dialog: no page range, no selection.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    ui::ShowModal(&dialog);
    if (dialog.result() != QDialog::Accepted)
        return false;

    // One of printerName and outputFile is cleared on each path, since a filled printerName would
    // take precedence at the next Show.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        printerName.clear();
        outputFile = printer.outputFileName();
    } else {
        printerName = printer.printerName();
        outputFile.clear();
    }
    orientation =
        printer.pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape : vbPRORPortrait;
    paperSize = PaperCodeOf(printer.pageLayout().pageSize());
    copies = std::max(1, printer.copyCount());
    colorMode = printer.colorMode() == QPrinter::GrayScale ? vbPRCMMonochrome : vbPRCMColor;
    // A file has no sides: the setting stays for the printer chosen later.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        switch (printer.duplex()) {
        case QPrinter::DuplexLongSide:
        case QPrinter::DuplexAuto:
            duplex = vbPRDPLongEdge;
            break;
        case QPrinter::DuplexShortSide:
            duplex = vbPRDPShortEdge;
            break;
        default:
            duplex = vbPRDPSimplex;
            break;
        }
    }
    // An untouched bin keeps its code, even one the table lacks: 0 stays 0 instead of becoming the
    // code of whatever source the printer reported.
    if (printer.paperSource() != binBefore)
        for (const PaperBinCode& b : kPaperBins)
            if (b.source == printer.paperSource())
                paperBin = b.code;
    return true;
}

}  // namespace print
