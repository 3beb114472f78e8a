#include "db/TableSet.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>
#include <QtCore/QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <exception>
#include <vector>

#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/Etat.h"
#include "platform/adodb/Engine.h"
#include "platform/adodb/Login.h"
#include "platform/vb/Error.h"
#include "platform/vb/TexteFixe.h"

QString gModifBase;
QString gMajDate;
QString gMajHeure;

namespace {
// The update stamp's date and time, and both as one text, worked out once a
// second (the local time costs a look at the time zone).
struct Horodatage {
    qint64 seconde = -1;
    QString date, heure, ensemble;
};
const Horodatage& Maintenant()
{
    static Horodatage h;
    const qint64 s = QDateTime::currentSecsSinceEpoch();
    if (s != h.seconde) {
        const QDateTime maintenant = QDateTime::fromSecsSinceEpoch(s);
        h.date = maintenant.toString(QStringLiteral("yyyyMMdd"));
        h.heure = maintenant.toString(QStringLiteral("HH:mm:ss"));
        h.ensemble = h.date + h.heure;
        h.seconde = s;
    }
    return h;
}
void Note(const Horodatage& h)
{
    if (!gMajDate.isSharedWith(h.date))
        gMajDate = h.date;
    if (!gMajHeure.isSharedWith(h.heure))
        gMajHeure = h.heure;
}
}  // namespace

void SetMajStamp()
{
    Note(Maintenant());
}

QString MajStamp()
{
    const Horodatage& h = Maintenant();
    Note(h);
    return h.ensemble;
}

void Apos2Hash(QString& texte)
{
    texte.replace(u'\'', u'#');
}
void RestoreApos(QString& texte)
{
    texte.replace(u'#', u'\'');
}

void Apos2Hash(vb::TexteFixe& texte)
{
    QString t = texte;
    Apos2Hash(t);
    texte = t;
}

void RestoreApos(vb::TexteFixe& texte)
{
    QString t = texte;
    RestoreApos(t);
    texte = t;
}

namespace {
std::vector<Rec_EtatTable*>& Etats()
{
    static std::vector<Rec_EtatTable*> v;
    return v;
}
}  // namespace

Rec_EtatTable::Rec_EtatTable()
{
    Etats().push_back(this);
}

Rec_EtatTable::~Rec_EtatTable()
{
    auto& v = Etats();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

const std::vector<Rec_EtatTable*>& Rec_EtatTable::Tous()
{
    return Etats();
}

void Rec_EtatTable::ferme(bool annule)
{
    if (Ouvert != 0 && Rs) {
        if (annule) {
            try {
                if (Rs->Mode() != adodb::EditMode::None)
                    Rs->CancelUpdate();
            } catch (...) {
            }
        }
        Rs->Close();
        Rs.reset();
    }
    Ouvert = 0;
}

void ReinitialiseEtats()
{
    // Every state, the rack queries included: no recordset may outlive the
    // connection it was opened on.
    for (Rec_EtatTable* e : Etats())
        e->reinitialise();
}

void Fermer_Tables()
{
    // Every family, an edit under way given up: the cellar closes. One that
    // fails to close leaves the others closed all the same.
    std::exception_ptr echec;
    for (Rec_EtatTable* e : Etats()) {
        try {
            e->ferme(true);
        } catch (...) {
            if (!echec)
                echec = std::current_exception();
        }
    }
    if (echec)
        std::rethrow_exception(echec);
}

void (*gArretLectureCave)() = nullptr;

void DB_Close()
{
    // The reading of the pages of the cellar that closes stops with it.
    if (gArretLectureCave)
        gArretLectureCave();
    // The login given for a server cellar holds while it is open: the next
    // opening asks anew who connects.
    adodb::SetSessionLogin(gFicOuvert, {});
    if (gBaseOuverte == 0)
        return;
    Fermer_Tables();
    gCnxFrontale.reset();
    if (gCnx)
        gCnx->Close();
    gCnx.reset();
    gCatalog.SetActiveConnection(nullptr);
    gSecurite.reset();
    gBaseOuverte = 0;
    // The counts of the closed cellar no longer enable anything.
    ReinitialiseEtats();
}

namespace {
// Families that wrote inside the open transaction.
std::vector<Rec_EtatTable*>& EcritesEnTransaction()
{
    static std::vector<Rec_EtatTable*> v;
    return v;
}
}  // namespace

void NoteEcriture(Rec_EtatTable& e)
{
    if (!gCnx || !gCnx->InTransaction())
        return;
    auto& v = EcritesEnTransaction();
    if (std::find(v.begin(), v.end(), &e) == v.end())
        v.push_back(&e);
}

namespace {
void ConnaitJetons();
}  // namespace

void Trans_Begin()
{
    EcritesEnTransaction().clear();
    ConnaitJetons();
    gCnx->BeginTrans();
}

bool Trans_BeginATour(const QString& tour)
{
    EcritesEnTransaction().clear();
    ConnaitJetons();
    return gCnx->BeginTransInTurn(tour);
}

void Trans_LaisseTour(const QString& tour)
{
    // A connection lost holds no turn.
    if (gCnx && gCnx->IsOpen() && !gCnx->IsLost())
        gCnx->LeaveTurn(tour);
}

namespace {
void CompteDifferes();

// While one lives, a connection lost that cannot be opened again is given up
// without asking the user (bookkeeping, or a caller that tells him itself).
bool g_sansDemande = false;
struct SansDemande {
    bool avant = std::exchange(g_sansDemande, true);
    ~SansDemande() { g_sansDemande = avant; }
};
// The token of the save under way; the tokens of saves whose fate was left
// unknown, with their input; the input of those found recorded since, until
// saved again.
JetonSauvegarde* g_jeton = nullptr;
struct EnSuspens {
    QString id;
    QString saisie;
};
std::vector<EnSuspens> g_jetonsEnSuspens;
QStringList g_saisiesEnregistrees;

bool CaveServeur()
{
    return gCnx && gCnx->IsOpen() && gCnx->Has(adodb::Feature::SharedByUsers);
}

// The server keeps the table under its lower-case name (made with the cellar's tables).
const QString kTableJetons = QStringLiteral("vadu_jeton");

// With the design the program saves by: a program of an earlier one saves nothing.
QString InsertionJeton()
{
    return QStringLiteral("INSERT INTO %1 (jeton, design) VALUES (?, %2)")
        .arg(kTableJetons)
        .arg(adodb::kDesignVersion);
}

// The token's insert made known to the connection before a save with a token
// begins (the engine reads what it needs of the table once a session), so
// that the save's transaction waits only for its own statements.
void ConnaitJetons()
{
    static quint64 connue = 0;
    if (!g_jeton || !CaveServeur() || gCnx->InTransaction() || gCnx->Serial() == connue)
        return;
    try {
        gCnx->Driver().Prepare(InsertionJeton(), "Trans_Begin");
        connue = gCnx->Serial();
    } catch (const std::exception&) {
        // Read by the insert itself, in the transaction.
    }
}

void OublieJeton(const QString& id)
{
    try {
        gCnx->Execute(QStringLiteral("SELECT %1_settle(CAST(? AS uuid))").arg(kTableJetons), {id});
    } catch (const std::exception&) {
        // A token left behind only takes a row: it names no save to come.
    }
}
}  // namespace

void (*gAutourCommit)(bool apres) = nullptr;

void Trans_Commit()
{
    JetonSauvegarde* jeton = CaveServeur() ? g_jeton : nullptr;
    try {
        if (gAutourCommit)
            gAutourCommit(false);
        // The token goes with the COMMIT.
        if (jeton)
            gCnx->ExecuteAtCommit(InsertionJeton(), {jeton->m_id});
        gCnx->CommitTrans();
        if (gAutourCommit)
            gAutourCommit(true);
    } catch (const std::exception& e) {
        // Only an answer lost with the connection leaves the save's fate unknown.
        if (jeton)
            jeton->m_incertain = ConnexionPerdue(e);
        throw;
    }
    EcritesEnTransaction().clear();
    if (jeton) {
        jeton->m_incertain = false;
        OublieJeton(jeton->m_id);
    }
    CompteDifferes();
}

bool ConnexionPerdue(const std::exception& e)
{
    auto* err = dynamic_cast<const vb::Error*>(&e);
    return err && adodb::FaultOf(*err) == adodb::Fault::ConnectionLost;
}

bool ConflitEcriture(const std::exception& e)
{
    auto* err = dynamic_cast<const vb::Error*>(&e);
    return err && adodb::FaultOf(*err) == adodb::Fault::Serialization;
}

JetonSauvegarde::JetonSauvegarde(const QString& saisie)
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces)), m_saisie(saisie)
{
    g_jeton = this;
    if (saisie.isEmpty())
        return;
    if (g_saisiesEnregistrees.removeOne(saisie)) {
        m_enregistreeAvant = true;
        return;
    }
    const auto s = std::find_if(g_jetonsEnSuspens.begin(), g_jetonsEnSuspens.end(),
                                [&](const EnSuspens& e) { return e.saisie == saisie; });
    if (s != g_jetonsEnSuspens.end()) {
        m_id = s->id;
        m_incertain = true;
        g_jetonsEnSuspens.erase(s);
    }
}

JetonSauvegarde::JetonSauvegarde(AParti, const QString& id)
    : m_id(id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id), m_aParti(true)
{
    g_jeton = this;
}

JetonSauvegarde::~JetonSauvegarde()
{
    if (g_jeton == this)
        g_jeton = nullptr;
    if (m_incertain && !m_aParti &&
        std::none_of(g_jetonsEnSuspens.begin(), g_jetonsEnSuspens.end(),
                     [this](const EnSuspens& e) { return e.id == m_id; }))
        g_jetonsEnSuspens.push_back({m_id, m_saisie});
}

const JetonSauvegarde* JetonEnCours()
{
    return g_jeton;
}

void RegleJetonsEnSuspens()
{
    if (g_jetonsEnSuspens.empty() || !CaveServeur())
        return;
    bool enregistree = false;
    while (!g_jetonsEnSuspens.empty()) {
        const EnSuspens e = g_jetonsEnSuspens.front();
        JetonSauvegarde jeton(JetonSauvegarde::AParti{}, e.id);
        if (jeton.Enregistre()) {
            enregistree = true;
            if (!e.saisie.isEmpty())
                g_saisiesEnregistrees << e.saisie;
        }
        g_jetonsEnSuspens.erase(g_jetonsEnSuspens.begin());
    }
    if (enregistree)
        AffMessage(TexteProgramme(kTexteEnregistreAvantCoupure), 64, QString());
}

bool JetonSauvegarde::Enregistre()
{
    if (!CaveServeur()) {
        m_incertain = false;
        return false;
    }
    const bool present =
        gCnx->Scalar(QStringLiteral("SELECT 1 FROM %1 WHERE jeton = ?").arg(kTableJetons), {m_id}).isValid();
    m_incertain = false;
    if (present)
        OublieJeton(m_id);
    return present;
}


bool ReconnexionDemandable()
{
    return !g_sansDemande;
}

void ReconnecteCave(bool demander)
{
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    // A cellar file has no connection to lose. On a server, the connection's
    // next use opens it again where it was lost; the families' statements follow it.
    if (gCnx->Has(adodb::Feature::SharedByUsers)) {
        std::optional<SansDemande> sans;
        if (!demander)
            sans.emplace();
        gCnx->Execute(QStringLiteral("SELECT 1"));
    }
    EcritesEnTransaction().clear();
}

namespace {
// Families opened inside a transaction on a server: counted once it ends.
std::vector<Rec_EtatTable*>& ACompter()
{
    static std::vector<Rec_EtatTable*> v;
    return v;
}
}  // namespace

int32_t CompteFamille(Rec_EtatTable& e)
{
    // A count reads the whole table: inside a serializable transaction on a
    // server, it would make any row another user adds meanwhile a conflict.
    // A connection lost is not opened again for a count.
    if (CaveServeur() && (gCnx->InTransaction() || gCnx->IsLost())) {
        auto& v = ACompter();
        if (std::find(v.begin(), v.end(), &e) == v.end())
            v.push_back(&e);
        return kNbNonCompte;
    }
    return static_cast<int32_t>(e.Rs->RecordCount());
}

void Recompte(Rec_EtatTable& e)
{
    if (e.Ouvert == 0 || !e.Rs || !e.Rs->IsOpen())
        return;
    if (e.Rs->Mode() != adodb::EditMode::None)
        e.Rs->CancelUpdate();
    e.Rs->ClearFilter();
    e.Rs->Requery();
    // Inside a save on a server, a family that held rows keeps its count, the
    // rows the save adds or deletes counted as it writes them: the table is
    // not counted again once the save ends.
    if (!CaveServeur() || !gCnx->InTransaction() || e.Nb <= 0 || e.Nb >= kNbNonCompte / 2)
        e.Nb = CompteFamille(e);
    e.Fin = e.Nb <= 0 ? -1 : 0;
}

namespace {
// On a server a rollback often follows another session's lock, already
// waited for once: while one lives, a family held still is not waited for
// again but read anew at its next opening.
struct AttenteBreve {
    bool active = false;
    AttenteBreve()
    {
        try {
            if (CaveServeur() && !gCnx->IsLost()) {
                gCnx->SetLockWait(1);
                active = true;
            }
        } catch (...) {
        }
    }
    ~AttenteBreve()
    {
        try {
            if (active && gCnx && gCnx->IsOpen() && !gCnx->IsLost())
                gCnx->SetLockWait(-1);
        } catch (...) {
        }
    }
    AttenteBreve(const AttenteBreve&) = delete;
    AttenteBreve& operator=(const AttenteBreve&) = delete;
};

// The rows counted by the writes are gone: count the families again.
void RecompteEcrites(bool breve)
{
    const SansDemande sans;
    for (Rec_EtatTable* e : EcritesEnTransaction()) {
        try {
            Recompte(*e);
        } catch (...) {
            if (breve)
                e->ferme(true);
        }
    }
}

// The transaction ended: the families it opened are counted now (once the
// connection is there again, when it was lost).
void CompteDifferes()
{
    if (gCnx && gCnx->IsLost())
        return;
    const SansDemande sans;
    for (Rec_EtatTable* e : std::exchange(ACompter(), {})) {
        if (e->Ouvert == 0 || !e->Rs || !e->Rs->IsOpen() || e->Nb < kNbNonCompte / 2)
            continue;
        try {
            e->Nb = static_cast<int32_t>(e->Rs->RecordCount());
            if (e->Nb <= 0)
                e->Fin = -1;
        } catch (...) {
            // Counted at its next opening.
        }
    }
}
}  // namespace

void Trans_Rollback()
{
    try {
        if (gCnx)
            gCnx->RollbackTrans();
    } catch (...) {
    }
    const AttenteBreve breve;
    RecompteEcrites(breve.active);
    EcritesEnTransaction().clear();
    CompteDifferes();
}
