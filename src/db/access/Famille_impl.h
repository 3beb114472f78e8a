#pragma once
// Template part of the family frame.
#include <algorithm>
#include <string>
#include <vector>

#include "db/TableSet.h"
#include "platform/adodb/Connection.h"

namespace famille {

namespace detail {
// Field objects of a list of columns in one opening of a recordset.
struct ColonnesOuvertes {
    const void* champs = nullptr;
    quint64 ouverture = 0;
    std::vector<adodb::Field*> champ;
};
// The entry of champs in rs, made when missing (nullptr for a column rs lacks).
ColonnesOuvertes& Colonnes(adodb::Recordset& rs, const void* champs, size_t n,
                           const std::function<const char*(size_t)>& colonne);
// The text a record field is written as (trimmed, without control
// characters, "#" for apostrophes where asked, blanks of the width when
// empty, or the update stamp); the record keeps the trimmed text.
QString TexteEcrit(vb::TexteFixe& t, Stockage stockage);
// Runs a write of the family's rows straight on the connection, refused as a
// write of the recordset is: the rows changed. When there are any, the
// recordset reads the table again when next used and the data are marked changed.
long long Modifie(Rec_EtatTable& e, const QString& sql, const QVariantList& valeurs);
// n rows added to table in one go on the family's connection, each row's
// values appended by ligne(i, valeurs) (checked beforehand: RefuseNonFini),
// refused as a write of the recordset is; ids, when given, takes each one's
// row id. The recordset reads the table again when next used.
void InsereLignes(Rec_EtatTable& e, const char* table, const QStringList& colonnes, size_t n,
                  const std::function<void(size_t, QVariantList&)>& ligne, std::vector<qint64>* ids);
// A value a row cannot take (a real number that is not finite), refused as a write of the recordset refuses it.
void RefuseNonFini(const QVariant& v);
// Rows of table written by their id column cle in one go: each holds the id,
// then the values of colonnes.
void EcritLignes(Rec_EtatTable& e, const char* table, const char* cle, const QStringList& colonnes,
                 const std::vector<QVariantList>& lignes);
// A query run for each set of values in one go: each set's rows.
std::vector<std::vector<QVariantList>> Chacune(const QString& sql, const std::vector<QVariantList>& valeurs);
// Runs the insert of a row on the family's connection: its row id.
qint64 InsereLigne(Rec_EtatTable& e, const QString& sql, const QVariantList& valeurs);
// The first row of a query on the family's connection handed to ligne; false when none.
bool PremiereLigne(const QString& sql, const QVariantList& valeurs,
                   const std::function<void(const adodb::Row&)>& ligne);

// Refuses the record before anything is written when an Apos field holds a "#".
template <class Rec> void RefuseDieses(Rec_EtatTable& e, const Rec& r, const Champs<Rec>& champs)
{
    for (const Champ<Rec>& c : champs)
        if (c.stockage == Stockage::Apos)
            if (auto m = std::get_if<vb::TexteFixe Rec::*>(&c.membre))
                RefuseDiese(e, r.*(*m));
}

inline bool Ecrite(Stockage s)
{
    return s != Stockage::RowId && s != Stockage::Lecture;
}

// The record's row id field, nullptr when it has none.
template <class Rec> int32_t Rec::*RowId(const Champs<Rec>& champs)
{
    for (const Champ<Rec>& c : champs)
        if (c.stockage == Stockage::RowId)
            if (auto m = std::get_if<int32_t Rec::*>(&c.membre))
                return *m;
    return nullptr;
}
// The data changed: gModifBase.
void NoteModification();
// "SELECT colonnes FROM table WHERE <the terms>" in the open connection's
// dialect, texts compared as the recordset compares them, made once for each
// table, columns and shape of the terms.
const QString& SelectParTermes(const char* table, const QString& colonnes, const adodb::Criteria& termes);
// Each row of a query on the family's connection handed to ligne.
void ChaqueLigne(const QString& sql, const QVariantList& valeurs, const std::function<void(const adodb::Row&)>& ligne);
}  // namespace detail

// The Field objects of the record's columns in rs, looked up by name once per
// opening of rs; nullptr where rs has no such column.
template <class Rec>
const std::vector<adodb::Field*>& Colonnes(adodb::Recordset& rs, const Champs<Rec>& champs)
{
    return detail::Colonnes(rs, &champs, champs.size(), [&champs](size_t i) { return champs[i].colonne; })
        .champ;
}

// A column of the record in rs: a missing one raises the recordset's error.
inline adodb::Field& Colonne(adodb::Recordset& rs, adodb::Field* f, const char* colonne)
{
    return f ? *f : rs.Fields(NomColonne(colonne));
}

// The record's fields emptied: blank texts, zero numbers.
template <class Rec> void Vide(Rec& r, const Champs<Rec>& champs)
{
    for (const Champ<Rec>& c : champs)
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<T, vb::TexteFixe>)
                    (r.*membre).efface();
                else
                    r.*membre = T(0);
            },
            c.membre);
}

template <class Rec> void LoadBuffer(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs)
{
    if (e.Fin != 0) {
        Vide(r, champs);
        return;
    }
    adodb::Recordset* rs = e.Rs.get();
    const std::vector<adodb::Field*>* f = &Colonnes(*rs, champs);
    for (size_t i = 0; i < champs.size(); ++i) {
        const Champ<Rec>& c = champs[i];
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                const adodb::Field& champ = Colonne(*rs, (*f)[i], c.colonne);
                if constexpr (std::is_same_v<T, vb::TexteFixe>) {
                    // Texts and integers without a variant where the row allows.
                    QString t;
                    if (!champ.TextValue(t))
                        t = champ.Value().toString();
                    if (c.stockage == Stockage::Apos)
                        RestoreApos(t);
                    r.*membre = t;
                } else if constexpr (std::is_same_v<T, bool>) {
                    const QVariant v = champ.Value();
                    r.*membre = v.isValid() && v.toBool();
                } else if constexpr (std::is_floating_point_v<T>) {
                    const QVariant v = champ.Value();
                    r.*membre = v.isValid() ? static_cast<T>(v.toDouble()) : T(0);
                } else {
                    int n = 0;
                    if (champ.IntegerValue(n)) {
                        r.*membre = static_cast<T>(n);
                        return;
                    }
                    const QVariant v = champ.Value();
                    r.*membre = v.isValid() ? static_cast<T>(v.toInt()) : T(0);
                }
            },
            c.membre);
    }
}

// The record's columns as a select list, in the order of its fields. Names
// are written as the schema declares them, unquoted, as every query writes
// them: an engine that folds unquoted names folds them all alike.
template <class Rec> QString ColonnesLues(const Champs<Rec>& champs)
{
    QStringList colonnes;
    for (const Champ<Rec>& c : champs)
        colonnes << NomColonne(c.colonne);
    return colonnes.join(u',');
}

// A row of a query over ColonnesLues into the record, as LoadBuffer reads the
// family's current row.
namespace detail {
// A row read as its values (Connection::QueryEach's), as a Row reads them in place.
struct ValeursLues {
    const QVariantList& v;
    bool IsNull(int i) const { return v.value(i).isNull(); }
    qint64 Int(int i) const { return v.value(i).toLongLong(); }
    double Double(int i) const { return v.value(i).toDouble(); }
    QString Text(int i) const { return v.value(i).toString(); }
};
}  // namespace detail

template <class Rec, class Ligne> void ChargeLigne(const Ligne& ligne, Rec& r, const Champs<Rec>& champs)
{
    for (size_t i = 0; i < champs.size(); ++i) {
        const Champ<Rec>& c = champs[i];
        const int n = int(i);
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<T, vb::TexteFixe>) {
                    QString t = ligne.Text(n);
                    if (c.stockage == Stockage::Apos)
                        RestoreApos(t);
                    r.*membre = t;
                } else if constexpr (std::is_same_v<T, bool>) {
                    r.*membre = !ligne.IsNull(n) && ligne.Int(n) != 0;
                } else if constexpr (std::is_floating_point_v<T>) {
                    r.*membre = static_cast<T>(ligne.Double(n));
                } else {
                    r.*membre = static_cast<T>(ligne.Int(n));
                }
            },
            c.membre);
    }
}

// The first row of a query over ColonnesLues, read straight from the table:
// the family's found row (by its bookmark) as a find leaves it, without
// moving its recordset; the record emptied when there is none.
template <class Rec>
void TrouvePremier(Rec_EtatTable& e, const QString& sql, const QVariantList& valeurs, Rec& r,
                   const Champs<Rec>& champs)
{
    e.Fin = -1;
    if (!detail::PremiereLigne(sql, valeurs,
                               [&](const adodb::Row& ligne) { ChargeLigne(ligne, r, champs); })) {
        LoadBuffer(e, r, champs);
        return;
    }
    if (int32_t Rec::*rowId = detail::RowId(champs))
        e.Signet = QVariant(qlonglong(r.*rowId));
    e.Fin = 0;
}

template <class Rec>
bool LitParTermes(const char* table, const adodb::Criteria& termes, Rec& r, const Champs<Rec>& champs)
{
    // Every match read (a key's terms name one), the first by id kept: an
    // ORDER BY with LIMIT may lead the planner to walk the ids instead of the key.
    int32_t Rec::*rowId = detail::RowId(champs);
    QVariantList valeurs;
    for (const adodb::Term& t : termes)
        if (!t.value.isNull())
            valeurs << t.value;
    bool lue = false;
    Rec premiere = r;
    detail::ChaqueLigne(detail::SelectParTermes(table, ColonnesLues(champs), termes), valeurs,
                        [&](const adodb::Row& ligne) {
                            Rec autre = r;
                            ChargeLigne(ligne, autre, champs);
                            if (!lue || (rowId && autre.*rowId < premiere.*rowId))
                                premiere = autre;
                            lue = true;
                        });
    if (!lue) {
        Vide(r, champs);
        return false;
    }
    r = premiere;
    return true;
}

template <class Rec>
bool LitParNom(const char* table, adodb::Criteria termes, Rec& r, const Champs<Rec>& champs)
{
    const Rec cherche = r;
    if (LitParTermes(table, termes, r, champs))
        return true;
    if (termes.empty())
        return false;
    for (const QString& autre : AutresGraphies(termes.front().value.toString())) {
        termes.front().value = autre;
        r = cherche;
        if (LitParTermes(table, termes, r, champs))
            return true;
    }
    return false;
}

template <class Rec> void EcritChamps(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs)
{
    adodb::Recordset& rs = e.rs();
    detail::RefuseDieses(e, r, champs);
    const std::vector<adodb::Field*>& f = Colonnes(rs, champs);
    for (size_t i = 0; i < champs.size(); ++i) {
        const Champ<Rec>& c = champs[i];
        if (!detail::Ecrite(c.stockage))
            continue;
        adodb::Field& champ = Colonne(rs, f[i], c.colonne);
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<T, vb::TexteFixe>) {
                    champ = detail::TexteEcrit(r.*membre, c.stockage);
                } else if constexpr (std::is_same_v<T, bool>) {
                    champ = bool(r.*membre);
                } else if constexpr (std::is_floating_point_v<T>) {
                    champ.SetReal(double(r.*membre));
                } else {
                    champ.SetInteger(int(r.*membre));
                }
            },
            c.membre);
    }
}

namespace detail {
// The columns a record is added with: its written fields, then those of autres.
template <class Rec>
QStringList ColonnesAjout(const Champs<Rec>& champs, const std::vector<std::pair<const char*, QVariant>>& autres)
{
    QStringList colonnes;
    for (const Champ<Rec>& c : champs)
        if (Ecrite(c.stockage))
            colonnes << NomColonne(c.colonne);
    for (const auto& [colonne, valeur] : autres)
        colonnes << NomColonne(colonne);
    return colonnes;
}
// Their values, as a row of the record is written.
template <class Rec>
void ValeursAjout(Rec& r, const Champs<Rec>& champs, const std::vector<std::pair<const char*, QVariant>>& autres,
                  QVariantList& valeurs)
{
    for (const Champ<Rec>& c : champs) {
        if (!Ecrite(c.stockage))
            continue;
        std::visit(
            [&](auto membre) {
                using T = std::remove_reference_t<decltype(r.*membre)>;
                if constexpr (std::is_same_v<T, vb::TexteFixe>)
                    valeurs.append(TexteEcrit(r.*membre, c.stockage));
                else if constexpr (std::is_same_v<T, bool>)
                    valeurs.append(qlonglong(r.*membre ? -1 : 0));
                else if constexpr (std::is_floating_point_v<T>)
                    valeurs.append(double(r.*membre));
                else
                    valeurs.append(int(r.*membre));
            },
            c.membre);
    }
    for (const auto& [colonne, valeur] : autres)
        valeurs.append(valeur);
}
template <class Rec>
QVariantList ValeursAjout(Rec& r, const Champs<Rec>& champs,
                          const std::vector<std::pair<const char*, QVariant>>& autres)
{
    QVariantList valeurs;
    valeurs.reserve(qsizetype(champs.size() + autres.size()));
    ValeursAjout(r, champs, autres, valeurs);
    return valeurs;
}
// A record whose real numbers are not all finite, refused as a write of the recordset refuses it.
template <class Rec> void RefuseNonFinis(const Rec& r, const Champs<Rec>& champs)
{
    for (const Champ<Rec>& c : champs)
        if (Ecrite(c.stockage))
            std::visit(
                [&](auto membre) {
                    using T = std::remove_reference_t<decltype(r.*membre)>;
                    if constexpr (std::is_floating_point_v<T>)
                        RefuseNonFini(double(r.*membre));
                },
                c.membre);
}
}  // namespace detail

template <class Rec>
void Insere(Rec_EtatTable& e, const char* table, Rec& r, const Champs<Rec>& champs,
            const std::vector<std::pair<const char*, QVariant>>& autres)
{
    detail::RefuseDieses(e, r, champs);
    // The statement of each table, made once (a record type serves one table or two).
    static std::vector<std::pair<std::string, QString>> instructions;
    auto deja = std::find_if(instructions.begin(), instructions.end(),
                             [table](const auto& i) { return i.first == table; });
    if (deja == instructions.end()) {
        instructions.emplace_back(table, QString());
        deja = instructions.end() - 1;
    }
    QString& sql = deja->second;
    if (sql.isEmpty()) {
        const QStringList colonnes = detail::ColonnesAjout(champs, autres);
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                  .arg(QString::fromUtf8(table), colonnes.join(u','),
                       QStringLiteral(",?").repeated(colonnes.size() - 1));
    }
    const qint64 id = detail::InsereLigne(e, sql, detail::ValeursAjout(r, champs, autres));
    if (int32_t Rec::*rowId = detail::RowId(champs))
        r.*rowId = int32_t(id);
}

template <class Rec>
void InsereLot(Rec_EtatTable& e, const char* table, std::vector<Rec>& recs, const Champs<Rec>& champs, bool ids,
               const std::vector<std::pair<const char*, QVariant>>& autres)
{
    // Every record refused before any row is written; each row's values then
    // made as it is written.
    for (Rec& r : recs) {
        detail::RefuseDieses(e, r, champs);
        detail::RefuseNonFinis(r, champs);
    }
    for (const auto& [colonne, valeur] : autres)
        detail::RefuseNonFini(valeur);
    std::vector<qint64> nouveaux;
    detail::InsereLignes(
        e, table, detail::ColonnesAjout(champs, autres), recs.size(),
        [&](size_t i, QVariantList& valeurs) { detail::ValeursAjout(recs[i], champs, autres, valeurs); },
        ids ? &nouveaux : nullptr);
    if (int32_t Rec::*rowId = detail::RowId(champs); rowId && ids)
        for (size_t i = 0; i < recs.size() && i < nouveaux.size(); ++i)
            recs[i].*rowId = int32_t(nouveaux[i]);
}

template <class Rec>
std::vector<bool> LitChacun(const QString& sql, const std::vector<QVariantList>& valeurs, std::vector<Rec>& recs,
                            const Champs<Rec>& champs)
{
    const std::vector<std::vector<QVariantList>> lignes = detail::Chacune(sql, valeurs);
    std::vector<bool> lus(recs.size(), false);
    for (size_t i = 0; i < recs.size() && i < lignes.size(); ++i) {
        if (lignes[i].empty()) {
            Vide(recs[i], champs);
            continue;
        }
        ChargeLigne(detail::ValeursLues{lignes[i].front()}, recs[i], champs);
        lus[i] = true;
    }
    return lus;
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

template <class Rec>
bool Ajoute(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs, void (*charge)(Rec&), int32_t proprio,
            const char* zero)
{
    adodb::Recordset& rs = *e.Rs;
    rs.AddNew();
    EcritChamps(e, r, champs);
    if (zero)
        rs.Fields(NomColonne(zero)) = 0.0;
    rs.Update();
    NoteEcriture(e);
    e.Fin = 0;
    e.Signet = rs.Bookmark();
    charge(r);
    const bool tenue = r.Cli_Id == proprio;
    if (tenue)
        ++e.Nb;
    rs.Requery();
    return tenue;
}

template <class Rec> void MetAJour(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs)
{
    e.rs();  // closed: the recordset refuses, no null access
    PositionneSignet(e);
    EcritChamps(e, r, champs);
    e.Rs->Update();
    detail::NoteModification();
}

template <class Rec> std::optional<Rec> SiTrouve(const Rec_EtatTable& e, const Rec& r)
{
    if (e.Fin != 0)
        return std::nullopt;
    return r;
}

template <class Rec, class Cle>
std::optional<Rec> Cherche(const Rec_EtatTable& e, void (*trouve)(Rec&), const Cle& cle)
{
    Rec r;
    cle(r);
    trouve(r);
    return SiTrouve(e, r);
}

template <class Rec, class Garde>
std::vector<Rec> Parcourt(const Rec_EtatTable& e, void (*premier)(Rec&), void (*suivant)(Rec&),
                          const Garde& garde)
{
    std::vector<Rec> lignes;
    Rec r;
    for (premier(r); e.Fin == 0; suivant(r))
        if (garde(r))
            lignes.push_back(r);
    return lignes;
}

template <class Rec> void SurSaLigne(Rec_EtatTable& e, const Rec& r, const Champs<Rec>& champs)
{
    e.Signet = QVariant(qlonglong(r.*detail::RowId(champs)));
}

}  // namespace famille
