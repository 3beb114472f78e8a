#include "app/LVSort.h"

#include <QtCore/QTime>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/MVadu1.h"
#include "platform/adodb/Collation.h"
#include "platform/vb/Vb.h"

namespace {

// Keys of the typed sorts are compared as texts. Numbers become a class digit
// ("0" negative, "1" zero or more) and 19 digits, negatives stored as their
// complement to 10^19, so that texts order as the numbers do; a cell that is
// not of the column's type gets class "2" and its text, after every number.
constexpr uint64_t kComplement = 10'000'000'000'000'000'000ULL;
constexpr double kLimite = 1e18;

QString cleNombre(int64_t n)
{
    const bool negatif = n < 0;
    const uint64_t chiffres = negatif ? kComplement - static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
    return (negatif ? u'0' : u'1') + QString::number(chiffres).rightJustified(19, u'0');
}

QString cleAutre(const QString& cellule)
{
    return u'2' + cellule;
}

// A number written with the user's separators: signs leading or trailing,
// group separators and blanks ignored. A blank cell counts 0.
bool litNombre(const QString& cellule, double& v)
{
    const QString s = cellule.trimmed();
    if (s.isEmpty()) {
        v = 0;
        return true;
    }
    if (!vb::IsNumeric(s))
        return false;
    const QChar dec = vb::decimalSeparator();
    const QChar grp = vb::groupSeparator();
    QString t;
    t.reserve(s.size());
    bool negatif = false;
    for (QChar c : s) {
        if (c == u'-')
            negatif = true;
        else if (c == dec)
            t += u'.';
        else if (c.isDigit() || c == u'e' || c == u'E')
            t += c;
        else if (c != grp && c != u'+' && !c.isSpace())
            return false;
    }
    bool ok = false;
    v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (negatif)
        v = -v;
    return true;
}

// decimales: 0 for whole numbers, 2 for amounts; halves away from zero, as
// the number pictures round.
QString cleNumerique(const QString& cellule, int decimales)
{
    double v = 0;
    if (!litNombre(cellule, v))
        return cleAutre(cellule);
    const double echelle = decimales == 2 ? 100.0 : 1.0;
    const double r = std::clamp(std::round(v * echelle), -kLimite, kLimite);
    return cleNombre(static_cast<int64_t>(r));
}

bool litDate(const QString& cellule, QDate& d)
{
    const char ordre = (gFmtDate.isEmpty() ? OrdreDate() : gFmtDate) == u"U" ? 'U' : 'E';
    const QString s = cellule.trimmed();
    double ole = 0;
    // A date followed by a time keeps its date.
    if (vb::ParseDate(s, ordre, ole) || vb::ParseDate(s.section(u' ', 0, 0), ordre, ole)) {
        d = vb::oleToDate(ole);
        return d.isValid();
    }
    d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid();
}

bool litHeure(const QString& cellule, QTime& t)
{
    const QString s = cellule.trimmed();
    for (const char* f : {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP", "H.mm.ss", "H.mm"}) {
        t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid())
            return true;
    }
    return false;
}

QString cleTexte(const QString& cellule)
{
    QString s = cellule;
    for (int i = 0; i < 2; ++i) {
        const qsizetype p = s.indexOf(QChar(0xA0));
        if (p >= 0)
            s = s.mid(p + 1);
    }
    if (s.size() >= 2 && s[1] == u'\'')
        s = s.mid(2);
    return s;
}

}  // namespace

QString LVSort::CleTri(const QString& cellule, int type)
{
    switch (type) {
    case TypeTexte:
        return cleTexte(cellule);
    case TypeEntier:
    case TypeEntierLong:
        return cleNumerique(cellule, 0);
    case TypeMontant:
        return cleNumerique(cellule, 2);
    case TypeDate: {
        QDate d;
        return litDate(cellule, d) ? u'0' + d.toString(QStringLiteral("yyyy-MM-dd")) : u'1' + cellule;
    }
    case TypeHeure: {
        QTime t;
        return litHeure(cellule, t) ? u'0' + t.toString(QStringLiteral("HH-mm-ss")) : u'1' + cellule;
    }
    default:
        return cellule;
    }
}

void LVSort::SetUp(QTreeWidget* lv)
{
    m_lv = lv;
    m_colonne = 0;
    m_type = 0;
    m_ordre = 0;
    if (lv)
        lv->setSortingEnabled(false);  // the list's own sort would use another comparison
    Sort(true, 1, 0);
}

void LVSort::Init_LV()
{
    if (!m_lv)
        return;
    m_colonne = 0;
    const QString tag = m_lv->headerItem()->data(0, RoleTag).toString();
    Sort(true, 1, static_cast<int>(std::nearbyint(vb::Val(tag))));
}

void LVSort::Sort(bool trier, int colonne, int type)
{
    if (!m_lv)
        return;
    if (!trier) {
        m_sorted = false;
        return;
    }
    if (colonne == m_colonne) {
        m_ordre = m_ordre == 0 ? 1 : 0;
        m_sorted = true;
        Trie(-1);
        return;
    }
    if (colonne == -1) {
        const int c = m_colonne;
        const int t = m_type;
        m_colonne = 0;
        Sort(true, c, t);
        return;
    }
    const int nbColonnes = m_lv->columnCount();
    if (colonne < 1 || colonne > nbColonnes)
        return;

    m_type = type;
    m_colonne = colonne;
    m_ordre = 0;

    const int colCles = nbColonnes - 1;
    const int n = m_lv->topLevelItemCount();
    // The keys need a column of their own: never overwrite the sorted column.
    const bool typee = type >= TypeTexte && type <= TypeHeure && colCles != colonne - 1;
    m_sortKey = typee ? colCles : colonne - 1;
    m_sorted = true;
    Trie(typee ? colonne - 1 : -1);
    if (n == 0)
        m_colonne = 0;
}

namespace {

// Whether keys are in ascending or descending order (both when all are equal),
// and where each run of equal keys starts.
struct Sens {
    bool croissant = true;
    bool decroissant = true;
    std::vector<int> debuts;
};

template <class Cle> Sens SensDe(int n, Cle cle)
{
    Sens s;
    if (n == 0)
        return s;
    s.debuts.push_back(0);
    QString precedente = cle(0);
    for (int i = 1; i < n && (s.croissant || s.decroissant); ++i) {
        QString suivante = cle(i);
        const int c = adodb::jetCompare(precedente, suivante);
        s.croissant = s.croissant && c <= 0;
        s.decroissant = s.decroissant && c >= 0;
        if (c != 0)
            s.debuts.push_back(i);
        precedente = std::move(suivante);
    }
    return s;
}

}  // namespace

void LVSort::Trie(int colSource)
{
    QTreeWidget* lv = m_lv;
    if (!m_sorted || !lv || lv->topLevelItemCount() == 0)
        return;
    const int col = m_sortKey;
    const auto dejaTrie = [this](const Sens& s) { return m_ordre == 0 ? s.croissant : s.decroissant; };
    QTreeWidgetItem* racine = lv->invisibleRootItem();
    Sens sens;
    if (colSource < 0) {
        sens = SensDe(racine->childCount(), [&](int i) { return racine->child(i)->text(col); });
        // Rows already in order (a list filled in its order) stay as they are.
        if (dejaTrie(sens))
            return;
    }
    QTreeWidgetItem* courant = lv->currentItem();
    const QList<QTreeWidgetItem*> choisis = lv->selectedItems();

    struct Ligne {
        QString cle;
        QTreeWidgetItem* item;
    };
    // Keys are written while the rows are out of the list: no view update per row.
    const QList<QTreeWidgetItem*> items = racine->takeChildren();
    QList<QTreeWidgetItem*> tries;
    tries.reserve(items.size());
    if (colSource >= 0) {
        for (QTreeWidgetItem* it : items)
            it->setText(col, CleTri(it->text(colSource), m_type));
        sens = SensDe(int(items.size()), [&](int i) { return items[i]->text(col); });
    }
    if (dejaTrie(sens)) {
        tries = items;
    } else if (sens.croissant || sens.decroissant) {
        // In the other direction: the runs of equal keys are taken from the
        // last, each in its own order, as the stable sort below orders them.
        int fin = int(items.size());
        for (auto d = sens.debuts.rbegin(); d != sens.debuts.rend(); ++d) {
            for (int i = *d; i < fin; ++i)
                tries.append(items[i]);
            fin = *d;
        }
    } else {
        std::vector<Ligne> lignes;
        lignes.reserve(items.size());
        for (QTreeWidgetItem* it : items)
            lignes.push_back({it->text(col), it});
        // Stable: rows with equal keys keep their order in both directions.
        if (m_ordre == 0)
            std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) {
                return adodb::jetCompare(a.cle, b.cle) < 0;
            });
        else
            std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) {
                return adodb::jetCompare(b.cle, a.cle) < 0;
            });
        for (const Ligne& l : lignes)
            tries.append(l.item);
    }
    lv->addTopLevelItems(tries);

    for (QTreeWidgetItem* it : choisis)
        it->setSelected(true);
    if (courant)
        lv->setCurrentItem(courant, 0, QItemSelectionModel::NoUpdate);
}
