#include "reports/BteAvert.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/MiseEnPage.h"
#include "base/Saisie.h"
#include "app/SousTitre.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Solde.h"
#include "platform/print/Printer.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "reports/PartageColonnes.h"

using ui::SetGeometryTw;

namespace {

constexpr int kLargeurBteAvert = 5985;
constexpr int kHauteurBteAvert = 3480;
// How often the window answers while it prints (its Stop), in ms; it does at each new page too.
constexpr int kEvenementsMs = 25;

enum GenreBteAvert { BteGPays, BteGTer, BteGCat, BteGApp, BteGCru, BteGMil, BteGCnt, BteGAucun };

// The printed kind of a level, by the texts of this window's section.
int GenreImprime(const QString& niveau)
{
    if (niveau.isEmpty())
        return BteGAucun;
    static const char* const cles[] = {"BteAvert1992tit", "BteAvert0786tit", "BteAvert0058tit", "BteAvert0060tit",
                                       "BteAvert0064tit", "BteAvert0070tit", "BteAvert0068tit"};
    for (int g = 0; g < BteGAucun; ++g)
        if (niveau == Lire_Lang(QLatin1String(cles[g])))
            return g;
    return BteGAucun;
}

// The text fitted in the width from x (centred there or from x), the font
// size given back afterwards.
void ImprimeAjuste(print::Printer& p, const QString& texte, double x, double largeur, bool centre,
                   print::End fin)
{
    const double taille = p.FontSize();
    const QString t = TexteAjuste(p, texte, centre ? largeur - 60 : largeur);
    p.SetCurrentX(centre ? x + (largeur - p.TextWidth(t)) / 2 : x);
    p.Print(t, fin);
    p.SetFontSize(taille);
}

int LargeurBteAvert(int g)
{
    const Rec_MiseEnPage& m = gMiseEnPage;
    const int16_t l[] = {m.LargPays, m.LargTer, m.LargCat, m.LargApp, m.LargCru, m.LargMil, m.LargCnt};
    return g >= 0 && g < BteGAucun ? l[g] : 0;
}

// The classification's column on the page's model (twips), as the region's.
constexpr double kModeleClassementBteAvert = 1100;
// The rows' print, and the titles' smallest before they shrink to fit (points).
constexpr double kTailleLignesBteAvert = 10;
constexpr double kTailleTitresBteAvert = 8;

// A row's text in the column of a level.
QString CelluleBteAvert(const Rec_Etat& r, int g)
{
    switch (g) {
    case BteGPays: return vb::Trim(r.PayLib);
    case BteGTer: return vb::Trim(r.TerLib);
    case BteGCat: return vb::Trim(r.CatLib);
    case BteGApp: return vb::Trim(r.AppLib);
    // A row without a wine name prints none.
    case BteGCru: return vb::Trim(r.CruLib).isEmpty() ? QString() : NomCompletVin(r.TitLib, r.ArtLib, r.CruLib);
    case BteGMil: return vb::Trim(r.MilLib) == u"." ? QStringLiteral(" ") : vb::Fixed(r.MilLib, 4);
    case BteGCnt: return vb::Trim(r.CntLib);
    default: return {};
    }
}

// The classification a row prints: none for a wine without one.
QString ClassementBteAvert(const Rec_Etat& r)
{
    const QString cla = vb::Trim(r.ClaLib);
    return cla == u"." ? QString() : cla;
}

}  // namespace

BteAvert::BteAvert(QWidget* parent) : FormBase(QStringLiteral("BteAvert"), QString(), parent)
{
    // A title and nothing else: no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    creeControles();
}

void BteAvert::creeControles()
{
    Etiquette2 = new QLabel(this);
    Etiquette2->setObjectName(QStringLiteral("Etiquette2"));
    Etiquette2->setAlignment(Qt::AlignCenter);
    Etiquette2->setFont(ui::Police(QStringLiteral("Tahoma"), 27.75, true));
    Etiquette2->setStyleSheet(QStringLiteral("color: red"));
    SetGeometryTw(Etiquette2, 540, 240, 4470, 915);
    R_V = new QCheckBox(this);
    R_V->setObjectName(QStringLiteral("R_V"));
    R_V->setLayoutDirection(Qt::RightToLeft);
    SetGeometryTw(R_V, 2100, 1350, 1425, 225);
    Etiquette1 = new QLabel(this);
    Etiquette1->setObjectName(QStringLiteral("Etiquette1"));
    Etiquette1->setAlignment(Qt::AlignCenter);
    SetGeometryTw(Etiquette1, 60, 1980, 5655, 315);
    Continuer = new QPushButton(this);
    Continuer->setObjectName(QStringLiteral("Continuer"));
    Continuer->setDefault(true);
    setBoutonDefaut(Continuer);
    SetGeometryTw(Continuer, 150, 2520, 1365, 465);
    Etiquette3 = new QLabel(this);
    Etiquette3->setObjectName(QStringLiteral("Etiquette3"));
    Etiquette3->setAlignment(Qt::AlignCenter);
    SetGeometryTw(Etiquette3, 2460, 2640, 735, 315);
    Annul = new QPushButton(this);
    Annul->setObjectName(QStringLiteral("Annul"));
    setBoutonAnnuler(Annul);
    SetGeometryTw(Annul, 4260, 2520, 1365, 465);
    connect(Continuer, &QPushButton::clicked, this, &BteAvert::Continuer_Click);
    connect(Annul, &QPushButton::clicked, this, &BteAvert::Annul_Click);
}

void BteAvert::Form_Load()
{
    // The report window's page, where printing is told.
    setHelpContextID(1013);
    Etiquette2->setText(gTitreAppli);
    R_V->setText(Lire_Lang(QStringLiteral("0312lab")));
    R_V->setChecked(false);
    Etiquette1->setText(Lire_Lang(QStringLiteral("0310mes")));
    Continuer->setText(Lire_Lang(QStringLiteral("0316btn")));
    Etiquette3->setText(Lire_Lang(QStringLiteral("0314lab")));
    Annul->setText(Lire_Lang(QStringLiteral("0302btn")));
    Intitule(this, NomFenetre(nom()));
    // The buttons whole below the title bar (they end 2985 twips down).
    ui::SetWindowSizeTw(this, kLargeurBteAvert, kHauteurBteAvert);
    setFixedSize(size());
    ui::MoveWindowTw(this, (ui::ScreenWidthTwips() - kLargeurBteAvert) / 2,
                     (ui::ScreenHeightTwips() - kHauteurBteAvert) / 2);
    m_page = 0;
    // Without a usable printer the error is reported once and nothing prints.
    m_sansImprimante = false;
    try {
        Init_Imprimante();
    } catch (const vb::Error& e) {
        m_sansImprimante = true;
        Rapport_Erreur(e, QStringLiteral("BteAvert"), QStringLiteral("Form_Load"), gFicPath, QString(),
                       QStringLiteral("ErrImpr"), 0, QStringLiteral("Init_Imprimante"));
    } catch (const std::exception& e) {
        m_sansImprimante = true;
        Rapport_Erreur(e, QStringLiteral("BteAvert"), QStringLiteral("Form_Load"), gFicPath, QString(),
                       QStringLiteral("ErrImpr"), 0, QStringLiteral("Init_Imprimante"));
    }
}

void BteAvert::Continuer_Click()
{
    if (m_enCours)
        return;
    ImprimerEtat();
    Unload();
}

void BteAvert::Annul_Click()
{
    m_annule = true;
    try {
        print::CurrentPrinter().KillDoc();
    } catch (...) {
    }
    if (!m_enCours)
        Unload();
}

int BteAvert::Largeur(int genre) const
{
    return genre >= 0 && size_t(genre) < m_largeurs.size() ? m_largeurs[size_t(genre)]
                                                           : LargeurBteAvert(genre);
}

void BteAvert::EnTete()
{
    print::Printer& p = print::CurrentPrinter();
    Rec_MiseEnPage& m = gMiseEnPage;
    m_etape = QStringLiteral("En Tete");
    p.SetCurrentX(m.Gauche);
    p.SetCurrentY(m.Haut);
    p.Print(QStringLiteral(" "));
    ++m_page;
    // How far the printout went, told at each page.
    Etiquette1->setText(
        Lire_Lang(QStringLiteral("BteAvert0324mes"), {{QStringLiteral("|1"), QString::number(m_page)}}));
    // The header font shrinks until the location title fits, never below 4 points.
    double taille = 11;
    p.SetFontSize(taille);
    const QString titreEmpl = Lire_Lang(QStringLiteral("0078tit"));
    while (p.TextWidth(titreEmpl) > m.LargEmpl && taille > 4)
        p.SetFontSize(--taille);
    p.SetCurrentX(m.Gauche);
    p.SetCurrentY(m.Haut);
    // A long title gets smaller rather than run into the page number.
    ImprimeAjuste(p, gTitreEtat, m.Gauche, m.DroiteImpr - 1020 - 120 - m.Gauche, false, print::End::Stay);
    p.SetCurrentX(m.DroiteImpr - 1020);
    p.Print(Lire_Lang(QStringLiteral("0402tit")) + u' ' + vb::Format(qint64(m_page), QStringLiteral("###")));
    m_y0 = int(std::lround(p.CurrentY()));
    BandeTitres(p, m.Gauche, m.DroiteImpr, m_y0);
    p.SetCurrentY(m_y0 + 300);
    int x = m.Gauche;
    m_regles.assign(6, m.Gauche);
    const QString* niveaux[9] = {&gNiveau1, &gNiveau2, &gNiveau3, &gNiveau4, &gNiveau5,
                                 &gNiveau6, &gNiveau7, &gNiveau8, &gNiveau9};
    for (int i = 0; i < 9; ++i) {
        gCritereCourant = *niveaux[i];
        const int g = GenreImprime(gCritereCourant);
        if (g != BteGAucun) {
            const QString t = g == BteGMil ? Lire_Lang(QStringLiteral("0362tit")) : gCritereCourant;
            ImprimeAjuste(p, t, x, Largeur(g), true, print::End::Stay);
            x += Largeur(g);
        }
        if (i < 6)
            m_regles[size_t(i)] = x;
    }
    m_debutCla = x;
    if (m_largCla > 0)
        ImprimeAjuste(p, gTitCla, x, m_largCla, true, print::End::Stay);
    ImprimeAjuste(p, titreEmpl, m.PosEmpl, m.LargEmpl, true, print::End::Stay);
    ImprimeAjuste(p, Lire_Lang(QStringLiteral("0360tit")), m.PosQte, m.LargQte, true, print::End::Stay);
    const bool criteres = parentWidget() && parentWidget()->property("Tag").toString() == u"Fvadu7";
    ImprimeAjuste(p, Lire_Lang(criteres ? QStringLiteral("0290tit") : QStringLiteral("0184tit")), m.PosPrix,
                  m.LargPrix, true, print::End::Line);
    p.SetCurrentY(m.Haut + 1020);
    // The rows in their own print, whatever size the titles took.
    p.SetFontSize(kTailleLignesBteAvert);
    p.SetFontBold(false);
}

void BteAvert::FinPage()
{
    print::Printer& p = print::CurrentPrinter();
    const Rec_MiseEnPage& m = gMiseEnPage;
    m_etape = QStringLiteral("FinPage");
    const int yFin = int(std::lround(p.CurrentY() + 30));
    std::vector<int> xs{m.Gauche};
    xs.insert(xs.end(), m_regles.begin(), m_regles.end());
    if (m_largCla > 0)
        xs.insert(xs.end(), {m_debutCla, m_debutCla + m_largCla});
    xs.insert(xs.end(), {m.PosEmpl, m.PosQte, m.PosPrix, m.DroiteImpr});
    for (int x : xs)
        p.Line(x, m_y0 + 240, x, yFin, print::RGB(0, 0, 0));
    p.Line(m.Gauche, yFin, m.DroiteImpr, yFin, print::RGB(0, 0, 0));
}

bool BteAvert::ImprimerEtat()
{
    // Continue pressed again while it prints starts no second printout.
    if (m_sansImprimante || m_enCours)
        return false;
    gSourisAvant = int16_t(ui::MousePointer());
    ui::SetMousePointer(13);
    m_enCours = true;
    m_annule = false;
    Continuer->setEnabled(false);
    Etiquette1->setText(Lire_Lang(QStringLiteral("0320mes")));
    Annul->setText(Lire_Lang(QStringLiteral("0322btn")));
    QCoreApplication::processEvents();
    print::Printer& p = print::CurrentPrinter();
    int duplex = -1;
    try {
        duplex = p.Duplex();
        if (R_V->isChecked())
            p.SetDuplex(p.Width() > p.Height() ? print::vbPRDPLongEdge : print::vbPRDPShortEdge);
    } catch (...) {
    }
    bool fait = false;
    try {
        Rec_MiseEnPage& m = gMiseEnPage;
        m_etape = QStringLiteral("Swap");
        if (p.Width() > p.Height()) {
            std::swap(m.Bas, m.Droite);
            std::swap(m.Gauche, m.Haut);
        }
        m.DroiteImpr = m.Droite;
        m.BasImpr = m.Bas;
        if (p.ScaleHeight() < m.BasImpr)
            m.BasImpr = int16_t(std::lround(p.ScaleHeight()));
        m_page = 0;
        m_etape = QStringLiteral("Code Etat");
        QString code;
        // The criteria reports, merged or not, show no layout number; a blank
        // keeps the number off the subtitle.
        if (!EstModeCriteres(gModeEtat) && gCodeImpr != 11)
            code = u' ' + Lire_Lang(QStringLiteral("0226tit"), {{QStringLiteral("|1"), QString::number(gCodeImpr)}}) +
                   QStringLiteral("  ");
        m_etape = QStringLiteral("Printer Scale");
        p.Scale();
        p.SetFontName(QStringLiteral("Times New Roman"));
        p.SetDrawWidth(1);
        p.SetCurrentX(0);
        p.SetCurrentY(0);
        p.SetFontBold(false);
        p.Print(QStringLiteral(" "));

        // Header text.
        QString t = vb::Trim(TitreSelection()) + MotsFiltre(QStringLiteral("BteAvert"));
        t += code;
        t += QStringLiteral("    ") +
             vb::FormatDate(vb::Date(), gFmtDate == u"E" ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy"));
        static const char* const modes[] = {"0506tit", "0508tit", "0510tit", "0512tit", "0514tit",
                                            "0516tit", "0518tit", "1324tit", "0640tit"};
        const QString m0 = gModeEtat;
        // "A", "B", "C" are titled as "3", "4", "5".
        const QChar c = m0 == u"A" ? u'3' : m0 == u"B" ? u'4' : m0 == u"C" ? u'5' : m0.isEmpty() ? u'9' : m0[0];
        if (c >= u'0' && c <= u'8')
            t += QStringLiteral("    ") + Lire_Lang(QLatin1String(modes[c.unicode() - '0']));
        t += QStringLiteral("   ") + gClient.Prénom.trimmed() + u' ' + gClient.Nom.trimmed() + QStringLiteral("   ") +
             gDeviseCli.DevCod.str();
        gTitreEtat = t;

        const QString* niveaux[9] = {&gNiveau1, &gNiveau2, &gNiveau3, &gNiveau4, &gNiveau5,
                                     &gNiveau6, &gNiveau7, &gNiveau8, &gNiveau9};
        int genres[9];
        for (int i = 0; i < 9; ++i)
            genres[i] = GenreImprime(*niveaux[i]);
        // The classification and the totals as the report shows them.
        const auto* rapport = qobject_cast<const Fvadu5*>(parentWidget());
        const QString total = rapport ? vb::Trim(rapport->texteStatut()) : QString();
        const bool classement = rapport && rapport->colonneClassement();
        LargeursColonnes(niveaux, classement);

        m_etape = QStringLiteral("Impression");
        EnTete();
        p.SetFontBold(false);
        // The rows in the order the report shows them, and the place of each
        // stock line, found once for every row.
        const std::vector<int32_t> ordre = OrdreRapportAffiche();
        const QHash<int32_t, QString> emplacements = Solde_Emplacements();
        // The window answers (Stop) a few times a second, not at every row.
        QElapsedTimer depuisEvenements;
        for (int32_t rang = 1; rang <= gNbLignesEtat && !m_annule; ++rang) {
            gIndice = ordre.size() == size_t(gNbLignesEtat) ? ordre[size_t(rang - 1)] : rang;
            int x = m.Gauche + 60;
            m_etape = QStringLiteral("Impression ChLig1_S");
            for (const QString* n : niveaux) {
                gCritereCourant = *n;
                CopieLibCritere();
            }
            const Rec_Etat& r = gLignesEtat(gIndice);
            Rec_Etat& l = gLigneCourante;
            l.TitLib = r.TitLib;
            l.ArtLib = r.ArtLib;
            l.Sol_Id = r.Sol_Id;
            l.QtéCnt = r.QtéCnt;
            l.PrixUn = r.PrixUn;
            l.Prix = r.Prix;
            for (const int g : genres) {
                if (g == BteGAucun)
                    continue;
                const QString cellule = CelluleBteAvert(r, g);
                // A name longer than its column is printed smaller, whole where it can be.
                if (g != BteGMil) {
                    ImprimeAjuste(p, cellule, x, Largeur(g) - 90, false, print::End::Stay);
                } else {
                    p.SetCurrentX(x);
                    p.Print(cellule, print::End::Stay);
                }
                x += Largeur(g);
            }
            if (m_largCla > 0) {
                const QString cla = ClassementBteAvert(r);
                if (!cla.isEmpty())
                    ImprimeAjuste(p, cla, m_debutCla + 60, m_largCla - 90, false, print::End::Stay);
            }
            m_etape = QStringLiteral("Impression Emplacement ImpPrt");
            const QString q = vb::Format(qint64(std::lround(vb::Val(l.QtéCnt))), QStringLiteral("###0;;\\ "));
            // The place keeps to its column in smaller print; one too long
            // even so runs on into the quantity's column, stopping short of
            // the quantity itself, and is cut only then.
            QString empl = emplacements.value(l.Sol_Id);
            if (!empl.isEmpty() && empl[0] == QChar(0))
                empl.clear();
            const double colonne = m.PosQte - 30 - (m.PosEmpl + 60);
            const double jusquaQte = m.PosPrix - 60 - p.TextWidth(q) - 60 - (m.PosEmpl + 60);
            const double taille = p.FontSize();
            p.SetFontSize(kTailleMinImpr);
            const bool tient = p.TextWidth(empl) <= colonne;
            p.SetFontSize(taille);
            ImprimeAjuste(p, empl, m.PosEmpl + 60, tient ? colonne : jusquaQte, false, print::End::Stay);
            m_etape = QStringLiteral("Impression Quantité ImpPrt");
            p.SetCurrentX(m.PosPrix - 60 - p.TextWidth(q));
            p.Print(q, print::End::Stay);
            m_etape = QStringLiteral("Impression PU ImpPrt");
            const QString v = vb::Format(l.Prix, QStringLiteral("####0.00;;\\ "));
            p.SetCurrentX(m.DroiteImpr - 90 - p.TextWidth(v));
            p.Print(v);
            m_etape = QStringLiteral("Impression Fin Ligne ImpPrt");
            bool nouvellePage = false;
            // The last row keeps room for the totals under the table.
            const double ligne = p.TextHeight(QStringLiteral("A"));
            const double reserve = rang + 1 == gNbLignesEtat && !total.isEmpty() ? ligne + 120 : 0;
            if (rang < gNbLignesEtat && p.CurrentY() > m.BasImpr - ligne - reserve) {
                FinPage();
                p.NewPage();
                EnTete();
                nouvellePage = true;
            }
            // The page reached shown at once.
            if (nouvellePage || !depuisEvenements.isValid() || depuisEvenements.elapsed() >= kEvenementsMs) {
                QCoreApplication::processEvents();
                depuisEvenements.start();
            }
        }
        if (!m_annule) {
            FinPage();
            if (!total.isEmpty()) {
                m_etape = QStringLiteral("Total");
                p.SetCurrentY(p.CurrentY() + 120);
                ImprimeAjuste(p, total, m.Gauche + 60, m.DroiteImpr - m.Gauche - 120, false,
                              print::End::Line);
            }
            // A document that cannot be handed over (a file not written) is told below.
            m_etape = QStringLiteral("EndDoc");
            p.EndDoc();
            fait = true;
        } else {
            // Cancelled: nothing of the job goes to the printer.
            try {
                p.KillDoc();
            } catch (...) {
            }
        }
    } catch (const std::exception& e) {
        // The job is dropped, the printer and the pointer given back; the program goes on.
        try {
            p.KillDoc();
        } catch (...) {
        }
        if (const auto* v = dynamic_cast<const vb::Error*>(&e))
            Rapport_Erreur(*v, QStringLiteral("BteAvert"), QStringLiteral("Continuer"), gFicPath, QString(),
                           QStringLiteral("ErrImpr"), 0, m_etape);
        else
            Rapport_Erreur(e, QStringLiteral("BteAvert"), QStringLiteral("Continuer"), gFicPath, QString(),
                           QStringLiteral("ErrImpr"), 0, m_etape);
    }
    try {
        if (duplex > 0)
            p.SetDuplex(duplex);
    } catch (...) {
    }
    ui::SetMousePointer(gSourisAvant);
    m_enCours = false;
    Continuer->setEnabled(true);
    return fait;
}

void BteAvert::LargeursColonnes(const QString* const (&niveaux)[9], bool classement)
{
    print::Printer& p = print::CurrentPrinter();
    const Rec_MiseEnPage& m = gMiseEnPage;
    const double taille = p.FontSize();
    const bool gras = p.FontBold();
    // Each column's rows' texts, measured in their print, and its title in the
    // smallest the titles take before they print smaller: a text repeated
    // down the column is measured once.
    struct Colonne {
        int genre;
        double modele, besoin;
        QSet<QString> vus;
    };
    std::vector<Colonne> colonnes;
    p.SetFontSize(kTailleTitresBteAvert);
    p.SetFontBold(false);
    for (const QString* n : niveaux) {
        const int g = GenreImprime(*n);
        if (g == BteGAucun)
            continue;
        const QString titre = g == BteGMil ? Lire_Lang(QStringLiteral("0362tit")) : *n;
        colonnes.push_back({g, double(LargeurBteAvert(g)), std::ceil(p.TextWidth(titre)) + 60, {}});
    }
    if (classement)
        colonnes.push_back(
            {BteGAucun, kModeleClassementBteAvert * m.Echelle, std::ceil(p.TextWidth(gTitCla)) + 60, {}});
    p.SetFontSize(kTailleLignesBteAvert);
    for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
        const Rec_Etat& r = gLignesEtat(i);
        for (Colonne& c : colonnes) {
            const QString t = c.genre == BteGAucun ? ClassementBteAvert(r) : CelluleBteAvert(r, c.genre);
            if (!t.isEmpty() && !c.vus.contains(t)) {
                c.vus.insert(t);
                c.besoin = std::max(c.besoin, std::ceil(p.TextWidth(t)) + 90);
            }
        }
    }
    p.SetFontSize(taille);
    p.SetFontBold(gras);

    // The room before the places shared by what the columns hold; where the
    // page cannot hold them all, every column narrows alike and its texts print
    // smaller.
    std::vector<double> modeles, besoins;
    for (const Colonne& c : colonnes) {
        modeles.push_back(c.modele);
        besoins.push_back(c.besoin);
    }
    const double place = m.PosEmpl - m.Gauche;
    std::vector<double> w = PartageColonnes(modeles, besoins, place);
    double somme = 0;
    for (const double x : w)
        somme += x;
    const double facteur = somme > place ? place / somme : 1.0;
    m_largeurs.assign(BteGAucun, 0);
    m_largCla = 0;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        // The needs are whole twips: only a share of spare room is rounded down.
        const int largeur = int(std::floor(w[i] * facteur + 1e-6));
        if (colonnes[i].genre == BteGAucun)
            m_largCla = largeur;
        else
            m_largeurs[size_t(colonnes[i].genre)] = largeur;
    }
}

void MImp_Imprimer(QWidget* parent)
{
    if (!ImprimantePrete(parent))
        return;
    // Every criteria report, merged or not, prints without a layout number.
    if (EstModeCriteres(gModeEtat))
        gCodeImpr = 11;
    else
        gNbCriteres = 5;
    BteAvert b(parent);
    b.Load();
    if (!b.sansImprimante())
        ui::ShowModal(&b);
    b.Unload();
}
