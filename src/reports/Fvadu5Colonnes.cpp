// The report window's columns: their titles, their widths and those stored.
#include "reports/Fvadu5.h"

#include <QtCore/QSet>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <cmath>

#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "db/access/Setting.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/ExportLignes.h"
#include "reports/Fvadu5Outils.h"
#include "reports/PartageColonnes.h"
#include "reports/RemplissageEtat.h"

using namespace fvadu5;

namespace {

// A column's stored width (twips): a value that is no whole number from 0 to
// 32767 gives the default.
int LargeurGardee(const char* cle, int defaut)
{
    return Setting_LitEntier(gSetting, QLatin1String(cle), defaut, 0, INT16_MAX).value_or(defaut);
}

}  // namespace

void Fvadu5::TaillePremiereOuverture()
{
    if (layout())
        layout()->activate();
    QHeaderView* entete = ListView1->header();
    const QFontMetrics fm(ListView1->font());
    const int marge = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, entete) + 8;
    // Each column as wide as the widest of its title and its first rows.
    const int rangees = std::min(ListView1->topLevelItemCount(), 500);
    std::vector<std::pair<int, int>> colonnes;  // column, width needed
    int avant = 0, besoins = 0;
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        if (entete->sectionSize(c) <= 0 || entete->isSectionHidden(c))
            continue;
        int besoin = QFontMetrics(entete->font()).horizontalAdvance(ListView1->headerItem()->text(c));
        QSet<QString> mesures;  // a text repeated down the column is measured once
        for (int r = 0; r < rangees; ++r) {
            const QString t = ListView1->topLevelItem(r)->text(c);
            if (!mesures.contains(t)) {
                mesures.insert(t);
                besoin = std::max(besoin, fm.horizontalAdvance(t));
            }
        }
        colonnes.emplace_back(c, besoin + marge);
        avant += entete->sectionSize(c);
        besoins += besoin + marge;
    }
    if (colonnes.empty())
        return;
    // The columns fill the window's width less a fixed allowance: the window
    // grows (or shrinks) by what they do, and its list shows the rows.
    const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1);
    const int rangee = rangees > 0 ? ListView1->sizeHintForRow(0) : 0;
    const int hauteurListe =
        entete->sizeHint().height() + rangee * std::max(rangees, 1) + 2 * ListView1->frameWidth() + barre;
    const QSize voulue(width() + besoins - avant + barre, height() - ListView1->height() + hauteurListe);
    const int largeur = width();
    const QSize minimum(vb::twipsToPx(kLargeurMin - ui::kCadreLargeurTw),
                        vb::twipsToPx(kHauteurMin - ui::kCadreHauteurTw));
    resize(TailleOuverture(voulue, minimum, ZoneEcran(this)));
    // The columns fill the width they were given: on a screen too small for
    // them every column gives up its share, in a wider window each gains one.
    const bool defile = height() < voulue.height();
    const int place = avant + width() - largeur - (defile ? barre : 0);
    const double echelle = double(place) / besoins;
    int apres = 0;
    for (const auto& [c, besoin] : colonnes) {
        entete->resizeSection(c, int(besoin * echelle));
        apres += int(besoin * echelle);
    }
    m_facteur *= double(apres) / avant;
}

void Fvadu5::EntetesEntieres()
{
    // A column shown (a width of 0 hides it) is never narrower than its title.
    QHeaderView* entete = ListView1->header();
    for (int c = 0; c < ListView1->columnCount(); ++c)
        if (entete->sectionSize(c) > 0 && !entete->isSectionHidden(c))
            entete->resizeSection(c, std::max(entete->sectionSize(c), entete->sectionSizeHint(c)));
}

void Fvadu5::ColonnesEntieres()
{
    if (layout())
        layout()->activate();
    QHeaderView* entete = ListView1->header();
    std::vector<int> colonnes;
    std::vector<double> largeurs, besoins;
    double total = 0;
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        if (entete->sectionSize(c) <= 0 || entete->isSectionHidden(c))
            continue;
        const int besoin = std::max(entete->sectionSizeHint(c), BesoinColonne(c));
        colonnes.push_back(c);
        largeurs.push_back(entete->sectionSize(c));
        besoins.push_back(besoin);
        total += entete->sectionSize(c);
    }
    // The list's width, or the columns' own where they already pass it (the
    // list scrolls sideways, as the user made it).
    const double place = std::max<double>(ListView1->viewport()->width(), total);
    const std::vector<double> w = PartageColonnes(largeurs, besoins, place);
    for (size_t i = 0; i < colonnes.size(); ++i)
        if (int(std::lround(w[i])) != entete->sectionSize(colonnes[i]))
            entete->resizeSection(colonnes[i], int(std::lround(w[i])));
}

int Fvadu5::BesoinColonne(int colonne)
{
    const int n = ListView1->topLevelItemCount();
    if (!m_remplissage || m_remplissage->index.size() != size_t(n) || colonne >= m_remplissage->nbCellules)
        return static_cast<const QAbstractItemView*>(ListView1)->sizeHintForColumn(colonne);
    RemplissageEtat& r = *m_remplissage;
    // Measured in another font, style or screen resolution: measured again.
    const QString mesure = ListView1->font().key() + u' ' + ListView1->style()->name() + u' ' +
                           QString::number(ListView1->logicalDpiX());
    if (r.mesure != mesure || r.largeurs.size() != r.textes.size()) {
        r.mesure = mesure;
        r.largeurs.assign(r.textes.size(), -1);
        r.besoins.assign(r.nbCellules, -1);
    }
    if (r.besoins[size_t(colonne)] >= 0)
        return r.besoins[size_t(colonne)];
    const QFontMetrics fm(ListView1->font());
    const int marge = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1);
    // The list's row of each row of the fill, once a text is to be measured.
    std::vector<int> rangees;
    std::vector<bool> vus(r.textes.size(), false);
    int besoin = 0;
    for (size_t k = 0; k < size_t(n); ++k) {
        const uint32_t t = r.cellule(k, colonne);
        // An empty cell needs no more than the title; numbers are the hidden ids.
        if (t == 0 || (t & RemplissageEtat::kNombre) || vus[t])
            continue;
        vus[t] = true;
        int& largeur = r.largeurs[t];
        if (largeur < 0) {
            if (rangees.empty()) {
                rangees.assign(size_t(n), 0);
                for (int i = 0; i < n; ++i)
                    rangees[RangeeRemplissage(ListView1->topLevelItem(i))] = i;
            }
            // What the view's delegate draws the text in: its margins, its
            // layout of the text (a last glyph reaching past its advance included).
            largeur = ListView1->sizeHintForIndex(ListView1->model()->index(rangees[k], colonne)).width();
            const QString& texte = r.textes[t];
            // Blanks at the end take no room in the view's layout, but a text's advance counts them.
            if (!texte.isEmpty() && texte.back().isSpace())
                largeur = std::max(largeur, fm.horizontalAdvance(texte) + marge);
        }
        besoin = std::max(besoin, largeur);
    }
    r.besoins[size_t(colonne)] = besoin;
    return besoin;
}

void Fvadu5::SauveLargeursLV1()
{
    if (m_facteur <= 0)
        return;
    struct Cle {
        const QString* titre;
        const char* cle;
    };
    const Cle cles[] = {
        {&gTitCat, "LV11"},  {&gTitApp, "LV12"}, {&gTitCru, "LV13"},  {&gTitMilCol, "LV14"}, {&gTitCnt, "LV15"},
        {&gTitPays, "LV111"}, {&gTitTer, "LV16"}, {&gTitCla, "LV17"}, {&gTitEmpl, "LV18"},  {&gTitQte, "LV19"},
        {&gTitPU, "LV110"},  {&gTitVal, "LV110"}, {&gTitDat, "LV114"}, {&gTitFou, "LV115"},
    };
    QTreeWidgetItem* entete = ListView1->headerItem();
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        const QString titre = entete->text(c);
        for (const Cle& k : cles) {
            if (titre != *k.titre)
                continue;
            const int px = ListView1->header()->sectionSize(c);
            const int largeur = Clamp16(vb::pxToTwips(px) / m_facteur);
            QString valeur = QString::number(largeur);
            if (k.titre == &gTitEmpl && largeur == 0) {
                valeur = QStringLiteral("1110");
            } else {
                // A column as wide as its stored width shows it keeps that
                // width: the way through pixels would narrow it at each closing.
                // A stored value that is no width matches none: it is written over.
                if (vb::twipsToPx(Clamp16(m_facteur * LargeurGardee(k.cle, -1))) == px)
                    break;
            }
            Setting_Save(gSetting, QLatin1String(k.cle), valeur);
            break;
        }
    }
    if (gEtatSetting.Ouvert != 0)
        gEtatSetting.Rs->Requery();
}

void Fvadu5::EntetesCliquables()
{
    // The sorter switches the list's own sorting off, and with it the clicks
    // on the headers: the headers sort through the sorter.
    ListView1->header()->setSectionsClickable(true);
}

void Fvadu5::AjouteColonnesCachees(const QStringList& titres)
{
    if (gExportEnCours)
        return;
    const int n = ListView1->columnCount();
    ListView1->setColumnCount(n + int(titres.size()));
    for (int i = 0; i < titres.size(); ++i) {
        ListView1->headerItem()->setText(n + i, titres[i]);
        ListView1->header()->resizeSection(n + i, 0);
    }
}

void Fvadu5::ImpLV1Ent()
{
    Setting_Lot lot;  // the widths a first opening stores
    // Width pass.
    double total = 0;
    int p = 0;
    double largeurs[13] = {};
    auto lit = [&](int genre, int espace) {
        largeurs[genre] = LargeurGardee(kLargeurs[genre].cle, kLargeurs[genre].defaut);
        total += largeurs[genre];
        p += espace;
    };
    int genres[9];
    for (int i = 0; i < 9; ++i) {
        genres[i] = GenreNiveau(*Niveaux(i));
        switch (genres[i]) {
        case GAucun: break;
        case GDat: break;
        case GPays: lit(GPays, 0); break;
        default: lit(genres[i], 40); break;
        }
    }
    const QString m = gModeEtat;
    if (m != u"6")
        lit(GQte, 40);
    if (m != u"8")
        lit(GPrix, 0);
    if (ModeParmi("06789")) {
        if (MACla->isChecked())
            lit(GCla, 0);
        p += 40;
    }
    if (ModeParmi("089")) {
        if (MAEmp->isChecked())
            lit(GEmpl, 0);
        p += 40;
    }
    if (m == u"1")
        lit(GFou, 40);
    if (!gExportEnCours) {
        if (ModeParmi("12AB"))
            lit(GDat, 40);
        float f = total == 0 ? 1.0f : float((vb::pxToTwips(width()) - p + 20) / total);
        if (f <= 0.25f)
            f = 0.25f;
        m_facteur = f;
        RecupereLignes();
        ListView1->setColumnCount(0);
        QFont police = ListView1->font();
        police.setBold(false);
        ListView1->setFont(police);
    }

    // Header pass.
    const QString titrePrix = EstModeCriteres(m) || gAffValeur ? gTitVal : gTitPU;
    struct Entete {
        QString titre;
        int genre;
    };
    std::vector<Entete> entetes;
    auto ajoute = [&](const QString& titre, int genre) { entetes.push_back({titre, genre}); };
    for (int i = 0; i < 9; ++i) {
        const int g = genres[i];
        if (g == GAucun || (g == GDat && gTriDate == 0))
            continue;
        static const QString* const titres[] = {&gTitCat, &gTitApp, &gTitCru, &gTitMilCol, &gTitCnt, &gTitTer,
                                                &gTitCla, &gTitEmpl, &gTitQte, &gTitPU,     &gTitPays, &gTitDat,
                                                &gTitFou};
        ajoute(*titres[g], g);
    }
    if (colonneClassement())
        ajoute(gTitCla, GCla);
    if (ModeParmi("089") && MAEmp->isChecked())
        ajoute(gTitEmpl, GEmpl);
    if (m == u"1")
        ajoute(gTitFou, GFou);
    if (ModeParmi("12AB") && gTriDate == 0)
        ajoute(gTitDat, GDat);
    if (m != u"6")
        ajoute(gTitQte, GQte);
    // The report without prices shows no price column, nor do its exports.
    if (m != u"8")
        ajoute(titrePrix, GPrix);

    if (gExportEnCours) {
        if (m_export) {
            for (const Entete& e : entetes)
                m_export->Champ(e.titre);
            m_export->FinEnregistrement();
        }
        return;
    }
    const int n = int(entetes.size());
    ListView1->setColumnCount(n);
    QTreeWidgetItem* h = ListView1->headerItem();
    for (int c = 0; c < n; ++c) {
        const Largeur& l = kLargeurs[entetes[c].genre];
        h->setText(c, entetes[c].titre);
        h->setTextAlignment(c, l.droite ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        h->setData(c, LVSort::RoleTag, QString::number(l.tri));
        ListView1->header()->resizeSection(c, vb::twipsToPx(Clamp16(m_facteur * largeurs[entetes[c].genre])));
    }
    // The opening widens the columns once it has sized the window.
    if (m_pret)
        EntetesEntieres();
}

