/*
 * Carries out the shared steps of the table families on a Rec_EtatTable: opening its recordset,
 * walking, finding, writing and deleting rows, with SQL sent straight on gCnx as a second path.
 * Fin (0 on a row, -1 on none), Signet (the bookmark of the last row reached) and the hand-kept
 * count Nb link one call to the next. The moves and finds open the family themselves and set Fin
 * and Signet; LoadBuffer then reads the row, and the updates return to Signet. Writes past the
 * recordset end in Ecrite, which has it read the table again.
 */
#include "db/access/Famille.h"

#include <QtCore/QHash>
#include <algorithm>
#include <cmath>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Entree.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace famille {

void Open(Rec_EtatTable& e, const QString& source)
{
    // An open family keeps the source it was opened on: another text passed here is ignored until
    // Close.
    if (e.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    // Open with its count, or not at all: a recordset left open by a failed
    // count would refuse the next opening.
    e.rs().Open(source, *gCnx);
    try {
        e.Nb = CompteFamille(e);
    } catch (...) {
        // A failure of this Close is swallowed so that the caller gets the error of the count.
        try {
            e.Rs->Close();
        } catch (...) {
        }
        e.Rs.reset();
        throw;
    }
    // Ouvert is set last, so any error above leaves the family closed and the next call tries
    // again.
    e.Fin = e.Nb <= 0 ? -1 : 0;
    e.Ouvert = -1;
}

void Close(Rec_EtatTable& e, bool annule)
{
    e.ferme(annule);
}

namespace {
// Off either end only Fin changes: Signet keeps the last row that was reached.
void Courant(Rec_EtatTable& e)
{
    if (e.Rs->Eof() || e.Rs->Bof()) {
        e.Fin = -1;
    } else {
        e.Fin = 0;
        e.Signet = e.Rs->Bookmark();
    }
}
}  // namespace

void MoveFirst(Rec_EtatTable& e, const QString& source)
{
    Open(e, source);
    e.Rs->ClearFilter();
    if (e.Nb <= 0) {
        e.Fin = -1;
        return;
    }
    e.Rs->MoveFirst();
    Courant(e);
}

// The filter is left in place, so after a Find this steps through the matches, and after MoveFirst
// through the whole table.
void MoveNext(Rec_EtatTable& e, const QString& source)
{
    Open(e, source);
    if (e.Nb <= 0) {
        e.Fin = -1;
        return;
    }
    e.Rs->MoveNext();
    if (e.Rs->Eof())
        e.Fin = -1;
    else
        Courant(e);
}

// parNb false is for a table that may hold rows Nb does not count: the test then asks the
// recordset itself.
void Find(Rec_EtatTable& e, const QString& source, const adodb::Criteria& termes, bool parNb)
{
    Open(e, source);
    e.Rs->ClearFilter();
    // Unfiltered and before its first row: at both ends when the table holds none.
    if (parNb ? e.Nb <= 0 : e.Rs->Bof() && e.Rs->Eof()) {
        e.Fin = -1;
        return;
    }
    // The filter stays on even when nothing matches; PositionneSignet clears it if it hides the
    // row wanted.
    e.Rs->SetFilter(termes);
    if (e.Rs->RecordCount() > 0)
        Courant(e);
    else
        e.Fin = -1;
}

// With stocke "d#Or" the apostrophe part gives six texts, d’Or, d‘Or and so on: the "#" form
// equals the stored text and is skipped. All apostrophes of a name change together, so mixed forms
// are not made.
QStringList AutresGraphies(const QString& stocke)
{
    static const QChar formes[] = {u'#',          QChar(0x2019), QChar(0x2018), QChar(0x02BC),
                                   QChar(0x00B4), QChar(u'`'),   QChar(0x2032)};
    auto apostrophe = [](QChar c) { return c == u'#' || EstApostrophe(c); };
    QStringList autres;
    if (std::any_of(stocke.cbegin(), stocke.cend(), apostrophe))
        for (const QChar forme : formes) {
            QString t = stocke;
            std::replace_if(t.begin(), t.end(), apostrophe, forme);
            if (t != stocke)
                autres << t;
        }
    if (IsAmbigus(stocke)) {
        // A dotless ı in small letters is its own letter: a casing that makes
        // it I would find the dotted i's (Kavaklıdere is not Kavaklidere).
        const bool capitales = EnCapitales(stocke);
        // Compares position by position, which needs a casing that keeps the length of the text.
        auto sansPoint = [&stocke](const QString& t) {
            for (qsizetype i = 0; i < t.size(); ++i)
                if (stocke[i] == QChar(char16_t(0x0131)) && t[i] == u'I')
                    return true;
            return false;
        };
        // Two casings can give the same text, hence the test against the list: each text added
        // costs FindNom one more find.
        for (const CasseTurque casse : {CasseTurque::Minuscules, CasseTurque::Titre, CasseTurque::Majuscules}) {
            const QString t = IsTurcs(stocke, casse);
            if (t != stocke && !autres.contains(t) && (capitales || !sansPoint(t)))
                autres << t;
        }
    }
    return autres;
}

// termes is a copy because its first value is replaced by each spelling in turn. The first
// spelling that matches wins, and its filter stays on; when none does, Fin is -1.
void FindNom(Rec_EtatTable& e, const QString& source, adodb::Criteria termes, bool parNb)
{
    Find(e, source, termes, parNb);
    if (e.Fin == 0 || termes.empty())
        return;
    for (const QString& autre : AutresGraphies(termes.front().value.toString())) {
        termes.front().value = autre;
        Find(e, source, termes, parNb);
        if (e.Fin == 0)
            return;
    }
}

void PositionneSignet(Rec_EtatTable& e)
{
    // With no bookmark the recordset stays where it is, so callers that go on to write or delete
    // need an earlier find or add.
    if (!e.Signet.isValid())
        return;
    adodb::Recordset& rs = e.rs();
    try {
        rs.SetBookmark(e.Signet);
    } catch (const vb::Error& err) {
        // Hidden by the filter of a later find that failed, or of a rename.
        if (err.number != vb::ErrNoCurrentRecord || rs.Filter().empty())
            throw;
        rs.ClearFilter();
        rs.SetBookmark(e.Signet);
    }
}

// Nb goes up at each call, so this is for rows begun with AddNew; MetAJour writes an edited row
// without counting it. The order matters: ecrite needs the new row current, and Requery gives that
// position up.
void Ecrit(Rec_EtatTable& e, const std::function<void()>& ecrite)
{
    try {
        e.Rs->Update();
    } catch (...) {
        // A refused row is dropped: the family stays usable for the next write.
        try {
            e.Rs->CancelUpdate();
        } catch (...) {
        }
        throw;
    }
    NoteEcriture(e);
    ++e.Nb;
    if (ecrite)
        ecrite();
    e.Rs->Requery();
}

namespace {
// After a delete: the filter cleared, the row uncounted, the table re-read.
void Retire(Rec_EtatTable& e, bool relit)
{
    adodb::Recordset& rs = *e.Rs;
    NoteEcriture(e);
    // The filter must go before the test of both ends: DeleteParId leaves one on the deleted id,
    // under which a full table would look empty.
    rs.ClearFilter();
    --e.Nb;
    // An empty table sets Nb to 0 outright, whatever the hand count had come to.
    if (rs.Bof() && rs.Eof()) {
        e.Nb = 0;
        e.Fin = -1;
    }
    if (relit)
        rs.Requery();
}
}  // namespace

void Delete(Rec_EtatTable& e)
{
    PositionneSignet(e);
    e.Rs->Delete();
    Retire(e, true);
}

void DeleteParId(Rec_EtatTable& e, const QString& colonne, int32_t id, bool relit)
{
    adodb::Recordset& rs = e.rs();
    rs.ClearFilter();
    rs.SetFilter({{colonne, id}});
    try {
        rs.Delete();
    } catch (...) {
        // Otherwise the filter on this one id would stay on for a later MoveNext.
        rs.ClearFilter();
        throw;
    }
    Retire(e, relit);
}

void IndexCle(const QString& table, const QString& nom, const QStringList& colonnes)
{
    if (!gCnx || !gCnx->IsOpen())
        return;
    try {
        gCnx->EnsureIndex(table, nom, colonnes);
    } catch (const vb::Error&) {
        // Found without it, only slower.
    }
}

namespace detail {

// An entry is known by the address of the field list and the serial of the opening. A reopened
// recordset has another serial, so Field pointers of its former opening are not handed out again.
ColonnesOuvertes& Colonnes(adodb::Recordset& rs, const void* champs, size_t n,
                           const std::function<const char*(size_t)>& colonne)
{
    // A few entries per family at most: the oldest makes room.
    constexpr size_t kPlaces = 64;
    // Reserved once at full size: push_back never moves the entries, so references returned
    // earlier stay valid in memory.
    static std::vector<ColonnesOuvertes> cache = [] {
        std::vector<ColonnesOuvertes> v;
        v.reserve(kPlaces);
        return v;
    }();
    static size_t prochaine = 0;
    const quint64 ouverture = rs.OpenSerial();
    if (ouverture == 0) {
        // Closed: every use raises the recordset's own error.
        static ColonnesOuvertes ferme;
        // Null pointers send Colonne() to rs.Fields(name), which raises the error.
        ferme.champ.assign(n, nullptr);
        return ferme;
    }
    for (ColonnesOuvertes& c : cache)
        if (c.champs == champs && c.ouverture == ouverture)
            return c;
    ColonnesOuvertes c;
    c.champs = champs;
    c.ouverture = ouverture;
    c.champ.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const QString nom = QString::fromUtf8(colonne(i));
        c.champ.push_back(rs.HasField(nom) ? &rs.Fields(nom) : nullptr);
        // The record's fields are read together (on a server, one statement for the row, not one a field).
        if (c.champ.back())
            rs.Want(*c.champ.back());
    }
    if (cache.size() < kPlaces) {
        cache.push_back(std::move(c));
        return cache.back();
    }
    // Places are reused in a ring: the 65th entry overwrites place 0, the 66th place 1. A
    // reference kept from an old call would then show other columns, so it is for immediate use.
    ColonnesOuvertes& place = cache[prochaine];
    prochaine = (prochaine + 1) % kPlaces;
    place = std::move(c);
    return place;
}

}  // namespace detail

// The result lies inside the hash, where a later insertion can move it: copy it to keep it beyond
// the next call.
const QString& NomColonne(const char* colonne)
{
    // By the text's address, checked against the text: names are literals.
    struct Nom {
        QByteArray octets;
        QString nom;
    };
    static QHash<const char*, Nom> noms;
    auto it = noms.find(colonne);
    // The same address can hold another text if a caller passes a buffer; the entry is then made
    // again.
    if (it == noms.end() || it->octets != colonne)
        it = noms.insert(colonne, {QByteArray(colonne), QString::fromUtf8(colonne)});
    return it->nom;
}

QString Texte(adodb::Recordset& rs, const char* colonne)
{
    return rs.Fields(NomColonne(colonne)).Value().toString();
}

int32_t Entier(adodb::Recordset& rs, const char* colonne)
{
    // An invalid variant and a text that is no number both read as 0.
    const QVariant v = rs.Fields(NomColonne(colonne)).Value();
    return v.isValid() ? v.toInt() : 0;
}

double Reel(adodb::Recordset& rs, const char* colonne)
{
    const QVariant v = rs.Fields(NomColonne(colonne)).Value();
    return v.isValid() ? v.toDouble() : 0.0;
}

bool Booleen(adodb::Recordset& rs, const char* colonne)
{
    const QVariant v = rs.Fields(NomColonne(colonne)).Value();
    return v.isValid() && v.toBool();
}

namespace detail {

// Changes the record as well as giving the row's text. A Stamp field is the exception: the row
// gets a new stamp while the record keeps its old one until it is reloaded.
QString TexteEcrit(vb::TexteFixe& t, Stockage stockage)
{
    if (stockage == Stockage::Stamp)
        return MajStamp();
    // The record keeps its apostrophes; the row has them as "#".
    // Control characters (a name is one line) are not stored.
    const QString lu = t.trimmed();
    QString texte = vb::Trim(vb::StripControls(lu));
    if (t.str().startsWith(u' ') || texte.size() != lu.size())
        t = texte;  // otherwise already the trimmed text, blank-filled
    // Done on the copy, after the record was set, so "#" reaches only the row.
    if (stockage == Stockage::Apos)
        Apos2Hash(texte);
    // A field of width 16 left empty is written as 16 blanks, not as an empty text.
    return texte.isEmpty() ? QString(t.largeur(), u' ') : texte;
}

void RefuseNonFini(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble()))
        throw vb::Error(vb::ErrTypeMismatch,
                        QStringLiteral("Data type mismatch: '%1' does not fit the field.").arg(v.toString()),
                        QStringLiteral("adodb.Recordset"));
}

namespace {
// A write straight on the connection, refused as a write of the recordset is.
template <class F> auto Refusable(const QVariantList& valeurs, F ecrit)
{
    // All values are checked before ecrit runs, so a refused list writes nothing.
    for (const QVariant& v : valeurs)
        RefuseNonFini(v);
    try {
        return ecrit();
    } catch (vb::Error& x) {
        // A full disk met by a row is that row's refusal (the engine's code
        // tells it), as the recordset reports it; the commit's stops a run.
        if (x.number == vb::ErrDiskFull)
            x.number = vb::ErrDbUnspecified;
        // x was caught by reference: the rethrown error carries the changed number.
        throw;
    }
}

long long Execute(const QString& sql, const QVariantList& valeurs)
{
    return Refusable(valeurs, [&] { return gCnx->Execute(sql, valeurs); });
}

// After a write past the recordset: it reads the table again when next used.
void Ecrite(Rec_EtatTable& e)
{
    NoteEcriture(e);
    e.Rs->Requery();
    gModifBase = QStringLiteral("1");
}
}  // namespace

// Nb is not touched: after a statement that adds or removes rows, the caller corrects it. With no
// row changed, neither the recordset nor gModifBase is marked.
long long Modifie(Rec_EtatTable& e, const QString& sql, const QVariantList& valeurs)
{
    const long long n = Execute(sql, valeurs);
    if (n > 0)
        Ecrite(e);
    return n;
}

namespace {
// The reads LitEnsemble notes, while it does.
std::vector<adodb::Reading>* g_notees = nullptr;
}  // namespace

bool PremiereLigne(const QString& sql, const QVariantList& valeurs,
                   const std::function<void(const adodb::Row&)>& ligne)
{
    // While LitEnsemble notes, the query is only listed and the caller sees "no row"; ligne is not
    // called.
    if (g_notees) {
        g_notees->push_back({sql, valeurs});
        return false;
    }
    return gCnx->First(sql, valeurs, ligne);
}

// Needs at least one term, since WHERE is always written. The result lies in the static hash, so
// use it before the next call.
const QString& SelectParTermes(const char* table, const QString& colonnes, const adodb::Criteria& termes)
{
    const adodb::Dialect& d = gCnx->Sql();
    // Keyed by the dialect, the table, the columns read and the terms' columns and kinds.
    QString cle = QString::number(quintptr(&d)) + u'|' + QString::fromUtf8(table) + u'|' + colonnes;
    // The kind belongs in the key: a null term takes no parameter and a text is compared by
    // textEqual, so the same columns can need different statements.
    for (const adodb::Term& t : termes)
        cle += u'|' + t.column + (t.value.isNull() ? u'n' : t.value.typeId() == QMetaType::QString ? u't' : u'v');
    static QHash<QString, QString> faits;
    auto it = faits.find(cle);
    if (it != faits.end())
        return *it;
    QStringList where;
    int n = 0;
    // Only terms with a value advance n, just as LitParTermes passes only those values. With terms
    // a = 5, b null, c = 7, c takes parameter 2 and the values are 5 and 7.
    for (const adodb::Term& t : termes) {
        if (t.value.isNull())
            where << t.column + QStringLiteral(" IS NULL");
        else if (t.value.typeId() == QMetaType::QString)
            where << d.textEqual(t.column, d.parameter(++n));
        else
            where << t.column + QStringLiteral(" = ") + d.parameter(++n);
    }
    return *faits.insert(cle, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(colonnes, QString::fromUtf8(table), where.join(QLatin1String(" AND "))));
}

void ChaqueLigne(const QString& sql, const QVariantList& valeurs, const std::function<void(const adodb::Row&)>& ligne)
{
    if (g_notees) {
        g_notees->push_back({sql, valeurs});
        return;
    }
    gCnx->Each(sql, valeurs, ligne);
}

void InsereLignes(Rec_EtatTable& e, const char* table, const QStringList& colonnes, size_t n,
                  const std::function<void(size_t, QVariantList&)>& ligne, std::vector<qint64>* ids)
{
    if (n == 0)
        return;
    // The empty list skips the value check, which InsereLot has already made; what remains is the
    // change of a full disk's error number.
    Refusable({}, [&] {
        gCnx->InsertRows(QString::fromUtf8(table), colonnes, n, ligne, ids);
        return 0;
    });
    Ecrite(e);
    e.Fin = 0;
    // Signet follows the last row added only when ids were asked for.
    if (ids && !ids->empty())
        e.Signet = QVariant(qlonglong(ids->back()));
}

void EcritLignes(Rec_EtatTable& e, const char* table, const char* cle, const QStringList& colonnes,
                 const std::vector<QVariantList>& lignes)
{
    if (lignes.empty())
        return;
    // Checks every row first with a write that does nothing, so one bad number stops the run
    // before any row is changed.
    for (const QVariantList& l : lignes)
        Refusable(l, [] { return 0; });
    Refusable({}, [&] {
        gCnx->UpdateRows(QString::fromUtf8(table), NomColonne(cle), colonnes, lignes);
        return 0;
    });
    Ecrite(e);
}

std::vector<std::vector<QVariantList>> Chacune(const QString& sql, const std::vector<QVariantList>& valeurs)
{
    return gCnx->QueryEach(sql, valeurs);
}

qint64 InsereLigne(Rec_EtatTable& e, const QString& sql, const QVariantList& valeurs)
{
    Execute(sql, valeurs);
    // Read straight after the insert, before anything else uses the connection.
    const qint64 id = gCnx->LastInsertId();
    Ecrite(e);
    e.Fin = 0;
    e.Signet = QVariant(qlonglong(id));
    return id;
}

}  // namespace detail

void RefuseDiese(Rec_EtatTable& e, const QString& nom)
{
    if (!nom.contains(u'#'))
        return;
    // The check also runs for inserts made past the recordset, where no edit is pending and there
    // is nothing to cancel.
    if (e.Rs && e.Rs->IsOpen() && e.Rs->Mode() != adodb::EditMode::None)
        e.Rs->CancelUpdate();
    throw vb::Error(vb::ErrDbIntegrity,
                    Lire_Lang(QStringLiteral("Famille0001mes"), {{QStringLiteral("|1"), vb::Trim(nom)}}),
                    QStringLiteral("vadu"));
}

// Follows the rule of TexteEcrit but leaves apostrophes alone: for an Apos field the caller turns
// them into "#".
QString TexteStocke(const QString& texte, int largeur)
{
    const QString t = vb::Trim(vb::StripControls(texte));
    return t.isEmpty() ? QString(largeur, u' ') : t;
}

const QString& SourceProprietaire::operator()()
{
    // Changing proprio changes only this text. Open ignores it while the family is open, so the
    // family must be closed before another owner's rows can be read.
    if (m_source.isEmpty() || m_pour != proprio) {
        m_source =
            QStringLiteral("SELECT * FROM %1 WHERE Cli_Id = %2").arg(QLatin1String(m_table)).arg(proprio) +
            (m_ordre ? QStringLiteral(" ORDER BY ") + QLatin1String(m_ordre) : QString()) + u';';
        m_pour = proprio;
    }
    return m_source;
}

adodb::Term T(const char* colonne, int32_t valeur)
{
    return {NomColonne(colonne), valeur};
}

// n runs from 0 to 8; with n = 2 only the first two columns are filtered, whatever the other
// values hold.
adodb::Criteria CleMouvement(const std::array<int32_t, 8>& valeurs, int n)
{
    static const QStringList noms = ColonnesCleMouvement();
    adodb::Criteria c;
    c.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        c.push_back({noms[i], valeurs[size_t(i)]});
    return c;
}

// The values of a key must follow the question marks: seven ids, the quantity if asked, then the
// price twice, once for each currency column, as NombresDe lays them out. Prices match within
// 0.005: 12.50 finds 12.504 but not 12.51.
std::vector<qint64> NombresDeCles(const char* table, const std::vector<QVariantList>& cles, bool quantite,
                                  bool prix)
{
    // Each owner in turn: the key's index begins with him.
    const auto lignes = detail::Chacune(
        QStringLiteral(
            "SELECT count(*) FROM %1 WHERE Cli_Id IN (SELECT Cli_Id FROM Client) AND Pay_Id = ? "
            "AND Ter_Id = ? AND Cat_Id = ? AND App_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cnt_Id = ?%2%3")
            .arg(QLatin1String(table), quantite ? QStringLiteral(" AND QtéCnt = ?") : QString(),
                 prix ? QStringLiteral(" AND (abs(PrixUn - ?) < 0.005 OR abs(PrixUE - ?) < 0.005)")
                      : QString()),
        cles);
    // A key for which no result comes back counts as 0, so the answer has as many places as cles.
    std::vector<qint64> n(cles.size(), 0);
    for (size_t i = 0; i < n.size() && i < lignes.size(); ++i)
        if (!lignes[i].empty())
            n[i] = lignes[i].front().value(0).toLongLong();
    return n;
}

namespace detail {
void NoteModification()
{
    gModifBase = QStringLiteral("1");
}
}  // namespace detail

// lire can run twice, the first time with every noted read finding nothing, so it must bear being
// repeated and must not write on the strength of a missing row.
void LitEnsemble(const std::function<void()>& lire)
{
    // A call made inside another's noting run skips this block: its reads join the outer list.
    if (gCnx && gCnx->IsOpen() && gCnx->Has(adodb::Feature::SharedByUsers) && !gCnx->InTransaction() &&
        !detail::g_notees) {
        std::vector<adodb::Reading> notees;
        detail::g_notees = &notees;
        try {
            lire();
        } catch (...) {
            // Its own run says what fails.
            notees.clear();
        }
        // Reset before the second run, which would otherwise note its reads again instead of
        // making them.
        detail::g_notees = nullptr;
        gCnx->ReadAhead(notees);
    }
    lire();
}

}  // namespace famille
