#pragma once
// The frame every table family follows: open on first use, finds by typed
// filters on the family's recordset, one row at a time between the recordset
// and a fixed-width record, texts written trimmed and without control
// characters (blanks of the width when empty, apostrophes as "#" where the
// family says), an update stamp, and a row count kept by hand.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <array>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "db/Etat.h"
#include "db/access/Champs.h"
#include "platform/vb/TexteFixe.h"

namespace famille {

// Opens the family's recordset on source unless it is open (connecting first).
void Open(Rec_EtatTable& e, const QString& source);
// Closes and releases the recordset; annule: a pending edit is cancelled first, errors ignored.
void Close(Rec_EtatTable& e, bool annule = false);
// Positioning steps of the moves and finds; they leave the record to LoadBuffer.
void MoveFirst(Rec_EtatTable& e, const QString& source);
void MoveNext(Rec_EtatTable& e, const QString& source);
// Clears the filter; with rows (by Nb, or by the recordset's own count when
// parNb is false), filters on the terms: Fin and Signet from the first match.
void Find(Rec_EtatTable& e, const QString& source, const adodb::Criteria& termes, bool parNb = true);
// A name as stored (apostrophes as "#") as others may have written it: with
// each other apostrophe of a name (’ ‘ ʼ ´ ` ′, or "#") in place of all of its
// own, and with its i's cased as Turkish cases them (KAVAKLIDERE finds
// Kavaklıdere, İZMİR İzmir); none when it holds neither.
QStringList AutresGraphies(const QString& stocke);
// As Find, the first term a name of an Apos field as stored: when no row
// holds it as written, the same name as AutresGraphies writes it (one name
// for finding; what is stored stays as written).
void FindNom(Rec_EtatTable& e, const QString& source, adodb::Criteria termes, bool parNb = true);
// The first row matching the terms (the first by id when several do) read
// straight from table into the record in one statement, the family's
// recordset, position and bookmark left as they are: for looking a row up
// without moving the family (a later update through the family reads its row
// there). False, the record emptied, when none matches.
template <class Rec>
bool LitParTermes(const char* table, const adodb::Criteria& termes, Rec& r, const Champs<Rec>& champs);
// As LitParTermes, the first term a name as FindNom takes it.
template <class Rec>
bool LitParNom(const char* table, adodb::Criteria termes, Rec& r, const Champs<Rec>& champs);
// Reads of the families a caller makes one after another, none hanging on
// what another finds, sent together where the engine gains by it (a server:
// one round trip): lire runs once with the reads noted, not made (none finds
// a row), then those reads are sent, then lire runs and takes their rows.
// Outside a transaction; on a file lire runs once.
void LitEnsemble(const std::function<void()>& lire);
// Positions on Signet when it is set, clearing the filter when it hides that
// row (a later find that failed, a rename since the find).
void PositionneSignet(Rec_EtatTable& e);
// Writes the pending row, counts an added one and re-reads the table (its rows
// are read again when a walk needs them). ecrite runs first on the row
// written, still current.
void Ecrit(Rec_EtatTable& e, const std::function<void()>& ecrite = nullptr);
// Deletes the row of Signet, clears the filter, counts it and re-reads the table.
void Delete(Rec_EtatTable& e);
// The same for the row of id (column: the table's id column); relit: the table is re-read.
void DeleteParId(Rec_EtatTable& e, const QString& colonne, int32_t id, bool relit = true);

// Makes the plain index nom on the columns of table in the file holding that
// table, unless it exists: the key finds of large tables read through it, and
// files made before it get it at their first opening. A file that cannot take
// it (read only, held by another writer) is searched without it.
void IndexCle(const QString& table, const QString& nom, const QStringList& colonnes);

// A column's name as a text, made once for each name.
const QString& NomColonne(const char* colonne);
// Field values of the current row.
QString Texte(adodb::Recordset& rs, const char* colonne);
int32_t Entier(adodb::Recordset& rs, const char* colonne);
double Reel(adodb::Recordset& rs, const char* colonne);
bool Booleen(adodb::Recordset& rs, const char* colonne);
// A text as stored: without control characters, trimmed, blanks of the width when empty.
QString TexteStocke(const QString& texte, int largeur);
// A name stored with apostrophes as "#" cannot hold a "#" of its own (it would
// read back as an apostrophe): the pending edit is cancelled and the error
// raised with the user's message.
void RefuseDiese(Rec_EtatTable& e, const QString& nom);

// Copies the current row into the record, or clears it when Fin is set.
template <class Rec> void LoadBuffer(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs);
// Writes the record's fields into the row being added or edited.
template <class Rec> void EcritChamps(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs);
// Adds the record as a new row of table straight on the connection, past the
// open family's recordset, which reads the table again when next used: the
// fields as EcritChamps writes them, then the columns of autres. The record
// gets its row id and becomes the family's current row (Signet); the caller
// counts it where the family holds it. For runs that add many rows and read
// none of them back field by field.
template <class Rec>
void Insere(Rec_EtatTable& e, const char* table, Rec& r, const Champs<Rec>& champs,
            const std::vector<std::pair<const char*, QVariant>>& autres = {});
// The records added as new rows of table in one go (a few round trips on a
// server), each written as Insere writes it (autres too); with ids, each takes its row id.
// The recordset reads the table again when next used; the caller counts.
template <class Rec>
void InsereLot(Rec_EtatTable& e, const char* table, std::vector<Rec>& recs, const Champs<Rec>& champs,
               bool ids = false, const std::vector<std::pair<const char*, QVariant>>& autres = {});
// The first row of a query over ColonnesLues for each set of values, in one
// go, into the record of the same place (emptied when none): which were read.
template <class Rec>
std::vector<bool> LitChacun(const QString& sql, const std::vector<QVariantList>& valeurs, std::vector<Rec>& recs,
                            const Champs<Rec>& champs);
// A filter term on a record field, texts at their full width (apostrophes of
// an Apos field as stored).
template <class Rec> adodb::Term Terme(const Rec& r, const Champ<Rec>& champ);

// The families whose recordset holds one owner's rows (entries, exits, stock
// lines): the owner held and the recordset's statement, made again when the
// owner changes; ordered by `ordre` when given.
class SourceProprietaire {
public:
    explicit SourceProprietaire(const char* table, const char* ordre = nullptr)
        : m_table(table), m_ordre(ordre)
    {
    }
    const QString& operator()();
    int32_t proprio = 0;

private:
    const char* m_table;
    const char* m_ordre;
    int32_t m_pour = 0;
    QString m_source;
};
// A filter term on a column holding an id.
adodb::Term T(const char* colonne, int32_t valeur);
// The first n columns of a movement's key (owner, wine, vintage, container) with their values.
adodb::Criteria CleMouvement(const std::array<int32_t, 8>& valeurs, int n = 8);
// For each key of a movement without its owner (wine and vintage,
// container: seven ids, then a number of bottles when `quantite`, then a
// unit price when `prix`), the rows of the table (Entree, Sortie or Solde) of
// every owner holding it (at that price, in the owner's currency or the
// reference one).
std::vector<qint64> NombresDeCles(const char* table, const std::vector<QVariantList>& cles, bool quantite,
                                  bool prix);
// The same for records of a movement or stock line: their key's ids, their
// bottles and their unit price (PrixUn) when asked.
template <class Rec>
std::vector<qint64> NombresDe(const char* table, const std::vector<Rec>& r, bool quantite, bool prix)
{
    std::vector<QVariantList> cles;
    cles.reserve(r.size());
    for (const Rec& m : r) {
        cles.push_back({m.Pay_Id, m.Ter_Id, m.Cat_Id, m.App_Id, m.Cru_Id, m.Mil_Id, m.Cnt_Id});
        if (quantite)
            cles.back() << m.QtéCnt;
        if (prix)
            cles.back() << m.PrixUn << m.PrixUn;
    }
    return NombresDeCles(table, cles, quantite, prix);
}
// Adds the record as a new row and reloads it from the stored row by its new
// id, also for an owner other than proprio, whose rows the family does not
// hold (nor count). A column named by zero is written as 0. True when the
// family holds the row.
template <class Rec>
bool Ajoute(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs, void (*charge)(Rec&), int32_t proprio,
            const char* zero = nullptr);
// Writes the record into the row of Signet.
template <class Rec> void MetAJour(Rec_EtatTable& e, Rec& r, const Champs<Rec>& champs);
// What a find of the family left in r: the record, none when no row matched.
template <class Rec> std::optional<Rec> SiTrouve(const Rec_EtatTable& e, const Rec& r);
// A find handed its terms as a record: cle fills them into an empty record,
// trouve finds (and moves the family as it does); the row found, or none.
template <class Rec, class Cle>
std::optional<Rec> Cherche(const Rec_EtatTable& e, void (*trouve)(Rec&), const Cle& cle);
// The rows of a walk from the first to the last (the family left at its
// end), those garde keeps.
template <class Rec, class Garde>
std::vector<Rec> Parcourt(const Rec_EtatTable& e, void (*premier)(Rec&), void (*suivant)(Rec&),
                          const Garde& garde);
// Stands the family's bookmark on the record's own row (by its row id), so
// that a write of the record reaches that row wherever finds left the family.
template <class Rec> void SurSaLigne(Rec_EtatTable& e, const Rec& r, const Champs<Rec>& champs);

}  // namespace famille

#include "db/access/Famille_impl.h"
