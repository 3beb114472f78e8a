/*
 * Shows and prints three summaries side by side, taken from the global lists gRecapCat, gRecapMil
 * and gRecapApp, which must be filled before the window loads. Loading turns each entry with a
 * non-zero count into one fixed-pitch row. Printing computes landscape column positions, then
 * writes a header, the rows and a closing frame page by page. It takes the labels from the rows on
 * screen but the numbers from the global lists again. Those lists must therefore keep the same
 * entries in the same order while the window is open, and both passes must skip the same ones.
 */
#include "reports/Fvadu50.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <algorithm>
#include <cmath>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "app/MiseEnPage.h"
#include "app/SousTitre.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Recap.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"

using ui::SetGeometryTw;

namespace {
// Design size in twips, the space in which the control positions of creeControles are given.
constexpr int kLargeurFvadu50 = 12120;
constexpr int kHauteurFvadu50 = 7050;

// Right-aligns by padding on the left: "1,234" with n = 7 gets two leading blanks. A text of n
// characters or more comes back whole, so a very large number pushes its row out of line rather
// than losing digits.
QString AGauche(const QString& t, int n)
{
    return t.size() >= n ? t : QString(n - t.size(), u' ') + t;
}

// A number setting of the calibration; a missing, unreadable or non-positive size takes its default.
int Reglage(const char* cle, int defaut, bool taille)
{
    // With taille set, zero or a negative value gives the default, since a page cannot have such a
    // width or height. Margins are read without it and may be zero.
    const int v = ReglageImprimante(cle, int16_t(defaut));
    return taille && v <= 0 ? defaut : v;
}
// The rows line up only whole: the fixed-pitch font shrinks until the widest
// row fits (beside the scroll bar of a long list), before the resizing takes
// the font's size.
void AjustePolice(QListWidget* l)
{
    QFont f = l->font();
    const int interieur = l->width() - 2 * l->frameWidth() - 6;
    // The need for a scroll bar is judged once, at the starting font size, with 2 pixels allowed
    // per row beyond the line spacing. The shrinking below does not revisit it.
    const bool defile = l->count() * (QFontMetrics(f).lineSpacing() + 2) > l->height() - 2 * l->frameWidth();
    const int place = interieur - (defile ? l->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    auto largeur = [l](const QFont& police) {
        const QFontMetrics fm(police);
        int w = 0;
        for (int i = 0; i < l->count(); ++i)
            w = std::max(w, fm.horizontalAdvance(l->item(i)->text()));
        return w;
    };
    // Quarter-point steps down to a floor of 6 points: from 9 points that is at most 12 steps. At
    // the floor the loop stops even if a row is still too wide.
    while (largeur(f) > place && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.25);
    l->setFont(f);
}

// The owner of the report as the caption names them, read in the session's
// language at each opening; none without an owner.
QString LegendeProprietaire()
{
    if (gCliId == 0)
        return {};
    return TitreProprietaire(gClient);
}

}  // namespace

Fvadu50::Fvadu50(QWidget* parent) : FenetreEtat(QStringLiteral("Fvadu50"), QString(), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    creeControles();
    TailleParDoubleClic();
}

void Fvadu50::creeControles()
{
    // Only puts the parent first. Positions are relative to that parent, so the labels and lists
    // inside a frame count from the frame's corner.
    auto etiquette = [this](QWidget* parent, const char* nom, int l, int t, int w, int h, Qt::Alignment a) {
        return Etiquette(nom, l, t, w, h, a, parent);
    };
    Label1 = etiquette(this, "Label1", 45, 0, 11775, 285, Qt::AlignCenter);
    auto cadre = [this](const char* nom, int l, int w) {
        auto* c = ui::NouveauControle<QGroupBox>(this, nom, l, 330, w, 5475);
        return c;
    };
    // The fixed-pitch font is what makes the blank-padded columns of Form_Load line up; a
    // proportional font would break them. Each list is 90 twips narrower than its frame.
    auto liste = [](QWidget* parent, const char* nom, int w) {
        auto* l = ui::NouveauControle<QListWidget>(parent, nom, 30, 450, w, 4980);
        l->setFont(ui::Police(QStringLiteral("Courier New"), 9));
        return l;
    };
    Frame1 = cadre("Frame1", 0, 3825);
    List1 = liste(Frame1, "List1", 3735);
    Label3 = etiquette(Frame1, "Label3", 1080, 240, 1085, 225, Qt::AlignRight);
    Label4 = etiquette(Frame1, "Label4", 2460, 240, 975, 225, Qt::AlignRight);
    Frame2 = cadre("Frame2", 3840, 3105);
    List2 = liste(Frame2, "List2", 3015);
    Label5 = etiquette(Frame2, "Label5", 330, 240, 1085, 225, Qt::AlignRight);
    Label6 = etiquette(Frame2, "Label6", 1680, 240, 975, 225, Qt::AlignRight);
    Frame3 = cadre("Frame3", 6960, 4935);
    List3 = liste(Frame3, "List3", 4845);
    Label7 = etiquette(Frame3, "Label7", 2190, 240, 1085, 225, Qt::AlignRight);
    Label8 = etiquette(Frame3, "Label8", 3600, 240, 975, 225, Qt::AlignRight);
    Label2 = etiquette(this, "Label2", 120, 6030, 6825, 225, Qt::AlignLeft);
    auto bouton = [this](const char* nom, int l) { return Bouton(nom, l, 5970, 1605); };
    Impr = bouton("Impr", 8580);
    Fermer = bouton("Fermer", 10230);
    setBoutonAnnuler(Fermer);
    connect(Impr, &QPushButton::clicked, this, &Fvadu50::ImprimerRecap);
    connect(Fermer, &QPushButton::clicked, this, &Fvadu50::Fermer_Click);
}

void Fvadu50::Form_Load()
{
    setHelpContextID(1290);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    // This caption is also the centred second line of each printed page, so a change here changes
    // the printout. The last section of the amount's format shows a zero total as a blank.
    Label1->setText(LegendeProprietaire() + QStringLiteral("     ") + Lire_Lang(QStringLiteral("0482tit")) +
                    DeuxPoints() + u' ' + Lire_Lang(QStringLiteral("0068tit")) + u's' + DeuxPoints() + u' ' +
                    vb::Format(qint64(gTotalBout), QStringLiteral("##,###,##0")) + QStringLiteral(", ") +
                    Lire_Lang(QStringLiteral("0290tit")) + DeuxPoints() + u' ' +
                    vb::Format(gTotalValeur, QStringLiteral("###,###,##0.00;;\\ ")) + SuffixeDevise());
    Frame1->setTitle(Lire_Lang(QStringLiteral("1582tit")));
    Frame2->setTitle(Lire_Lang(QStringLiteral("1584tit")));
    Frame3->setTitle(Lire_Lang(QStringLiteral("1586tit")));
    for (QLabel* l : {Label3, Label5, Label7})
        l->setText(Lire_Lang(QStringLiteral("0072tit")));
    for (QLabel* l : {Label4, Label6, Label8})
        l->setText(Lire_Lang(QStringLiteral("0492tit")));
    Impr->setText(Lire_Lang(QStringLiteral("0544btn")));
    Fermer->setText(Lire_Lang(QStringLiteral("0090btn")));
    Fermer->setToolTip(Lire_Lang(QStringLiteral("0906tip")));

    struct Liste {
        std::vector<Rec_Recap>* recap;
        QListWidget* liste;
        int largeur;
    };
    // The last figure is the label's width in characters. ImprimerRecap cuts the labels back out
    // of the rows with the same 12, 5 and 23, so both places must change together.
    for (const Liste& l : {Liste{&gRecapCat, List1, 12}, Liste{&gRecapMil, List2, 5}, Liste{&gRecapApp, List3, 23}}) {
        l.liste->clear();
        // Entry 0 is not shown; the rows start at index 1, and an empty list simply gives no row.
        for (size_t i = 1; i < l.recap->size(); ++i) {
            Rec_Recap& r = (*l.recap)[i];
            if (r.Nb == 0)
                continue;
            // r is a reference, so the label is blanked in gRecapMil itself and not just in the
            // row shown.
            if (l.recap == &gRecapMil && r.Lib.trimmed() == u".")
                r.Lib = QString();
            // The label is padded to 32 characters, then cut to its width, so short and long ones
            // both end at the same column. A row of the first list is 12 + 7 + 1 + 12 = 32
            // characters.
            l.liste->addItem(vb::Left(vb::Fixed(r.Lib.str(), 32), l.largeur) +
                             AGauche(vb::Format(qint64(r.Nb), QStringLiteral("###,##0")), 7) + u' ' +
                             AGauche(vb::Format(r.Mnt, QStringLiteral("##,###,##0.00;;\\ ")), 12));
        }
        // Measures the rows, so it has to come after the list is filled.
        AjustePolice(l.liste);
    }
    // The controls are registered while the window has its design size, and the stored geometry is
    // loaded after that. ChargeGeometrie takes the height first, unlike the calls around it.
    ui::SetWindowSizeTw(this, kLargeurFvadu50, kHauteurFvadu50);
    m_ControlPos.Init(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Frame1, Frame2, Frame3, List1, List2, List3, Label3,
                                                      Label4, Label5, Label6, Label7, Label8, Label2, Impr, Fermer})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvadu50, kHauteurFvadu50);
    ChargeGeometrie(kHauteurFvadu50, kLargeurFvadu50);

    // Also printed under the last row by ImprimerRecap.
    Label2->setText(vb::Format(qint64(gNbSansPrix), QStringLiteral("###,##0")) + u' ' +
                    Lire_Lang(CompteAuSingulier(gNbSansPrix) ? QStringLiteral("1578lab") : QStringLiteral("0640lab")) +
                    u'.');
}

bool Fvadu50::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void Fvadu50::Fermer_Click()
{
    Unload();
}

void Fvadu50::LireMarges()
{
    const int haut = Reglage("PrinterTop", 630, false);
    const int gauche = Reglage("PrinterLeft", 630, false);
    const int largeur = Reglage("PrinterWidth", 10635, true);
    const int hauteur = Reglage("PrinterHeight", 16200, true);
    // The portrait calibration turned to landscape.
    Marges& m = m_marges;
    // Portrait top becomes the left margin and portrait height the width. With the defaults,
    // gauche = 630, droite = 630 + 16200 = 16830, haut = 630 and bas = 630 + 10635 = 11265.
    m.gauche = haut;
    m.droite = haut + hauteur;
    m.haut = gauche;
    m.bas = gauche + largeur;
    // Stretches a layout drawn 14820 twips wide to the page. With the defaults s = 16830 / 15450,
    // about 1.089, so catQte = 630 + 2820 * s, about 3702. The scale is also left in the global
    // gMiseEnPage.
    const float s = float(m.droite) / float(m.gauche + 14820);
    gMiseEnPage.Echelle = s;
    auto pos = [&](double x) { return int(std::lround(m.gauche + x * s)); };
    // The X positions are left edges where labels start; the Qte and Mnt positions are right edges
    // that numbers end on.
    m.catX = m.gauche + 30;
    m.catQte = pos(2820);
    m.catMnt = pos(4650);
    m.milX = pos(4860);
    m.milQte = pos(6510);
    m.milMnt = pos(8340);
    m.appX = pos(8550);
    m.appQte = pos(12810);
    m.appMnt = pos(14640);
}

// Prints the top of a page and returns in y0 the height of the title band, which FinPage needs to
// draw this page's frame. It counts the page, overwrites the global gTitreEtat and leaves bold off
// for the rows.
void Fvadu50::EnteteRecap(int& y0)
{
    print::Printer& p = print::CurrentPrinter();
    const Marges& m = m_marges;
    p.SetFontBold(true);
    ++m_page;
    gTitreEtat = vb::Trim(TitreSelection()) + QStringLiteral("   ") + gClient.Prénom.trimmed() + u' ' +
                 gClient.Nom.trimmed();
    p.SetFontSize(11);
    p.SetCurrentX(m.gauche);
    p.SetCurrentY(m.haut);
    p.Print(gTitreEtat, print::End::Stay);
    p.SetCurrentX(m.droite - 1020);
    p.Print(Lire_Lang(QStringLiteral("0402tit")) + u' ' + vb::Format(qint64(m_page), QStringLiteral("###")));
    p.SetCurrentY(p.CurrentY() + 60);
    p.SetCurrentX(m.gauche + (m.droite - m.gauche - p.TextWidth(Label1->text())) / 2);
    p.Print(Label1->text());
    y0 = int(std::lround(p.CurrentY()));
    BandeTitres(p, m.gauche, m.droite, y0);
    // Ends the text at bord. The width is measured in the font in force, so the font must be set
    // before the call.
    auto droite = [&p](const QString& t, int bord) {
        p.SetCurrentX(bord - p.TextWidth(t));
        p.Print(t, print::End::Stay);
    };
    const QString qte = Lire_Lang(QStringLiteral("0072tit"));
    const QString mnt = Lire_Lang(QStringLiteral("0492tit"));
    p.SetCurrentY(y0 + 300);
    p.SetCurrentX(m.catX);
    p.Print(Lire_Lang(QStringLiteral("1582tit")), print::End::Stay);
    droite(qte, m.catQte);
    droite(mnt, m.catMnt);
    p.SetCurrentX(m.milX);
    // In French the printed title differs from the one over the list on screen, which uses 1584tit
    // in every language.
    p.Print(Lire_Lang(gLangue == u"French" ? QStringLiteral("0362tit") : QStringLiteral("1584tit")), print::End::Stay);
    droite(qte, m.milQte);
    droite(mnt, m.milMnt);
    p.SetCurrentX(m.appX);
    p.Print(Lire_Lang(QStringLiteral("1586tit")), print::End::Stay);
    droite(qte, m.appQte);
    droite(mnt, m.appMnt);
    // Ends the line that the titles above kept open with End::Stay.
    p.Print();
    p.SetCurrentY(p.CurrentY() + 60);
    p.SetFontBold(false);
}

// Draws the frame of the page just filled. Its height is known only once the rows are printed, so
// this must run before NewPage or EndDoc, with the y0 of the same page.
void Fvadu50::FinPage(int y0)
{
    print::Printer& p = print::CurrentPrinter();
    const Marges& m = m_marges;
    const int y1 = int(std::lround(p.CurrentY() + 30));
    // The outer edges and the two separators, each 30 twips left of the next block's labels.
    for (int x : {m.gauche, m.milX - 30, m.appX - 30, m.droite})
        p.Line(x, y0 + 240, x, y1, print::RGB(0, 0, 0));
    p.Line(m.gauche, y1, m.droite, y1, print::RGB(0, 0, 0));
}

void Fvadu50::ImprimerRecap()
{
    if (!ImprimantePrete(this))
        return;
    // Disabled before events are processed, so that a second click cannot start another printout
    // inside this one.
    Impr->setEnabled(false);
    QCoreApplication::processEvents();
    gSourisAvant = int16_t(ui::MousePointer());
    ui::SetMousePointer(13);
    print::Printer& p = print::CurrentPrinter();
    const MiseEnPageGardee miseEnPage(p);
    try {
        LireMarges();
        p.SetOrientation(print::vbPRORLandscape);
        // The frame stays inside the printable area.
        Marges& m = m_marges;
        // ScaleWidth and ScaleHeight are read after the orientation is set, as they depend on it.
        // LireMarges computes the margins afresh for each printout, so this limit does not carry
        // over to the next.
        m.droite = std::min<int>(m.droite, int(p.ScaleWidth()));
        m.bas = std::min<int>(m.bas, int(p.ScaleHeight()));
        p.Scale();
        p.SetFontName(QStringLiteral("Times New Roman"));
        p.SetFontSize(11);
        p.SetFontBold(false);
        p.SetDrawWidth(1);
        m_page = 0;
        int y0 = 0;
        EnteteRecap(y0);
        const QListWidget* listes[3] = {List1, List2, List3};
        // The longest list sets the number of printed lines; shorter ones leave their columns
        // blank below their last row.
        const int n = std::max({List1->count(), List2->count(), List3->count()});
        const int xs[3] = {m.catX, m.milX, m.appX};
        const int qs[3] = {m.catQte, m.milQte, m.appQte};
        const int ms[3] = {m.catMnt, m.milMnt, m.appMnt};
        const std::vector<Rec_Recap>* recaps[3] = {&gRecapCat, &gRecapMil, &gRecapApp};
        // The rows of each list, as shown, with their numbers.
        std::vector<const Rec_Recap*> lignes[3];
        // Same filter as Form_Load: from index 1, non-zero counts only. That is what makes
        // lignes[k][i] the entry behind row i of list k. The pointers hold only while the vectors
        // are not resized.
        for (int k = 0; k < 3; ++k)
            for (size_t i = 1; i < recaps[k]->size(); ++i)
                if ((*recaps[k])[i].Nb != 0)
                    lignes[k].push_back(&(*recaps[k])[i]);
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < 3; ++k) {
                if (i >= listes[k]->count() || size_t(i) >= lignes[k].size())
                    continue;
                const int largeur = k == 0 ? 12 : k == 1 ? 5 : 23;
                p.SetCurrentX(xs[k]);
                // Only the label is taken from the row. The numbers are formatted again and placed
                // by measured width, because padding with blanks does not align in the
                // proportional font used here.
                p.Print(listes[k]->item(i)->text().left(largeur), print::End::Stay);
                const QString q = vb::Format(qint64(lignes[k][size_t(i)]->Nb), QStringLiteral("#,###,##0"));
                p.SetCurrentX(qs[k] - p.TextWidth(q));
                p.Print(q, print::End::Stay);
                const QString v = vb::Format(lignes[k][size_t(i)]->Mnt, QStringLiteral("###,###,##0.00;;\\ "));
                p.SetCurrentX(ms[k] - p.TextWidth(v));
                p.Print(v, print::End::Stay);
            }
            p.Print();
            // Tested after the last row too, so the closing line with Label2 still finds room, on
            // a fresh page if need be.
            if (p.CurrentY() > m.bas - p.TextHeight(QStringLiteral("A"))) {
                FinPage(y0);
                p.NewPage();
                EnteteRecap(y0);
            }
        }
        p.SetCurrentY(p.CurrentY() + 30);
        p.SetCurrentX(m.catX);
        p.Print(Label2->text());
        FinPage(y0);
        p.EndDoc();
    } catch (const vb::Error& e) {
        // The job is dropped and the program goes on.
        try {
            p.KillDoc();
        } catch (...) {
        }
        Rapport_Erreur(e, QStringLiteral("Fvadu50"), QStringLiteral("ImprimerRecap"), QString(), QString(),
                       QStringLiteral("TrtErr"), 0, QString());
    } catch (const std::exception& e) {
        try {
            p.KillDoc();
        } catch (...) {
        }
        Rapport_Erreur(e, QStringLiteral("Fvadu50"), QStringLiteral("ImprimerRecap"), QString(), QString(),
                       QStringLiteral("TrtErr"), 0, QString());
    }
    // Reached after a finished printout and after either handler, so the pointer and the button
    // come back in both cases.
    ui::SetMousePointer(gSourisAvant);
    Impr->setEnabled(true);
    QCoreApplication::processEvents();
}

void OuvrirFvadu50(QWidget* parent)
{
    // The window is a local object: it lives until ShowModal returns and is destroyed on leaving.
    // Load comes first so that the lists are filled before the window shows.
    Fvadu50 f(parent);
    f.Load();
    ui::ShowModal(&f);
    f.Unload();
}
