// The report window's list: its rows filled from the report's lines, by
// level and layout, and the same rows passed to the exports.
#include "racks/layout/Rangement.h"
#include "reports/Fvadu5.h"
#include <QtCore/QHash>
#include <QtCore/QHashFunctions>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include "base/EtatRapport.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "base/Ouvreurs.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "app/SousTitre.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "platform/ui/Avancement.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Recap.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/BteAvert.h"
#include "reports/Fvadu50.h"
#include "reports/Fvadu5Outils.h"
#include "reports/FvaduD.h"
#include "reports/ExportLignes.h"
#include "reports/NomsEtat.h"
#include "reports/RemplissageEtat.h"
#include "reports/Requetes.h"

using namespace fvadu5;

namespace {

// The label of the wine level: the wine's full name, its parts joined by
// no-break spaces; none for a row without a wine name.
QString NomCompose(const QString& cru, const QString& titre, const QString& article)
{
    return vb::Trim(cru).isEmpty() ? QString() : NomCompletVin(titre, article, cru, QChar(0xA0));
}

// Up to three texts of the report rows, by their addresses: the rows hold
// one text per name, so within one fill equal keys are equal texts.
struct CleTextes {
    std::array<const QChar*, 3> p{};
    std::array<qsizetype, 3> n{};
    explicit CleTextes(const QString& a, const QString& b = QString(), const QString& c = QString())
        : p{a.constData(), b.constData(), c.constData()}, n{a.size(), b.size(), c.size()}
    {
    }
    bool operator==(const CleTextes&) const = default;
};
size_t qHash(const CleTextes& c, size_t graine)
{
    // Addresses mixed by multiplication: cheap, and enough for a table of a fill.
    size_t h = graine;
    for (size_t i = 0; i < 3; ++i)
        h = (h ^ (quintptr(c.p[i]) + size_t(c.n[i]))) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

// What a level's label gives a row, made once per label.
struct Niveau {
    QString libelle;  // as the export writes it
    QString colonne;  // trimmed, as the list shows it
    int recap = -1;   // summary row of a colour, appellation or vintage
    // The list's texts, among the fill's: the label trimmed, or indented in the first column.
    uint32_t iColonne = 0, iPremiere = 0;
};

// The text a level's label is made of (the wine's is made of three, a date's of a number).
const QString& TexteNiveau(int g, const Rec_Etat& r)
{
    static const QString aucun;
    switch (g) {
    case GPays:
        return r.PayLib;
    case GTer:
        return r.TerLib;
    case GCla:
        return r.ClaLib;
    case GFou:
        return r.FouNom;
    case GCat:
        return r.CatLib;
    case GApp:
        return r.AppLib;
    case GMil:
        return r.MilLib;
    case GCnt:
        return r.CntLib;
    default:
        return aucun;
    }
}

// A price of a row: its regional text and its value.
struct Prix {
    QString texte;
    double valeur = 0;
};

// Padded with blanks to the width, never cut: a large value keeps its digits.
QString AuMoins(const QString& t, int largeur)
{
    return t.size() >= largeur ? t : vb::Fixed(t, largeur);
}

using Remplissage = std::shared_ptr<RemplissageEtat>;
constexpr uint32_t kNombre = RemplissageEtat::kNombre;

// A row of the report list: its cells, among its fill's, read through data(),
// with its report row and the alignment of its columns.
class ItemEtat final : public QTreeWidgetItem {
public:
    ItemEtat(Remplissage r, size_t rangee) : QTreeWidgetItem(UserType) { remplace(std::move(r), rangee); }
    int32_t index() const { return m_index; }
    // Its row in its fill.
    size_t rangee() const { return m_rangee; }
    // Another row for the item, while it is out of the list.
    void remplace(Remplissage r, size_t rangee)
    {
        m_remplissage = std::move(r);
        m_rangee = rangee;
        m_index = m_remplissage->index[rangee];
        m_ecrites.clear();
    }

    QVariant data(int column, int role) const override
    {
        if (column >= 0) {
            const RemplissageEtat& r = *m_remplissage;
            if (role == Qt::DisplayRole || role == Qt::EditRole) {
                for (const auto& [c, t] : m_ecrites)
                    if (c == column)
                        return t;
                if (column < r.nbCellules) {
                    const uint32_t v = r.cellule(m_rangee, column);
                    if (v & kNombre)
                        return QString::number(v & ~kNombre);
                    return r.textes[v];
                }
            }
            if (role == Qt::TextAlignmentRole && column < 64 && (r.droites >> column & 1))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (role == Qt::UserRole && column == 0)
                return QString::number(m_index);
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && column >= 0) {
            auto it = std::find_if(m_ecrites.begin(), m_ecrites.end(),
                                   [column](const auto& e) { return e.first == column; });
            if (it == m_ecrites.end())
                m_ecrites.emplace_back(column, value.toString());
            else
                it->second = value.toString();
            // In the list, the view hears of the change.
            if (treeWidget())
                QTreeWidgetItem::setData(column, role, value);
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    Remplissage m_remplissage;
    std::vector<std::pair<int, QString>> m_ecrites;  // texts set since (a sort's keys)
    size_t m_rangee = 0;
    int32_t m_index = 0;
};

// Whether gLignesEtat holds, where the fill put them, the rows it was made of.
bool RangeesEnPlace(const RemplissageEtat& r, int32_t n)
{
    if (r.index.size() != size_t(std::max(n, 0)) || r.ids.size() != r.index.size())
        return false;
    for (size_t k = 0; k < r.index.size(); ++k) {
        const int32_t i = r.index[k];
        if (i < 1 || i > gLignesEtat.UBound())
            return false;
        const Rec_Etat& l = gLignesEtat(i);
        if (l.Sol_Id != r.ids[k].first || l.Mvt_Id != r.ids[k].second)
            return false;
    }
    return true;
}

}  // namespace

namespace fvadu5 {

size_t RangeeRemplissage(const QTreeWidgetItem* item)
{
    return static_cast<const ItemEtat*>(item)->rangee();
}

int32_t Quantite(const QString& t)
{
    qint64 n = 0;
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    const bool negatif = i < t.size() && t[i] == u'-';
    if (negatif)
        ++i;
    const qsizetype debut = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && i - debut < 10)
        n = n * 10 + (t[i++].unicode() - u'0');
    // Anything else (a decimal part, another notation): the general reading.
    if (i == debut || (i < t.size() && t[i] != u' '))
        return static_cast<int32_t>(vb::Val(t));
    return static_cast<int32_t>(negatif ? -n : n);
}

}  // namespace fvadu5

void Fvadu5::ChargeLigne()
{
    // The levels' fields, then the others.
    for (int i = 0; i < 9; ++i) {
        gCritereCourant = *Niveaux(i);
        CopieLibCritere();
    }
    const Rec_Etat& r = gLignesEtat(gIndice);
    Rec_Etat& c = gLigneCourante;
    c.ClaLib = r.ClaLib;
    c.PayLib = r.PayLib;
    c.TerLib = r.TerLib;
    c.FouNom = r.FouNom;
    c.TitLib = r.TitLib;
    c.ArtLib = r.ArtLib;
    c.Empl = r.Empl;
    c.QtéCnt = r.QtéCnt;
    c.PrixUn = PrixRegional(r.Prix);
    c.Prix = r.Prix;
    c.Sol_Id = r.Sol_Id;
    c.Fou_Id = r.Fou_Id;
    c.Mvt_Id = r.Mvt_Id;
    c.Date = r.Date;
    c.Dat1 = r.Dat1;
    c.Dat2 = r.Dat2;
    // An empty vintage is summed as ".".
    for (int i = 0; i < 9; ++i)
        if (GenreNiveau(*Niveaux(i)) == GMil && vb::Trim(c.MilLib).isEmpty())
            c.MilLib = QStringLiteral(".");
}

void Fvadu5::RemplirLV1(bool lignesLues)
{
    const QString m = gModeEtat;
    const bool exporte = gExportEnCours;
    int genres[9];
    bool aColonne[9];
    int genrePremier = GAucun;     // the level in the first column
    bool premierAilleurs = false;  // and in another column too
    for (int i = 0; i < 9; ++i) {
        genres[i] = GenreNiveau(*Niveaux(i));
        aColonne[i] = genres[i] != GAucun && !(genres[i] == GDat && gTriDate == 0);
        if (aColonne[i] && genrePremier == GAucun)
            genrePremier = genres[i];
        else if (aColonne[i] && genres[i] == genrePremier)
            premierAilleurs = true;
    }
    const bool colCla = colonneClassement();
    const bool colEmpl = ModeParmi("089") && MAEmp->isChecked();
    const bool colFou = m == u"1";
    const bool colDate = ModeParmi("12AB") && gTriDate == 0;
    const bool colQte = m != u"6";
    const bool criteres = EstModeCriteres(m);
    const QString imageValeur =
        gDeviseCli.Decim ? QStringLiteral("####0.00;;\\ ") : QStringLiteral("######0;;\\ ");
    const int nbColonnes = ListView1->columnCount();
    // Right-aligned columns by their headers.
    quint64 droites = 0;
    for (int c = 0; c < nbColonnes && c < 64; ++c)
        if (ListView1->headerItem()->textAlignment(c) & Qt::AlignRight)
            droites |= quint64(1) << c;

    // The list: the fill kept with the rows when it was made for the same
    // columns and formats, else a new one, kept with them.
    std::shared_ptr<RemplissageEtat> rempli;
    if (!exporte) {
        QString cle = m;
        for (int i = 0; i < 9; ++i)
            cle += u' ' + QString::number(genres[i]) + QString::number(int(aColonne[i]));
        for (const bool b : {colCla, colEmpl, colFou, colDate, colQte, criteres, gAffValeur})
            cle += QString::number(int(b));
        cle += u' ' + QString::number(gTriDate) + u' ' + QString::number(nbColonnes) + u' ' +
               QString::number(droites) + u' ' + imageValeur + u' ' + ImageDate() + u' ' + vb::decimalSeparator() +
               vb::groupSeparator();
        rempli = lignesLues ? RemplissageGarde() : nullptr;
        if (rempli && rempli->cle == cle && RangeesEnPlace(*rempli, gNbLignesEtat)) {
            Montre(rempli);
            return;
        }
        rempli = std::make_shared<RemplissageEtat>();
        rempli->cle = cle;
        rempli->droites = droites;
        rempli->textes.emplace_back();  // 0: empty
    }
    // Summary labels: the first element of each label.
    QHash<QString, int> cat, mil, app;
    auto indexe = [](const std::vector<Rec_Recap>& r, QHash<QString, int>& h) {
        h.reserve(int(r.size()));
        for (size_t i = 1; i < r.size(); ++i) {
            const QString l = r[i].Lib.trimmed();
            if (!h.contains(l))
                h.insert(l, int(i));
        }
    };
    if (!exporte) {
        ChargeCat();
        ChargeMil();
        ChargeApp();
        indexe(gRecapCat, cat);
        indexe(gRecapMil, mil);
        indexe(gRecapApp, app);
        gTotalBout = 0;
        gTotalValeur = 0;
        gNbSansPrix = 0;
        m_horsSommes = 0;
        m_idxCat = m_idxMil = m_idxApp = 0;
    }

    // Many rows share their texts: each is made once. The rows hold one text
    // per name, so a text is known by its address while they live.
    FormatMemo formatQte(QStringLiteral("###0;;\\ "));
    FormatMemo formatValeur(imageValeur);
    FormatMemo valeurExport(gDeviseCli.Decim ? QStringLiteral("####0.00") : QStringLiteral("######0"));
    FormatMemo jours(ImageDate());
    FormatMemo moisAnnee(QStringLiteral("mm/yyyy"));
    QHash<CleTextes, Niveau> niveaux[GFou + 1];
    QHash<double, Niveau> dates;
    QHash<CleTextes, QString> tailles;  // texts trimmed
    QHash<double, Prix> prixLus;
    const QString blanc = QStringLiteral(" ");
    const QString point = QStringLiteral(".");
    auto date = [&jours](double d) -> const QString& { return jours.texteDate(d); };
    // The list's texts, each held once, and where each text is among them.
    auto nouveau = [&rempli](const QString& t) {
        rempli->textes.push_back(t);
        return uint32_t(rempli->textes.size() - 1);
    };
    QHash<CleTextes, uint32_t> iTailles;
    QHash<double, uint32_t> iDates, iQtes, iValeurs;
    auto iTaille = [&](const QString& t) {
        const CleTextes c(t);
        auto it = iTailles.constFind(c);
        if (it == iTailles.constEnd())
            it = iTailles.insert(c, nouveau(vb::Trim(t)));
        return *it;
    };
    auto iMemo = [&](QHash<double, uint32_t>& h, double v, auto texte) {
        auto it = h.constFind(v);
        if (it == h.constEnd())
            it = h.insert(v, nouveau(texte(v)));
        return *it;
    };
    auto iNumero = [&](int32_t n) { return n >= 0 ? kNombre | uint32_t(n) : nouveau(QString::number(n)); };
    auto taille = [&tailles](const QString& t) -> const QString& {
        const CleTextes c(t);
        auto it = tailles.constFind(c);
        if (it == tailles.constEnd())
            it = tailles.insert(c, vb::Trim(t));
        return *it;
    };
    // The label of a level, and the one its summary is found by.
    auto libelle = [&](int g, const Rec_Etat& r) -> QString {
        switch (g) {
        case GPays:
            return vb::Trim(r.PayLib);
        case GTer:
            return vb::Trim(r.TerLib);
        case GCla: {
            const QString t = vb::Trim(r.ClaLib);
            return t == u"." ? blanc : t;
        }
        case GFou:
            return vb::Trim(r.FouNom);
        case GDat:
            if (gTriDate == 1)
                return date(r.Date);
            if (gTriDate == 2)
                return moisAnnee.texteDate(r.Date);
            return QString();
        case GCat:
            return vb::Trim(r.CatLib);
        case GApp:
            return vb::Trim(r.AppLib);
        case GCru:
            return NomCompose(r.CruLib, r.TitLib, r.ArtLib);
        case GMil:
            return vb::Trim(r.MilLib) == u"." ? blanc : vb::Fixed(r.MilLib, 4);
        case GCnt:
            return vb::Trim(r.CntLib);
        default:
            return QString();
        }
    };
    auto niveau = [&](int g, const Rec_Etat& r) -> const Niveau& {
        auto fait = [&] {
            Niveau n;
            n.libelle = libelle(g, r);
            n.colonne = vb::Trim(n.libelle);
            if (g == GCat) {
                n.recap = cat.value(n.colonne, -1);
            } else if (g == GApp) {
                n.recap = app.value(n.colonne, -1);
            } else if (g == GMil) {
                // An empty vintage is summed as ".".
                const QString milTrim = vb::Trim(r.MilLib);
                n.recap = mil.value(milTrim.isEmpty() ? point : milTrim, -1);
            }
            if (!exporte) {
                // The list shows one of the two, as its level is first or not.
                if (g == genrePremier)
                    n.iPremiere = nouveau(QStringLiteral("  ") + n.colonne);
                if (g != genrePremier || premierAilleurs)
                    n.iColonne = nouveau(n.colonne);
                n.libelle.clear();
                n.colonne.clear();
            }
            return n;
        };
        if (g == GDat) {
            auto it = dates.constFind(r.Date);
            return it != dates.constEnd() ? *it : *dates.insert(r.Date, fait());
        }
        const CleTextes c =
            g == GCru ? CleTextes(r.CruLib, r.TitLib, r.ArtLib) : CleTextes(TexteNiveau(g, r));
        QHash<CleTextes, Niveau>& h = niveaux[g];
        auto it = h.constFind(c);
        return it != h.constEnd() ? *it : *h.insert(c, fait());
    };

    const int32_t n = gNbLignesEtat;
    if (rempli) {
        rempli->index.reserve(size_t(n));
        rempli->ids.reserve(size_t(n));
    }
    std::vector<uint32_t> cellules;
    // The summary's sums a row adds to, and what each holds.
    auto recap = [](std::vector<Rec_Recap>& rc, int idx) {
        return idx >= 0 && size_t(idx) < rc.size() ? &rc[size_t(idx)] : nullptr;
    };
    auto somme = [](const Rec_Recap* rc) { return rc ? rc->Mnt : 0.0; };
    // An export follows the order the list shows.
    const std::vector<int32_t> ordre = exporte ? OrdreRapportAffiche() : std::vector<int32_t>();
    ui::Suivi* suivi = ui::Suivi::EnCours();
    for (int32_t j = 1; j <= n; ++j) {
        if (suivi && (j & 255) == 0)
            suivi->Point();
        const int32_t i = ordre.size() == size_t(n) ? ordre[size_t(j - 1)] : j;
        const Rec_Etat& r = gLignesEtat(i);
        const bool emplVide = !r.Empl.isEmpty() && r.Empl[0] == QChar(0);
        if (exporte) {
            // The price's regional text: the export's alone.
            auto itPrix = prixLus.constFind(r.Prix);
            if (itPrix == prixLus.constEnd())
                itPrix = prixLus.insert(r.Prix, Prix{PrixRegional(r.Prix), r.Prix});
            const Prix& prix = *itPrix;
            for (int k = 0; k < 9; ++k) {
                const int g = genres[k];
                if (g == GAucun || (g == GDat && gTriDate != 1 && gTriDate != 2))
                    continue;
                const Niveau& niv = niveau(g, r);
                m_export->Champ(g == GMil ? niv.libelle : SansInsecables(niv.colonne));
            }
            if (colCla)
                m_export->Champ(taille(r.ClaLib));
            if (colEmpl)
                m_export->Champ(emplVide ? QString() : taille(r.Empl));
            if (colFou)
                m_export->Champ(taille(r.FouNom));
            if (colDate)
                m_export->Champ(date(r.Date));
            if (colQte)
                m_export->Champ(vb::Fixed(r.QtéCnt, 8));
            // The last column holds what its title says: the value of the
            // row's bottles when the report shows values, else the unit price.
            if (gModeEtat != u"8") {  // the report without prices has no price column
                if (gAffValeur && !criteres)
                    m_export->Prix(AuMoins(valeurExport.texte(Quantite(r.QtéCnt) * prix.valeur), 10));
                else
                    m_export->Prix(AuMoins(prix.texte, 10));
            }
            m_export->FinEnregistrement();
            continue;
        }

        cellules.clear();
        // Each level that has a header takes the next cell, an empty label
        // included: the cells stay under their headers.
        size_t pos = 0;
        auto colonne = [&](uint32_t t) {
            while (cellules.size() <= pos)
                cellules.push_back(0);
            cellules[pos] = t;
            ++pos;
        };
        for (int k = 0; k < 9; ++k) {
            const int g = genres[k];
            if (g == GAucun)
                continue;
            const Niveau& niv = niveau(g, r);
            if (g == GCat)
                m_idxCat = niv.recap;
            else if (g == GApp)
                m_idxApp = niv.recap;
            else if (g == GMil)
                m_idxMil = niv.recap;
            if (aColonne[k])
                colonne(pos == 0 ? niv.iPremiere : niv.iColonne);
        }
        if (colCla)
            colonne(iTaille(r.ClaLib));
        if (colEmpl)
            colonne(emplVide ? 0 : iTaille(r.Empl));
        if (colFou)
            colonne(iTaille(r.FouNom));
        if (colDate)
            colonne(iMemo(iDates, r.Date, date));
        const int32_t q = Quantite(r.QtéCnt);
        if (colQte)
            colonne(iMemo(iQtes, q, [&](double v) { return formatQte.texte(v); }));
        // A merged row's price is already its value.
        const double valeur = gAffValeur && !criteres ? q * r.Prix : r.Prix;
        colonne(iMemo(iValeurs, valeur, [&](double v) { return formatValeur.texte(v); }));
        colonne(iNumero(r.Sol_Id));
        colonne(iNumero(r.Fou_Id));
        colonne(iNumero(r.Mvt_Id));
        if (cellules.size() > size_t(std::max(nbColonnes, 0)))
            cellules.resize(size_t(std::max(nbColonnes, 0)));
        // Every row takes the same columns.
        if (rempli->index.empty())
            rempli->nbCellules = uint16_t(cellules.size());
        cellules.resize(rempli->nbCellules);
        rempli->cellules.insert(rempli->cellules.end(), cellules.begin(), cellules.end());
        rempli->index.push_back(i);
        rempli->ids.emplace_back(r.Sol_Id, r.Mvt_Id);

        Rec_Recap* recaps[] = {recap(gRecapCat, m_idxCat), recap(gRecapMil, m_idxMil),
                               recap(gRecapApp, m_idxApp)};
        // A value the sums cannot take is left out of them all, counted.
        const double montant =
            etat::Montrable(criteres ? r.Prix : r.Prix * q, m_horsSommes,
                            {gTotalValeur, somme(recaps[0]), somme(recaps[1]), somme(recaps[2])});
        if (colQte)
            gTotalBout += q;
        gTotalValeur += montant;
        for (Rec_Recap* rc : recaps)
            if (rc) {
                if (colQte)
                    rc->Nb += q;
                rc->Mnt += montant;
            }
        if (r.Prix == 0)
            ++gNbSansPrix;
    }
    if (exporte) {
        // The current row is the last one, as the fill leaves it.
        gIndice = n;
        if (n > 0)
            ChargeLigne();
        return;
    }
    rempli->totalBout = gTotalBout;
    rempli->totalValeur = gTotalValeur;
    rempli->nbSansPrix = gNbSansPrix;
    rempli->horsSommes = m_horsSommes;
    rempli->recapCat = gRecapCat;
    rempli->recapMil = gRecapMil;
    rempli->recapApp = gRecapApp;
    rempli->idxCat = m_idxCat;
    rempli->idxMil = m_idxMil;
    rempli->idxApp = m_idxApp;
    GardeRemplissage(rempli);
    Montre(rempli);
}

void Fvadu5::Montre(const std::shared_ptr<RemplissageEtat>& rempli)
{
    const QString m = gModeEtat;
    m_remplissage = rempli;
    RecupereLignes();
    gTotalBout = rempli->totalBout;
    gTotalValeur = rempli->totalValeur;
    gNbSansPrix = rempli->nbSansPrix;
    m_horsSommes = rempli->horsSommes;
    gRecapCat = rempli->recapCat;
    gRecapMil = rempli->recapMil;
    gRecapApp = rempli->recapApp;
    m_idxCat = rempli->idxCat;
    m_idxMil = rempli->idxMil;
    m_idxApp = rempli->idxApp;
    // The rows of the previous fill are filled again rather than made anew.
    const size_t n = rempli->index.size();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(n));
    for (size_t k = 0; k < n; ++k) {
        if (k < m_reserve.size()) {
            auto* it = static_cast<ItemEtat*>(m_reserve[k]);
            it->remplace(rempli, k);
            items.push_back(it);
        } else {
            items.push_back(new ItemEtat(rempli, k));
        }
    }
    for (size_t k = n; k < m_reserve.size(); ++k)
        delete m_reserve[k];
    m_reserve.clear();
    // The current row is the last one, as the fill leaves it.
    gIndice = int32_t(n);
    if (n > 0)
        ChargeLigne();
    ListView1->addTopLevelItems(items);
    MAVC->setEnabled(m != u"6");
    if (m == u"6") {
        m_statut->clear();
        return;
    }
    // The values read and those the sums left out.
    const int32_t horsLimites = gValeursHorsLimites + m_horsSommes;
    m_statut->setText(Lire_Lang(QStringLiteral("Fvadu50482tit")) + DeuxPoints() + u' ' +
                      Lire_Lang(QStringLiteral("Fvadu50068tit")) + u's' + DeuxPoints() + u' ' +
                      vb::Format(qint64(gTotalBout), QStringLiteral("##,###,##0")) + QStringLiteral(", ") +
                      Lire_Lang(QStringLiteral("Fvadu50290tit")) + DeuxPoints() + u' ' +
                      vb::Format(gTotalValeur, QStringLiteral("###,###,##0.00")) + SuffixeDevise() +
                      (horsLimites > 0 ? QStringLiteral(". ") +
                                             Lire_Lang(QStringLiteral("Fvadu50484tit"),
                                                       {{QStringLiteral("|1"), QString::number(horsLimites)}})
                                       : QString()));
}

QByteArray Fvadu5::LignesExport(const QString& carSepar, const QString& decSepar)
{
    return PasseExport(carSepar, decSepar, true).Octets();
}

EnregistreurExport Fvadu5::PasseExport(const QString& carSepar, const QString& decSepar, bool texte)
{
    EnregistreurExport e(carSepar, decSepar, texte);
    m_export = &e;
    gExportEnCours = true;
    try {
        ImpLV1Ent();
        RemplirLV1();
    } catch (...) {
        gExportEnCours = false;
        m_export = nullptr;
        throw;
    }
    gExportEnCours = false;
    m_export = nullptr;
    return e;
}
