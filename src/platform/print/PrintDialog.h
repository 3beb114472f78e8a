#pragma once
// The platform's printer set-up dialog: which printer (or a PDF file), the
// page and the copies. Shown through the modal runner as the window
// "PrintDialog".
#include <QtCore/QString>

#include "platform/print/Printer.h"

class QWidget;

namespace print {

inline constexpr char kPrintDialogName[] = "PrintDialog";

struct PrintDialog {
    QString printerName;
    QString driverName;
    QString port;
    QString outputFile;  // the PDF file chosen instead of a printer; empty for a printer
    int orientation = vbPRORPortrait;
    int paperSize = vbPRPSA4;
    int copies = 1;
    int colorMode = vbPRCMColor;
    int duplex = vbPRDPSimplex;
    int paperBin = 0;
    int printQuality = 0;

    // Modal over parent, prefilled from the fields; true when the user
    // confirmed, the fields then holding the choice. With no printer
    // installed it proposes a PDF file (DefaultPdfFile when none is given).
    bool Show(QWidget* parent);
};

// The PDF file proposed when there is no printer: the program's name in the
// user's documents folder.
QString DefaultPdfFile();

}  // namespace print
