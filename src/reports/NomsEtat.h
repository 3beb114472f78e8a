#pragma once
// The names of the reference rows a report shows, read once per report, and
// the ranks that order the report's rows by them (the database's text order).
#include <QtCore/QHash>
#include <QtCore/QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "base/EtatRapport.h"
#include "base/Saisie.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Vb.h"

namespace etat {

// The names a report row is ordered by, in the database's text order.
enum TriNom { TPays, TTer, TCat, TApp, TCru, TMil, TCnt, TDat1, TDat2, NbTris };
using Rangs = std::array<int32_t, NbTris>;

// Ranks of texts in the database's text order (that of ORDER BY): equal texts share theirs.
std::vector<int32_t> RangsTextes(const std::vector<QString>& textes);

// A number a report shows, or adds to its sums: one that is not finite
// (written so by another program, or a product past the largest number), or
// that would carry one of the sums past the largest number, cannot be shown:
// counted in horsLimites and taken as none.
inline double Montrable(double v, int32_t& horsLimites, std::initializer_list<double> sommes = {})
{
    bool fini = std::isfinite(v);
    for (double s : sommes)
        fini = fini && std::isfinite(s + v);
    if (fini)
        return v;
    ++horsLimites;
    return 0;
}

// Conversions of the column values, each distinct text converted once per query.
class Conversions {
public:
    // Cut of its trailing blanks and to the width; equal texts share one (the rows hold it once).
    QString Texte(const QString& t, int largeur)
    {
        return Memo(m_textes[largeur], t, [largeur](const QString& v) { return Coupe(v, largeur); });
    }
    QString Texte(const QVariant& v, int largeur) { return Texte(v.toString(), largeur); }
    // Apostrophes restored.
    QString Apos(const QString& v, int largeur)
    {
        return Memo(m_apos, v, [largeur](const QString& t) { return AposRendues(t, largeur); });
    }
    // Apostrophes restored, a name in capitals given initial capitals.
    QString Nom(const QString& v) { return Memo(m_noms, v, NomRendu); }

    // The same conversions, for texts converted once anyway (Noms).
    static QString Coupe(const QString& v, int largeur) { return vb::Left(vb::RTrim(v), largeur); }
    static QString AposRendues(QString t, int largeur)
    {
        t = vb::RTrim(t);
        RestoreApos(t);
        return vb::Left(t, largeur);
    }
    static QString NomRendu(QString t)
    {
        RestoreApos(t);
        Capitalise(t);
        return vb::Left(t, 32);
    }
    // A whole number's text (cut to 8 characters), one text per number: the rows share it.
    QString Entier(qint64 n)
    {
        auto it = m_entiers.constFind(n);
        if (it == m_entiers.constEnd())
            it = m_entiers.insert(n, vb::Left(QString::number(n), 8));
        return *it;
    }
    // A price as the regional text of the number, and the number; one that
    // cannot be shown (Montrable) taken as none, counted.
    void Prix(Rec_Etat& r, double d)
    {
        d = Montrable(d, m_horsLimites);
        auto it = m_prix.constFind(d);
        if (it == m_prix.constEnd())
            it = m_prix.insert(d, vb::Format(d, QString()));
        r.PrixUn = *it;
        r.Prix = d;
    }

    // A movement's date; one past the run time's (written by another program)
    // is counted: it shows as unknown and sorts after the others.
    double Date(double d)
    {
        if (!vb::DateValide(d))
            ++m_horsLimites;
        return d;
    }
    // The values read that could not be shown.
    int32_t HorsLimites() const { return m_horsLimites; }

private:
    int32_t m_horsLimites = 0;
    template <class F> static QString Memo(QHash<QString, QString>& h, const QString& cle, F conversion)
    {
        auto it = h.constFind(cle);
        if (it == h.constEnd())
            it = h.insert(cle, conversion(cle));
        return *it;
    }
    QHash<int, QHash<QString, QString>> m_textes;  // by width
    QHash<QString, QString> m_apos;
    QHash<QString, QString> m_noms;
    QHash<double, QString> m_prix;
    QHash<qint64, QString> m_entiers;
};

// The names of the reference rows a report shows, each table read once per
// report and each name converted once, found by the row's id.
class Noms {
public:
    enum Table { Pays, Ter, Cat, App, Cru, Mil, Cnt, Art, Tit, Cla, ClaPoint, Fou, NbTables };
    Noms() = default;
    // Reads the tables a report needs.
    // proprietaire: the owner whose stock lines the rows are of, when known:
    // only the wines of those lines are read (every row's wine is one of them).
    // ensuite: the reads the report runs right after, sent with the tables'
    // own where the engine gains by it. enStock: only the wines of his lines
    // with bottles (every row's line has some), where the engine gains by it
    // (a server; a file finds his wines in his lines' index alone).
    void Charge(std::initializer_list<Table> tables, std::optional<qint64> proprietaire = std::nullopt,
                const std::vector<adodb::Reading>& ensuite = {}, bool enStock = false);
    // Where the row of an id is in its table's list, -1 when unknown.
    int32_t Place(Table t, qint64 id) const { return liste(t).place(id); }
    // The places of the names of rows (see Place), country to container,
    // turned into the ranks of those names as ORDER BY ranks them (-1 stays
    // for an unknown row); only the names the rows show are compared.
    template <class Lignes> void Range(Lignes& lignes) const
    {
        for (int t = TPays; t <= TCnt; ++t) {
            const Liste& l = liste(Table(t));
            std::vector<int32_t> rang(l.ids.size(), -1);  // by place
            std::vector<int32_t> places;
            std::vector<QString> textes;
            for (const Rangs& r : lignes) {
                const int32_t p = r[size_t(t)];
                if (p >= 0 && rang[size_t(p)] == -1) {
                    rang[size_t(p)] = 0;
                    places.push_back(p);
                    textes.push_back(l.stockes[size_t(p)]);
                }
            }
            const std::vector<int32_t> rangs = RangsTextes(textes);
            for (size_t i = 0; i < places.size(); ++i)
                rang[size_t(places[i])] = rangs[i];
            for (Rangs& r : lignes)
                if (r[size_t(t)] >= 0)
                    r[size_t(t)] = rang[size_t(r[size_t(t)])];
        }
    }
    const QString& Nom(Table t, qint64 id) const
    {
        static const QString vide;
        const Liste& l = liste(t);
        const int32_t p = l.place(id);
        if (p < 0)
            return vide;
        if (!l.convertis[size_t(p)]) {
            l.noms[size_t(p)] = Converti(t, l.stockes[size_t(p)]);
            l.convertis[size_t(p)] = true;
        }
        return l.noms[size_t(p)];
    }
    bool Existe(Table t, qint64 id) const { return liste(t).place(id) >= 0; }
    // The k-th row a row leads to (see Charge), kAucun when none.
    qint64 Lien(Table t, qint64 id, int k) const
    {
        const Liste& l = liste(t);
        const int32_t p = l.place(id);
        return p < 0 ? kAucun : l.liens[size_t(p)][size_t(k)];
    }
    static constexpr qint64 kAucun = std::numeric_limits<qint64>::min();

private:
    static QString Converti(Table t, const QString& v)
    {
        switch (t) {
        case Pays:
        case Ter:
        case App:
            return Conversions::NomRendu(v);
        case Mil:
            return Conversions::Coupe(v, 4);
        case Art:
            return Conversions::AposRendues(v, 16);
        case Cla:
            // The stock reports show no classification for the placeholder ".".
            if (vb::Trim(v) == u".")
                return QString();
            return Conversions::AposRendues(v, 32);
        default:
            return Conversions::AposRendues(v, 32);
        }
    }
    // The rows of a table: ids, names and ranks side by side, and where each
    // id is. A name converted is kept with them (its conversion depends on
    // nothing else).
    struct Liste {
        std::vector<qint64> ids;
        std::vector<QString> stockes;       // as stored
        mutable std::vector<QString> noms;  // converted, once shown
        mutable std::vector<bool> convertis;
        std::vector<std::array<qint64, 3>> liens;
        std::vector<int32_t> places;  // by id, -1 for none
        QHash<qint64, int32_t> autres;
        int32_t place(qint64 id) const
        {
            if (id >= 0 && size_t(id) < places.size())
                return places[size_t(id)];
            return autres.value(id, -1);
        }
    };
    // A table's rows read, kept while their tables stand: a report made
    // again reads none of them, and shares them with the report before.
    struct Gardee {
        quint64 serie = 0;
        std::vector<quint64> marques;
        std::shared_ptr<const Liste> liste;
    };
    static QHash<QString, Gardee>& Gardees();
    const Liste& liste(Table t) const
    {
        static const Liste vide;
        return m_listes[t] ? *m_listes[t] : vide;
    }
    std::shared_ptr<const Liste> m_listes[NbTables];
};

}  // namespace etat
