// The copies of the open cellar from the File menu: to a server, and from a
// server to a file. The cellar in use stays open as it was.
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "ui/main/Commandes.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduCop.h"
#include "ui/main/FvaduSrv.h"

void Fvadu1::MFCopSrv_Click()
{
    // From a server cellar, its server is offered: the database is the one to change.
    const QString adresse = FvaduSrv::Demande(adodb::AddressHas(gFicOuvert, adodb::Feature::LocalFile) ? QString() : gFicOuvert);
    if (adresse.isEmpty())
        return;
    FvaduCop::Affiche(gFicOuvert, adresse);
    Aff_Fvadu1_Init();
}

void Fvadu1::MFCopFic_Click()
{
    // Named after the server's database, in the folder new cellars are offered.
    const auto a = adodb::ReadServerAddress(gFicOuvert);
    QString nom = a ? a->database : QString();
    nom.replace(u'/', u'_');
    const QString chemin =
        DemandeNouvelleCave(Lire_Lang(QStringLiteral("FvaduCop0400tit")),
                            DossierPropose(gFicPath) + u'/' + (nom.isEmpty() ? QStringLiteral("*") : nom) +
                                QStringLiteral(".mdb"));
    if (chemin.isEmpty())
        return;
    FvaduCop::Affiche(gFicOuvert, chemin);
    Aff_Fvadu1_Init();
}
