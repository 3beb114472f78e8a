#include "ui/refdata/Comptes.h"

#include "app/Saisie.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/RDt.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/vb/Vb.h"

namespace {
double Arrondi(double v, const char* image)
{
    return vb::Val(VirguleEnPoint(vb::Format(v, QString::fromLatin1(image))));
}

void Requery(Rec_EtatTable& e)
{
    if (e.Rs && e.Ouvert != 0)
        e.Rs->Requery();
}
}  // namespace

double PrixConverti(double prixUE, const Rec_Devise& devise)
{
    const QString code = devise.DevCod.str();
    // The reference currencies keep the price as it is, when they are at rate 1.
    if ((code == QLatin1String("USD") || code == QLatin1String("EUR")) && devise.Taux == 1)
        return prixUE;
    return Arrondi(Arrondi(prixUE, "000000.00") * devise.Taux, devise.Decim ? "000000.00" : "00000000");
}

void Convertir_Compte(int32_t cliId, const Rec_Devise& devise, QString& etape)
{
    etape = QStringLiteral("Changement Devise Solde");
    Rec_Solde s;
    for (Solde_MoveFirst(s); gEtatSolde.Fin == 0; Solde_MoveNext(s))
        if (s.Cli_Id == cliId) {
            s.PrixUn = PrixConverti(s.PrixUE, devise);
            Solde_Update(s);
        }
    Requery(gEtatSolde);

    etape = QStringLiteral("Changement Devise Entrées");
    Rec_Entree e;
    for (Entree_MoveFirst(e); gEtatEntree.Fin == 0; Entree_MoveNext(e))
        if (e.Cli_Id == cliId) {
            e.PrixUn = PrixConverti(e.PrixUE, devise);
            Entree_Update(e);
        }
    Requery(gEtatEntree);
    Requery(gEtatRngVin);

    etape = QStringLiteral("Changement Devise Sorties");
    Rec_Sortie o;
    for (Sortie_MoveFirst(o); gEtatSortie.Fin == 0; Sortie_MoveNext(o))
        if (o.Cli_Id == cliId) {
            o.PrixUn = PrixConverti(o.PrixUE, devise);
            Sortie_Update(o);
        }
    Requery(gEtatSortie);

    etape = QStringLiteral("Changement Devise Client");
    Rec_Client c;
    c.Cli_Id = cliId;
    Client_FindById(c);
    if (c.Monnaie != devise.Dev_Id) {
        c.Monnaie = devise.Dev_Id;
        Client_Update(c);
    }
}
