#pragma once
// Template part of the family frame.
#include "db/TableSet.h"

namespace famille {

template <class Rec> void LoadBuffer(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs)
{
    const bool vide = e.Fin != 0;
    adodb::Recordset* rs = vide ? nullptr : e.Rs.get();
    for (const Champ<Rec>& c : champs) {
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<T, vb::TexteFixe>) {
                    if (vide) {
                        (r.*membre).efface();
                    } else {
                        QString t = Texte(*rs, c.colonne);
                        if (c.stockage == Stockage::Apos)
                            RestoreApos(t);
                        r.*membre = t;
                    }
                } else if constexpr (std::is_same_v<T, bool>) {
                    r.*membre = vide ? false : Booleen(*rs, c.colonne);
                } else if constexpr (std::is_floating_point_v<T>) {
                    r.*membre = vide ? T(0) : static_cast<T>(Reel(*rs, c.colonne));
                } else {
                    r.*membre = vide ? T(0) : static_cast<T>(Entier(*rs, c.colonne));
                }
            },
            c.membre);
    }
}

template <class Rec> void EcritChamps(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs)
{
    adodb::Recordset& rs = e.rs();
    for (const Champ<Rec>& c : champs)
        if (c.stockage == Stockage::Apos)
            if (auto m = std::get_if<vb::TexteFixe Rec::*>(&c.membre))
                RefuseDiese(e, r.*(*m));
    for (const Champ<Rec>& c : champs) {
        if (c.stockage == Stockage::RowId || c.stockage == Stockage::Lecture)
            continue;
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<T, vb::TexteFixe>) {
                    vb::TexteFixe& f = r.*membre;
                    if (c.stockage == Stockage::Stamp) {
                        SetMajStamp();
                        rs.Fields(QString::fromUtf8(c.colonne)) = gMajDate + gMajHeure;
                        return;
                    }
                    // The record keeps its apostrophes; the row has them as "#".
                    QString t = f.trimmed();
                    f = t;
                    if (c.stockage == Stockage::Apos)
                        Apos2Hash(t);
                    rs.Fields(QString::fromUtf8(c.colonne)) = TexteStocke(t, f.largeur());
                } else if constexpr (std::is_same_v<T, bool>) {
                    rs.Fields(QString::fromUtf8(c.colonne)) = bool(r.*membre);
                } else if constexpr (std::is_floating_point_v<T>) {
                    rs.Fields(QString::fromUtf8(c.colonne)) = double(r.*membre);
                } else {
                    rs.Fields(QString::fromUtf8(c.colonne)) = int(r.*membre);
                }
            },
            c.membre);
    }
}

template <class Rec> adodb::Term Terme(const Rec& r, const Champ<Rec>& champ)
{
    adodb::Term t;
    t.column = QString::fromUtf8(champ.colonne);
    std::visit(
        [&](auto membre) {
            using T = std::remove_reference_t<decltype(r.*membre)>;
            if constexpr (std::is_same_v<T, vb::TexteFixe>)
                t.value = (r.*membre).str();
            else if constexpr (std::is_same_v<T, bool>)
                t.value = bool(r.*membre);
            else if constexpr (std::is_floating_point_v<T>)
                t.value = double(r.*membre);
            else
                t.value = int(r.*membre);
        },
        champ.membre);
    return t;
}

}  // namespace famille
