/*
 * Builds the grid of marks of a tasting sheet and moves its state to and from a record. Marks are
 * numbered from 1 and rows from 1, while the arrays that hold them start at 0. Rows 2 and 9 start
 * hidden with placeholder names, and get their captions and become visible once a colour or an
 * effervescent wine is known. Legendes has to run before that, since it stores the section from
 * which the later captions are read. Reading and setting a mark goes through Marque and SetMarque,
 * which hide the difference between check boxes and exclusive options.
 */
#include "tasting/GrilleDegust.h"

#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include "base/Langue.h"
#include "db/access/Deg.h"
#include "platform/ui/Twips.h"

namespace degust {

namespace {

// First and last mark of each row.
constexpr int kDebut[kRangees] = {1, 6, 11, 16, 21, 31, 36, 41, 51, 56, 61};
// The rows follow one another without a gap, which RangeeDe relies on. Most rows hold five marks,
// rows 5 and 8 hold ten (21 to 30 and 41 to 50), and row 11 holds four.
constexpr int kFin[kRangees] = {5, 10, 15, 20, 30, 35, 40, 50, 55, 60, 64};

// Colour words of the three families, in the order they are tried.
constexpr int kMotsRouge[] = {1276, 1936, 1938, 1940, 2148, 2150, 2152, 2154};
// The numbers in these three tables are caption key numbers, turned into words by Lire_Lang, not
// the words themselves.
constexpr int kMotsRose[] = {1280, 1934, 1946, 1948, 2164, 2166, 2226};
constexpr int kMotsBlanc[] = {1278, 1942, 1944, 2156, 2158, 2160, 2162, 2168};

// The number is padded with zeros to four digits: section "Fvadu21" and 1276 give
// "Fvadu211276lab".
QString Cle(const QString& section, int numero)
{
    return section + QStringLiteral("%1lab").arg(numero, 4, 10, QLatin1Char('0'));
}

// A stored label as a text of 32 characters, lower-cased: a short label never
// matches a longer prefix.
QString Fixe32(const QString& t)
{
    return t.left(32).leftJustified(32, u' ').toLower();
}

// Caption key of a mark whose caption never changes; 0 for the others.
int CleFixe(int n)
{
    // Caption keys go up in steps of two: marks 1 to 4 take 1806, 1808, 1810 and 1812.
    if (n <= 4)
        return 1806 + 2 * (n - 1);
    // Rows 3 and 6 share their captions, as do rows 4 and 7. The remainder by 10 brings both pairs
    // to the same keys: marks 13 and 33 both give 1844 + 2 * 2 = 1848.
    if ((n >= 11 && n <= 20) || (n >= 31 && n <= 40))
        return 1844 + 2 * ((n - 1) % 10);
    if (n >= 21 && n <= 30)
        return 1864 + 2 * (n - 21);
    // Row 8 reuses the ten captions of row 5: mark 41 has the key of mark 21, 1864.
    if (n >= 41 && n <= 50)
        return 1864 + 2 * (n - 41);
    if (n >= 56 && n <= 60)
        return 1914 + 2 * (n - 56);
    if (n >= 61)
        return 1924 + 2 * (n - 61);
    // Reached by mark 5, which is hidden, and by rows 2 and 9, whose captions depend on the wine.
    return 0;
}

}  // namespace

int RangeeDe(int n)
{
    // The first row whose last mark is not below n is the right one, as the rows are in ascending
    // order: 27 is above 20 but not above 30, so row 5. A number above 64 gives 0, which must not
    // be used as a row; one below 1 is not caught and gives row 1.
    for (int r = 0; r < kRangees; ++r)
        if (n <= kFin[r])
            return r + 1;
    return 0;
}

bool EstCaseACocher(int n)
{
    const int r = RangeeDe(n);
    return r == 5 || r == 8;
}

bool RegionEffervescente(const QString& terLib)
{
    // Only the first five letters count here, a wider test than the full "champagne" that
    // AppEffervescente asks of the same label.
    return Fixe32(terLib).startsWith(u"champ");
}

bool AppEffervescente(const QString& appLib, const QString& terLib)
{
    const QString app = Fixe32(appLib);
    return app.startsWith(u"cava") || app.startsWith(u"champagne") || Fixe32(terLib).startsWith(u"champagne");
}

int FamilleCouleur(const QString& libelle)
{
    const QString l = libelle.trimmed();
    if (l.isEmpty())
        return 0;
    // The families are tried in this order and the first match returns, so a word present in two
    // of them counts for the earlier one. The position in this table plus 1 is the family number,
    // which PremiereNuance must agree with.
    const struct {
        const int* mots;
        size_t nb;
    } familles[] = {{kMotsRouge, std::size(kMotsRouge)},
                    {kMotsRose, std::size(kMotsRose)},
                    {kMotsBlanc, std::size(kMotsBlanc)}};
    for (int f = 0; f < 3; ++f)
        for (size_t i = 0; i < familles[f].nb; ++i) {
            // A word missing from the language file reads as a blank: it matches nothing.
            const QString mot = Lire_Lang(Cle(QStringLiteral("Fvadu21"), familles[f].mots[i])).trimmed();
            if (!mot.isEmpty() && mot.compare(l, Qt::CaseInsensitive) == 0)
                return f + 1;
        }
    return 0;
}

// The value 0 for an unknown family tells Nuances to leave the captions of row 2 alone.
int PremiereNuance(int famille)
{
    switch (famille) {
    case 1:
        return 1834;
    case 2:
        return 1824;
    case 3:
        return 1814;
    default:
        return 0;
    }
}

}  // namespace degust

using namespace degust;

namespace {

// Place of a row's container and of its label, in the units of ui::SetGeometryTw and relative to
// Frame2.
struct Conteneur {
    int left, top, width, height;
    int labelLeft, labelTop, labelWidth;
};
constexpr Conteneur kConteneurs[kRangees] = {
    {3240, 750, 10815, 405, 30, 825, 3180},   {3240, 1125, 10815, 405, 30, 1200, 3180},
    {3240, 2010, 10815, 405, 30, 2085, 3180}, {3240, 2385, 10815, 405, 30, 2460, 3180},
    {3240, 2760, 10815, 735, 30, 2835, 3180}, {3240, 4020, 10815, 405, 30, 4095, 3180},
    {3240, 4395, 10815, 405, 30, 4470, 3180}, {3240, 4770, 10815, 735, 30, 4845, 3180},
    {3240, 5520, 10815, 405, 30, 5595, 3180}, {3240, 6030, 10815, 405, 30, 6105, 1245},
    {5400, 6540, 8655, 405, 30, 6615, 2400},
};
// Row label of each row: Label8, Label9, Label11 ... Label20.
constexpr int kLabelRangee[kRangees] = {8, 9, 11, 12, 13, 15, 16, 17, 18, 19, 20};
// Indexed by label number minus 7. Labels 8 and 11 share key 1778. The entry of label 18 (1796) is
// skipped by Legendes, because that text depends on the wine.
constexpr int kCleLabel[14] = {1776, 1778, 1780, 1782, 1778, 1784, 1786,
                               1788, 1790, 1792, 1794, 1796, 1802, 1804};
// Left edges of the five columns inside a container; the ten-mark rows use them twice, on two
// lines.
constexpr int kSlots[5] = {30, 2190, 4350, 6510, 8670};

void MontreRangee9(GrilleDegust& g, bool visible)
{
    g.LabelN(18)->setVisible(visible);
    for (int n = 51; n <= 55; ++n)
        g.CheckN(n)->setVisible(visible);
}

}  // namespace

GrilleDegust::GrilleDegust(QGroupBox* frame2, bool editeur) : QObject(frame2), Frame2(frame2)
{
    cree(editeur);
}

void GrilleDegust::cree(bool editeur)
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 9.75);
    for (int r = 0; r < kRangees; ++r) {
        const Conteneur& c = kConteneurs[r];
        auto* pic = new QWidget(Frame2);
        pic->setObjectName(QStringLiteral("Picture%1").arg(r + 1));
        ui::SetGeometryTw(pic, c.left, c.top, c.width, c.height);
        Picture[size_t(r)] = pic;
        // r counts from 0, so these are rows 5 and 8. The choice must match EstCaseACocher, which
        // the printing uses to pick the box characters.
        const bool cases = r == 4 || r == 7;
        if (!cases) {
            // One group per option row, so that ticking an option releases the others of that row
            // only; check box rows keep a null group.
            m_groupes[size_t(r)] = new QButtonGroup(this);
            m_groupes[size_t(r)]->setExclusive(true);
        }
        for (int n = kDebut[r]; n <= kFin[r]; ++n) {
            const int i = n - kDebut[r];
            QAbstractButton* b = cases ? static_cast<QAbstractButton*>(new QCheckBox(pic))
                                       : static_cast<QAbstractButton*>(new QRadioButton(pic));
            b->setObjectName(QStringLiteral("Check%1").arg(n));
            // The text starts as the object name, and the printing takes a caption still equal to
            // the name as having no caption yet. A change to either must keep them equal.
            b->setText(n == 5 ? QStringLiteral("Check5 invisible") : b->objectName());
            b->setFont(police);
            // The sixth to tenth marks go on a second line: mark 28 has i = 7, so column 7 % 5 = 2
            // at 4350 and top 450.
            ui::SetGeometryTw(b, kSlots[i % 5], i < 5 ? 75 : 450, 2100, 255);
            if (!cases)
                m_groupes[size_t(r)]->addButton(b);
            Check[size_t(n - 1)] = b;
        }
    }
    CheckN(5)->hide();

    for (int n = 7; n <= 20; ++n) {
        auto* l = new QLabel(Frame2);
        l->setObjectName(QStringLiteral("Label%1").arg(n));
        Label[size_t(n - 7)] = l;
    }
    const QFont gras = ui::Police(QStringLiteral("Tahoma"), 9.75, true);
    QFont titre = ui::Police(QStringLiteral("Tahoma"), 11.25, true);
    titre.setUnderline(true);
    for (int r = 0; r < kRangees; ++r) {
        const Conteneur& c = kConteneurs[r];
        QLabel* l = LabelN(kLabelRangee[r]);
        ui::SetGeometryTw(l, c.labelLeft, c.labelTop, c.labelWidth, 255);
        l->setFont(gras);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const struct {
        int n, top;
    } titres[] = {{7, 450}, {10, 1710}, {14, 3720}};
    for (const auto& t : titres) {
        ui::SetGeometryTw(LabelN(t.n), 30, t.top, 1155, 255);
        LabelN(t.n)->setFont(titre);
        LabelN(t.n)->setAlignment(Qt::AlignCenter);
    }
    LabelN(20)->setFont(titre);
    LabelN(20)->setAlignment(Qt::AlignCenter);
    if (editeur) {
        LabelN(19)->setAlignment(Qt::AlignCenter);
        // A QLabel has no clicked signal, so the click on the heading is caught by eventFilter.
        LabelN(19)->installEventFilter(this);
    } else {
        ui::SetGeometryTw(LabelN(19), 30, 6105, 1365, 255);
        LabelN(19)->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25, true));
        LabelN(19)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Design captions, until the window reads its own.
    const char* design[14] = {"Visuel",      "Intensité :",           "Nuance :", "Olfactif",
                              "Intensité :", "Première impression :", "Arômes :", "Gustatif",
                              "Equilibre :", "Longueur en bouche :",  "Alcool :", "Tanins :",
                              "Problèmes",   "Harmonie Générale"};
    for (int i = 0; i < 14; ++i)
        Label[size_t(i)]->setText(QString::fromUtf8(design[i]));
    for (QLabel* l : Label)
        l->setAttribute(Qt::WA_TranslucentBackground);
    // Rows 2 and 9 stay hidden until Nuances or Effervescence gives them captions.
    MontreNuances(false);
    MontreRangee9(*this, false);
}

void GrilleDegust::Legendes(const QString& section)
{
    // Kept for Nuances and Effervescence, which build their keys from it later.
    m_section = section;
    for (int n = 7; n <= 20; ++n)
        if (n != 18)
            LabelN(n)->setText(Lire_Lang(degust::Cle(section, kCleLabel[n - 7])));
    for (int n = 1; n <= kMarques; ++n)
        if (const int cle = CleFixe(n))
            CheckN(n)->setText(Lire_Lang(degust::Cle(section, cle)));
}

bool GrilleDegust::eventFilter(QObject* o, QEvent* e)
{
    // The callback is tested because it may be unset. The event is then passed on, so the label
    // still handles it as usual.
    if (o == LabelN(19) && e->type() == QEvent::MouseButtonRelease && Label19_Click)
        Label19_Click();
    return QObject::eventFilter(o, e);
}

bool GrilleDegust::Marque(int n) const
{
    // A grey check box is not ticked.
    if (auto* c = qobject_cast<QCheckBox*>(CheckN(n)))
        return c->checkState() == Qt::Checked;
    return CheckN(n)->isChecked();
}

void GrilleDegust::SetMarque(int n, bool on)
{
    QAbstractButton* b = CheckN(n);
    if (auto* c = qobject_cast<QCheckBox*>(b)) {
        c->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // Leaving here when nothing changes also matters to ChargeMarques: switching off an option
    // that is already off must not disturb the one ticked in its group.
    if (b->isChecked() == on)
        return;
    // An exclusive group never lets its checked button go by itself.
    QButtonGroup* g = b->group();
    // Exclusivity is lifted just for the time of unticking, then restored below; without the
    // restoration, several options of the row could be ticked together.
    if (!on && g)
        g->setExclusive(false);
    b->setChecked(on);
    if (!on && g)
        g->setExclusive(true);
}

void GrilleDegust::EffaceRangee(int rangee)
{
    for (int n = kDebut[rangee - 1]; n <= kFin[rangee - 1]; ++n)
        SetMarque(n, false);
}

QString GrilleDegust::LegendeRangee(int rangee) const
{
    return LabelN(kLabelRangee[rangee - 1])->text();
}

QString GrilleDegust::MarquesDe(int rangee, const Rec_Deg& r) const
{
    QStringList marques;
    // Captions are those the buttons show now, with the "&" of the keyboard shortcut taken out of
    // a copy. A row without marks gives an empty text.
    for (int n = kDebut[rangee - 1]; n <= kFin[rangee - 1]; ++n)
        if (r.Check[size_t(n - 1)])
            marques << CheckN(n)->text().remove(u'&').trimmed();
    return marques.join(QStringLiteral(", "));
}

void GrilleDegust::Init_Examens()
{
    for (int n = 1; n <= kMarques; ++n)
        if (n != 5)
            SetMarque(n, false);
}

void GrilleDegust::MontreNuances(bool visible)
{
    for (int n = 6; n <= 10; ++n)
        CheckN(n)->setVisible(visible);
}

void GrilleDegust::Nuances(const QString& libelle)
{
    const int famille = FamilleCouleur(libelle);
    // Five captions in steps of two: for family 1 they run from 1834 to 1842, so mark 8 gets 1838.
    // With family 0 the captions stay as they were, yet the row is still shown below.
    if (const int cle = PremiereNuance(famille))
        for (int i = 0; i < 5; ++i)
            CheckN(6 + i)->setText(Lire_Lang(degust::Cle(m_section, cle + 2 * i)));
    // Only the first family writes to row 9 here; the others leave its captions and its visibility
    // as they stand.
    if (famille == 1) {
        LabelN(18)->setText(Lire_Lang(degust::Cle(m_section, 1796)));
        for (int i = 0; i < 5; ++i)
            CheckN(51 + i)->setText(Lire_Lang(degust::Cle(m_section, 1884 + 2 * i)));
        MontreRangee9(*this, true);
    }
    MontreNuances(true);
}

void GrilleDegust::Effervescence()
{
    // Writes to the same label and marks 51 to 55 as the first family does in Nuances, so
    // whichever of the two runs last sets the captions.
    LabelN(18)->setText(Lire_Lang(degust::Cle(m_section, 1800)));
    for (int i = 0; i < 5; ++i)
        CheckN(51 + i)->setText(Lire_Lang(degust::Cle(m_section, 1904 + 2 * i)));
    MontreRangee9(*this, true);
}

void GrilleDegust::ChargeMarques(const Rec_Deg& r)
{
    // In an option row, ticking a mark releases the earlier one through the group: with 11 and 13
    // both true in the record, 13 stays.
    for (int n = 1; n <= kMarques; ++n)
        SetMarque(n, r.Check[size_t(n - 1)]);
}

void GrilleDegust::StockeMarques(Rec_Deg& r) const
{
    // Hidden and disabled marks are read as well, so a tick in a row that is not shown still
    // reaches the record.
    for (int n = 1; n <= kMarques; ++n)
        r.Check[size_t(n - 1)] = Marque(n);
}
