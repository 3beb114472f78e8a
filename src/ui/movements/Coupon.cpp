// Storage tickets of an entry: one per bottle, three to a page.
#include <cmath>

#include "base/Langue.h"
#include "app/MiseEnPage.h"
#include "base/Messages.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Titre.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "racks/pickers/Ticket.h"
#include "ui/movements/Fvadu2.h"

namespace {

QString LCoupon(const char* cle)
{
    return Lire_Lang(QStringLiteral("Fvadu2") + QLatin1String(cle));
}

}  // namespace

namespace {
void Coupons(print::Printer& imp, const QString& quantite, const QString& dateAchat,
             const std::vector<mvt::Rec_CaseMvt>& cases);
}

// Runs Coupons and, if anything throws, kills the print job, puts the mouse pointer back and
// rethrows, so a half-made document is not sent and the caller still learns of the error. KillDoc
// has its own try because a second failure there would otherwise replace the first error.
void Imprimer_Coupon(const QString& quantite, const QString& dateAchat, const std::vector<mvt::Rec_CaseMvt>& cases)
{
    print::Printer& imp = print::CurrentPrinter();
    try {
        Coupons(imp, quantite, dateAchat, cases);
    } catch (...) {
        // A printer that fails drops the tickets begun; the caller reports it.
        try {
            imp.KillDoc();
        } catch (...) {
        }
        ui::SetMousePointer(gSourisAvant);
        throw;
    }
}

namespace {
void Coupons(print::Printer& imp, const QString& quantite, const QString& dateAchat,
             const std::vector<mvt::Rec_CaseMvt>& cases)
{
    Init_Imprimante();
    Rec_MiseEnPage& mp = gMiseEnPage;
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(13);
    // Landscape swaps the limits in gMiseEnPage itself, since mp is a reference. With Droite 11000
    // and Bas 16000, Droite becomes 16000. It must precede DroiteImpr, BasImpr and pas, which are
    // taken from the swapped values.
    if (imp.Orientation() == print::vbPRORLandscape) {
        std::swap(mp.Droite, mp.Bas);
        std::swap(mp.Haut, mp.Gauche);
    }
    mp.DroiteImpr = mp.Droite;
    mp.BasImpr = mp.Bas;
    imp.SetFontName(QStringLiteral("Times New Roman"));
    imp.SetFontSize(11);
    imp.SetFontBold(false);
    imp.SetCurrentX(0);
    imp.SetCurrentY(mp.Haut);
    imp.SetDrawWidth(1);
    imp.Print(QStringLiteral(" "));
    const QString echantillon = LCoupon("0486tip");
    int base = 11;
    // Shrinks the font until the sample text fits in 720 scaled units, stopping at 6 even if it is
    // still too wide. The other sizes follow base: at 9, the wine line prints at 15 and the place
    // at 13.
    while (base > 6 && imp.TextWidth(echantillon) > 720.0 * mp.Echelle) {
        --base;
        imp.SetFontSize(base);
    }
    const int pas = static_cast<int>(std::nearbyint((mp.Bas - mp.Haut) / 3.0));
    const int32_t n = mvt::QuantiteSaisie(quantite);
    const QString vin = LigneVinTicket(gTitre.TitLib, gArt.ArtLib, gCru.CruLib, gMill.MilLib);
    const QString lieu = gApp.AppLib.trimmed() + u' ' + gCateg.CatLib.trimmed();
    double x2 = 0, x3 = 0, x4 = 0;
    // Centres between the left margin and DroiteImpr. With margins 500 and 11500 and a text 2000
    // wide, printing starts at 500 + 5500 - 1000 = 5000.
    auto centre = [&](const QString& t) {
        imp.SetCurrentX(mp.Gauche + (mp.DroiteImpr - mp.Gauche) / 2.0 - imp.TextWidth(t) / 2);
        imp.Print(t);
    };
    for (int32_t k = 0; k < n; ++k) {
        imp.SetCurrentY((k % 3) * (mp.Haut + pas));
        // The height is 0 only for the first ticket of a page, so tickets 4, 7 and so on open a
        // new one. Testing k keeps a blank page from coming before the first ticket.
        if (imp.CurrentY() == 0 && k > 0)
            imp.NewPage();
        imp.SetDrawStyle(2);
        if (k % 3 == 1)
            imp.Line(mp.Gauche, 5655, mp.Droite, 5655);
        else if (k % 3 == 2)
            imp.Line(mp.Gauche, 11310, mp.Droite, 11310);
        imp.SetDrawStyle(0);
        imp.SetCurrentY(imp.CurrentY() + mp.Haut);
        imp.SetFontSize(base + 6);
        imp.SetFontBold(true);
        centre(vin);
        imp.Print();
        imp.SetFontSize(base + 4);
        centre(lieu);
        imp.Print();
        imp.Print();
        imp.SetFontSize(base);
        imp.SetFontBold(false);
        const double haut = imp.CurrentY();
        imp.Line(mp.Gauche, haut, mp.Droite, haut);
        imp.SetCurrentY(haut + 60);
        imp.SetCurrentX(mp.Gauche + 60);
        imp.Print(LCoupon("0078tit"), print::End::Stay);
        imp.SetCurrentX(imp.CurrentX() + 1200);
        // The column edges are measured on the first ticket and kept for the others. Each lies 60
        // left of its heading, and values are later printed at the edge plus 60, directly under
        // the heading.
        if (k == 0)
            x2 = imp.CurrentX() - 60;
        imp.Print(LCoupon("1518tit"), print::End::Stay);
        imp.SetCurrentX(imp.CurrentX() + 180);
        if (k == 0)
            x3 = imp.CurrentX() - 60;
        imp.Print(LCoupon("1520tit"), print::End::Stay);
        imp.SetCurrentX(imp.CurrentX() + 180);
        if (k == 0)
            x4 = imp.CurrentX() - 60;
        imp.Print(LCoupon("0494tit"));
        imp.Line(mp.Gauche, imp.CurrentY(), mp.Droite, imp.CurrentY());
        imp.SetCurrentY(imp.CurrentY() + 60);
        // Each ticket takes the next placed bottle, in file order.
        const mvt::Rec_CaseMvt c = k < static_cast<int32_t>(cases.size()) ? cases[size_t(k)] : mvt::Rec_CaseMvt{};
        // Past the end of cases, c is an empty record: with 5 bottles and 3 placed, tickets 4 and
        // 5 show only the date. The height is kept so that the three values can be set back on one
        // line.
        const double y = imp.CurrentY();
        imp.SetCurrentX(mp.Gauche + 60);
        imp.Print(vb::Trim(c.NomRng), print::End::Stay);
        imp.SetCurrentX(x2 + 60);
        imp.SetCurrentY(y);
        imp.Print(vb::Trim(c.Cellule), print::End::Stay);
        imp.SetCurrentX(x3 + 60);
        imp.SetCurrentY(y);
        imp.Print(dateAchat);
        for (double x : {double(mp.Gauche), x2, x3, x4, double(mp.Droite)})
            imp.Line(x, haut, x, haut + pas / 2.0);
        // Uses the height left once the verticals are drawn, so it has to stay after that loop.
        imp.Line(mp.Gauche, imp.CurrentY(), mp.Droite, imp.CurrentY());
    }
    imp.EndDoc();
    ui::SetMousePointer(gSourisAvant);
}
}  // namespace
