/*
 * Calibrates the printed area of the page. ImprimerMire prints a test page with four sets of lines
 * lettered A to Z, one near each edge, and the user picks a letter for each in the four lists.
 * EnregistrerCalibrage turns the letters and the page size into margins through CalibrageDe, saves
 * both letters and margins as settings and updates gMiseEnPage. Form_Load shows the saved letters
 * again the next time.
 */
#include "reports/FvaduD.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/MiseEnPage.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"

using ui::SetGeometryTw;

namespace {
constexpr int kLargeurFvaduD = 9030;
constexpr int kHauteurFvaduD = 4215;

// Exceptions other than vb::Error leave v null and get the general printer message, as does
// ErrPrinter. The null test must stay first, since v->number is read right after it. Other vb
// errors show their number and description.
void MessageImprimante(const std::exception& e)
{
    const auto* v = dynamic_cast<const vb::Error*>(&e);
    if (!v || v->number == print::ErrPrinter)
        AffMessage(Lire_Lang(QStringLiteral("FvaduD1312mes")));
    else
        AffMessage(QString::number(v->number) + u' ' + v->description);
}
}  // namespace

FvaduD::FvaduD(QWidget* parent) : FenetreEtat(QStringLiteral("FvaduD"), QStringLiteral("D"), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    creeControles();
    TailleParDoubleClic();
}

void FvaduD::creeControles()
{
    auto liste = [this](const char* nom, int l, int t) {
        auto* c = ui::NouveauControle<QComboBox>(this, nom, l, t, 795, 360);
        // Not editable, so a list can only give one of its letters or, with nothing selected, an
        // empty text.
        c->setEditable(false);
        return c;
    };
    Impr = Bouton("Impr", 210, 240, 2715);
    Label6 = Etiquette("Label6", 2970, 210, 5685, 465, Qt::AlignCenter);
    Label6->setFont(ui::Police(QStringLiteral("Tahoma"), 18, true, true));
    Label6->setStyleSheet(QStringLiteral("color: red"));
    Label7 = Etiquette("Label7", 0, 840, 8715, 315, Qt::AlignCenter);
    Label1 = Etiquette("Label1", 450, 1275, 1395, 285, Qt::AlignRight);
    QFont gras = ui::Police(QStringLiteral("Tahoma"), 11.25, true);
    gras.setUnderline(true);
    Label1->setFont(gras);
    Label2 = Etiquette("Label2", 1980, 1320, 1245, 225, Qt::AlignRight);
    Lst1 = liste("Lst1", 3270, 1260);
    Label3 = Etiquette("Label3", 4500, 1320, 1395, 225, Qt::AlignRight);
    Lst2 = liste("Lst2", 5940, 1260);
    Label4 = Etiquette("Label4", 2100, 2070, 1125, 225, Qt::AlignRight);
    Lst3 = liste("Lst3", 3270, 2010);
    Label5 = Etiquette("Label5", 4500, 2070, 1395, 225, Qt::AlignRight);
    Label5->setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    Lst4 = liste("Lst4", 5940, 2010);
    OK = Bouton("OK", 4200, 3060, 1935);
    OK->setDefault(true);
    setBoutonDefaut(OK);
    Fermer = Bouton("Fermer", 6690, 3060, 1935);
    setBoutonAnnuler(Fermer);
    connect(Impr, &QPushButton::clicked, this, &FvaduD::ImprimerMire);
    connect(OK, &QPushButton::clicked, this, &FvaduD::OK_Click);
    connect(Fermer, &QPushButton::clicked, this, &FvaduD::Fermer_Click);
}

void FvaduD::Form_Load()
{
    // The report window's page, where the calibration is told.
    setHelpContextID(1013);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    const std::pair<QWidget*, const char*> textes[] = {
        {Impr, "0432btn"},   {Label6, "0434tit"}, {Label7, "0436lab"}, {Label1, "0438lab"}, {Label2, "0440lab"},
        {Label3, "0442lab"}, {Label4, "0444lab"}, {Label5, "0446lab"}, {OK, "0150btn"},     {Fermer, "0302btn"},
    };
    for (const auto& [c, cle] : textes) {
        if (auto* b = qobject_cast<QPushButton*>(c))
            b->setText(Lire_Lang(QLatin1String(cle)));
        else if (auto* l = qobject_cast<QLabel*>(c))
            l->setText(Lire_Lang(QLatin1String(cle)));
    }
    if (gInfoBulles) {
        Impr->setToolTip(Lire_Lang(QStringLiteral("1016tip")));
        OK->setToolTip(Lire_Lang(QStringLiteral("0914tip")));
        Fermer->setToolTip(Lire_Lang(QStringLiteral("0906tip")));
        for (QComboBox* l : {Lst1, Lst2, Lst3, Lst4})
            l->setToolTip(Lire_Lang(QStringLiteral("1018tip")));
    }
    ui::SetWindowSizeTw(this, kLargeurFvaduD, kHauteurFvaduD);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Fermer, Impr, Label1, Label2, Label3, Label4, Label5, Label6,
                                                      Label7, Lst1, Lst2, Lst3, Lst4, OK})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvaduD, kHauteurFvaduD);
    ChargeGeometrie(kHauteurFvaduD, kLargeurFvaduD);

    // Each list takes back its own letter (the keys keep their historical pairing).
    const std::pair<QComboBox*, const char*> lettres[] = {
        {Lst1, "Print_TopX"}, {Lst2, "Print_LeftX"}, {Lst3, "Print_WidthX"}, {Lst4, "Print_HeightX"}};
    for (const auto& [l, cle] : lettres) {
        // Emptied first, so that a second load does not add the alphabet twice.
        l->clear();
        for (char c = 'A'; c <= 'Z'; ++c)
            l->addItem(QString(QLatin1Char(c)));
        const QString v = Setting_Get(gSetting, QLatin1String(cle), QStringLiteral("H"));
        // The match is exact and case-sensitive: "C" selects index 2, while "c" or an unknown text
        // gives -1 and leaves the list without a selection. EnregistrerCalibrage then refuses to
        // save until a letter is picked.
        l->setCurrentIndex(v.isEmpty() ? -1 : l->findText(v, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    try {
        // Set before any measuring: the test page and the calibration both read the width and
        // height of the current printer. A failure is only reported, and the window stays usable.
        print::CurrentPrinter().SetOrientation(print::vbPRORPortrait);
    } catch (const std::exception& e) {
        MessageImprimante(e);
    }
}

// Draws 26 lines along each edge, 90 units apart. Each line starts 210 units further along than
// the one before, which staggers the letters so that they stay readable. Changing a step or an
// offset here changes what a letter stands for, so CalibrageDe has to agree with it.
void FvaduD::ImprimerMire()
{
    if (!ImprimantePrete(this))
        return;
    try {
        print::Printer& p = print::CurrentPrinter();
        const int W = int(std::lround(p.Width()));
        const int H = int(std::lround(p.Height()));
        const int Hh = int(std::lround(H / 2.0));
        p.SetDrawWidth(1);
        p.SetFontSize(8);
        // Measured after the font size is set, because the size of the letter depends on it. Both
        // values place the letters beside the line ends below.
        const int hA = int(std::lround(p.TextHeight(QStringLiteral("A"))));
        const int wA = int(std::lround(p.TextWidth(QStringLiteral("A"))));
        // Print writes at the current position, so both coordinates are set before each letter.
        auto lettre = [&p](int k, int x, int y) {
            p.SetCurrentX(x);
            p.SetCurrentY(y);
            p.Print(QString(QLatin1Char(char('A' + k))));
        };
        // Top edge, going down: line C (k = 2) starts at x = 420, y = 180 and runs to the right
        // edge, with its letter 30 units higher.
        for (int k = 0; k < 26; ++k) {
            p.Line(210 * k, 90 * k, W, 90 * k);
            lettre(k, 210 * k, 90 * k - 30);
        }
        // Left edge, going right: line C stands at x = 180 and starts at y = 900 + 420 = 1320. All
        // these lines end at the same height, and each letter sits just above its start.
        for (int k = 0; k < 26; ++k) {
            p.Line(90 * k, 900 + 210 * k, 90 * k, 900 + Hh);
            lettre(k, 90 * k, 900 + 210 * k - hA);
        }
        // Right edge, going left from the full width. The letter is moved left by its own width so
        // that it ends at its line instead of running past it, which matters most for A at the
        // very edge.
        for (int k = 0; k < 26; ++k) {
            p.Line(W - 90 * k, 3000 + 210 * k, W - 90 * k, 3000 + Hh);
            lettre(k, W - 90 * k - wA, 3000 + 210 * k - hA);
        }
        // Bottom edge, going up from 960 units above the page end: line C is at H - 960 - 180 = H
        // - 1140.
        for (int k = 0; k < 26; ++k) {
            p.Line(210 * k, H - 960 - 90 * k, W, H - 960 - 90 * k);
            p.SetCurrentX(210 * k);
            p.SetCurrentY(H - 960 - 90 * k - hA);
            // Stops as soon as the printer has moved on to a second page, so the remaining letters
            // are not printed there. The test comes between placing and printing, which is why
            // lettre is not used here.
            if (p.Page() > 1)
                break;
            p.Print(QString(QLatin1Char(char('A' + k))));
        }
        p.EndDoc();
    } catch (const std::exception& e) {
        AbandonImpression(e);
    }
}

// Returns true only when everything was saved. The page size and all four letters are checked
// before the first Setting_Save, so a refusal leaves the earlier calibration whole.
bool FvaduD::EnregistrerCalibrage()
{
    double W = 0, H = 0;
    // The printer reference lives only inside the try block, so the two sizes are copied out for
    // the calculation below.
    try {
        print::Printer& p = print::CurrentPrinter();
        H = p.Height();
        W = p.Width();
    } catch (const std::exception&) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduD1312mes")));
        return false;
    }
    int k[4];
    QComboBox* listes[4] = {Lst1, Lst2, Lst3, Lst4};
    for (int i = 0; i < 4; ++i) {
        const QString t = vb::Trim(listes[i]->currentText());
        // The length test comes first so that t[0] is not read from an empty text, which is what a
        // list without a selection gives.
        if (t.size() != 1 || t[0] < u'A' || t[0] > u'Z') {
            ui::Beep();
            listes[i]->setFocus();
            return false;
        }
        // Rank of the letter, 0 for A to 25 for Z, the same k that numbers the lines in
        // ImprimerMire.
        k[i] = t[0].unicode() - 'A';
    }
    // The ranks go in the order top, left, width, height, matching Lst1 to Lst4; swapping two
    // lists would swap two margins.
    const Calibrage c = CalibrageDe(W, H, k[0], k[1], k[2], k[3]);
    // Each side is saved twice: the computed measure, and the letter it came from, which Form_Load
    // needs to select the list entry again.
    Setting_Save(gSetting, QStringLiteral("PrinterTop"), QString::number(c.haut));
    Setting_Save(gSetting, QStringLiteral("Print_TopX"), Lst1->currentText());
    Setting_Save(gSetting, QStringLiteral("PrinterLeft"), QString::number(c.gauche));
    Setting_Save(gSetting, QStringLiteral("Print_LeftX"), Lst2->currentText());
    Setting_Save(gSetting, QStringLiteral("PrinterWidth"), QString::number(c.largeur));
    Setting_Save(gSetting, QStringLiteral("Print_WidthX"), Lst3->currentText());
    Setting_Save(gSetting, QStringLiteral("PrinterHeight"), QString::number(c.hauteur));
    Setting_Save(gSetting, QStringLiteral("Print_HeightX"), Lst4->currentText());
    gMiseEnPage.Haut = int16_t(c.haut);
    gMiseEnPage.Gauche = int16_t(c.gauche);
    // The layout holds right and bottom edges, while the calibration gives width and height, so
    // the origin is added: left 180 and width 11000 give a right edge of 11180. The fields take
    // 16-bit values, at most 32767.
    gMiseEnPage.Droite = int16_t(c.gauche + c.largeur);
    gMiseEnPage.Bas = int16_t(c.haut + c.hauteur);
    // Rs is used only while the settings recordset is open; the requery lets it see the values
    // just saved.
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
    return true;
}

void FvaduD::OK_Click()
{
    // After a refusal the window stays open, with the focus on the list to complete if a letter
    // was missing.
    if (EnregistrerCalibrage())
        Unload();
}

void FvaduD::Fermer_Click()
{
    Unload();
}

bool FvaduD::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void OuvrirFvaduD(QWidget* parent)
{
    OuvreEtat<FvaduD>(parent);
}
