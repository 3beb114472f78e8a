#pragma once
// The page layout shared by the printouts, and the choice of the printer.
#include <cstdint>
#include <exception>
#include <functional>

class QString;
class QWidget;
namespace print {
class Printer;
}

// Twips of the printer page; the columns are laid out for a printable width
// of 13300 twips and scaled by Echelle.
struct Rec_MiseEnPage {
    // Page frame.
    int16_t Haut = 0;    // top margin
    int16_t Gauche = 0;  // left margin
    int16_t Droite = 0;  // right edge of the printable area
    int16_t Bas = 0;     // bottom edge of the printable area
    float Echelle = 0;   // design twips to page twips
    // Columns of the report list.
    int16_t LargPays = 0;
    int16_t LargTer = 0;
    int16_t LargCat = 0;
    int16_t LargApp = 0;
    int16_t LargCru = 0;
    int16_t LargCnt = 0;
    int16_t LargMil = 0;
    int16_t PosEmpl = 0;
    int16_t LargEmpl = 0;
    int16_t PosQte = 0;
    int16_t LargQte = 0;
    int16_t PosPrix = 0;
    int16_t LargPrix = 0;
    // Columns of the movement table of the cellar-book sheet.
    int16_t PosFiche0 = 0;
    int16_t PosFiche1 = 0;
    int16_t LargFiche1 = 0;
    int16_t PosFiche2 = 0;
    int16_t LargFiche2 = 0;
    int16_t PosFiche3 = 0;
    int16_t LargFiche3 = 0;
    int16_t PosFiche4 = 0;
    int16_t LargFiche4 = 0;
    int16_t PosFiche5 = 0;
    int16_t LargFiche5 = 0;
    // Observation column of the inventory sheet, which lays itself out.
    int16_t LargObs = 0;
    // Right edge and bottom limit of the printout in progress, set by each
    // printout from Droite and Bas.
    int16_t DroiteImpr = 0;
    int16_t BasImpr = 0;
};

extern Rec_MiseEnPage gMiseEnPage;

// Margins the calibration stores, in twips, for the letters (0 for "A") read
// on the four rulers of its test page printed on a portrait page.
struct Calibrage {
    int haut = 0;
    int gauche = 0;
    int largeur = 0;
    int hauteur = 0;
};
Calibrage CalibrageDe(double largeurPage, double hauteurPage, int lettreHaut, int lettreBas, int lettreGauche,
                      int lettreDroite);

// Computes gMiseEnPage from the calibration settings and the current printer.
// A missing width or height, or one that is not a positive number, is the
// calibration's for the letter "H"; the right and bottom limits stay inside
// the printable area (of the portrait page: landscape printouts exchange them).
void Init_Imprimante();
// A calibration setting of the printer, in twips: a stored value that is no
// number or lies beyond 16 bits gives the default (stored when missing).
int16_t ReglageImprimante(const char* cle, int16_t defaut);
// The grey band of the column titles of a printout, from y0 + 240 to y0 + 600,
// between a thick rule at its top and a thin one at y0 + 615.
void BandeTitres(print::Printer& p, int gauche, int droite, int y0);
// The smallest print a text is fitted in.
inline constexpr double kTailleMinImpr = 6;
// The text as it fits in largeur twips: the current font size is lowered, by
// half points down to kTailleMinImpr, until the text fits; a text still too
// wide is cut and ends with an ellipsis. The size found is left set.
QString TexteAjuste(print::Printer& p, const QString& texte, double largeur);
// The text in largeur twips at the current font size: cut, ending with an
// ellipsis, when it is wider.
QString TexteCoupe(const print::Printer& p, const QString& texte, double largeur);

// The printer set-up dialog over frm; a confirmed choice becomes the
// program's printer until it ends.
void ChoixImprimante(QWidget* frm);
// Where a printout goes instead of the PDF file an earlier one wrote: the
// user chooses, a free name beside it proposed ("name (2).pdf"); a file that
// exists is replaced only when he says so. "" when he gives up the printout.
QString AutreFichierPdf(const QString& chemin);
// The first name "name (n).pdf", n from 2, that no file has, beside chemin
// (a name that ends in "(n)" already counts on from it).
QString FichierPdfLibre(const QString& chemin);
// Before printing: with no usable printer, says so and offers the printer
// choice (a PDF file when none is installed); true when one is ready.
bool ImprimantePrete(QWidget* frm);
// The page set-up (orientation and paper) of a printer (the current one) as a
// printout found it, given back when the printout ends, however it ends.
class MiseEnPageGardee {
public:
    MiseEnPageGardee();
    explicit MiseEnPageGardee(print::Printer& imprimante);
    ~MiseEnPageGardee();
    MiseEnPageGardee(const MiseEnPageGardee&) = delete;
    MiseEnPageGardee& operator=(const MiseEnPageGardee&) = delete;

private:
    print::Printer* m_imprimante;
    bool m_courante;
    int m_orientation;
    int m_papier;
};

// A printout that failed: the document begun is dropped and the failure told
// once, in the program's words; enregistre: the command saved its changes
// before printing, and the user is told they stay saved. Never raises.
void AbandonImpression(const std::exception& e, bool enregistre = false);
// A whole printout: the printer checked first (ImprimantePrete), then corps
// draws the document, which goes out at its end. A failure on the way is
// told by AbandonImpression. True when the document went out.
bool Imprime(QWidget* frm, const std::function<void(print::Printer&)>& corps, bool enregistre = false);
