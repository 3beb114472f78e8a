/*
 * Prints tickets for the wine of gSolde, three to a page, one per cell given. The constructor sets
 * up the page, the margins and the base font size; then, for each ticket, Debut draws the heading
 * and column titles and returns the table's top, the caller prints the row, and Fin rules the
 * table down from that top. Debut has to run first with index 0, because the column rules that Fin
 * draws are measured there.
 */
#include "racks/pickers/Ticket.h"

#include <cmath>

#include "base/MVadu1.h"
#include "app/MiseEnPage.h"
#include "base/Saisie.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Titre.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "racks/Commun.h"
#include "db/access/Vin.h"

QString LigneVinTicket(const QString& titre, const QString& article, const QString& cru,
                       const QString& millesime)
{
    const QString m = vb::Trim(millesime);
    return NomVinImprime(titre, article, cru) + u' ' + (m == QLatin1String(".") ? QString() : m);
}

namespace {

void centre(print::Printer& p, const QString& t)
{
    const auto& m = gMiseEnPage;
    // Half the text width is taken off the middle of the space between the margins: with margins
    // at 500 and 11500, a text 3000 wide starts at 4500.
    p.SetCurrentX((m.Droite - m.Gauche) / 2.0 + m.Gauche - p.TextWidth(t) / 2);
    p.Print(t);
}

}  // namespace

namespace {

void chargeVin()
{
    Vin_Charge(gSolde, VinCateg | VinApp | VinNom | VinMill);
}

}  // namespace

ImpressionTickets::ImpressionTickets(const QString& cleExemple) : p(print::CurrentPrinter())
{
    Init_Imprimante();
    m_souris = ui::MousePointer();
    ui::SetMousePointer(13);
    auto& m = gMiseEnPage;
    // On a landscape page the margins trade places, in the shared gMiseEnPage itself, before any
    // position is computed from them.
    if (p.Width() > p.Height()) {
        Echange(m.Droite, m.Bas);
        Echange(m.Haut, m.Gauche);
    }
    m.DroiteImpr = m.Droite;
    m.BasImpr = m.Bas;
    p.SetFontName(QStringLiteral("Times New Roman"));
    p.SetFontSize(11);
    p.SetFontBold(false);
    p.SetCurrentX(0);
    p.SetCurrentY(m.Haut);
    p.SetDrawWidth(1);
    p.Print(QStringLiteral(" "));
    const QString exemple = TexteCasier(cleExemple);
    // Starts from the size 11 set above, which base also holds, and goes down by one until the
    // sample fits; at 6 it stops even if the sample is still too wide.
    while (p.TextWidth(exemple) > m.LargFiche1 && base > 6) {
        --base;
        p.SetFontSize(base);
    }
    m_creneau = int(std::lround((m.Bas - m.Haut) / 3.0));
}

ImpressionTickets::~ImpressionTickets()
{
    ui::SetMousePointer(m_souris);
}

double ImpressionTickets::Debut(int i, const QStringList& clesTitres)
{
    const auto& m = gMiseEnPage;
    const int k = i % 3;
    if (k == 0 && i > 0)
        p.NewPage();
    // Tickets sit at fixed heights: index 4 is the second ticket of the second page and starts at
    // 5655.
    double y = 0;
    if (k > 0) {
        // Cut line; the ticket continues from it.
        y = k == 1 ? 5655 : 11310;
        p.SetDrawStyle(2);
        p.Line(m.Gauche, y, m.Droite, y);
        p.SetDrawStyle(0);
    }
    chargeVin();
    p.SetCurrentY(y + m.Haut);
    p.SetFontSize(base + 6);
    p.SetFontBold(true);
    centre(p, LigneVinTicket(gTitre.TitLib, gArt.ArtLib, gCru.CruLib, gMill.MilLib));
    p.Print();
    p.SetFontSize(base + 4);
    centre(p, gApp.AppLib.trimmed() + u' ' + gCateg.CatLib.trimmed());
    p.Print();
    p.Print();
    p.SetFontSize(base);
    p.SetFontBold(false);
    const double haut = std::floor(p.CurrentY());
    p.Line(m.Gauche, haut, m.Droite, haut);
    p.SetCurrentY(haut + 60);
    p.SetCurrentX(m.Gauche + 60);
    // Four headings are expected: they give the three positions that regles can hold, and Fin
    // draws all three.
    for (int c = 0; c < clesTitres.size(); ++c) {
        const bool dernier = c == clesTitres.size() - 1;
        if (c > 0) {
            const double x = p.CurrentX() + (c == 1 ? 1200 : 180);
            if (i == 0)
                regles[c - 1] = x - 60;
            p.SetCurrentX(x);
        }
        p.Print(TexteCasier(clesTitres[c]), dernier ? print::End::Line : print::End::Stay);
    }
    p.Line(m.Gauche, p.CurrentY(), m.Droite, p.CurrentY());
    p.SetCurrentY(p.CurrentY() + 60);
    p.SetCurrentX(m.Gauche + 60);
    return haut;
}

void ImpressionTickets::Fin(double haut)
{
    const auto& m = gMiseEnPage;
    // Both operands are integers, so the half is cut to a whole number: a slot of 5333 adds 2666.
    const double bas = haut + m_creneau / 2;
    for (double xr : {double(m.Gauche), regles[0], regles[1], regles[2], double(m.Droite)})
        p.Line(xr, haut, xr, bas);
    p.Line(m.Gauche, bas, m.Droite, bas);
}

bool Imprimer_Placements(const QStringList& cellules)
{
    return Imprime(
        nullptr,
        [&cellules](print::Printer&) {
            // Created inside the callback, so the mouse pointer is put back when the callback
            // ends, before Imprime goes on.
            ImpressionTickets t(QStringLiteral("FvaduZ30486tip"));
            const QStringList titres = {"FvaduZ30078tit", "FvaduZ31518tit", "FvaduZ31520tit",
                                        "FvaduZ30494tit"};
            for (int i = 0; i < cellules.size(); ++i) {
                const double haut = t.Debut(i, titres);
                t.p.Print(gRng.Nom.str(), print::End::Stay);
                t.p.SetCurrentX(t.regles[0] + 60);
                t.p.Print(cellules[i], print::End::Stay);
                t.p.SetCurrentX(t.regles[1] + 60);
                t.p.Print(QString());
                t.Fin(haut);
            }
        },
        true);
}
