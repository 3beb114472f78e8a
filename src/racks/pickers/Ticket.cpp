#include "racks/pickers/Ticket.h"

#include <cmath>

#include "app/MVadu1.h"
#include "app/MiseEnPage.h"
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

namespace {

QString sansPoint(const QString& t)
{
    return t == QLatin1String(".") ? QString() : t;
}


}  // namespace

QString LigneVinTicket(const QString& titreLu, const QString& articleLu, const QString& cru, const QString& millesimeLu)
{
    QString titre = sansPoint(vb::Trim(titreLu));
    const QString article = sansPoint(vb::Trim(articleLu));
    const QString millesime = sansPoint(vb::Trim(millesimeLu));
    if (!titre.isEmpty())
        titre += u' ';
    const QString sep = (titre + article).isEmpty() || article.endsWith(u'\'') ? QString() : QStringLiteral(" ");
    QString t = titre + article + sep + vb::Trim(cru) + u' ' + millesime;
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

namespace {

void centre(print::Printer& p, const QString& t)
{
    const auto& m = gMiseEnPage;
    p.SetCurrentX((m.Droite - m.Gauche) / 2.0 + m.Gauche - p.TextWidth(t) / 2);
    p.Print(t);
}

}  // namespace

void Imprimer_Placements(const QStringList& cellules)
{
    gCateg.Cat_Id = gSolde.Cat_Id;
    Categ_FindById(gCateg);
    gApp.App_Id = gSolde.App_Id;
    App_FindById(gApp);
    gCru.Cru_Id = gSolde.Cru_Id;
    Cru_FindById(gCru);
    gTitre.Tit_Id = gCru.Tit_Id;
    Titre_FindById(gTitre);
    gArt.Art_Id = gCru.Art_Id;
    Art_FindById(gArt);
    gMill.Mil_Id = gSolde.Mil_Id;
    Mill_FindById(gMill);
    Init_Imprimante();

    const int souris = ui::MousePointer();
    ui::SetMousePointer(13);
    print::Printer& p = print::CurrentPrinter();
    auto& m = gMiseEnPage;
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
    int base = 11;
    const QString exemple = TexteCasier(QStringLiteral("FvaduZ30486tip"));
    while (p.TextWidth(exemple) > m.LargFiche1 && base > 6) {
        --base;
        p.SetFontSize(base);
    }
    const int creneau = int(std::lround((m.Bas - m.Haut) / 3.0));
    const QString vin = LigneVinTicket(gTitre.TitLib, gArt.ArtLib, gCru.CruLib, gMill.MilLib);
    const QString appellation = gApp.AppLib.trimmed() + u' ' + gCateg.CatLib.trimmed();
    double regle2 = 0, regle3 = 0, regle4 = 0;
    for (int i = 0; i < cellules.size(); ++i) {
        const int k = i % 3;
        if (k == 0 && i > 0)
            p.NewPage();
        double y = 0;
        if (k > 0) {
            // Cut line; the ticket continues from it.
            y = k == 1 ? 5655 : 11310;
            p.SetDrawStyle(2);
            p.Line(m.Gauche, y, m.Droite, y);
            p.SetDrawStyle(0);
        }
        p.SetCurrentY(y + m.Haut);
        p.SetFontSize(base + 6);
        p.SetFontBold(true);
        centre(p, vin);
        p.Print();
        p.SetFontSize(base + 4);
        centre(p, appellation);
        p.Print();
        p.Print();
        p.SetFontSize(base);
        p.SetFontBold(false);
        const double haut = std::floor(p.CurrentY());
        p.Line(m.Gauche, haut, m.Droite, haut);
        p.SetCurrentY(haut + 60);
        p.SetCurrentX(m.Gauche + 60);
        p.Print(TexteCasier(QStringLiteral("FvaduZ30078tit")), print::End::Stay);
        const bool premier = i == 0;
        double x = p.CurrentX() + 1200;
        if (premier)
            regle2 = x - 60;
        p.SetCurrentX(x);
        p.Print(TexteCasier(QStringLiteral("FvaduZ31518tit")), print::End::Stay);
        x = p.CurrentX() + 180;
        if (premier)
            regle3 = x - 60;
        p.SetCurrentX(x);
        p.Print(TexteCasier(QStringLiteral("FvaduZ31520tit")), print::End::Stay);
        x = p.CurrentX() + 180;
        if (premier)
            regle4 = x - 60;
        p.SetCurrentX(x);
        p.Print(TexteCasier(QStringLiteral("FvaduZ30494tit")));
        p.Line(m.Gauche, p.CurrentY(), m.Droite, p.CurrentY());
        p.SetCurrentY(p.CurrentY() + 60);
        p.SetCurrentX(m.Gauche + 60);
        p.Print(gRng.Nom.str(), print::End::Stay);
        p.SetCurrentX(regle2 + 60);
        p.Print(cellules[i], print::End::Stay);
        p.SetCurrentX(regle3 + 60);
        p.Print(QString());
        const double bas = haut + creneau / 2;
        for (double xr : {double(m.Gauche), regle2, regle3, regle4, double(m.Droite)})
            p.Line(xr, haut, xr, bas);
        p.Line(m.Gauche, bas, m.Droite, bas);
    }
    p.EndDoc();
    ui::SetMousePointer(souris);
}
