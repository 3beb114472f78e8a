// The printed cellar-book sheet of the stock line shown by FvaduM.
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/MiseEnPage.h"
#include "base/Saisie.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/ListesMvt.h"
#include "db/access/Mill.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Titre.h"
#include "platform/print/Printer.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "ui/consult/FvaduM.h"

namespace {

QString texteFvaduMImpression(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

QString Majuscule(QString t)
{
    // An empty text goes back unchanged, since it has no first character to raise.
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

// A field that holds only "." counts as empty, so no stray dot ends up behind the wine's name.
// Other text comes back trimmed.
QString Vide(const QString& t)
{
    const QString v = t.trimmed();
    return v == QLatin1String(".") ? QString() : v;
}

// Title, article and wine joined as the sheet prints them.
QString NomCourt()
{
    // The parts come from the current records, which must still hold the wine on show when the
    // sheet is printed.
    return NomVinImprime(gTitre.TitLib.str(), gArt.ArtLib.str(), gCru.CruLib.str());
}

// One run of the printout: the page layout, the pen and the running state.
struct Fiche {
    explicit Fiche(print::Printer& imprimante) : p(imprimante) {}
    print::Printer& p;
    // A reference to the shared layout, not a copy: the limits worked out in Imprimer_Fiche are
    // the ones the helpers below read.
    Rec_MiseEnPage& m = gMiseEnPage;
    // Base font size. Imprimer_Fiche may lower it until the first column fits; Taille adds its
    // steps to it, so headings and rows shrink together.
    int taille = 11;
    int numPage = 1;
    // Top of the table frame on the current page. EnTeteTableau sets it and CadreTableau draws the
    // column lines down from it.
    double hautTableau = 0;
    long long entrees = 0, sorties = 0;
    // Price of the last movement printed, shown again in the totals row; it stays 0 when there are
    // no movements.
    float dernierPrix = 0;
    bool dec = gDeviseCli.Decim;
    // The step under way, handed to Rapport_Erreur so that a failure tells how far the printout
    // had come.
    QString etape;

    // The step is counted from the base size: with a base of 11, Taille(6, true) prints in bold
    // 17. Size and weight then hold until the next change.
    void Taille(int pas, bool gras)
    {
        p.SetFontSize(taille + pas);
        p.SetFontBold(gras);
    }
    // Right-aligned on x, on the line.
    void ADroite(double x, const QString& t)
    {
        // Leaves 30 units before the column line: for x = 5000 and a text 800 wide, printing
        // starts at 4170. The line stays open, so several calls fill one row and a bare Print ends
        // it.
        p.SetCurrentX(x - 30 - p.TextWidth(t));
        p.Print(t, print::End::Stay);
    }
    // True once less than one text line is left: with a limit of 15000 and a height of 250, from
    // just past 14750. The height is that of the font in use at the time of the call.
    bool PagePleine() const { return p.CurrentY() > m.BasImpr - p.TextHeight(QStringLiteral("A")); }
    QString Date(double jour) const { return consult::DateCourte(jour); }

    void EnTeteTableau()
    {
        hautTableau = vb::CLng(p.CurrentY());
        p.SetFontSize(taille);
        p.Line(m.PosFiche0, hautTableau, m.DroiteImpr, hautTableau);
        p.SetCurrentY(hautTableau + 60);
        const QString code = gDeviseCli.DevCod.str();
        const struct {
            QString t;
            double x, l;
        } titres[] = {{texteFvaduMImpression("FvaduM0486tit"), double(m.PosFiche1), double(m.LargFiche1)},
                      {texteFvaduMImpression("FvaduM0488tit"), double(m.PosFiche2), double(m.LargFiche2)},
                      {texteFvaduMImpression("FvaduM0490tit") + u' ' + code, double(m.PosFiche3), double(m.LargFiche3)},
                      {texteFvaduMImpression("FvaduM0492tit") + u' ' + code, double(m.PosFiche4), double(m.LargFiche4)},
                      {texteFvaduMImpression("FvaduM0494tit"), double(m.PosFiche5), double(m.LargFiche5)}};
        // Each title within its column, in smaller print when it must.
        for (int i = 0; i < 5; ++i) {
            // The 60 units taken off leave at least 30 on each side once the title is centred.
            const QString t = TexteAjuste(p, titres[i].t, titres[i].l - 60);
            p.SetCurrentX(titres[i].x + (titres[i].l - p.TextWidth(t)) / 2);
            p.Print(t, print::End::Stay);
            // Undoes any reduction made for this title, so that the next one is measured at full
            // size again.
            p.SetFontSize(taille);
        }
        // Ends the row that the titles left open; the rule below them is drawn at the new height.
        p.Print();
        const double y = p.CurrentY();
        p.Line(m.PosFiche0, y, m.DroiteImpr, y);
        p.SetCurrentY(y + 60);
    }

    void CadreTableau()
    {
        // The column lines run down to the pen's present height, so the last row must already be
        // ended when this is called.
        const double y = p.CurrentY();
        for (double x : {double(m.PosFiche0), double(m.PosFiche1), double(m.PosFiche2), double(m.PosFiche3),
                         double(m.PosFiche4), double(m.PosFiche5), double(m.DroiteImpr)})
            p.Line(x, hautTableau, x, y);
        p.Line(m.PosFiche0, y, m.DroiteImpr, y);
        p.SetCurrentY(y);
    }

    void NouvellePage()
    {
        // Repeats a short heading on one line: date, wine and page number. The last Print ends
        // that line, and the pen is left 240 units lower, in plain print one step above the base
        // size.
        p.NewPage();
        Taille(1, false);
        p.SetCurrentX(m.Gauche + 500);
        p.SetCurrentY(m.Haut);
        p.Print(Date(vb::Date()), print::End::Stay);
        Taille(6, true);
        const QString nom = Majuscule(NomCourt());
        p.SetCurrentX((m.DroiteImpr - m.Gauche) / 2.0 - p.TextWidth(nom) / 2);
        p.Print(nom, print::End::Stay);
        // Counted before it is printed: the first page is 1, so the first call here prints 2.
        ++numPage;
        Taille(1, false);
        p.SetCurrentX(m.DroiteImpr - m.Gauche - 1020);
        p.Print(texteFvaduMImpression("FvaduM0402tit") + u' ' +
                vb::Format(static_cast<qint64>(numPage), QStringLiteral("##")));
        p.SetCurrentY(p.CurrentY() + 240);
    }

    // In the table: the frame closed, a new page and the heading again.
    void SautTableau()
    {
        if (!PagePleine())
            return;
        // The frame has to be closed while the old page is still current, because EnTeteTableau
        // then replaces hautTableau with the top of the new table.
        CadreTableau();
        NouvellePage();
        p.SetFontBold(false);
        EnTeteTableau();
    }
    void SautTexte()
    {
        if (PagePleine())
            NouvellePage();
    }
};

}  // namespace

// Prints from the current records, the movements read again by id, and the notes and rack names of
// the window. It works down the page in one pass; each part starts where the pen was left, so the
// order of the blocks matters.
void FvaduM::Imprimer_Fiche()
{
    // Kept before the first change of pointer; both ways out after that put it back.
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    // The printer chosen here replaces the current one: taken once it is ready.
    if (!ImprimantePrete(this))
        return;
    print::Printer& p = print::CurrentPrinter();
    Fiche f(p);
    f.etape = QStringLiteral("Init_Imprimante");
    try {
        Init_Imprimante();
        ui::SetMousePointer(13);
        Rec_MiseEnPage& m = gMiseEnPage;
        f.etape = QStringLiteral("EnTete");
        // On a page wider than high the margins change roles: a right limit of 11000 and a bottom
        // one of 16000 become 16000 and 11000. This must come before the two limits below, which
        // are derived from them.
        if (p.Width() > p.Height()) {
            Echange(m.Droite, m.Bas);
            Echange(m.Haut, m.Gauche);
        }
        // Right and bottom limits stay on the printable area.
        m.DroiteImpr = static_cast<int16_t>(std::min<double>(m.Droite, p.ScaleWidth()));
        m.BasImpr = static_cast<int16_t>(std::min<double>(m.Bas, p.ScaleHeight()));
        p.SetFontName(QStringLiteral("Times New Roman"));
        p.SetFontSize(f.taille);
        p.SetFontBold(false);
        p.SetCurrentX(0);
        p.SetCurrentY(m.Haut);
        p.Print(QStringLiteral(" "));
        const QString reference = texteFvaduMImpression("FvaduM0486tip");
        // Lowers the base size one step at a time until the reference text fits the first column:
        // if 11 and 10 are too wide and 9 fits, 9 is kept. At 6 it stops, whether the text fits or
        // not.
        do {
            if (p.TextWidth(reference) <= m.LargFiche1)
                break;
            --f.taille;
            p.SetFontSize(f.taille);
        } while (f.taille > 6);
        // The label fills a fixed box of 2825 by 3855. Without a picture the box stays blank and
        // the text beside it keeps its place.
        if (ImageChargee && !Im1->pixmap().isNull())
            p.PaintPicture(Im1->pixmap().toImage(), m.Gauche, m.Haut, 2825, 3855);
        // Middle of the strip to the right of the picture box: for margins of 500 and 11325 it is
        // 3325 + 8000 / 2 = 7325. The name and the balance line are centred on it.
        const double bande = m.Gauche + 2825 + (m.DroiteImpr - m.Gauche - 2825) / 2.0;
        p.SetCurrentY(m.Haut);
        f.Taille(1, false);
        p.SetCurrentX(m.DroiteImpr - 1020);
        p.Print(texteFvaduMImpression("FvaduM0402tit") + u' ' +
                vb::Format(static_cast<qint64>(f.numPage), QStringLiteral("##")));
        f.Taille(6, true);
        QString nom = NomCourt() + u' ' + Vide(gMill.MilLib.str());
        nom = Majuscule(nom);
        p.SetCurrentX(bande - p.TextWidth(nom) / 2);
        p.Print(nom);
        p.SetCurrentY(p.CurrentY() + 240);
        f.Taille(4, false);
        // The third section of the number format prints a blank in place of a zero balance.
        const QString ligneSolde =
            texteFvaduMImpression("FvaduM0074lab") + DeuxPoints() + u' ' +
            vb::Format(static_cast<qint64>(gSolde.QtéCnt), QStringLiteral("###0;;\\ ")) + u' ' +
            consult::MotContenant(gCont.CntLib.str(), gSolde.QtéCnt) + u' ' + texteFvaduMImpression("FvaduM0724lab") + u' ' +
            f.Date(vb::Date());
        p.SetCurrentX(bande - p.TextWidth(ligneSolde) / 2);
        p.Print(ligneSolde);
        const int x0 = m.Gauche + 3325;
        f.Taille(1, false);
        p.SetCurrentX(x0);
        p.SetCurrentY(p.CurrentY() + 360);
        p.Print(texteFvaduMImpression("FvaduM0058lab") + DeuxPoints() + u' ', print::End::Stay);
        f.Taille(2, true);
        // The value is one size larger than its label, so it is raised a little to sit level with
        // it on the same line.
        p.SetCurrentY(p.CurrentY() - 15);
        p.Print(gCateg.CatLib.trimmed());
        f.Taille(1, false);
        p.SetCurrentX(x0);
        p.Print(texteFvaduMImpression("FvaduM0060lab") + DeuxPoints() + u' ', print::End::Stay);
        f.Taille(2, true);
        p.SetCurrentY(p.CurrentY() - 15);
        p.Print(gApp.AppLib.trimmed());
        p.SetFontBold(false);
        p.Print();
        p.SetCurrentX(x0);
        f.Taille(1, false);
        // Turns a month stored as year and month digits into print order: 202507 gives 07/2025.
        // Zero stands for no limit and is kept out by the callers.
        auto mois = [](int32_t v) {
            const QString t = vb::Format(static_cast<qint64>(v), QStringLiteral("######"));
            return u' ' + t.right(2) + u'/' + t.left(4);
        };
        QString boire = texteFvaduMImpression("FvaduM0404lab");
        if (gSolde.Apres != 0)
            boire += mois(gSolde.Apres);
        boire += u' ' + texteFvaduMImpression("FvaduM0406lab");
        if (gSolde.Avant != 0)
            boire += mois(gSolde.Avant);
        boire += QStringLiteral(", ") + texteFvaduMImpression("FvaduM2198lab") + DeuxPoints() + u' ';
        if (gSolde.QtéCnd != 0)
            boire += u' ' + vb::Format(static_cast<qint64>(gSolde.QtéCnd), QStringLiteral("####"));
        boire += QStringLiteral(", ") + texteFvaduMImpression("FvaduM0280lab") + DeuxPoints() + u' ';
        // One value carries two numbers: the whole part, and the first four decimals read as a
        // number of their own. 15.1234 prints as 15 and 1234.
        if (gSolde.MntOri != 0) {
            const double entier = vb::Fix(gSolde.MntOri);
            boire += u' ' + QString::number(static_cast<qint64>(entier)) + QStringLiteral("  ") +
                     vb::Format((gSolde.MntOri - entier) * 10000, QStringLiteral("####"));
        }
        p.Print(boire);
        p.Print();
        p.SetCurrentX(x0);
        p.Print(texteFvaduMImpression("FvaduM0104lab") + DeuxPoints() + u' ' +
                vb::Format(gSolde.PrixUn, QStringLiteral("####0.00;;\\ ")) + u' ' + gDeviseCli.DevCod.str());
        p.SetCurrentX(x0);
        p.Print(texteFvaduMImpression("FvaduM0078lab") + DeuxPoints() + u' ' + gSolde.Empl.str());
        p.Print();
        p.Print();
        // A short text block must not let the table run into the picture: the pen then drops to
        // 145 units below the box. A longer block keeps its own height.
        if (p.CurrentY() < m.Haut + 3855)
            p.SetCurrentY(m.Haut + 4000);

        // The movement table: heading printed even without movements, so the frame encloses the totals.
        f.etape = QStringLiteral("Tableau");
        ListeTriee travail;
        ListeMvtDates(travail);
        f.EnTeteTableau();
        const QString prixP = f.dec ? QStringLiteral("#######0.00;;\\ ") : QStringLiteral("#########0;;\\ ");
        const QString montantP = f.dec ? QStringLiteral("###0.00;;\\ ") : QStringLiteral("#####0;;\\ ");
        const QString totalP = f.dec ? QStringLiteral("#####0.00;;\\ ") : QStringLiteral("#######0;;\\ ");
        // Each text is eight characters of date, one of kind and then the record id:
        // "20240315E127" is entry 127. A kind other than E is looked up among the sorties.
        while (!travail.texts.isEmpty()) {
            const QString l = travail.texts.takeFirst();
            const bool entree = l.mid(8, 1) == QLatin1String("E");
            const int32_t id = l.mid(9).toInt();  // after the date and the kind
            double date = 0, prix = 0;
            long long n = 0;
            bool trouve = false;
            if (entree) {
                if (const std::optional<Rec_Entree> e = Entree_ParId(id)) {
                    trouve = true;
                    date = e->Date;
                    n = e->QtéCnt;
                    prix = e->PrixUn;
                }
            } else if (const std::optional<Rec_Sortie> s = Sortie_ParId(id)) {
                trouve = true;
                date = s->Date;
                n = s->QtéCnt;
                prix = s->PrixUn;
            }
            // A movement removed meanwhile is left out.
            if (!trouve)
                continue;
            // Tested only once the record is found, so a movement left out cannot cause a page
            // break. The font is set afterwards because a new page changes it.
            f.SautTableau();
            f.Taille(0, false);
            f.ADroite(m.PosFiche1, texteFvaduMImpression(entree ? "FvaduM0478lab" : "FvaduM0480lab") + u' ' + f.Date(date));
            const QString q = vb::Format(static_cast<qint64>(n), QStringLiteral("######"));
            if (entree) {
                // ADroite takes the right edge of a column, which is where the next one begins:
                // the entries, titled from PosFiche1, are aligned on PosFiche2.
                f.ADroite(m.PosFiche2, q);
                f.entrees += n;
            } else {
                f.ADroite(m.PosFiche3, q);
                f.sorties += n;
            }
            f.dernierPrix = static_cast<float>(prix);
            f.ADroite(m.PosFiche4, vb::Format(prix, prixP));
            f.ADroite(m.PosFiche5, vb::Format(static_cast<double>(n) * prix, montantP));
            p.Print();
        }
        // The blank rows are tested as well, since each one moves the pen down and the frame must
        // close within the page.
        f.SautTableau();
        p.Print();
        f.SautTableau();
        p.SetCurrentX(m.PosFiche0 + 240);
        p.Print(texteFvaduMImpression("FvaduM0482lab"), print::End::Stay);
        f.ADroite(m.PosFiche2, vb::Format(static_cast<qint64>(f.entrees), QStringLiteral("######")));
        f.ADroite(m.PosFiche3, vb::Format(static_cast<qint64>(f.sorties), QStringLiteral("######")));
        f.ADroite(m.PosFiche4, vb::Format(static_cast<double>(f.dernierPrix), totalP));
        p.Print();
        f.SautTableau();
        p.Print();
        f.SautTableau();
        // Taken from the movements just printed, not from the stored balance, so it agrees with
        // the rows above: 12 in and 5 out leave 7, valued at the unit price of the line.
        const long long solde = f.entrees - f.sorties;
        f.ADroite(m.PosFiche1, texteFvaduMImpression("FvaduM0484lab") + u' ' + f.Date(vb::Date()));
        f.ADroite(m.PosFiche2, vb::Format(static_cast<qint64>(solde), QStringLiteral("######")));
        f.ADroite(m.PosFiche4, vb::Format(gSolde.PrixUn, totalP));
        f.ADroite(m.PosFiche5, vb::Format(static_cast<double>(solde) * gSolde.PrixUn, totalP));
        p.Print();
        f.CadreTableau();

        // Notes, then storage places; a page break is tested before every line.
        f.etape = QStringLiteral("Notes");
        auto ligne = [&](const QString& t, bool souligne = false, bool gras = false) {
            // The page test comes first because a new page sets its own font and pen position.
            // Underline and bold are dropped after printing, so they reach neither the next line
            // nor a page heading.
            f.SautTexte();
            f.Taille(1, gras);
            p.SetFontUnderline(souligne);
            p.SetCurrentX(m.Gauche + 500);
            p.Print(t);
            p.SetFontUnderline(false);
            p.SetFontBold(false);
        };
        p.Print();
        p.Print();
        ligne(texteFvaduMImpression("FvaduM0408lab"), true, true);
        ligne(QString());
        // The wine's own comment comes first, then the notes as they stand in the window, saved or
        // not. Their line ends are brought to one form so that a single split separates the
        // paragraphs.
        const QString notes =
            gCru.CruCom.trimmed() + QStringLiteral("\r\n") +
            Txt->toPlainText().trimmed().replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const double largeurEntiere = m.DroiteImpr - m.Gauche - 500;
        // Set 100 units short of the full width, because a piece is measured only after the
        // character that reaches the limit has been added.
        const double largeurCoupe = m.DroiteImpr - m.Gauche - 600;
        for (const QString& para : notes.split(QStringLiteral("\r\n"))) {
            // Measured in the font the last call of ligne left, which is the one the paragraph is
            // printed in.
            if (p.TextWidth(para) <= largeurEntiere) {
                ligne(para);
                continue;
            }
            QString morceau;
            for (const QChar c : para) {
                morceau += c;
                if (p.TextWidth(morceau) >= largeurCoupe) {
                    ligne(morceau);
                    morceau.clear();
                }
            }
            // Nothing is left over when the last character closed a piece, and no empty line is
            // printed then.
            if (!morceau.isEmpty())
                ligne(morceau);
        }
        for (int i = 0; i < 3; ++i)
            ligne(QString());
        f.etape = QStringLiteral("Emplacements");
        ligne(texteFvaduMImpression("FvaduM0078lab") + DeuxPoints(), true, true);
        ligne(QString());
        for (const QString& nomRng : std::as_const(List1)) {
            ligne(nomRng, true);
            // The rack is made the current record before its cells are listed. The window's own
            // list serves as work space and ends up holding the cells of the last rack.
            gRng.Nom = nomRng;
            Rng_FindByNom(gRng, false);
            LC->clear();
            ui::ListWidgetSink s(LC);
            ListeRDtSolRng(s);
            QString cellules;
            for (int i = 0; i < LC->count(); ++i) {
                // Twelve cells to a line: 30 cells give lines of 12, 12 and 6. The last line is
                // printed after the loop, and it is empty for a rack without cells.
                if (i > 0 && i % 12 == 0) {
                    ligne(cellules);
                    cellules.clear();
                }
                cellules += QStringLiteral("     ") + LC->item(i)->text();
            }
            ligne(cellules);
        }
        f.etape = QStringLiteral("EndDoc");
        p.EndDoc();
    } catch (const std::exception& e) {
        // Dropping the document can fail in its turn; that error is swallowed so that the first
        // one is still reported.
        try {
            p.KillDoc();
        } catch (const std::exception&) {
            // Nothing more to drop.
        }
        ui::SetMousePointer(gSourisAvant);
        Rapport_Erreur(e, QStringLiteral("FvaduM"), QStringLiteral("Imprimer_Fiche"), gFicPath, {}, f.etape,
                       0, {});
        return;
    }
    ui::SetMousePointer(gSourisAvant);
}
