#include "app/MiseEnPage.h"

#include <QtCore/QString>

#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/Setting.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

Rec_MiseEnPage gMiseEnPage;

namespace {

// Width of the printable area the columns were designed for.
constexpr double kLargeurModele = 13300;

// The leading number of a setting, as a 16-bit integer.
int16_t entier(const QString& texte)
{
    return vb::CInt(vb::Val(texte));
}

int16_t somme(int16_t a, int16_t b)
{
    return vb::CInt(static_cast<double>(a) + b);
}

}  // namespace

void Init_Imprimante()
{
    print::Printer& imprimante = print::CurrentPrinter();
    Rec_MiseEnPage& m = gMiseEnPage;

    m.Haut = entier(Setting_Get(gSetting, QStringLiteral("PrinterTop"), QStringLiteral("630")));
    m.Gauche = entier(Setting_Get(gSetting, QStringLiteral("PrinterLeft"), QStringLiteral("630")));

    const QString largeur =
        Setting_Get(gSetting, QStringLiteral("PrinterWidth"), QString::number(vb::CLng(imprimante.Width())));
    m.Droite = somme(m.Gauche, entier(largeur));
    if (!vb::IsNumeric(largeur))
        throw vb::Error(vb::ErrTypeMismatch, QStringLiteral("Type mismatch"),
                        QStringLiteral("Init_Imprimante"));
    m.Echelle = static_cast<float>(vb::Val(largeur) / kLargeurModele);

    const QString hauteur = Setting_Get(gSetting, QStringLiteral("PrinterHeight"),
                                        QString::number(vb::CLng(imprimante.Height())));
    m.Bas = somme(m.Haut, entier(hauteur));

    // Across a landscape page the columns share the page's height; the
    // printouts exchange the margins themselves.
    if (imprimante.Width() > imprimante.Height())
        m.Echelle = static_cast<float>(vb::CInt(static_cast<double>(m.Bas) - m.Haut) / kLargeurModele);

    const double e = m.Echelle;
    auto largeurDe = [e](double modele) { return vb::CInt(modele * e); };
    auto position = [e, &m](double modele) { return vb::CInt(modele * e + m.Gauche); };

    m.LargPays = largeurDe(1000);
    m.LargTer = largeurDe(1100);
    m.LargCat = largeurDe(1500);
    m.LargApp = largeurDe(1860);
    m.LargCru = largeurDe(3510);
    m.LargCnt = largeurDe(1020);
    m.LargMil = largeurDe(690);
    m.PosEmpl = position(10680);
    m.LargEmpl = largeurDe(1050);
    m.PosQte = position(11730);
    m.LargQte = largeurDe(570);
    m.PosPrix = position(12300);
    m.LargPrix = largeurDe(1000);

    m.PosFiche0 = position(300);
    m.PosFiche1 = position(3210);
    m.LargFiche1 = largeurDe(720);
    m.PosFiche2 = position(3930);
    m.LargFiche2 = largeurDe(720);
    m.PosFiche3 = position(4650);
    m.LargFiche3 = largeurDe(1000);
    m.PosFiche4 = position(5650);
    m.LargFiche4 = largeurDe(1500);
    m.PosFiche5 = position(7150);
    m.LargFiche5 = largeurDe(4260);
}

void ChoixImprimante(QWidget* frm)
{
    print::Printer& courante = print::CurrentPrinter();
    print::PrintDialog dialogue;
    dialogue.printerName = courante.DeviceName();
    dialogue.driverName = courante.DriverName();
    dialogue.port = courante.Port();
    dialogue.outputFile = courante.OutputFile();
    dialogue.orientation = courante.Orientation();
    dialogue.paperSize = courante.PaperSize();
    dialogue.copies = courante.Copies();
    dialogue.colorMode = courante.ColorMode();
    dialogue.duplex = courante.Duplex();
    dialogue.paperBin = courante.PaperBin();
    dialogue.printQuality = courante.PrintQuality();
    // The program keeps the printer chosen here even when the system's
    // default printer changes.
    courante.SetTrackDefault(false);

    try {
        if (!dialogue.Show(frm))
            return;
    } catch (const std::exception&) {
        const QString section = strFormTrt;
        const QString texte = Lire_Lang(QStringLiteral("Mvadu10054mes")) + QStringLiteral("\r\n") +
                              Lire_Lang(QStringLiteral("Mvadu10056mes"));
        strFormTrt = section;
        ui::MsgBox(texte, ui::vbInformation);
        return;
    }

    if (!dialogue.outputFile.isEmpty()) {
        // Printing to a file: the documents go to the PDF file chosen.
        if (dialogue.outputFile != courante.OutputFile())
            print::SetPrinter(std::make_unique<print::PdfPrinter>(dialogue.outputFile));
    } else {
        const QString choisi = dialogue.printerName.toUpper();
        if (choisi != courante.DeviceName().toUpper()) {
            for (const QString& nom : print::InstalledPrinters())
                if (nom.toUpper() == choisi)
                    print::SetPrinter(std::make_unique<print::SystemPrinter>(nom));
        }
    }

    print::Printer& p = print::CurrentPrinter();
    p.SetTrackDefault(false);
    p.SetCopies(dialogue.copies);
    p.SetOrientation(dialogue.orientation);
    p.SetColorMode(dialogue.colorMode);
    p.SetDuplex(dialogue.duplex);
    p.SetPaperBin(dialogue.paperBin);
    p.SetPaperSize(dialogue.paperSize);
    p.SetPrintQuality(dialogue.printQuality);
}

bool ImprimantePrete(QWidget* frm)
{
    if (print::CurrentPrinter().Ready())
        return true;
    const QString section = strFormTrt;
    const QString texte = Lire_Lang(QStringLiteral("Mvadu10058mes"));
    strFormTrt = section;
    AffMessage(texte, ui::vbExclamation);
    ChoixImprimante(frm);
    return print::CurrentPrinter().Ready();
}
