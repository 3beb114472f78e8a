/*
 * Computes the page frame and columns of the printouts, fits texts into them, and carries a
 * printout from the printer's check to a document sent or dropped. Init_Imprimante turns the
 * calibration settings and the current printer's page into gMiseEnPage, and must run again before
 * a new printer or setting counts there. Imprime checks the printer, keeps its page set-up in a
 * MiseEnPageGardee, lets the caller draw, then ends the document or hands the failure to
 * AbandonImpression. ChoixImprimante can replace the current printer object, so a reference taken
 * before it may no longer hold.
 */
#include "app/MiseEnPage.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <algorithm>
#include <cmath>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/Setting.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"

Rec_MiseEnPage gMiseEnPage;

namespace {

// Width of the printable area the columns were designed for.
constexpr double kLargeurModele = 13300;

}  // namespace

QString FichierPdfLibre(const QString& chemin)
{
    const QFileInfo f(chemin);
    // The last suffix alone is split off: "cave.v1.pdf" gives "cave.v1" and ".pdf". A name without
    // a suffix gets no stray dot.
    const QString suffixe = f.suffix().isEmpty() ? QString() : u'.' + f.suffix();
    // "cave (2).pdf" is followed by "cave (3).pdf".
    static const QRegularExpression numero(QStringLiteral(" \\(\\d+\\)$"));
    const QString base = f.completeBaseName().remove(numero);
    // Counting starts at 2 whatever number was removed: from "cave (5).pdf", "cave (2).pdf" is
    // tried first.
    for (int n = 2;; ++n) {
        const QString libre = f.dir().filePath(base + QStringLiteral(" (%1)").arg(n) + suffixe);
        if (!QFileInfo::exists(libre))
            return libre;
    }
}

QString AutreFichierPdf(const QString& chemin)
{
    // strFormTrt is shared state: it is put back once the texts are read, so that the caller finds
    // its own section again.
    const QString section = strFormTrt;
    const QString titre = TitreFenetre(Lire_Lang(QStringLiteral("MVadu19700tit")));
    const QString filtre = Lire_Lang(QStringLiteral("MVadu19701lab"));
    strFormTrt = section;
    QString propose = FichierPdfLibre(chemin);
    for (;;) {
        const QString choisi = ui::GetSaveFileName(titre, propose, filtre);
        if (choisi.isEmpty() || !QFileInfo::exists(choisi))
            return choisi;
        const QString question = Lire_Lang(QStringLiteral("MVadu19702mes"),
                                           {{QStringLiteral("|1"), QFileInfo(choisi).fileName()}});
        strFormTrt = section;
        // No is the default button, so that Enter alone replaces nothing. After No the dialog
        // comes back with the refused name proposed.
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, TitreMessage()) ==
            ui::vbYes)
            return choisi;
        propose = choisi;
    }
}

// With 7 (the letter H) on the four rulers of a page of 11906 by 16838 twips, top and left are
// 630, the right edge 11276 is cut to 11265 and the bottom 15458 to 15450: width 10635, height
// 14820.
Calibrage CalibrageDe(double largeurPage, double hauteurPage, int lettreHaut, int lettreBas, int lettreGauche,
                      int lettreDroite)
{
    const int W = int(std::lround(largeurPage));
    const int H = int(std::lround(hauteurPage));
    // Each edge cut toward zero to a multiple of 15.
    auto coupe = [](int x) { return x - x % 15; };
    const int haut = coupe(90 * lettreHaut);
    const int bas = coupe(H - 750 - 90 * lettreBas);
    const int gauche = coupe(90 * lettreGauche);
    const int droite = coupe(W - 90 * lettreDroite);
    // The edges are cut before they are subtracted, so width and height are multiples of 15 too.
    return {haut, gauche, droite - gauche, bas - haut};
}

int16_t ReglageImprimante(const char* cle, int16_t defaut)
{
    return int16_t(
        Setting_LitEntier(gSetting, QLatin1String(cle), defaut, INT16_MIN, INT16_MAX).value_or(defaut));
}

void Init_Imprimante()
{
    print::Printer& imprimante = print::CurrentPrinter();
    Rec_MiseEnPage& m = gMiseEnPage;

    m.Haut = ReglageImprimante("PrinterTop", 630);
    m.Gauche = ReglageImprimante("PrinterLeft", 630);

    // The page and its printable area as the calibration sees them: portrait.
    const bool paysage = imprimante.Width() > imprimante.Height();
    // A landscape printer gives its sides exchanged; they are swapped back so that one stored
    // calibration serves both orientations. A square page counts as portrait.
    const double largeurPage = paysage ? imprimante.Height() : imprimante.Width();
    const double hauteurPage = paysage ? imprimante.Width() : imprimante.Height();
    const double largeurUtile = paysage ? imprimante.ScaleHeight() : imprimante.ScaleWidth();
    const double hauteurUtile = paysage ? imprimante.ScaleWidth() : imprimante.ScaleHeight();
    constexpr int kLettreH = 'H' - 'A';
    // H is letter 7, and 90 * 7 gives the same 630 as the default top and left margins above.
    const Calibrage defaut = CalibrageDe(largeurPage, hauteurPage, kLettreH, kLettreH, kLettreH, kLettreH);
    // A default is not stored: it belongs to the paper of the moment.
    auto taille = [](const char* cle, int sinon) {
        // A missing setting is answered before the read; a stored "abc", "0" or "-5" falls back to
        // the same default below.
        if (!Setting_Existe(QLatin1String(cle)))
            return double(sinon);
        const QString v = Setting_Get(gSetting, QLatin1String(cle), QString());
        return vb::IsNumeric(v) && vb::Val(v) > 0 ? vb::Val(v) : double(sinon);
    };
    // From 630, a width of 10635 ends at 11265; on a printable width of 11000.7 it would stop at
    // 11000. The floor keeps rounding from passing the printable edge.
    auto limite = [](int16_t debut, double etendue, double utile) {
        return vb::CInt(std::min(static_cast<double>(debut) + etendue, std::floor(utile)));
    };
    m.Droite = limite(m.Gauche, taille("PrinterWidth", defaut.largeur), largeurUtile);
    m.Bas = limite(m.Haut, taille("PrinterHeight", defaut.hauteur), hauteurUtile);

    // Across a landscape page the columns share the page's height; the
    // printouts exchange the margins themselves.
    m.Echelle = paysage ? static_cast<float>((static_cast<double>(m.Bas) - m.Haut) / kLargeurModele)
                        : static_cast<float>((static_cast<double>(m.Droite) - m.Gauche) / kLargeurModele);

    // With edges at 630 and 11265 the scale is 10635 / 13300, about 0.7996: the width 1000 becomes
    // 800, and the position 12300 becomes 10465, left margin included.
    const double e = m.Echelle;
    auto largeurDe = [e](double modele) { return vb::CInt(modele * e); };
    auto position = [e, &m](double modele) { return vb::CInt(modele * e + m.Gauche); };

    // In design twips the widths from LargPays to LargMil add up to 10680, where PosEmpl starts,
    // and PosPrix plus LargPrix ends at 13300. A width changed here moves what follows it, so the
    // positions must be changed with it.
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

    // These columns chain in the same way: 3210 + 720 is 3930, and so on up to 7150 + 4260 =
    // 11410, within the 13300.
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

void BandeTitres(print::Printer& p, int gauche, int droite, int y0)
{
    p.SetDrawWidth(2);
    // Transparent text lets the grey show behind titles printed on the band later; the setting
    // stays on after the call.
    p.SetFontTransparent(true);
    // The fill comes before the rules, or it would cover part of the thick one on its top edge.
    p.Line(gauche, y0 + 240, droite, y0 + 600, print::RGB(192, 192, 192), print::Box::Filled);
    p.SetDrawWidth(3);
    p.Line(gauche, y0 + 240, droite, y0 + 240, print::RGB(0, 0, 0));
    p.SetDrawWidth(1);
    p.Line(gauche, y0 + 615, droite, y0 + 615, print::RGB(0, 0, 0));
}

QString TexteAjuste(print::Printer& p, const QString& texte, double largeur)
{
    // The last step stops at the floor: 6.8 goes to 6.3, then to 6, not 5.8. A font already
    // smaller than that is not enlarged.
    while (p.TextWidth(texte) > largeur && p.FontSize() > kTailleMinImpr)
        p.SetFontSize(std::max(kTailleMinImpr, p.FontSize() - 0.5));
    return TexteCoupe(p, texte, largeur);
}

QString TexteCoupe(const print::Printer& p, const QString& texte, double largeur)
{
    if (p.TextWidth(texte) <= largeur)
        return texte;
    const QString points = QStringLiteral("\u2026");
    QString t = texte;
    // The ellipsis is measured with the text so that both fit. In a column narrower than the
    // ellipsis the loop ends on an empty text and the ellipsis alone is returned. The final trim
    // drops a space left before it.
    while (!t.isEmpty() && p.TextWidth(t + points) > largeur)
        t.chop(1);
    return t.trimmed() + points;
}

void ChoixImprimante(QWidget* frm)
{
    print::Printer& courante = print::CurrentPrinter();
    print::PrintDialog dialogue;
    // The dialog starts from the current printer's settings, because its fields are written back
    // at the end whether the user touched them or not.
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
        ui::MsgBox(texte, ui::vbInformation, TitreMessage());
        return;
    }

    if (!dialogue.outputFile.isEmpty()) {
        // Printing to a file: the documents go to the PDF file chosen, which
        // the first may replace (the dialog asked); the next ones are offered a new name.
        print::SetPrinter(
            std::make_unique<print::PdfPrinter>(dialogue.outputFile, QMarginsF(), AutreFichierPdf));
    } else {
        const QString choisi = dialogue.printerName.toUpper();
        // Names are compared in upper case. The same name keeps the printer object, and so does a
        // name that no installed printer has.
        if (choisi != courante.DeviceName().toUpper()) {
            for (const QString& nom : print::InstalledPrinters())
                if (nom.toUpper() == choisi)
                    print::SetPrinter(std::make_unique<print::SystemPrinter>(nom));
        }
    }

    // Fetched again, because SetPrinter may have destroyed the object that courante refers to; a
    // new printer also needs its own SetTrackDefault.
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

MiseEnPageGardee::MiseEnPageGardee() : MiseEnPageGardee(print::CurrentPrinter()) {}

// m_courante tells the destructor whether the printer could be replaced through SetPrinter
// meanwhile. A printer passed in that is not the current one must outlive this object.
MiseEnPageGardee::MiseEnPageGardee(print::Printer& imprimante)
    : m_imprimante(&imprimante),
      m_courante(&imprimante == &print::CurrentPrinter()),
      m_orientation(imprimante.Orientation()),
      m_papier(imprimante.PaperSize())
{
}

MiseEnPageGardee::~MiseEnPageGardee()
{
    // A printer replaced meanwhile is gone: the new one keeps its set-up.
    if (m_courante && &print::CurrentPrinter() != m_imprimante)
        return;
    // An exception that left a destructor would end the program, so a failure stops here.
    // Orientation and paper are written back just where they changed.
    try {
        if (m_imprimante->Orientation() != m_orientation)
            m_imprimante->SetOrientation(m_orientation);
        if (m_imprimante->PaperSize() != m_papier)
            m_imprimante->SetPaperSize(m_papier);
    } catch (...) {
        // A printer that cannot be set up keeps what it has.
    }
}

void AbandonImpression(const std::exception& e, bool enregistre)
{
    // Two separate tries: a document that cannot be dropped must not keep the user from being told
    // of the failure.
    try {
        print::CurrentPrinter().KillDoc();
    } catch (...) {
    }
    try {
        QString texte = TexteErreurUtilisateur(e);
        if (enregistre)
            texte += QStringLiteral("\r\n") + TexteProgramme(kTexteEnregistreAvantImpression);
        AffMessage(texte, ui::vbExclamation);
    } catch (...) {
    }
}

bool Imprime(QWidget* frm, const std::function<void(print::Printer&)>& corps, bool enregistre)
{
    // Checked before the set-up is kept: the check may let the user replace the printer, and it is
    // the new one's set-up that must be given back.
    if (!ImprimantePrete(frm))
        return false;
    const int souris = ui::MousePointer();
    // Declared outside the try, it is destroyed after the catch block has run: a failed document
    // is dropped before the orientation and paper change back.
    const MiseEnPageGardee miseEnPage;
    try {
        print::Printer& p = print::CurrentPrinter();
        corps(p);
        p.EndDoc();
        return true;
    } catch (const std::exception& e) {
        // Put back on failure, before the message shows; after a success the pointer is as corps
        // left it.
        ui::SetMousePointer(souris);
        AbandonImpression(e, enregistre);
        return false;
    }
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
    // Asked again, since the user may have cancelled the dialog and kept a printer that is not
    // ready.
    return print::CurrentPrinter().Ready();
}
