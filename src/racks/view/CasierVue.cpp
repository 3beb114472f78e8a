/*
 * Draws a rack as coloured discs, finds the cell under a point, and turns mouse and keyboard into
 * the same signals. The layout is shared by reference with the window that owns it: loading the
 * occupation colours its cells, and drawing writes back row offsets and blanked labels. The same
 * routine draws an unsmoothed image kept in memory and the smoothed one on screen; hit tests read
 * the pixel colour of the first, then compute row and cell from the coordinates. The size must be
 * calculated before drawing, and the image drawn again after the layout's colours change.
 */
#include "racks/view/CasierVue.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <cmath>

#include "base/Langue.h"
#include "db/Connexion.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "racks/layout/Rangement.h"

InfoCases gInfoCases;

namespace {

constexpr double kTwipsParPixelCasierVue = 15.0;
// Cells are 300 twips apart, or 20 pixels, so discs of radius 150 just touch within a row.
constexpr int kRayon = 150;
constexpr int kRayonInterieur = 60;

// The picture a bottle was taken from with the keyboard, while it is held.
QPointer<CasierVue> g_tenue;

// cle is the language key without its section; n is both the number of letters compared and the
// length the word must have to count.
struct MotCouleur {
    const char* cle;
    int n;
};

// The first group whose word matches decides.
const struct {
    MotCouleur mots[4];
    int32_t couleur;
} kGroupes[] = {
    {{{"0632lab", 3}, {"0626lab", 3}, {"1982lab", 5}, {"1976lab", 5}}, couleur::Rouge},
    {{{"0634lab", 4}, {"0628lab", 5}, {"1984lab", 6}, {"1978lab", 5}}, couleur::Jaune},
    {{{"0636lab", 4}, {"0630lab", 4}, {"1986lab", 6}, {"1980lab", 4}}, couleur::Magenta},
};

void disque(QPainter& p, int x, int y, int r, int32_t remplissage)
{
    p.setBrush(CouleurBgr(remplissage));
    p.drawEllipse(QRect(x - r, y - r, 2 * r, 2 * r));
}

// A band between two corners, in either order.
void bande(QPainter& p, int x1, int y1, int x2, int y2)
{
    p.setBrush(CouleurBgr(couleur::Brun));
    p.drawRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
}

// The cells of a layout found as TrouvePosition finds them, each row label
// looked for once: a rack's bottles are placed in one pass.
class PlacesCasierVue {
public:
    explicit PlacesCasierVue(const std::vector<Rec_RngLigne>& lignes) : m_lignes(lignes)
    {
        // Backwards: the first row of a label is the one kept.
        for (size_t r = lignes.size(); r-- > 0;)
            m_premieres.insert(lignes[r].Lib.trimmed(), int(r));
    }
    bool trouve(const QString& lig, const QString& col, int& ligne, int& indexCase)
    {
        // A label that itself contains a comma is left to TrouvePosition, which gets row and
        // column joined in one text.
        if (lig.contains(u',') || col.contains(u','))
            return TrouvePosition(m_lignes, lig + QStringLiteral(", ") + col, ligne, indexCase);
        auto it = m_libelles.constFind(lig);
        if (it == m_libelles.constEnd()) {
            // A label that leads to no row is remembered as -1, so it is not resolved again for
            // the next bottle.
            const int r = m_premieres.value(LigneActuelle(vb::Trim(lig)), -1);
            it = m_libelles.insert(lig, r);
        }
        if (*it < 0 || !CaseDeLigne(m_lignes[size_t(*it)], col, indexCase))
            return false;
        ligne = *it;
        return true;
    }

private:
    // Held by reference: the rows must outlive this object and keep their order while it is used,
    // though their colours may change.
    const std::vector<Rec_RngLigne>& m_lignes;
    QHash<QString, int> m_premieres;  // by label: the first row of it
    QHash<QString, int> m_libelles;   // by label as read: its row, -1 for none
};

}  // namespace

// Colours are stored with red in the low byte: 0x0000FF is red and 0xFF0000 blue.
QColor CouleurBgr(int32_t bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int32_t BgrCouleur(QRgb rgb)
{
    // The alpha byte is dropped; with it, a pixel read from the image would not equal any of the
    // colour constants.
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

// The darker colour of the small inner disc. These shades are also listed in estCouleurCase, so a
// click on the inner disc still finds the cell.
int32_t Ombre(int32_t c)
{
    switch (c) {
    case couleur::Vert:
        return 0x007F00;
    case couleur::Bleu:
        return 0x7F0000;
    case couleur::Rouge:
        return 0x00007F;
    case couleur::Jaune:
        return 0x007F7F;
    case couleur::Magenta:
        return 0x7F007F;
    case couleur::Gris:
        return 0x404040;
    default:
        return c;
    }
}

// Forgets the previous contents. A negative count gives an empty table.
void InfoCases::Redimensionne(int nbLig, int nbCol)
{
    m_nbLig = std::max(nbLig, 0);
    m_nbCol = std::max(nbCol, 0);
    m_cases.assign(size_t(m_nbLig) * size_t(m_nbCol), {});
}

// Cells are stored row after row and the check covers the whole table, not the row. The caller
// must keep indexCase below the column count: with 10 columns, (0, 10) would be cell (1, 0).
Rec_InfoCase& InfoCases::at(int ligne, int indexCase)
{
    return m_cases.at(size_t(ligne) * size_t(m_nbCol) + size_t(indexCase));
}

const Rec_InfoCase& InfoCases::at(int ligne, int indexCase) const
{
    return m_cases.at(size_t(ligne) * size_t(m_nbCol) + size_t(indexCase));
}

// Compares the start of the category with the words of the language in use, case ignored, so a
// three-letter word also matches a longer category that begins with it. A category that matches
// nothing is grey.
int32_t CouleurCategorie(const QString& catLib, const QString& section)
{
    const QString w = catLib.leftJustified(32, u' ', true).toLower();
    for (const auto& g : kGroupes)
        for (const MotCouleur& m : g.mots) {
            const QString mot = Lire_Lang(section + QLatin1String(m.cle)).toLower();
            // A word of another length than its compared length never matches.
            if (mot.size() == m.n && w.left(m.n) == mot)
                return g.couleur;
        }
    return couleur::Gris;
}

void Charger_Occupation(const Rec_Rng& rng, std::vector<Rec_RngLigne>& lignes, InfoCases& info,
                        const QString& section, bool avecSolId)
{
    Charger_Occupation(
        rng, lignes, info, [&section](const QString& cat) { return CouleurCategorie(cat, section); },
        avecSolId);
}

// Tries the legend's words first. A word has one length, so the list of lengths merely decides
// whether it may count, and the first group that matches wins.
int32_t CouleurCategoriePlan(const QString& catLib, const QString& section)
{
    static const struct {
        const char* cles[3];
        std::initializer_list<int> longueurs;
        int32_t couleur;
    } groupes[] = {
        {{"1276lab", "1976lab", "1982lab"}, {3, 5}, couleur::Rouge},
        {{"1278lab", "1978lab", "1984lab"}, {5, 6}, couleur::Jaune},
        {{"1280lab", "1980lab", "1986lab"}, {4, 6, 7}, couleur::Magenta},
    };
    const QString w = catLib.leftJustified(32, u' ', true).toLower();
    for (const auto& g : groupes)
        for (const char* cle : g.cles) {
            const QString mot = Lire_Lang(section + QLatin1String(cle)).toLower();
            for (int n : g.longueurs)
                if (mot.size() == n && w.left(n) == mot)
                    return g.couleur;
        }
    // Colours named in another language than the legend's ("Red" in a French
    // program) are known by the words every other rack window uses.
    return CouleurCategorie(catLib);
}

// Gives the cells that hold a bottle the colour of its category and fills info with their wine.
// Other cells keep the colour they came with, so the layout must be freshly read if bottles may
// have left it.
void Charger_Occupation(const Rec_Rng& rng, std::vector<Rec_RngLigne>& lignes, InfoCases& info,
                        const std::function<int32_t(const QString&)>& couleurDe, bool avecSolId)
{
    // The first row gives the column count for the whole table; the rows are expected to be
    // equally long.
    const int nbCol = lignes.empty() ? 0 : int(lignes[0].Cases.size());
    info.Redimensionne(int(lignes.size()), nbCol);
    // The words are read once, not once per bottle.
    QHash<QString, int32_t> couleurs;
    RngVin_FindByRngId(rng);
    // A rack without bottles leaves info sized but blank, and gRDt as it was.
    if (gEtatRngVin.Fin != 0)
        return;
    Rec_RDt r;
    RngVin_MoveFirst(r);
    PlacesCasierVue places(lignes);
    while (gEtatRngVin.Fin == 0) {
        int ligne = 0, indexCase = 0;
        // A bottle whose position is not in this layout is passed over and the reading goes on.
        if (places.trouve(r.Lig.trimmed(), r.Col.trimmed(), ligne, indexCase)) {
            auto it = couleurs.find(r.CatLib.str());
            if (it == couleurs.end())
                it = couleurs.insert(r.CatLib.str(), couleurDe(r.CatLib.str()));
            lignes[size_t(ligne)].Cases[size_t(indexCase)].Couleur = *it;
            // The name comes from a global and not from the record, so it is copied before the
            // reading moves on.
            info.at(ligne, indexCase).NomVin = gNomVin;
            if (avecSolId)
                info.at(ligne, indexCase).Sol_Id = r.Sol_Id;
        }
        RngVin_MoveNext(r);
    }
    gRDt = r;
}

void Charger_Occupation()
{
    Charger_Occupation(gRng, gRngLignes, gInfoCases);
}

// The size in twips, without the margins. Staggered rows are 285 apart instead of 300: 6 columns
// and 4 rows, the second row shifted by 150 with its last cell present, give 2250 x 1425.
QSize TailleImageCasier(const Rec_RngEntete& e, const std::vector<Rec_RngLigne>& lignes)
{
    const int chevauchement = e.Quinconce == 1 ? 30 : 0;
    int w = lignes.empty() ? 0 : lignes[0].Decal;
    if (w == 0 && lignes.size() >= 3) {
        const Rec_RngLigne& l1 = lignes[1];
        w = l1.Decal;
        // When the last cell of the shifted row is absent, its shift does not stick out and needs
        // no extra width.
        if (!l1.Cases.empty() && l1.Cases.back().Couleur == 0)
            w -= 150;
        w = std::max(w, 0);
    }
    return QSize((e.NbCol + 1) * 300 + w, (300 - chevauchement / 2) * (e.NbLig + 1));
}

// Both parts of the layout are kept by reference and must outlive the widget.
CasierVue::CasierVue(Rec_RngEntete& entete, std::vector<Rec_RngLigne>& lignes, QWidget* parent)
    : QWidget(parent), m_entete(entete), m_lignes(lignes)
{
    // Moves are wanted with no button down too, for the tooltip of the cell under the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Reached by Tab too: its cells are worked with the keyboard.
    setFocusPolicy(Qt::StrongFocus);
}

void CasierVue::CalculeTaille()
{
    // The row offsets come first, as the size depends on them.
    Decaler_Lignes(m_entete, m_lignes);
    // This mode draws absent cells as well, so a staggered grid needs its extra 150 whatever the
    // last cell is.
    if (m_mode == Mode::Assistant2) {
        m_taille = QSize(m_entete.NbCol * 300 + 300 + (m_entete.Quinconce == 1 ? 150 : 0),
                         pas() * (m_entete.NbLig + 1));
    } else {
        m_taille = TailleImageCasier(m_entete, m_lignes);
    }
    updateGeometry();
    resize(sizeHint());
}

QSize CasierVue::sizeHint() const
{
    // Rounded up, so that a part of a pixel does not cut the edge of the picture.
    return QSize(int(std::ceil((m_taille.width() + kMargeGauche + 30) / kTwipsParPixelCasierVue)),
                 int(std::ceil((m_taille.height() + kMargeHaut + 30) / kTwipsParPixelCasierVue)));
}

QString CasierVue::LibColonne(int c) const
{
    if (m_lignes.empty() || c < 0 || c >= int(m_lignes[0].Cases.size()))
        return {};
    const int16_t num = m_lignes[0].Cases[size_t(c)].NumCol;
    if (num == kColonneAbsente && m_mode != Mode::Assistant2)
        return {};
    // Columns read by the rack windows count from 0; in step 2 a column the
    // finished rack left without a cell is still where it was.
    const int rang = num == kColonneAbsente ? c + 1 : num + 1;
    if (m_entete.NumCol == 1)
        return m_mode == Mode::Assistant2 ? QString::number(rang) : u' ' + QString::number(rang);
    // rang starts at 1, which gives A; the letters hold up to 26.
    return QString(QChar(u'A' + rang - 1));
}

// Tells a disc from the background, the black outlines and the brown bands. The match is exact,
// which works because the hit image is drawn without smoothing.
bool CasierVue::estCouleurCase(int32_t c) const
{
    switch (c) {
    case 0x0000FF:
    case 0x00FF00:
    case 0xFF0000:
    case 0x00FFFF:
    case 0xFF00FF:
    case 0x808080:
    case 0x00007F:
    case 0x007F00:
    case 0x7F0000:
    case 0x007F7F:
    case 0x7F007F:
    case 0x404040:
        return true;
    case 0xFFFFFF:
        return m_accepteBlanc;
    default:
        return false;
    }
}

// Draws in twips on a painter already scaled by the caller and returns the number of cells
// present. It also changes state: row offsets, the labels of empty rows and, in the preview, the
// picture's size.
int CasierVue::dessine(QPainter& p, bool avecTextes)
{
    const int pasLigne = pas();
    const bool tousLesDisques = m_mode == Mode::Assistant2;
    p.setPen(QPen(Qt::black, 0));
    p.fillRect(QRect(QPoint(0, 0), m_taille), CouleurBgr(fond()));

    // The first row's offset sets the pattern; in a staggered rack the following rows alternate
    // between 0 and 150.
    int decal = m_lignes.empty() ? 0 : m_lignes[0].Decal;
    int y = pasLigne;
    int droite = 0;
    int presentes = 0;
    for (size_t r = 0; r < m_lignes.size(); ++r) {
        Rec_RngLigne& lg = m_lignes[r];
        lg.Decal = int16_t(decal);
        bool vide = true;
        for (size_t c = 0; c < lg.Cases.size(); ++c) {
            int32_t coul = lg.Cases[c].Couleur;
            bool present = coul != 0;
            // The preview has its own test of presence, since a nonzero colour there does not by
            // itself mean a cell.
            if (m_mode == Mode::Apercu) {
                present = CaseAssistantPresente(coul);
                if (present && m_apercuVert)
                    coul = couleur::Vert;
            }
            if (!present && !tousLesDisques)
                continue;
            const int x = int(c + 1) * 300 + decal;
            droite = std::max(droite, x);
            disque(p, x, y, kRayon, coul);
            // The small inner disc appears in the first, third, fifth row and so on, where the
            // rack is both staggered and head to tail.
            if (m_entete.TeteBeche.str() == QLatin1String("1") && m_entete.Quinconce == 1 && r % 2 == 0)
                disque(p, x, y, kRayonInterieur, m_mode == Mode::Casier ? Ombre(coul) : couleur::VertFonce);
            // An optional colour laid over the finished disc, inner one included; 0 leaves the
            // cell as drawn.
            if (const int32_t dessus = m_surCouleur ? m_surCouleur(int(r), int(c)) : 0)
                disque(p, x, y, kRayon, dessus);
            if (present) {
                vide = false;
                ++presentes;
            }
        }
        // A row without cells becomes a shelf. Its two-space label is also the mark by which the
        // column test below leaves the row out.
        if (vide && !tousLesDisques) {
            bande(p, 0, y - 45, droite + 300, y + 45);
            lg.Lib = QStringLiteral("  ");
        }
        y += pasLigne;
        if (m_entete.Quinconce == 1)
            decal = decal == 0 ? 150 : 0;
    }

    if (!tousLesDisques) {
        const int w = m_mode == Mode::Apercu ? droite + 330 : droite + 300;
        // The preview's width is known only now, from the rightmost disc drawn; Dessiner_Casier
        // compares sizes and draws again if this changed it.
        if (m_mode == Mode::Apercu)
            m_taille = QSize(w, pasLigne * (m_entete.NbLig + 1) + 30);
        const int h = m_taille.height();
        const int nbCol = m_lignes.empty() ? 0 : int(m_lignes[0].Cases.size());
        for (int c = 0; c < nbCol; ++c) {
            // A column without a cell in any labelled row becomes an upright. For the first column
            // it runs from 345 to 405, its middle at 375, halfway between the straight centre at
            // 300 and the shifted one at 450.
            bool absente = true;
            for (const Rec_RngLigne& lg : m_lignes)
                if (lg.Lib.str() != QLatin1String("  ") && lg.Cases[size_t(c)].Couleur != 0)
                    absente = false;
            if (absente)
                bande(p, c * 300 + 345, 90, c * 300 + 405, h - 120);
        }
        const int wc = m_mode == Mode::Apercu ? droite + 300 : w;
        // The outer frame is drawn last, over the ends of the shelves and uprights.
        bande(p, 0, 0, wc, 90);
        bande(p, wc, 90, wc - 90, h - 90);
        bande(p, 0, h - 30, wc, h - 120);
        bande(p, 0, 90, 90, h - 120);
    }

    if (avecTextes) {
        // Labels around the picture, in pixels of the widget's font.
        p.save();
        // PixelDe already includes the margins and the scale, so the painter's own transformation
        // has to go or both would apply twice.
        p.resetTransform();
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QFontMetrics fm(font());
        const int nbCol = m_lignes.empty() ? 0 : int(m_lignes[0].Cases.size());
        const double refDemi = fm.horizontalAdvance(m_refColonne) / 2.0;
        const double premDemi = fm.horizontalAdvance(LibColonne(0)) / 2.0;
        for (int c = 0; c < nbCol; ++c) {
            const QString t = LibColonne(c);
            const QPoint centre = PixelDe(QPoint((c + 1) * 300, 0));
            // All column labels are shifted by half the difference in width between the first
            // label and m_refColonne; when these are equally wide, each label is centred on its
            // column.
            const double cx = centre.x() - refDemi + premDemi;
            p.drawText(QPointF(cx - fm.horizontalAdvance(t) / 2.0, centre.y() - fm.descent() - 2), t);
        }
        for (size_t r = 0; r < m_lignes.size(); ++r) {
            const QString t = m_lignes[r].Lib.trimmed();
            const QPoint centre = PixelDe(QPoint(0, int(r + 1) * pasLigne));
            // Right-aligned, ending 4 pixels before the picture. The baseline is lowered by half
            // of ascent less descent to centre the text on the row.
            p.drawText(QPointF(centre.x() - fm.horizontalAdvance(t) - 4,
                               centre.y() + (fm.ascent() - fm.descent()) / 2.0),
                       t);
        }
        p.restore();
    }
    return presentes;
}

// Rebuilds the hit image and asks for a repaint. While drawing is not allowed or already under way
// it does nothing and returns the last count.
int CasierVue::Dessiner_Casier()
{
    if (!m_dessinAutorise || m_enDessin)
        return m_nbPresentes;
    m_enDessin = true;
    // The hit image, unsmoothed at 15 twips a pixel, in the exact colours.
    const auto imageTouches = [this] {
        QImage img(int(std::ceil(m_taille.width() / kTwipsParPixelCasierVue)) + 1,
                   int(std::ceil(m_taille.height() / kTwipsParPixelCasierVue)) + 1, QImage::Format_RGB32);
        img.fill(CouleurBgr(fond()));
        QPainter p(&img);
        // Smoothed edges would mix colours, and estCouleurCase would refuse the blended pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(1.0 / kTwipsParPixelCasierVue, 1.0 / kTwipsParPixelCasierVue);
        m_nbPresentes = dessine(p, false);
        return img;
    };
    const QSize avant = m_taille;
    // The hit image first: it settles the labels and offsets the screen shows.
    QImage img = imageTouches();
    if (m_taille != avant) {
        // The preview sizes its picture while drawing: draw again at that size.
        img = imageTouches();
        updateGeometry();
        resize(sizeHint());
    }
    m_image = std::move(img);
    m_enDessin = false;
    // This only schedules the repaint; the screen is drawn later by paintEvent.
    update();
    return m_nbPresentes;
}

void CasierVue::paintEvent(QPaintEvent*)
{
    // The first paint may come before any drawing, and both the hit tests and the final size
    // depend on this image.
    if (m_image.isNull())
        Dessiner_Casier();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(kMargeGauche / kTwipsParPixelCasierVue, kMargeHaut / kTwipsParPixelCasierVue);
    p.scale(1.0 / kTwipsParPixelCasierVue, 1.0 / kTwipsParPixelCasierVue);
    // Should the m_surCouleur callback ask for a drawing during the paint, Dessiner_Casier returns
    // at once.
    m_enDessin = true;
    dessine(p, true);
    m_enDessin = false;
    // The focus cell: a ring in the colours of the selection, over any disc.
    if (hasFocus() && presente(m_focusLigne, m_focusCase)) {
        const QPoint c = CentreCase(m_focusLigne, m_focusCase);
        p.setBrush(Qt::NoBrush);
        // Two strokes on one path: the 75 twips below show 15, or one pixel, on either side of the
        // 45 above, so the ring stands out on light and dark discs alike.
        p.setPen(QPen(palette().color(QPalette::HighlightedText), 75));
        p.drawEllipse(c, kRayon + 30, kRayon + 30);
        p.setPen(QPen(palette().color(QPalette::Highlight), 45));
        p.drawEllipse(c, kRayon + 30, kRayon + 30);
    }
}

QPoint CasierVue::PixelDe(QPoint tw) const
{
    return QPoint(int(std::lround((tw.x() + kMargeGauche) / kTwipsParPixelCasierVue)),
                  int(std::lround((tw.y() + kMargeHaut) / kTwipsParPixelCasierVue)));
}

// The inverse of PixelDe, but truncated instead of rounded. The origin is the picture's corner, so
// points in the label margins come out negative.
QPoint CasierVue::TwipsDe(QPoint px) const
{
    return QPoint(int(px.x() * kTwipsParPixelCasierVue) - kMargeGauche, int(px.y() * kTwipsParPixelCasierVue) - kMargeHaut);
}

// The centre follows from the indexes alone and does not check that the cell is present: cell 2 of
// a row shifted by 150 is at x = 1050. A row outside the layout counts as unshifted.
QPoint CasierVue::CentreCase(int ligne, int indexCase) const
{
    const int decal = ligne >= 0 && ligne < int(m_lignes.size()) ? m_lignes[size_t(ligne)].Decal : 0;
    return QPoint((indexCase + 1) * 300 + decal, (ligne + 1) * pas());
}

int32_t CasierVue::CouleurA(int xTw, int yTw) const
{
    const int px = int(xTw / kTwipsParPixelCasierVue);
    const int py = int(yTw / kTwipsParPixelCasierVue);
    // Anything outside the image counts as background. The sign is tested on the twips because the
    // division truncates towards zero: -10 would otherwise be read as pixel 0.
    if (m_image.isNull() || xTw < 0 || yTw < 0 || px >= m_image.width() || py >= m_image.height())
        return fond();
    return BgrCouleur(m_image.pixel(px, py));
}

// The pixel's colour decides whether a cell is hit, the coordinates decide which one. After a
// miss, position and tooltip are empty but m_ligne and m_case keep the last cell found, so callers
// must look at the result.
bool CasierVue::Trouver_Case(int xTw, int yTw)
{
    if (m_image.isNull())
        Dessiner_Casier();
    const int32_t c = CouleurA(xTw, yTw);
    const int nbLig = int(m_lignes.size());
    const int nbCol = nbLig == 0 ? 0 : int(m_lignes[0].Cases.size());
    bool surCase = false;
    if (nbLig > 0 && nbCol > 0) {
        // With rows 300 apart, y = 700 gives 550 / 300, row 1. The clamp holds points near the
        // edges to an existing row.
        const int ligne = std::clamp((yTw - 150) / pas(), 0, nbLig - 1);
        const int decal = m_lignes[size_t(ligne)].Decal;
        if (xTw > decal + 150 && yTw > 150 && estCouleurCase(c)) {
            surCase = true;
            m_ligne = ligne;
            // With an offset of 150, x = 1000 gives 700 / 300, cell 2, whose centre is at 1050.
            m_case = std::clamp((xTw - 150 - decal) / 300, 0, nbCol - 1);
            m_position = PositionCase(m_lignes[size_t(m_ligne)], m_case);
            // Both greens mean a free cell: the second is the inner disc of the first.
            if (c == couleur::Vert || c == 0x007F00)
                m_infoBulle = m_texteLibre;
            else if (m_info && m_ligne < m_info->nbLig() && m_case < m_info->nbCol())
                m_infoBulle = m_info->at(m_ligne, m_case).NomVin;
            else
                m_infoBulle.clear();
        }
    }
    if (!surCase) {
        m_position.clear();
        m_infoBulle.clear();
    }
    setToolTip(m_infoBulle);
    return surCase;
}

void CasierVue::mousePressEvent(QMouseEvent* e)
{
    // A press does not search for the cell; the receiver gets the point in twips and the cell
    // found by the last move stays current.
    emit sourisPressee(e->button(), TwipsDe(e->position().toPoint()));
}

void CasierVue::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint tw = TwipsDe(e->position().toPoint());
    // The search comes before the signal, so that receivers find the position and tooltip up to
    // date.
    Trouver_Case(tw.x(), tw.y());
    emit sourisDeplacee(e->buttons(), tw);
}

void CasierVue::mouseReleaseEvent(QMouseEvent* e)
{
    emit sourisRelachee(e->button(), TwipsDe(e->position().toPoint()));
}

// Indexes out of range are simply absent, which lets the focus search probe past the ends of a
// row.
bool CasierVue::presente(int ligne, int indexCase) const
{
    if (ligne < 0 || ligne >= int(m_lignes.size()) || indexCase < 0 ||
        indexCase >= int(m_lignes[size_t(ligne)].Cases.size()))
        return false;
    const int32_t c = m_lignes[size_t(ligne)].Cases[size_t(indexCase)].Couleur;
    switch (m_mode) {
    case Mode::Assistant2:
        return true;
    case Mode::Apercu:
        return CaseAssistantPresente(c);
    case Mode::Casier:
        break;
    }
    return c != 0;
}

void CasierVue::setCaseFocus(int ligne, int indexCase)
{
    m_focusLigne = ligne;
    m_focusCase = indexCase;
    recaleFocus();
    update();
}

// Keeps the focus on a present cell: when its own is gone it goes to the first one in reading
// order, or to -1 when there is none.
void CasierVue::recaleFocus()
{
    if (presente(m_focusLigne, m_focusCase))
        return;
    for (int l = 0; l < int(m_lignes.size()); ++l)
        for (int c = 0; c < int(m_lignes[size_t(l)].Cases.size()); ++c)
            if (presente(l, c)) {
                m_focusLigne = l;
                m_focusCase = c;
                return;
            }
    m_focusLigne = m_focusCase = -1;
}

// The focus does not wrap round: with no cell in the asked direction it stays where it is.
void CasierVue::deplaceFocus(int dLigne, int dCase)
{
    recaleFocus();
    if (m_focusLigne < 0)
        return;
    // Straight on, skipping absent cells; across a row, the nearest cell of
    // the next row that has one.
    if (dCase != 0) {
        for (int c = m_focusCase + dCase; c >= 0 && c < int(m_lignes[size_t(m_focusLigne)].Cases.size());
             c += dCase)
            if (presente(m_focusLigne, c)) {
                m_focusCase = c;
                return;
            }
        return;
    }
    for (int l = m_focusLigne + dLigne; l >= 0 && l < int(m_lignes.size()); l += dLigne) {
        const int n = int(m_lignes[size_t(l)].Cases.size());
        // Widens the search by one cell on both sides, left first: from cell 4 it tries 4, 3, 5,
        // 2, 6.
        for (int ecart = 0; ecart < n; ++ecart)
            for (int c : {m_focusCase - ecart, m_focusCase + ecart})
                if (presente(l, c)) {
                    m_focusLigne = l;
                    m_focusCase = c;
                    return;
                }
    }
}

// Plays the keys as mouse signals at the centre of the focus cell, so the windows need no keyboard
// code of their own. Keys not used here go to the base class.
void CasierVue::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is ignored, so the arrows and Enter of the keypad work like the others.
    const Qt::KeyboardModifiers etat = e->modifiers() & ~Qt::KeypadModifier;
    recaleFocus();
    if (etat != Qt::NoModifier || m_focusLigne < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    const QPoint centre = CentreCase(m_focusLigne, m_focusCase);
    // Does what a mouse move to the cell would do, so receivers know the cell before the press.
    // While a bottle is held the left button is reported as down.
    auto montre = [this, &centre] {
        Trouver_Case(centre.x(), centre.y());
        emit sourisDeplacee(g_tenue ? Qt::LeftButton : Qt::NoButton, centre);
    };
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int d = e->key() == Qt::Key_Left || e->key() == Qt::Key_Up ? -1 : 1;
        const bool horizontal = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right;
        deplaceFocus(horizontal ? 0 : d, horizontal ? d : 0);
        // Taken again after the move: centre still belongs to the cell just left.
        const QPoint vers = CentreCase(m_focusLigne, m_focusCase);
        Trouver_Case(vers.x(), vers.y());
        emit sourisDeplacee(g_tenue ? Qt::LeftButton : Qt::NoButton, vers);
        update();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without dragging, Enter goes on to the base class and so stays available to the dialog.
        if (!m_glisser)
            break;
        [[fallthrough]];
    case Qt::Key_Space:
        montre();
        // Where nothing is dragged, Space is a full click. Otherwise it takes a bottle the first
        // time and puts it down the next.
        if (!m_glisser) {
            emit sourisPressee(Qt::LeftButton, centre);
            emit sourisRelachee(Qt::LeftButton, centre);
        } else if (g_tenue) {
            // Put down here, whichever picture it was taken from.
            g_tenue = nullptr;
            emit sourisRelachee(Qt::LeftButton, centre);
        } else {
            // Set before the signal, so that anything the receiver triggers already sees the
            // bottle as held.
            g_tenue = this;
            emit sourisPressee(Qt::LeftButton, centre);
        }
        update();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Stands for a right click, which has no use in the windows where bottles are dragged with
        // the keys.
        if (m_glisser)
            break;
        montre();
        emit sourisPressee(Qt::RightButton, centre);
        emit sourisRelachee(Qt::RightButton, centre);
        update();
        return;
    case Qt::Key_Escape:
        // With no bottle held, Escape is passed on, and a dialog can close on it.
        if (!g_tenue)
            break;
        // Put back: let go away from any cell.
        {
            // The pointer is copied because g_tenue is cleared before the signal. The release is
            // sent by the picture the bottle came from, at negative coordinates where no cell can
            // be found.
            CasierVue* source = g_tenue;
            g_tenue = nullptr;
            emit source->sourisRelachee(Qt::LeftButton, QPoint(-kMargeGauche * 4, -kMargeHaut * 4));
        }
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void CasierVue::focusInEvent(QFocusEvent* e)
{
    // The layout may have changed while the focus was elsewhere, and the ring needs a present
    // cell.
    recaleFocus();
    QWidget::focusInEvent(e);
    update();
}

// Repaints to remove the ring. A held bottle stays held, which is what allows it to be put down in
// another picture.
void CasierVue::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}
