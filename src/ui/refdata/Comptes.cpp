/*
 * Recomputes the unit prices of one account in a new currency, then records that currency on the
 * account. Convertir_Compte runs the three families in turn through one template, which walks the
 * whole table and picks the account's rows. The shared recordsets are requeried after the writes.
 */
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
    // Rounds by way of text: Val reads a point as the decimal mark, whereas Format may write a
    // comma.
    return vb::Val(VirguleEnPoint(vb::Format(v, QString::fromLatin1(image))));
}

void Requery(Rec_EtatTable& e)
{
    if (e.Rs && e.Ouvert != 0)
        e.Rs->Requery();
}

// PrixUn of every row of the account in one family, then the family requeried.
template <class Rec>
void ConvertitFamille(int32_t cliId, const Rec_Devise& devise, Rec_EtatTable& etat, void (*premier)(Rec&),
                      void (*suivant)(Rec&), void (*ecrit)(Rec&))
{
    Rec r;
    for (premier(r); etat.Fin == 0; suivant(r))
        if (r.Cli_Id == cliId) {
            // Computed from PrixUE and not from the former PrixUn, so repeated currency changes do
            // not pile up rounding.
            r.PrixUn = PrixConverti(r.PrixUE, devise);
            ecrit(r);
        }
    Requery(etat);
}
}  // namespace

double PrixConverti(double prixUE, const Rec_Devise& devise)
{
    const QString code = devise.DevCod.str();
    // The reference currencies keep the price as it is, when they are at rate 1.
    if ((code == QLatin1String("USD") || code == QLatin1String("EUR")) && devise.Taux == 1)
        return prixUE;
    // Rounded before and after the rate: 12.50 at rate 1.1 gives 13.75 with decimals and 14
    // without.
    return Arrondi(Arrondi(prixUE, "000000.00") * devise.Taux, devise.Decim ? "000000.00" : "00000000");
}

void Convertir_Compte(int32_t cliId, const Rec_Devise& devise, QString& etape)
{
    // Set before each stage, so that after an exception the caller can tell which one was running.
    etape = QStringLiteral("Changement Devise Solde");
    ConvertitFamille(cliId, devise, gEtatSolde, Solde_MoveFirst, Solde_MoveNext, Solde_Update);
    etape = QStringLiteral("Changement Devise Entrées");
    ConvertitFamille(cliId, devise, gEtatEntree, Entree_MoveFirst, Entree_MoveNext, Entree_Update);
    Requery(gEtatRngVin);
    etape = QStringLiteral("Changement Devise Sorties");
    ConvertitFamille(cliId, devise, gEtatSortie, Sortie_MoveFirst, Sortie_MoveNext, Sortie_Update);

    etape = QStringLiteral("Changement Devise Client");
    Rec_Client c;
    c.Cli_Id = cliId;
    Client_FindById(c);
    if (c.Monnaie != devise.Dev_Id) {
        c.Monnaie = devise.Dev_Id;
        Client_Update(c);
    }
}
