#pragma once
// What the parts of the report window share: the kinds of column and their
// widths, the grouping levels, and the texts of numbers, dates and owner.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>

#include "platform/vb/Vb.h"

class QTreeWidgetItem;

namespace fvadu5 {

inline constexpr int kLargeurMin = 9600;
inline constexpr int kHauteurMin = 3000;
inline constexpr int kLargeurDessin = 6165;
inline constexpr int kHauteurDessin = 2265;

// Kinds of column, also the kinds of grouping level.
enum Genre { GAucun = -1, GCat, GApp, GCru, GMil, GCnt, GTer, GCla, GEmpl, GQte, GPrix, GPays, GDat, GFou };

struct Largeur {
    const char* cle;
    int defaut;
    bool droite;
    int tri;
};
// Width key, default width, alignment and sort type of each kind.
inline constexpr Largeur kLargeurs[] = {
    {"LV11", 945, false, 0},   {"LV12", 1830, false, 0}, {"LV13", 2355, false, 1}, {"LV14", 660, false, 0},
    {"LV15", 915, false, 0},   {"LV16", 990, false, 0},  {"LV17", 1695, false, 0}, {"LV18", 1160, false, 0},
    {"LV19", 570, true, 2},    {"LV110", 720, true, 4},  {"LV111", 870, false, 0}, {"LV114", 1140, false, 5},
    {"LV115", 1725, false, 0},
};

// The kind a level name designates; the first equal title decides.
int GenreNiveau(const QString& n);
// The variable of the grouping level i (0 to 8).
QString* Niveaux(int i);
// The picture of dates in the user's order.
QString ImageDate();
// The regional text of a row's price, whole.
QString PrixRegional(double prix);
int16_t Clamp16(double v);
// The bottles of a row: the leading whole number of its text.
int32_t Quantite(const QString& t);
// The row of its fill (RemplissageEtat) a row of the report list shows.
size_t RangeeRemplissage(const QTreeWidgetItem* item);
// The six columns of a layout (Fvadu5's grouping levels), by index.
QStringList NiveauxDisposition(int index);

// Texts of numbers in one picture, each formatted once.
class FormatMemo {
public:
    explicit FormatMemo(const QString& image) : m_image(image) {}
    const QString& texte(double v)
    {
        auto it = m_textes.constFind(v);
        if (it == m_textes.constEnd())
            it = m_textes.insert(v, vb::Format(v, m_image));
        return *it;
    }
    const QString& texteDate(double v)
    {
        auto it = m_textes.constFind(v);
        if (it == m_textes.constEnd())
            it = m_textes.insert(v, vb::FormatDate(v, m_image));
        return *it;
    }

private:
    QString m_image;
    QHash<double, QString> m_textes;
};

}  // namespace fvadu5
