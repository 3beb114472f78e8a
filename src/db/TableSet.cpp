#include "db/TableSet.h"

#include <QtCore/QDateTime>
#include <algorithm>
#include <exception>
#include <vector>

#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Etat.h"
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

void Trans_Commit()
{
    gCnx->CommitTrans();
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
