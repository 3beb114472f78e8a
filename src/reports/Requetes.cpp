#include "reports/Requetes.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariantList>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/App.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Requete.h"
#include "platform/adodb/Collation.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Avancement.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/NomsEtat.h"
#include "reports/RemplissageEtat.h"
#include "reports/TextesRequetes.h"

bool gErreurEtat = false;

using namespace etat;
using namespace requetes;

namespace {

const QString kModule = QStringLiteral("mdbvadu");
const QString kEtape = QStringLiteral("Chargement table");
// The pages a report's reading keeps in memory, in KiB.
constexpr int kPagesLecture = 4096;

// Whether an owner's stock lines are read going once through the table, page
// after page, rather than each found through the owner's index on its own
// page (read again when the cache let it go): on a file, once the owner holds
// a sixth of the table's lines. The server's planner chooses itself.
// lignes: the owner's lines, when counted. A failure (a cellar another
// program holds) is the reading's own: told once, after one wait.
bool ParcoursSolde(int32_t cli, qint64& lignes)
{
    lignes = 0;
    if (!gCnx || !gCnx->IsOpen() || gCnx->Sql().noIndex.isEmpty())
        return false;
    const std::vector<QVariantList> n = gCnx->Query(
        QStringLiteral("SELECT count(*), (SELECT max(Sol_Id) FROM Solde) FROM Solde WHERE Cli_Id = ?"),
        {cli});
    if (n.empty() || n[0].size() < 2)
        return false;
    lignes = std::max<qint64>(0, n[0][0].toLongLong());
    const qint64 plusGrand = n[0][1].toLongLong();
    return lignes > 0 && plusGrand > 0 && lignes >= plusGrand / 6;
}

void OuvreBase()
{
    if (gBaseOuverte == 0)
        Ouvrir_Tables();
}

// A query that failed says so, once; its report shows no row.
void RapporteEtat(const std::exception& e, const QString& procedure, const QString& label)
{
    gErreurEtat = true;
    Rapport_Erreur(e, kModule, procedure, QStringLiteral("Rst"), QString(), label, 0, kEtape);
}

// Reads the rows of a query one by one, once avant has run (the names they
// need; it may change q, read after it); a failure is reported for the procedure and the rows read are
// dropped.
bool Lit(const TexteRequete& q, const QString& procedure, const QString& label,
         const std::function<void()>& avant, const std::function<void(const adodb::Row&)>& ligne)
{
    gErreurEtat = false;
    try {
        OuvreBase();
        if (!gCnx || !gCnx->IsOpen())
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("No database is open."),
                            QStringLiteral("vadu"));
        // A long reading shows the hourglass, then how many rows it read.
        SuiviLecture lecture;
        // It goes once through the pages of its tables, which it gives back
        // at its end (RendPages): a few kept meanwhile serve, their memory
        // reused instead of new memory taken page by page.
        struct PagesLimitees {
            PagesLimitees() { gCnx->SetCacheKiB(kPagesLecture); }
            ~PagesLimitees()
            {
                try {
                    if (gCnx && gCnx->IsOpen())
                        gCnx->SetCacheKiB(0);
                } catch (...) {
                }
            }
        } pages;
        lecture.Pouls();
        avant();
        ui::Suivi& suivi = lecture.suivi();
        qint64 lues = 0;
        gCnx->Each(q.sql, q.params, [&](const adodb::Row& l) {
            ligne(l);
            suivi.Compte(++lues);
        });
        return true;
    } catch (const std::exception& e) {
        RapporteEtat(e, procedure, label);
    }
    return false;
}

// Whether a reading tells the engine's work on the line (the outermost).
bool g_pouls = false;

}  // namespace

SuiviLecture::SuiviLecture() : m_suivi(ui::Suivi::EnCours())
{
    // Its text is found before: nothing may ask the user while rows are read,
    // and the window's own texts stay current.
    if (!m_suivi)
        m_suivi = &m_propre.emplace(Lire_LangAilleurs(QStringLiteral("Fvadu50486mes")));
    Pouls();
}

SuiviLecture::~SuiviLecture()
{
    if (!m_pouls)
        return;
    g_pouls = false;
    if (gCnx && gCnx->IsOpen())
        gCnx->SetPulse({});
}

void SuiviLecture::Pouls()
{
    if (g_pouls || !gCnx || !gCnx->IsOpen())
        return;
    ui::Suivi* suivi = m_suivi;
    gCnx->SetPulse([suivi] { suivi->Point(); });
    g_pouls = m_pouls = true;
}

namespace {

// Where the names a row is ordered by are, from their ids (country to
// container): Noms::Range makes them ranks once every row is read.
Rangs RangsIds(const Noms& noms, const std::array<qint64, TCnt + 1>& ids)
{
    Rangs k{};
    for (int t = TPays; t <= TCnt; ++t)
        k[size_t(t)] = noms.Place(Noms::Table(t), ids[size_t(t)]);
    return k;
}

// The reference rows of a stock line as the joins of the names find them:
// false when one is missing, or its appellation, region or wine is of another
// country (no report shows the line then). ids: country to container.
bool JointStock(const adodb::Row& l, const Noms& noms, std::array<qint64, TCnt + 1>& ids, qint64& art,
                qint64& tit)
{
    for (int c : {SPay, SCat, SApp, SCru, SMil, SCnt})
        if (l.IsNull(c))
            return false;
    const qint64 pay = l.Int(SPay);
    const qint64 app = l.Int(SApp);
    const qint64 cru = l.Int(SCru);
    const qint64 ter = noms.Lien(Noms::App, app, 1);
    art = noms.Lien(Noms::Cru, cru, 1);
    tit = noms.Lien(Noms::Cru, cru, 2);
    ids = {pay, ter, l.Int(SCat), app, cru, l.Int(SMil), l.Int(SCnt)};
    return noms.Existe(Noms::Pays, pay) && noms.Lien(Noms::App, app, 0) == pay &&
           noms.Lien(Noms::Ter, ter, 0) == pay && noms.Existe(Noms::Cat, ids[TCat]) &&
           noms.Lien(Noms::Cru, cru, 0) == pay && noms.Existe(Noms::Art, art) &&
           noms.Existe(Noms::Tit, tit) && noms.Existe(Noms::Mil, ids[TMil]) &&
           noms.Existe(Noms::Cnt, ids[TCnt]);
}

// The names of a row's wine, from the ids of its stock line.
void NomsVinEtat(Rec_Etat& r, const Noms& noms, const std::array<qint64, TCnt + 1>& ids, qint64 art, qint64 tit)
{
    r.PayLib = noms.Nom(Noms::Pays, ids[TPays]);
    r.TerLib = noms.Nom(Noms::Ter, ids[TTer]);
    r.CatLib = noms.Nom(Noms::Cat, ids[TCat]);
    r.AppLib = noms.Nom(Noms::App, ids[TApp]);
    r.CruLib = noms.Nom(Noms::Cru, ids[TCru]);
    r.MilLib = noms.Nom(Noms::Mil, ids[TMil]);
    r.CntLib = noms.Nom(Noms::Cnt, ids[TCnt]);
    r.ArtLib = noms.Nom(Noms::Art, art);
    r.TitLib = noms.Nom(Noms::Tit, tit);
}

// The common fields of a stock report row.
void RemplitStock(Rec_Etat& r, const adodb::Row& l, Conversions& cv, const Noms& noms,
                  const std::array<qint64, TCnt + 1>& ids, qint64 art, qint64 tit, qint64 cla)
{
    NomsVinEtat(r, noms, ids, art, tit);
    r.Empl = cv.Texte(l.Text(SEmpl), 64);
    cv.Prix(r, l.Double(SPrix));
    r.Sol_Id = int32_t(l.Int(SSol));
    r.ClaLib = noms.Nom(Noms::Cla, cla);
}

// What the last stock or movement query read: its rows stay in gLignesEtat
// alone (held once), with, in the order the engine gave them, the ranks of
// their names and where each row is now. Another layout of the same report
// orders them again in place without reading them, as long as nothing changed
// in the database since they were read and gLignesEtat still holds them.
struct Chargement {
    bool valide = false;
    QString cle;                  // the query, its values, the mode and the number format
    quint64 serie = 0;            // the connection they were read on
    quint64 marque = 0;           // the database's changes when they were read
    std::vector<Rangs> rangs;     // by the engine's order
    std::vector<int32_t> places;  // by the engine's order: the row's index in gLignesEtat, from 0
    // By the engine's order: the row's line and movement, to tell that gLignesEtat still holds it.
    std::vector<std::pair<int32_t, int32_t>> ids;
    bool datesRangees = false;
    // Stock lines with cells in the owner's racks and the racks' names, in name order.
    std::vector<std::pair<int32_t, QString>> rangements;
    // Rows whose place shows a rack's name instead of what was read: the row (engine's order) and that.
    std::vector<std::pair<int32_t, QString>> emplacementsLus;
    // Values read that could not be shown (gValeursHorsLimites).
    int32_t horsLimites = 0;
    // What the report window last made of them.
    std::shared_ptr<RemplissageEtat> remplissage;
};

Chargement& Dernier()
{
    static Chargement c;
    return c;
}

// Readings put aside with their rows when another report was read, so that
// a user going from one list to another and back finds them unread: the
// latest last, one for each query.
struct Gardee {
    Chargement c;
    LignesEtat lignes;
};
std::vector<Gardee>& Gardees()
{
    static std::vector<Gardee> g;
    return g;
}
// At most two readings aside, and rows enough for the lists of a large cellar.
constexpr size_t kGardees = 2;
constexpr int64_t kLignesGardees = 300000;

QString CleChargement(const TexteRequete& q)
{
    QString cle = q.sql + u'\x1f' + gModeEtat + u'\x1f' + vb::decimalSeparator() + vb::groupSeparator();
    for (const QVariant& v : q.params)
        cle += u'\x1f' + QLatin1String(v.typeName()) + u':' + v.toString();
    return cle;
}

// Whether lignes hold the rows read, where they were put.
bool EnPlace(const Chargement& c, const LignesEtat& lignes = gLignesEtat)
{
    const size_t n = c.places.size();
    if (lignes.UBound() != int32_t(n) || c.ids.size() != n || c.rangs.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k) {
        const Rec_Etat& r = lignes(c.places[k] + 1);
        if (r.Sol_Id != c.ids[k].first || r.Mvt_Id != c.ids[k].second)
            return false;
    }
    return true;
}

// A reading and its rows put aside, when the rows are still its own; both
// are left empty.
void MetDeCote(Chargement& d, LignesEtat& lignesLues)
{
    if (d.valide && EnPlace(d, lignesLues)) {
        std::vector<Gardee>& g = Gardees();
        std::erase_if(g, [&d](const Gardee& x) { return x.c.cle == d.cle; });
        g.push_back({std::move(d), std::move(lignesLues)});
        int64_t lignes = 0;
        for (size_t i = g.size(); i-- > 0;) {
            lignes += g[i].lignes.UBound();
            if (g.size() - i > kGardees || lignes > kLignesGardees) {
                g.erase(g.begin(), g.begin() + ptrdiff_t(i) + 1);
                break;
            }
        }
    }
    lignesLues = LignesEtat();
    d = Chargement();
}

// The last reading and its rows put aside; gLignesEtat is then empty.
void MetDeCote()
{
    MetDeCote(Dernier(), gLignesEtat);
}

// Whether the last rows read answer this query, or rows put aside, which
// then come back in gLignesEtat; marque: the database's changes now, 0 when unknown.
bool Reprend(const QString& cle, quint64& marque)
{
    marque = 0;
    try {
        OuvreBase();
        if (gCnx && gCnx->IsOpen())
            marque = gCnx->ChangeMark();
    } catch (...) {
        marque = 0;  // the query itself reports what fails
    }
    const auto valable = [marque](const Chargement& c) {
        return marque != 0 && c.valide && c.serie == gCnx->Serial() && c.marque == marque;
    };
    // What was read before a change of the database answers nothing any more.
    std::vector<Gardee>& g = Gardees();
    std::erase_if(g, [&](const Gardee& x) { return !valable(x.c); });
    bool garde = valable(Dernier()) && Dernier().cle == cle && EnPlace(Dernier());
    if (!garde) {
        const auto it = std::find_if(g.begin(), g.end(), [&cle](const Gardee& x) { return x.c.cle == cle; });
        if (it != g.end()) {
            Gardee reprise = std::move(*it);
            g.erase(it);
            MetDeCote();
            Dernier() = std::move(reprise.c);
            gLignesEtat = std::move(reprise.lignes);
            garde = EnPlace(Dernier());
        }
    }
    if (garde)
        gErreurEtat = false;
    return garde;
}

// A new reading: rows appended to gLignesEtat as they are read. The rows
// read before are set aside until it ends, and given back when an error
// raised to the user's operation stops it (a busy cellar on a Refresh, which
// asks whether to try again): the list still shows them, and its rows are
// still theirs.
class Lecture {
public:
    Lecture()
        : m_lignes(std::exchange(gLignesEtat, {})), m_dernier(std::exchange(Dernier(), {})),
          m_nb(std::exchange(gNbLignesEtat, 0))
    {
    }
    ~Lecture()
    {
        if (m_finie)
            return;
        gLignesEtat = std::move(m_lignes);
        Dernier() = std::move(m_dernier);
        gNbLignesEtat = m_nb;
    }
    Lecture(const Lecture&) = delete;
    Lecture& operator=(const Lecture&) = delete;
    // Read, or given up once its failure was told: the rows set aside are
    // put aside with their reading.
    void Finie()
    {
        MetDeCote(m_dernier, m_lignes);
        m_finie = true;
    }

private:
    LignesEtat m_lignes;
    Chargement m_dernier;
    int32_t m_nb;
    bool m_finie = false;
};

Rec_Etat& NouvelleLigne(Chargement& c)
{
    const int32_t n = gLignesEtat.UBound();
    gLignesEtat.ReDimPreserve(n + 1);
    c.places.push_back(n);
    return gLignesEtat(n + 1);
}

// Keeps what was just read for the next layout, when the database's changes were known.
void Garde(Chargement&& c, const QString& cle, quint64 marque)
{
    c.cle = cle;
    c.serie = gCnx ? gCnx->Serial() : 0;
    c.marque = marque;
    c.valide = marque != 0 && c.serie != 0;
    c.ids.reserve(c.places.size());
    for (int32_t p : c.places) {
        const Rec_Etat& r = gLignesEtat(p + 1);
        c.ids.emplace_back(r.Sol_Id, r.Mvt_Id);
    }
    Dernier() = std::move(c);
}

// After a report's reading: the engine's cache gives back the pages it read
// (their memory serves the list); the rows read are kept instead.
void RendPages()
{
    if (gCnx && gCnx->IsOpen())
        gCnx->ReleaseMemory();
}

// A reading that failed: no row.
void Abandonne()
{
    Dernier() = Chargement();
    gLignesEtat.ReDim(0);
    gNbLignesEtat = 0;
}

// The movement dates ranked as their texts sort, when a layout first goes by them.
void RangeDates(Chargement& c)
{
    if (c.datesRangees)
        return;
    c.datesRangees = true;
    for (const auto& [tri, champ] : {std::pair{TDat1, &Rec_Etat::Dat1}, std::pair{TDat2, &Rec_Etat::Dat2}}) {
        QHash<QString, int32_t> distincts;
        std::vector<QString> textes;
        for (size_t k = 0; k < c.places.size(); ++k) {
            const QString& t = gLignesEtat(c.places[k] + 1).*champ;
            if (!distincts.contains(t)) {
                distincts.insert(t, int32_t(textes.size()));
                textes.push_back(t);
            }
        }
        const std::vector<int32_t> rangs = RangsTextes(textes);
        for (size_t k = 0; k < c.places.size(); ++k)
            c.rangs[k][size_t(tri)] = rangs[size_t(distincts.value(gLignesEtat(c.places[k] + 1).*champ))];
    }
}

// gLignesEtat: the rows kept, put in the order of the sort kinds in place
// (rows alike keep the engine's order).
void Ordonne(const std::vector<int>& tris)
{
    Chargement& c = Dernier();
    if (std::find_if(tris.begin(), tris.end(), [](int t) { return t == TDat1 || t == TDat2; }) != tris.end())
        RangeDates(c);
    const size_t n = c.places.size();
    std::vector<int32_t> ordre(n);
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int32_t a, int32_t b) {
        for (int t : tris)
            if (c.rangs[size_t(a)][size_t(t)] != c.rangs[size_t(b)][size_t(t)])
                return c.rangs[size_t(a)][size_t(t)] < c.rangs[size_t(b)][size_t(t)];
        return false;
    });
    // Row j of the new order is now at source[j]: moved there cycle by cycle.
    std::vector<int32_t> source(n);
    for (size_t j = 0; j < n; ++j)
        source[j] = c.places[size_t(ordre[j])];
    std::vector<bool> fait(n, false);
    for (size_t debut = 0; debut < n; ++debut) {
        if (fait[debut] || size_t(source[debut]) == debut) {
            fait[debut] = true;
            continue;
        }
        Rec_Etat tampon = std::move(gLignesEtat(int32_t(debut) + 1));
        size_t j = debut;
        for (;;) {
            fait[j] = true;
            const size_t s = size_t(source[j]);
            if (s == debut) {
                gLignesEtat(int32_t(j) + 1) = std::move(tampon);
                break;
            }
            gLignesEtat(int32_t(j) + 1) = std::move(gLignesEtat(int32_t(s) + 1));
            j = s;
        }
    }
    for (size_t j = 0; j < n; ++j)
        c.places[size_t(ordre[j])] = int32_t(j);
    gNbLignesEtat = static_cast<int32_t>(n);
}

// Its rows (TexteRangements), the names cut as a row shows them.
std::vector<std::pair<int32_t, QString>> Rangements(const TexteRequete& q)
{
    const auto paires = famille::Requete(q.sql, q.params);
    std::vector<std::pair<int32_t, QString>> r;
    r.reserve(paires.size());
    for (const QVariantList& p : paires)
        r.emplace_back(p[0].toInt(), vb::Left(vb::RTrim(p[1].toString()), 64));
    return r;
}

// Each row whose line has occupied cells of the owner's racks shows the name
// of the last of its racks in name order (the place read shows again first).
void NomsRangements(Chargement& c)
{
    for (const auto& [k, empl] : c.emplacementsLus)
        gLignesEtat(c.places[size_t(k)] + 1).Empl = empl;
    c.emplacementsLus.clear();
    if (c.rangements.empty())
        return;
    std::vector<int32_t> lues(c.places.size());  // by index in gLignesEtat: the engine's order
    for (size_t k = 0; k < c.places.size(); ++k)
        lues[size_t(c.places[k])] = int32_t(k);
    QHash<int32_t, int32_t> lignes;
    lignes.reserve(gNbLignesEtat);
    for (int32_t i = gNbLignesEtat; i >= 1; --i)
        lignes.insert(gLignesEtat(i).Sol_Id, i);
    QSet<int32_t> changees;
    for (const auto& [sol, nom] : c.rangements) {
        const auto it = lignes.constFind(sol);
        if (it == lignes.constEnd())
            continue;
        Rec_Etat& r = gLignesEtat(*it);
        if (!changees.contains(*it)) {
            changees.insert(*it);
            c.emplacementsLus.emplace_back(lues[size_t(*it - 1)], r.Empl);
        }
        r.Empl = nom;
    }
}

// A stock line's key to its wine's classifications: country, colour,
// appellation, wine, vintage.
struct CleVin {
    qint64 pay, cat, app, cru, mil;
    bool operator==(const CleVin&) const = default;
};
size_t qHash(const CleVin& k, size_t seed = 0)
{
    return qHashMulti(seed, k.pay, k.cat, k.app, k.cru, k.mil);
}

// The wines' classifications as the lines' query last joined them, kept
// while their table stands: a report made again reads its lines alone. A
// key without any keeps none.
struct ClassesVins {
    struct Classes {
        qint64 sol = 0;  // the line they were read with
        QVarLengthArray<qint64, 1> ids;
    };
    quint64 serie = 0;
    std::vector<quint64> marques;
    QHash<CleVin, Classes> parCle;

    static CleVin CleDe(const adodb::Row& l)
    {
        return {l.Int(SPay), l.Int(SCat), l.Int(SApp), l.Int(SCru), l.Int(SMil)};
    }
    // A row of the joined query: its line's key and one of its classifications (none: nullopt).
    void Apprend(const adodb::Row& l, std::optional<qint64> cla)
    {
        const qint64 sol = l.Int(SSol);
        auto it = parCle.find(CleDe(l));
        if (it == parCle.end())
            it = parCle.insert(CleDe(l), {sol, {}});
        // Another line of the same key was joined to the same rows.
        else if (it->sol != sol)
            return;
        if (cla)
            it->ids.push_back(*cla);
    }
};

ClassesVins& ClassesGardees()
{
    static ClassesVins c;
    return c;
}

// What the marks of the classifications are read by (their table alone).
const QString kTexteClasses = QStringLiteral("SELECT Cla_Id FROM ClaVin");

// Loads a stock report in the layout's order; a failure leaves an empty report.
// texte: the report's query, its lines found through the owner's index or
// going through the table (ParcoursSolde), the same rows either way, with
// their classifications as the connection keeps them (classes).
void ChargeStock(const std::function<TexteRequete(bool parcours, Classes classes)>& texte, int16_t layout,
                 bool rangements, const QString& procedure, const QString& label)
{
    TexteRequete q = texte(false, Classes::Jointes);
    const QString cle = CleChargement(q);
    quint64 marque = 0;
    if (!Reprend(cle, marque)) {
        Lecture lecture;
        Chargement c;
        Conversions cv;
        Noms noms;
        const QString mode = gModeEtat;
        ClassesVins& classes = ClassesGardees();
        // Whether the classifications are kept (on a server, whose join of
        // them is its work each time; a file finds them through an index), whether
        // those kept serve (the lines read alone), and a line found whose key
        // they do not know.
        bool garde = false, connues = false, inconnue = false;
        bool parcours = false;
        const auto ligne = [&](const adodb::Row& l) {
            // A line without its key's ids is in no report (JointStock).
            if (inconnue || l.IsNull(SPay) || l.IsNull(SCat) || l.IsNull(SApp) || l.IsNull(SCru) ||
                l.IsNull(SMil))
                return;
            const int nbRng = connues ? SCla : SNbRng;
            const auto montre = [&](qint64 cla) {
                std::array<qint64, TCnt + 1> ids{};
                qint64 art = 0, tit = 0;
                // Its classification must exist, as the names' joins require.
                if (!JointStock(l, noms, ids, art, tit) || !noms.Existe(Noms::Cla, cla))
                    return;
                Rec_Etat& r = NouvelleLigne(c);
                RemplitStock(r, l, cv, noms, ids, art, tit, cla);
                const qint64 qte = l.Int(SQte);
                if (mode == u"7")
                    r.QtéCnt = cv.Entier(qte - l.Int(nbRng));
                else if (mode == u"9")
                    r.QtéCnt = cv.Entier(l.Int(nbRng) - qte);
                else
                    r.QtéCnt = cv.Entier(qte);
                c.rangs.push_back(RangsIds(noms, ids));
            };
            if (!connues) {
                const std::optional<qint64> cla = l.IsNull(SCla) ? std::nullopt : std::optional(l.Int(SCla));
                if (garde)
                    classes.Apprend(l, cla);
                if (cla)
                    montre(*cla);
                return;
            }
            const auto k = classes.parCle.constFind(ClassesVins::CleDe(l));
            if (k == classes.parCle.cend()) {
                inconnue = true;
                return;
            }
            for (qint64 cla : k->ids)
                montre(cla);
        };
        bool lu = Lit(
            q, procedure, label,
            [&] {
                const int32_t cli = q.params.value(q.params.size() - 1).toInt();
                qint64 lignes = 0;
                parcours = ParcoursSolde(cli, lignes);
                // The classifications kept serve while their table's marks,
                // read before its rows, are the same; else they are joined
                // and kept anew.
                garde = gCnx->Has(adodb::Feature::SharedByUsers);
                if (garde) {
                    std::vector<quint64> marques = gCnx->KeptMarks(kTexteClasses);
                    connues =
                        !marques.empty() && classes.serie == gCnx->Serial() && classes.marques == marques;
                    if (!connues)
                        classes = {gCnx->Serial(), std::move(marques), {}};
                }
                q = texte(parcours, !garde    ? Classes::Jointes
                                    : connues ? Classes::Gardees
                                              : Classes::Apprises);
                c.rangs.reserve(size_t(lignes));
                c.places.reserve(size_t(lignes));
                // The racks' and the lines' reads go with the names'.
                const TexteRequete r = TexteRangements(cli);
                std::vector<adodb::Reading> ensuite;
                if (rangements)
                    ensuite.push_back({r.sql, r.params});
                ensuite.push_back({q.sql, q.params});
                noms.Charge({Noms::Pays, Noms::Ter, Noms::Cat, Noms::App, Noms::Cru, Noms::Mil, Noms::Cnt,
                             Noms::Art, Noms::Tit, Noms::Cla},
                            cli, ensuite, LignesEnStock(mode));
                if (rangements)
                    c.rangements = Rangements(r);
            },
            ligne);
        // A line of a key not known (added since): read again with the
        // classifications joined.
        if (lu && inconnue) {
            gLignesEtat.ReDim(0);
            c.places.clear();
            c.rangs.clear();
            cv = Conversions();
            connues = inconnue = false;
            classes = {gCnx->Serial(), gCnx->KeptMarks(kTexteClasses), {}};
            lu = Lit(
                texte(parcours, Classes::Apprises), procedure, label, [] {}, ligne);
        }
        // Those of a reading cut short are not kept.
        if (!lu)
            classes = {};
        lecture.Finie();
        if (!lu) {
            Abandonne();
            return;
        }
        RendPages();
        noms.Range(c.rangs);
        c.horsLimites = cv.HorsLimites();
        Garde(std::move(c), cle, marque);
    }
    gValeursHorsLimites = Dernier().horsLimites;
    Ordonne(TrisDisposition(layout, -1));
    NomsRangements(Dernier());
}

}  // namespace

// The reports read their rows in the engine's order and sort them by the
// ranks of their names: the same order as the query's ORDER BY.
void qqEtat_Std(int16_t layout)
{
    ChargeStock(
        [layout](bool parcours, Classes classes) { return TexteStock(layout, true, parcours, classes); },
        layout, gModeEtat == u"0" || gModeEtat == u"9", QStringLiteral("qqEtat_Std"),
        QStringLiteral("Err_qqEtat_Std"));
}

void qqEtat_PU0(int16_t layout)
{
    const auto q = [](bool parcours, Classes classes) {
        return TexteRequete{ColonnesStockIds(classes) + JointureStockIds(parcours, classes) +
                                QStringLiteral(" WHERE Solde.QtéCnt > 0 AND Solde.PrixUn = 0 AND ") +
                                kProprietaireIds,
                            {gClient.Cli_Id, gClient.Cli_Id}};
    };
    const QString mode = gModeEtat;
    gModeEtat = QStringLiteral("8");
    ChargeStock(q, layout, true, QStringLiteral("qqEtat_PU0"), QStringLiteral("Err_qqEtat_PU0"));
    gModeEtat = mode;
}

namespace {

// The date the movements of the report mode go by first, -1 for none.
int TriDate()
{
    if (gModeEtat != u"1" && gModeEtat != u"2")
        return -1;
    return gTriDate == 1 ? TDat1 : gTriDate == 2 ? TDat2 : -1;
}

}  // namespace

std::shared_ptr<RemplissageEtat> RemplissageGarde()
{
    const Chargement& c = Dernier();
    return c.valide && EnPlace(c) ? c.remplissage : nullptr;
}

void GardeRemplissage(std::shared_ptr<RemplissageEtat> r)
{
    Chargement& c = Dernier();
    if (c.valide && EnPlace(c))
        c.remplissage = std::move(r);
}

void OublieChargement()
{
    Dernier() = Chargement();
    Gardees().clear();
}

void qqEnt_Std(int16_t layout)
{
    const bool entrees = gTypeMvt == 7;
    const TexteRequete q = TexteMouvements(layout, true, false);
    const QString cle = CleChargement(q);
    quint64 marque = 0;
    if (!Reprend(cle, marque)) {
        Lecture lecture;
        Chargement c;
        Conversions cv;
        Noms noms;
        const bool lu = Lit(
            q, QStringLiteral("qqEnt_Std"), QStringLiteral("Trt_Err_Bd2"),
            [&] {
                noms.Charge({Noms::Pays, Noms::Ter, Noms::Cat, Noms::App, Noms::Cru, Noms::Mil, Noms::Cnt,
                             Noms::Art, Noms::Tit, Noms::Fou},
                            gClient.Cli_Id, {{q.sql, q.params}});
            },
            [&](const adodb::Row& l) {
                // Columns after the stock line's (ColStock up to SSol).
                enum { MDate = SSol + 1, MDat1, MDat2, MMvt, MFou };
                std::array<qint64, TCnt + 1> ids{};
                qint64 art = 0, tit = 0;
                if (!JointStock(l, noms, ids, art, tit))
                    return;
                // An entry's supplier must exist, as its join required.
                if (entrees && (l.IsNull(MFou) || !noms.Existe(Noms::Fou, l.Int(MFou))))
                    return;
                Rec_Etat& r = NouvelleLigne(c);
                NomsVinEtat(r, noms, ids, art, tit);
                if (!entrees)
                    r.Empl = cv.Texte(l.Text(SEmpl), 64);
                r.QtéCnt = cv.Entier(l.Int(SQte));
                cv.Prix(r, l.Double(SPrix));
                r.Sol_Id = int32_t(l.Int(SSol));
                r.Date = cv.Date(l.Double(MDate));
                r.Dat1 = cv.Texte(l.Text(MDat1), 8);
                r.Dat2 = cv.Texte(l.Text(MDat2), 6);
                r.Mvt_Id = int32_t(l.Int(MMvt));
                if (entrees) {
                    r.Fou_Id = int32_t(l.Int(MFou));
                    r.FouNom = noms.Nom(Noms::Fou, l.Int(MFou));
                }
                c.rangs.push_back(RangsIds(noms, ids));
            });
        lecture.Finie();
        if (!lu) {
            Abandonne();
            return;
        }
        RendPages();
        noms.Range(c.rangs);
        c.horsLimites = cv.HorsLimites();
        Garde(std::move(c), cle, marque);
    }
    gValeursHorsLimites = Dernier().horsLimites;
    Ordonne(TrisDisposition(layout, TriDate()));
}

namespace {

// An owner's period of a table as last read, kept while the database is unchanged.
struct PeriodeLue {
    int32_t cli = 0;
    quint64 serie = 0, marque = 0;
    bool mouvements = false;  // none: the period stays as it is
    double debut = 0, fin = 0;
};

// The owner's earliest and latest movement of a table; unchanged without any.
void Periode(const QString& table)
{
    // The entries' and the exits'.
    static QHash<QString, PeriodeLue> lues;
    PeriodeLue& lue = lues[table];
    try {
        const quint64 marque = gCnx && gCnx->IsOpen() ? gCnx->ChangeMark() : 0;
        if (marque == 0 || lue.marque != marque || lue.serie != gCnx->Serial() || lue.cli != gClient.Cli_Id) {
            lue = PeriodeLue();
            const auto lignes = famille::Requete(
                QStringLiteral("SELECT min(%1.Date), max(%1.Date), count(*) FROM %1 WHERE %1.Cli_Id = ?")
                    .arg(table),
                {gClient.Cli_Id});
            if (!lignes.empty() && lignes[0][2].toLongLong() > 0) {
                lue.mouvements = true;
                lue.debut = lignes[0][0].toDouble();
                lue.fin = lignes[0][1].toDouble();
            }
            lue.cli = gClient.Cli_Id;
            lue.serie = marque != 0 ? gCnx->Serial() : 0;
            lue.marque = marque;
        }
        if (!lue.mouvements)
            return;
        gDateDebut = lue.debut;
        gDateFin = lue.fin;
    } catch (...) {
        lue = PeriodeLue();
        gDateDebut = 0;
        gDateFin = 0;
    }
}

}  // namespace

void Entree_GetPeriod()
{
    Periode(QStringLiteral("Entree"));
}

void Sortie_GetPeriod()
{
    Periode(QStringLiteral("Sortie"));
}

void qqEtat_Sp()
{
    const QString mode = gModeEtat;
    const bool stock = mode == u"5" || mode == u"C";
    const bool entrees = !stock && gTypeMvt == 7;
    const bool detail = gNbCriteres > 3;
    const TexteRequete q = TexteCriteres(true);
    gNbLignesEtat = 0;
    MetDeCote();  // gLignesEtat gets other rows
    Conversions cv;
    Noms noms;
    std::vector<Rec_Etat> lues;
    const bool lu = Lit(
        q, QStringLiteral("qqEtat_Sp"), QStringLiteral("Trt_Err_Bd1"),
        [&] {
            noms.Charge({Noms::Pays, Noms::Ter, Noms::Cat, Noms::App, Noms::Cru, Noms::Mil, Noms::Cnt, Noms::Art,
                         Noms::Tit, Noms::ClaPoint, Noms::Fou},
                        std::nullopt, {{q.sql, q.params}});
        },
        [&](const adodb::Row& l) {
            Rec_Etat& r = lues.emplace_back();
            r.CatLib = noms.Nom(Noms::Cat, l.Int(0));
            r.AppLib = noms.Nom(Noms::App, l.Int(1));
            r.CruLib = noms.Nom(Noms::Cru, l.Int(2));
            r.MilLib = noms.Nom(Noms::Mil, l.Int(3));
            r.CntLib = noms.Nom(Noms::Cnt, l.Int(4));
            if (detail && !entrees)
                r.Empl = cv.Texte(l.Text(5), 64);
            r.QtéCnt = cv.Entier(l.Int(6));
            cv.Prix(r, l.Double(7));
            r.ArtLib = noms.Nom(Noms::Art, l.Int(8));
            r.TitLib = noms.Nom(Noms::Tit, l.Int(9));
            r.Sol_Id = int32_t(l.Int(10));
            r.TerLib = noms.Nom(Noms::Ter, l.Int(11));
            r.ClaLib = noms.Nom(Noms::ClaPoint, l.Int(12));
            r.PayLib = noms.Nom(Noms::Pays, l.Int(13));
            if (mode == u"A" || mode == u"B")
                r.Date = cv.Date(l.Double(14));
            if (detail && entrees) {
                r.FouNom = noms.Nom(Noms::Fou, l.Int(15));
                r.Fou_Id = int32_t(l.Int(16));
            }
        });
    if (!lu)
        return;
    gValeursHorsLimites = cv.HorsLimites();
    gLignesEtat.ReDim(static_cast<int32_t>(lues.size()));
    for (size_t i = 0; i < lues.size(); ++i)
        gLignesEtat(static_cast<int32_t>(i + 1)) = std::move(lues[i]);
    gNbLignesEtat = static_cast<int32_t>(lues.size());
}
