#include "reports/BteAvert.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cmath>
#include <numeric>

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

using ui::SetGeometryTw;

namespace {

constexpr int kLargeurBteAvert = 5985;
constexpr int kHauteurBteAvert = 3480;
// How often the window answers while it prints (its Stop), in ms; it does at each new page too.
constexpr int kEvenementsMs = 25;

// The levels' kinds, then the columns every report prints after them.
enum GenreBteAvert {
    BteGPays,
    BteGTer,
    BteGCat,
    BteGApp,
    BteGCru,
    BteGMil,
    BteGCnt,
    BteGAucun,
    BteGCla,
    BteGEmpl,
    BteGQte,
    BteGPrix
};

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

// The table's print where the page holds every column whole in it (points).
constexpr double kTailleLignesBteAvert = 10;
// The room a cell keeps on either side of its text (twips).
constexpr int kMargeBteAvert = 45;

// A row's text in a column.
QString CelluleBteAvert(const Rec_Etat& r, int g, const QHash<int32_t, QString>& emplacements)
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
    case BteGCla: {
        // None for a wine without one.
        const QString cla = vb::Trim(r.ClaLib);
        return cla == u"." ? QString() : cla;
    }
    case BteGEmpl: {
        const QString empl = emplacements.value(r.Sol_Id);
        return !empl.isEmpty() && empl[0] == QChar(0) ? QString() : empl;
    }
    case BteGQte:
        return vb::Format(qint64(std::lround(vb::Val(r.QtéCnt))), QStringLiteral("###0;;\\ "));
    case BteGPrix:
        return vb::Format(r.Prix, QStringLiteral("####0.00;;\\ "));
    default: return {};
    }
}

// Widths within place for columns that need more: the narrow ones keep
// their needs, the widest share what is left alike.
std::vector<double> PlafonneBteAvert(const std::vector<double>& besoins, double place)
{
    std::vector<double> tries = besoins;
    std::sort(tries.begin(), tries.end());
    double plafond = 0, avant = 0;
    for (size_t i = 0; i < tries.size(); ++i) {
        plafond = std::max(0.0, (place - avant) / double(tries.size() - i));
        if (tries[i] > plafond)
            break;
        avant += tries[i];
    }
    std::vector<double> w;
    for (const double b : besoins)
        w.push_back(std::min(b, plafond));
    return w;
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
    // A long title gets smaller rather than run into the page number, which
    // takes its size.
    p.SetFontSize(11);
    const QString titre = TexteAjuste(p, gTitreEtat, m.DroiteImpr - 1020 - 120 - m.Gauche);
    p.SetCurrentX(m.Gauche);
    p.SetCurrentY(m.Haut);
    p.Print(titre, print::End::Stay);
    p.SetCurrentX(m.DroiteImpr - 1020);
    p.Print(Lire_Lang(QStringLiteral("0402tit")) + u' ' + vb::Format(qint64(m_page), QStringLiteral("###")));
    m_y0 = int(std::lround(p.CurrentY()));
    BandeTitres(p, m.Gauche, m.DroiteImpr, m_y0);
    p.SetCurrentY(m_y0 + 300);
    // The titles in the rows' print, which their columns hold.
    p.SetFontSize(m_taille);
    p.SetFontBold(false);
    for (const ColonneImprimee& c : m_colonnes)
        ImprimeAjuste(p, c.titre, c.debut, c.largeur, true, print::End::Stay);
    p.SetCurrentY(m.Haut + 1020);
}

void BteAvert::FinPage()
{
    print::Printer& p = print::CurrentPrinter();
    const Rec_MiseEnPage& m = gMiseEnPage;
    m_etape = QStringLiteral("FinPage");
    const int yFin = int(std::lround(p.CurrentY() + 30));
    p.Line(m.Gauche, m_y0 + 240, m.Gauche, yFin, print::RGB(0, 0, 0));
    for (const ColonneImprimee& c : m_colonnes)
        p.Line(c.debut + c.largeur, m_y0 + 240, c.debut + c.largeur, yFin, print::RGB(0, 0, 0));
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
        // The classification and the totals as the report shows them; the
        // place of each stock line, found once for every row.
        const auto* rapport = qobject_cast<const Fvadu5*>(parentWidget());
        const QString total = rapport ? vb::Trim(rapport->texteStatut()) : QString();
        const bool classement = rapport && rapport->colonneClassement();
        const QHash<int32_t, QString> emplacements = Solde_Emplacements();
        LargeursColonnes(niveaux, classement, emplacements);

        m_etape = QStringLiteral("Impression");
        EnTete();
        // The rows in the order the report shows them.
        const std::vector<int32_t> ordre = OrdreRapportAffiche();
        // The window answers (Stop) a few times a second, not at every row.
        QElapsedTimer depuisEvenements;
        for (int32_t rang = 1; rang <= gNbLignesEtat && !m_annule; ++rang) {
            gIndice = ordre.size() == size_t(gNbLignesEtat) ? ordre[size_t(rang - 1)] : rang;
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
            // Every cell in the rows' print, within its column.
            m_etape = QStringLiteral("Impression Cellules ImpPrt");
            for (const ColonneImprimee& col : m_colonnes) {
                const QString cellule = TexteCoupe(p, CelluleBteAvert(r, col.genre, emplacements),
                                                   col.largeur - 2 * kMargeBteAvert);
                p.SetCurrentX(col.droite ? col.debut + col.largeur - kMargeBteAvert - p.TextWidth(cellule)
                                         : col.debut + kMargeBteAvert);
                p.Print(cellule, &col == &m_colonnes.back() ? print::End::Line : print::End::Stay);
            }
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

void BteAvert::LargeursColonnes(const QString* const (&niveaux)[9], bool classement,
                                const QHash<int32_t, QString>& emplacements)
{
    print::Printer& p = print::CurrentPrinter();
    const Rec_MiseEnPage& m = gMiseEnPage;
    const bool criteres = parentWidget() && parentWidget()->property("Tag").toString() == u"Fvadu7";
    m_colonnes.clear();
    for (const QString* n : niveaux) {
        const int g = GenreImprime(*n);
        if (g != BteGAucun)
            m_colonnes.push_back({g, g == BteGMil ? Lire_Lang(QStringLiteral("0362tit")) : *n, false});
    }
    if (classement)
        m_colonnes.push_back({BteGCla, gTitCla, false});
    m_colonnes.push_back({BteGEmpl, Lire_Lang(QStringLiteral("0078tit")), false});
    m_colonnes.push_back({BteGQte, Lire_Lang(QStringLiteral("0360tit")), true});
    m_colonnes.push_back(
        {BteGPrix, Lire_Lang(criteres ? QStringLiteral("0290tit") : QStringLiteral("0184tit")), true});

    // Each column's title and texts, a text repeated down the column kept once.
    std::vector<QStringList> textes;
    std::vector<QSet<QString>> vus(m_colonnes.size());
    for (const ColonneImprimee& c : m_colonnes)
        textes.push_back({c.titre});
    for (int32_t i = 1; i <= gNbLignesEtat; ++i) {
        const Rec_Etat& r = gLignesEtat(i);
        for (size_t c = 0; c < m_colonnes.size(); ++c) {
            QString t = CelluleBteAvert(r, m_colonnes[c].genre, emplacements);
            if (!t.isEmpty() && !vus[c].contains(t)) {
                vus[c].insert(t);
                textes[c].push_back(std::move(t));
            }
        }
    }
    const double taille0 = p.FontSize();
    const bool gras = p.FontBold();
    p.SetFontBold(false);
    // Only a column's widest texts in the largest print can be its widest in
    // a smaller one: a text's width follows its print within a few hundredths.
    p.SetFontSize(kTailleLignesBteAvert);
    for (QStringList& l : textes) {
        std::vector<double> largeurs;
        for (const QString& t : l)
            largeurs.push_back(p.TextWidth(t));
        const double seuil = 0.95 * *std::max_element(largeurs.begin(), largeurs.end());
        QStringList larges;
        for (size_t i = 0; i < largeurs.size(); ++i)
            if (largeurs[i] >= seuil)
                larges.push_back(l[qsizetype(i)]);
        l = larges;
    }
    // Each column's need in a print: its widest text and the cell's margins.
    auto besoins = [&](double taille) {
        p.SetFontSize(taille);
        std::vector<double> b;
        for (const QStringList& l : textes) {
            double w = 0;
            for (const QString& t : l)
                w = std::max(w, p.TextWidth(t));
            b.push_back(std::ceil(w) + 2 * kMargeBteAvert);
        }
        return b;
    };
    auto somme = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double place = m.DroiteImpr - m.Gauche;
    const double marges = 2.0 * kMargeBteAvert * double(m_colonnes.size());
    // The largest print, by half points, in which the page holds every column
    // whole; the texts widen with their print, which gives the next one tried.
    double taille = kTailleLignesBteAvert;
    std::vector<double> w = besoins(taille);
    while (somme(w) > place && taille > kTailleMinImpr) {
        const double tient = std::floor(2 * taille * (place - marges) / (somme(w) - marges)) / 2;
        taille = std::max(kTailleMinImpr, std::min(taille - 0.5, tient));
        w = besoins(taille);
    }
    m_taille = taille;
    p.SetFontSize(taille0);
    p.SetFontBold(gras);

    const double reste = place - somme(w);
    if (reste < 0) {
        // Even the smallest print does not hold them: the widest are cut.
        w = PlafonneBteAvert(w, place);
    } else {
        // The spare room to the wine's name; in a report without it, shared
        // by the levels' columns.
        std::vector<size_t> recoivent;
        for (size_t c = 0; c < m_colonnes.size(); ++c)
            if (m_colonnes[c].genre == BteGCru)
                recoivent = {c};
        for (size_t c = 0; c < m_colonnes.size() && recoivent.empty(); ++c)
            if (m_colonnes[c].genre < BteGAucun)
                recoivent.push_back(c);
        if (recoivent.empty())
            recoivent.push_back(0);
        for (const size_t c : recoivent)
            w[c] += reste / double(recoivent.size());
    }
    double x = m.Gauche;
    for (size_t c = 0; c < m_colonnes.size(); ++c) {
        m_colonnes[c].debut = int(std::lround(x));
        x += w[c];
        m_colonnes[c].largeur = int(std::lround(x)) - m_colonnes[c].debut;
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
