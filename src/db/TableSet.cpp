#include "db/TableSet.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>
#include <algorithm>
#include <exception>
#include <vector>

#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Etat.h"
#include "platform/adodb/Engine.h"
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

void Trans_Begin()
{
    EcritesEnTransaction().clear();
    gCnx->BeginTrans();
}

namespace {
// The token of the save under way; the token of a save whose fate was left unknown.
JetonSauvegarde* g_jeton = nullptr;
QString g_jetonEnSuspens;

bool CaveServeur()
{
    return gCnx && gCnx->IsOpen() && adodb::IsServerAddress(gCnx->File());
}

// The server keeps the table under its lower-case name (made with the cellar's tables).
const QString kTableJetons = QStringLiteral("vadu_jeton");

void OublieJeton(const QString& id)
{
    try {
        gCnx->Execute(QStringLiteral("DELETE FROM %1 WHERE jeton = ?").arg(kTableJetons), {id});
    } catch (const std::exception&) {
        // A token left behind only takes a row: it names no save to come.
    }
}
}  // namespace

void (*gAutourCommit)(bool apres) = nullptr;

void Trans_Commit()
{
    JetonSauvegarde* jeton = CaveServeur() ? g_jeton : nullptr;
    if (jeton)
        gCnx->Execute(QStringLiteral("INSERT INTO %1 (jeton) VALUES (?)").arg(kTableJetons), {jeton->m_id});
    try {
        if (gAutourCommit)
            gAutourCommit(false);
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

JetonSauvegarde::JetonSauvegarde()
{
    if (!g_jetonEnSuspens.isEmpty()) {
        m_id = g_jetonEnSuspens;
        m_incertain = true;
        g_jetonEnSuspens.clear();
    } else {
        m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    g_jeton = this;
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
    if (m_incertain && !m_aParti)
        g_jetonEnSuspens = m_id;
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

void ReconnecteCave()
{
    // The address of a connection that an earlier attempt left closed.
    static QString s_adresse, s_adresseDirecte;
    if (!gCnx)
        ErreurAucuneCave();
    if (gCnx->IsOpen())
        s_adresse = gCnx->File();
    if (gCnxDirecte && gCnxDirecte->IsOpen())
        s_adresseDirecte = gCnxDirecte->File();
    if (s_adresse.isEmpty())
        ErreurAucuneCave();
    // A cellar file has no connection to lose: its connection stays as it is.
    if (!adodb::IsServerAddress(s_adresse))
        return;
    // The families keep their recordsets until the new connection is there:
    // used meanwhile, they say that the connection is lost.
    std::vector<std::pair<Rec_EtatTable*, QString>> ouvertes;
    for (Rec_EtatTable* e : Etats())
        if (e->Ouvert != 0 && e->Rs && e->Rs->IsOpen() && e->Rs->ActiveConnection() == gCnx.get())
            ouvertes.emplace_back(e, e->Rs->Source());
    // Tried on a connection of its own first: while the server cannot be
    // reached, the lost one stays as it is (what uses it is told it is lost).
    {
        adodb::Connection essai;
        essai.Open(s_adresse);
    }
    gCnx->Open(s_adresse);
    // The direct connection to the cellar, when it is the server's too.
    if (gCnxDirecte && adodb::IsServerAddress(s_adresseDirecte))
        gCnxDirecte->Open(s_adresseDirecte);
    gCatalog.SetActiveConnection(gCnx.get());
    LieDroitsConnexion();
    for (auto& [e, source] : ouvertes) {
        e->Rs->Close();
        e->Ouvert = 0;
        e->Rs->Open(source, *gCnx);
        e->Nb = static_cast<int32_t>(e->Rs->RecordCount());
        e->Fin = e->Nb <= 0 ? -1 : 0;
        e->Ouvert = -1;
    }
    EcritesEnTransaction().clear();
}

void Recompte(Rec_EtatTable& e)
{
    if (e.Ouvert == 0 || !e.Rs || !e.Rs->IsOpen())
        return;
    if (e.Rs->Mode() != adodb::EditMode::None)
        e.Rs->CancelUpdate();
    e.Rs->ClearFilter();
    e.Rs->Requery();
    e.Nb = static_cast<int32_t>(e.Rs->RecordCount());
    e.Fin = e.Nb <= 0 ? -1 : 0;
}

namespace {
// The rows counted by the writes are gone: count the families again.
void RecompteEcrites()
{
    for (Rec_EtatTable* e : EcritesEnTransaction()) {
        try {
            Recompte(*e);
        } catch (...) {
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
    RecompteEcrites();
    EcritesEnTransaction().clear();
}
