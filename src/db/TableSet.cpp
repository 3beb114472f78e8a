#include "db/TableSet.h"

#include <QtCore/QDateTime>
#include <limits>

#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Setting.h"
#include "db/cellar/Upgrade.h"
#include "platform/adodb/Engine.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cond.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Etiquet.h"
#include "db/access/Famille.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/vb/Error.h"
#include "platform/vb/TexteFixe.h"
#include "platform/vb/Vb.h"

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

void ReinitialiseEtats()
{
    // Every state, the rack queries included: no recordset may outlive the
    // connection it was opened on.
    for (Rec_EtatTable* e : {&gEtatApp,
                             &gEtatArt,
                             &gEtatCateg,
                             &gEtatClassement,
                             &gEtatClient,
                             &gEtatCruMet,
                             &gEtatCmnt,
                             &gEtatCond,
                             &gEtatCont,
                             &gEtatCru,
                             &gEtatDeg,
                             &gEtatDevise,
                             &gEtatEntree,
                             &gEtatFournisseur,
                             &gEtatEtiquet,
                             &gEtatMet,
                             &gEtatMill,
                             &gEtatSetting,
                             static_cast<Rec_EtatTable*>(&gEtatSolde),
                             &gEtatSortie,
                             &gEtatTerroir,
                             &gEtatTitre,
                             &gEtatTypFou,
                             &gEtatTypMet,
                             &gEtatClaVin,
                             &gEtatPays,
                             &gEtatRng,
                             &gEtatRDt,
                             &gEtatRngVin,
                             &gEtatRngSol})
        e->reinitialise();
}

void Ouvrir_Tables()
{
    try {
        Setting_Open();
    } catch (const vb::Error& e) {
        // The front database of an installed program may be read only and
        // lack the table: the settings then keep their defaults.
        if (adodb::FaultOf(e) != adodb::Fault::ReadOnly)
            throw;
    }
    gCliId = Setting_LitEntier(gSetting, QStringLiteral("Owner"), 1, 0, std::numeric_limits<int32_t>::max())
                 .value_or(1);
    TypFou_Open();
    Fournisseur_Open();
    TypMet_Open();
    Pays_Open();
    Terroir_Open();
    App_Open();
    Cru_Open();
    Classement_Open();
    ClaVin_Open();
    Art_Open();
    Categ_Open();
    Client_Open();
    gClient.Cli_Id = gCliId;
    if (gCliId == 0)
        gClient.Cli_Id = gCliId = 1;
    Client_FindById(gClient);
    if (gEtatClient.Nb == 0)
        gCliId = 0;
    Cmnt_Open();
    Cond_Open();
    Cont_Open();
    Deg_Open();
    Devise_Open();
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    Entree_Open();
    Etiquet_Open();
    Mill_Open();
    Solde_Open();
    Sortie_Open();
    Titre_Open();
    Rng_Open();
    UpgradeRDtLig();
    UpgradeRDtCase();
    RDt_Open();
    // The rack-content query (every placed bottle with its wine's name) is
    // read when a rack window first needs it: each of its users opens it.
    Met_Open();
    CruMet_Open();
    UpgradeCruEffChk();
}

void Fermer_Tables()
{
    App_Close();
    Art_Close();
    Categ_Close();
    Classement_Close();
    Client_Close();
    CruMet_Close();
    Cmnt_Close();
    Cond_Close();
    Cont_Close();
    Cru_Close();
    ClaVin_Close();
    Deg_Close();
    Devise_Close();
    Entree_Close();
    Etiquet_Close();
    Fournisseur_Close();
    Met_Close();
    Mill_Close();
    Pays_Close();
    RDt_Close();
    Rng_Close();
    RngVin_Close();
    Setting_Close();
    Solde_Close();
    Sortie_Close();
    Terroir_Close();
    Titre_Close();
    TypFou_Close();
    famille::Close(gEtatTypMet);
    // Not part of the set, but never left on a closed connection.
    RngSol_Close();
}

void DB_Close()
{
    // The reading of the pages of the cellar that closes stops with it.
    ArreteControleDiffere();
    if (gBaseOuverte == 0)
        return;
    Fermer_Tables();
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
