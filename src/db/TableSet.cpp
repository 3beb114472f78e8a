#include "db/TableSet.h"

#include <QtCore/QDateTime>

#include "app/MVadu1.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Setting.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "platform/vb/TexteFixe.h"
#include "platform/vb/Vb.h"

QString gMajDate;
QString gMajHeure;

void SetMajStamp()
{
    const QDateTime maintenant = QDateTime::currentDateTime();
    gMajDate = maintenant.toString(QStringLiteral("yyyyMMdd"));
    gMajHeure = maintenant.toString(QStringLiteral("HH:mm:ss"));
}

void Apos2Hash(QString& texte) { texte.replace(u'\'', u'#'); }
void RestoreApos(QString& texte) { texte.replace(u'#', u'\''); }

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

// The families whose state a new connection resets, and the whole set.
std::vector<Rec_EtatTable*> EtatsReinitialises()
{
    return {&gEtatClient, &gEtatDevise, &gEtatSetting};
}

}  // namespace

void ReinitialiseEtats()
{
    for (Rec_EtatTable* e : EtatsReinitialises())
        e->reinitialise();
}

void Ouvrir_Tables()
{
    Setting_Open();
    gCliId = vb::CLng(vb::Val(Setting_Get(gSetting, QStringLiteral("Owner"), QStringLiteral("1"))));
    Client_Open();
    gClient.Cli_Id = gCliId;
    if (gCliId == 0)
        gClient.Cli_Id = gCliId = 1;
    Client_FindById(gClient);
    if (gEtatClient.Nb == 0)
        gCliId = 0;
    Devise_Open();
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
}

void Fermer_Tables()
{
    Client_Close();
    Devise_Close();
    Setting_Close();
}

void DB_Close()
{
    if (gBaseOuverte == 0)
        return;
    Fermer_Tables();
    if (gCnx)
        gCnx->Close();
    gCnx.reset();
    gCatalog.SetActiveConnection(nullptr);
    gSecurite.reset();
    gBaseOuverte = 0;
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

void Trans_Rollback()
{
    try {
        if (gCnx)
            gCnx->RollbackTrans();
    } catch (...) {
    }
    // The rows counted by the writes are gone: count the families again.
    for (Rec_EtatTable* e : EcritesEnTransaction()) {
        try {
            if (e->Ouvert != 0 && e->Rs) {
                e->Rs->ClearFilter();
                e->Rs->Requery();
                e->Nb = static_cast<int32_t>(e->Rs->RecordCount());
                e->Fin = e->Nb <= 0 ? -1 : 0;
            }
        } catch (...) {
        }
    }
    EcritesEnTransaction().clear();
}
