/*
 * Prints neck collars on the current printer, as many on a page as fit whole, and builds the text
 * that describes an entry. Imprimer_Collerettes turns the marked grid lines into runs of one
 * entry, lays out the page with PositionsCollerettes, asks for confirmation, then draws the
 * collars one by one. The wine's texts come from the global records (gCru, gApp, gCateg and
 * others), so ChargeEntreeCollerette must run before DescriptionCollerette or the drawing of an
 * entry's text. Margins come from gMiseEnPage, which must be set before the positions are
 * computed.
 */
#include "labels/Collerettes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Langue.h"
#include "base/Nombres.h"
#include "app/MiseEnPage.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "db/access/Vin.h"

namespace {

// A collar: 3200 wide, from 1600 above its centre to 3300 below it.
constexpr double kDemiLargeur = 1600;
// The outline is 1600 + 3300 = 4900 high; DessineCollerette draws with the same figures as
// literals, so both must change together.
constexpr double kHautCentre = 1600;
constexpr double kBasCentre = 3300;
// Steps from one collar to the next: 3600 leaves 400 between outlines 3200 wide, 5000 leaves 100
// between outlines 4900 high.
constexpr double kPasX = 3600;
constexpr double kPasY = 5000;
// Widest text line on a collar: 30 short of the outline on either side.
constexpr double kLargeurLigne = 3140;

QString Texte(const char* cle, std::initializer_list<Paire> paires = {})
{
    return Lire_Lang(QString::fromLatin1(cle), paires);
}

// With no space the whole text is the first word and Reste is empty, which is what ends the loops
// of LignesNom.
QString PremierMot(const QString& s)
{
    const qsizetype i = s.indexOf(u' ');
    return i < 0 ? s : s.left(i);
}

QString Reste(const QString& s)
{
    const qsizetype i = s.indexOf(u' ');
    return i < 0 ? QString() : s.mid(i + 1);
}

// Sets only the horizontal position: the height is where the previous Print left it, so successive
// calls stack their lines.
void Centre(print::Printer& p, double x, const QString& t)
{
    p.SetCurrentX(x - p.TextWidth(t) / 2);
    p.Print(t);
}

// Draws the outline around the centre (x, y) of the neck hole, whose radius is 900, with cuts that
// run outward from its edge.
void DessineCollerette(print::Printer& p, double x, double y)
{
    p.SetFillStyle(1);
    p.Circle(x, y, 900);
    for (int s : {1, -1}) {
        p.Line(x + s * 900, y, x + s * 1020, y);
        p.Line(x, y + s * 900, x, y + s * 1020);
    }
    // The offsets 780 and 450 lie about 900 from the centre, at 30 and 60 degrees. With the four
    // cuts on the axes this makes twelve, one every 30 degrees.
    for (int sx : {1, -1})
        for (int sy : {1, -1}) {
            p.Line(x + sx * 780, y + sy * 450, x + sx * 870, y + sy * 510);
            p.Line(x + sx * 450, y + sy * 780, x + sx * 510, y + sy * 870);
        }
    // Half a circle, from 0 to pi, forms the rounded top; the sides start at its two ends, level
    // with the centre.
    p.Circle(x, y, 1600, print::kForeColor, 0, 3.1416);
    p.Line(x - 1600, y, x - 1600, y + 3300);
    p.LineTo(x + 1600, y + 3300);
    p.LineTo(x + 1600, y);
}

}  // namespace

void ChargeEntreeCollerette(int32_t mveId)
{
    gEntree.MvE_Id = mveId;
    Entree_FindById(gEntree);
    Vin_Charge(gEntree, VinTout | VinTerroirDeLApp | VinPaysDuTerroir);
}

QString DescriptionCollerette()
{
    const QString nom = gCru.CruLib.str();
    // A name that starts with a NUL character counts as empty, like a blank one; without a wine
    // name there is no description.
    if (nom.isEmpty() || nom[0] == QChar(0) || vb::Trim(nom).isEmpty())
        return {};
    const QString complet = NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib);
    QString app = gApp.AppLib.trimmed();
    const QString mil = gMill.MilLib.trimmed();
    // A vintage of a single dot stands for none and is left out.
    if (!mil.isEmpty() && mil != QLatin1String("."))
        app += u' ' + mil;
    return app + u' ' + gCateg.CatLib.trimmed() + u' ' + complet + QStringLiteral(", ") +
           gTerroir.TerLib.trimmed() + QStringLiteral(", ") + gPays.PayLib.trimmed();
}

int32_t NombreCollerettes(const QString& texte)
{
    const NombreLu lu = LitNombre(texte, kFormeQuantite, MarqueUtilisateur());
    return lu.ok() ? static_cast<int32_t>(lu.valeur) : 0;
}

// A label takes the colour of the first word of the table that it begins with, white when none
// fits. Case and outer spaces do not count.
int32_t CouleurBande(const QString& couleur)
{
    const QString c = vb::Trim(couleur).toLower();
    struct Mot {
        const char* cle;
        int32_t couleur;
    };
    static const Mot mots[] = {{"Fvadu521276lab", print::RGB(255, 0, 0)},
                               {"Fvadu521280lab", print::RGB(255, 128, 255)},
                               {"Fvadu521278lab", print::RGB(255, 255, 128)}};
    for (const Mot& m : mots) {
        const QString mot = Texte(m.cle).trimmed().toLower();
        // An empty word would equal the start of an empty label and colour its band; skipping it
        // leaves that band white.
        if (mot.isEmpty())
            continue;
        // Compares the first 3 to 7 letters: the label "rouge clair" meets the word "rouge" at n =
        // 5. A word longer than 7 letters can never match.
        for (int n = 3; n <= 7; ++n)
            if (c.left(n) == mot)
                return m.couleur;
    }
    return print::RGB(255, 255, 255);
}

// Chooses the layout by the full width: up to 3140 one line, up to 6280 two, beyond that three.
// largeur must measure in the font that will print the lines.
QStringList LignesNom(const QString& nom, const std::function<double(const QString&)>& largeur)
{
    const QString n = vb::Trim(nom);
    const double w = largeur(n);
    if (w <= kLargeurLigne)
        return {QString(), n};
    QString l1 = PremierMot(n);
    QString r = Reste(n);
    if (w <= 2 * kLargeurLigne) {
        // Words move to the first line until the rest fits; a word is never split.
        while (largeur(r) > kLargeurLigne && !r.isEmpty()) {
            l1 += u' ' + PremierMot(r);
            r = Reste(r);
        }
        return {l1, r};
    }
    // The middle line holds a single word. For "A B C D E" the first try is A / B / C D E; if the
    // last line is too wide, B joins the first line and the next try is A B / C / D E. Each turn
    // takes a word from r, so the loop ends at the latest when nothing is left for l3.
    QString l2, l3;
    for (;;) {
        l2 = PremierMot(r);
        l3 = Reste(r);
        if (largeur(l3) <= kLargeurLigne || l3.isEmpty())
            break;
        l1 += u' ' + l2;
        r = l3;
    }
    return {l1, l2, l3};
}

PositionsPage PositionsCollerettes(print::Printer& p)
{
    const Rec_MiseEnPage& m = gMiseEnPage;
    // DroiteImpr must already be set by the caller; the narrower of it and the printer's own width
    // is the limit.
    const double droite = std::min<double>(m.DroiteImpr, p.ScaleWidth());
    // Rows go down to the foot of the printable page, not to the calibrated
    // bottom of the reports: a collar needs no room for a page foot.
    const double bas = p.ScaleHeight();
    PositionsPage pos;
    // With a left margin of 300 and a limit of 11000, collars start at 300, 3900 and 7500, the
    // last ending at 10700, so the centres are 1900, 5500 and 9100.
    for (double l = std::max<double>(0, m.Gauche); l + 2 * kDemiLargeur <= droite; l += kPasX)
        pos.x.push_back(l + kDemiLargeur);
    for (double t = std::max<double>(0, m.Haut); t + kHautCentre + kBasCentre <= bas; t += kPasY)
        pos.y.push_back(t + kHautCentre);
    return pos;
}

void Imprimer_Collerettes(const std::vector<LigneCollerette>& lignes)
{
    // The print list as runs of one entry.
    std::vector<std::pair<int32_t, int32_t>> liste;
    long long n = 0;
    for (const LigneCollerette& l : lignes) {
        if (!l.marquee)
            continue;
        // A count that cannot be read gives 0, and the line is passed over without a message.
        const int32_t q = NombreCollerettes(l.nombre);
        if (q > 0) {
            liste.emplace_back(l.MvE_Id, q);
            n += q;
        }
    }
    if (n == 0) {
        AffMessage(Texte("Fvadu521610mes"));
        return;
    }
    print::Printer& p = print::CurrentPrinter();
    PositionsPage pos;
    try {
        Init_Imprimante();
        Rec_MiseEnPage& m = gMiseEnPage;
        // On a sheet wider than it is high the margins change places. This must come before
        // DroiteImpr and BasImpr are copied from them and before the positions are computed.
        if (p.Width() > p.Height()) {
            std::swap(m.Droite, m.Bas);
            std::swap(m.Haut, m.Gauche);
        }
        m.DroiteImpr = m.Droite;
        m.BasImpr = m.Bas;
        pos = PositionsCollerettes(p);
    } catch (const vb::Error& e) {
        AffMessage(Texte("Fvadu521614mes", {{QStringLiteral("|1"), TexteErreurUtilisateur(e)}}),
                   ui::vbExclamation);
        return;
    }
    // Besides telling the user, this keeps the division below from dividing by zero.
    if (pos.parPage() == 0) {
        AffMessage(Texte("Fvadu521616mes"), ui::vbExclamation);
        return;
    }
    // Rounds up: 10 collars at 9 a page give (10 + 8) / 9 = 2 pages.
    const long long pages = (n + pos.parPage() - 1) / pos.parPage();
    // One collar, one page or several of each: each its own sentence.
    const char* cle = n == 1 ? "Fvadu521620mes" : pages == 1 ? "Fvadu521618mes" : "Fvadu521612mes";
    if (AffMessage(Texte(cle, {{QStringLiteral("|1"), QString::number(n)},
                               {QStringLiteral("|2"), QString::number(pages)}}),
                   ui::vbOKCancel) != ui::vbOK)
        return;

    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(13);
    try {
        p.SetFontName(QStringLiteral("Arial"));
        p.SetFontSize(14);
        p.SetFontBold(true);
        p.SetCurrentY(gMiseEnPage.Haut);
        p.SetCurrentX(0);
        p.SetDrawWidth(2);
        p.Print(QStringLiteral(" "));
        // Forgets the entry loaded before this run; together with the test on i == 0 this makes
        // the first collar load its own records.
        gEntree.MvE_Id = 0;
        long long i = 0;
        for (const auto& [id, q] : liste)
            for (int32_t k = 0; k < q; ++k, ++i) {
                // Places fill row by row: with 3 columns, place 4 is column 4 % 3 = 1 and row 4 /
                // 3 = 1, both counted from 0.
                const long long place = i % pos.parPage();
                if (place == 0 && i > 0)
                    p.NewPage();
                const double x = pos.x[static_cast<size_t>(place) % pos.x.size()];
                const double y = pos.y[static_cast<size_t>(place) / pos.x.size()];
                DessineCollerette(p, x, y);
                // The band below needs a solid fill, while the outline and the text are drawn with
                // the fill off; hence the switch to 0 here and back to 1 after the box.
                p.SetFillStyle(0);
                // Consecutive collars of one entry use the records already loaded.
                if (id != gEntree.MvE_Id || i == 0)
                    ChargeEntreeCollerette(id);
                p.SetFillColor(CouleurBande(gCateg.CatLib));
                p.Line(x - 1600, y + 2880, x + 1600, y + 3300, print::kForeColor, print::Box::Outline);
                p.SetFillStyle(1);
                p.SetFontSize(14);
                // The text starts below the cuts of the hole, which reach down to y + 1020.
                p.SetCurrentY(y + 1350);
                Centre(p, x, gApp.AppLib.trimmed());
                Centre(p, x, gMill.MilLib.str());
                p.SetFontSize(12);
                const QString nom = gCru.CruLib.estVide()
                                        ? QString()
                                        : NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib);
                for (const QString& l : LignesNom(nom, [&p](const QString& s) { return p.TextWidth(s); }))
                    Centre(p, x, l);
                p.SetCurrentY(y + 2910);
                Centre(p, x, gCateg.CatLib.trimmed());
            }
        p.EndDoc();
    } catch (const std::exception& e) {
        // A failure while dropping the document is swallowed, so that the pointer is still
        // restored and the first error is the one shown.
        try {
            p.KillDoc();
        } catch (...) {
        }
        ui::SetMousePointer(gSourisAvant);
        AffMessage(Texte("Fvadu521614mes", {{QStringLiteral("|1"), TexteErreurUtilisateur(e)}}),
                   ui::vbExclamation);
        return;
    }
    ui::SetMousePointer(gSourisAvant);
}
