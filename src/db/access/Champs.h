#pragma once
// A record's fields as its family stores them, one by one, and the merge of
// a row a window showed with the row as stored when the window saves it.
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/vb/TexteFixe.h"

// How a record field is stored.
enum class Stockage {
    Normal,   // texts trimmed, blanks of the width when empty
    Apos,     // as Normal, apostrophes stored as "#"
    RowId,    // the row id: read, never written
    Stamp,    // the update stamp: written by every add and update
    Lecture,  // read only (written by the family's own code)
};

template <class Rec> struct Champ {
    using Membre = std::variant<int32_t Rec::*, int16_t Rec::*, double Rec::*, float Rec::*, bool Rec::*,
                                vb::TexteFixe Rec::*>;
    const char* colonne;
    Membre membre;
    Stockage stockage = Stockage::Normal;
    // Fields of one set (non-zero) hold one value between them: the two ends
    // of a drinking window, a price with its currency and its value in the
    // reference one. A merge takes them as one field.
    int ensemble = 0;
};

template <class Rec> using Champs = std::vector<Champ<Rec>>;

namespace famille {

// Two reals the same but for their last bits.
inline bool MemeReel(double x, double y)
{
    return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// The field holds the same value in both records: texts trimmed, reals but
// for the last bits.
template <class Rec> bool MemeValeur(const Rec& a, const Rec& b, const Champ<Rec>& c)
{
    return std::visit(
        [&](auto membre) {
            using T = std::remove_cv_t<std::remove_reference_t<decltype(a.*membre)>>;
            if constexpr (std::is_same_v<T, vb::TexteFixe>) {
                return (a.*membre).trimmed() == (b.*membre).trimmed();
            } else if constexpr (std::is_floating_point_v<T>) {
                return MemeReel(a.*membre, b.*membre);
            } else {
                return a.*membre == b.*membre;
            }
        },
        c.membre);
}

template <class Rec> void CopieValeur(Rec& vers, const Rec& de, const Champ<Rec>& c)
{
    std::visit([&](auto membre) { vers.*membre = de.*membre; }, c.membre);
}

// The save of a row a window showed: lue as the window read it, fenetre as
// it stands in the window (lue with the user's changes), stocke as stored
// now, read again inside the save's transaction. A field the window left as
// read keeps in stocke its stored value, whoever wrote it; a field changed
// in the window takes the window's value. The columns changed in the window
// that another writer changed too since, to another value, are returned:
// nothing is to be written then, and lue takes their stored value (once
// told, the user's next save writes his own over it). The fields of a set go
// as one: one of them changed in the window and another by another writer
// is such a change of all of them (never a window stored with one end of
// each). The row id, the stamp and the fields the family alone writes keep
// their stored values.
template <class Rec>
QStringList Fusionne(Rec& lue, const Rec& fenetre, Rec& stocke, const Champs<Rec>& champs)
{
    QStringList conflits;
    for (const Champ<Rec>& c : champs) {
        if (c.stockage == Stockage::RowId || c.stockage == Stockage::Stamp || c.stockage == Stockage::Lecture)
            continue;
        // c with the other fields of its set, taken at the first of them.
        std::vector<const Champ<Rec>*> groupe;
        for (const Champ<Rec>& d : champs)
            if (&d == &c || (c.ensemble != 0 && d.ensemble == c.ensemble))
                groupe.push_back(&d);
        if (groupe.front() != &c)
            continue;
        auto memes = [&groupe](const Rec& a, const Rec& b) {
            return std::all_of(groupe.begin(), groupe.end(),
                               [&](const Champ<Rec>* d) { return MemeValeur(a, b, *d); });
        };
        if (memes(fenetre, lue))
            continue;
        const bool conflit = !memes(stocke, lue) && !memes(stocke, fenetre);
        for (const Champ<Rec>* d : groupe) {
            if (conflit) {
                conflits << QString::fromUtf8(d->colonne);
                CopieValeur(lue, stocke, *d);
            } else {
                CopieValeur(stocke, fenetre, *d);
            }
        }
    }
    return conflits;
}

}  // namespace famille
