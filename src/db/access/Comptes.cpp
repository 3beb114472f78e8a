#include "db/access/Comptes.h"

#include <QtCore/QHash>

#include "base/Saisie.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/RDt.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Vb.h"

namespace {
void Requery(Rec_EtatTable& e)
{
    if (e.Rs && e.Ouvert != 0)
        e.Rs->Requery();
}

// PrixUn of every row of the account in one table, taken from PrixUE, with a
// new stamp; then the table's family is read again. The rows are read once,
// and each price is converted once however many rows hold it.
void ConvertitTable(const char* table, const char* id, const char* maj, int32_t cliId, const Rec_Devise& devise,
                    Rec_EtatTable& etat)
{
    const QString t = QLatin1String(table), colonneId = QLatin1String(id);
    const auto lignes = gCnx->Query(
        QStringLiteral("SELECT %1, PrixUE FROM %2 WHERE Cli_Id = ? ORDER BY %1").arg(colonneId, t), {cliId});
    const QString ecrit = QStringLiteral("UPDATE %1 SET PrixUn = ?, %2 = ? WHERE %3 = ?")
                              .arg(t, QLatin1String(maj), colonneId);
    SetMajStamp();
    const QString stamp = gMajDate + gMajHeure;
    QHash<double, double> convertis;
    for (const QVariantList& l : lignes) {
        const double ue = l.at(1).toDouble();
        auto p = convertis.constFind(ue);
        if (p == convertis.cend())
            p = convertis.insert(ue, PrixConverti(ue, devise));
        gCnx->Execute(ecrit, {*p, stamp, l.at(0)});
    }
    if (!lignes.empty())
        gModifBase = QStringLiteral("1");
    Requery(etat);
}
}  // namespace

double PrixConverti(double prixUE, const Rec_Devise& devise)
{
    const QString code = devise.DevCod.str();
    // The reference currencies keep the price as it is, when they are at rate 1.
    if ((code == QLatin1String("USD") || code == QLatin1String("EUR")) && devise.Taux == 1)
        return prixUE;
    return vb::RoundAway(vb::RoundAway(prixUE, 2) * devise.Taux, devise.Decim ? 2 : 0);
}

void Convertir_Compte(int32_t cliId, const Rec_Devise& devise, QString& etape)
{
    // No price is made 0 or negative by a rate that cannot be.
    if (!TauxUtilisable(devise.Taux))
        throw vb::Error(vb::ErrInvalidCall, QStringLiteral("Rate %1 of %2").arg(devise.Taux).arg(devise.DevCod.str()),
                        QStringLiteral("Convertir_Compte"));
    etape = QStringLiteral("Changement Devise Solde");
    ConvertitTable("Solde", "Sol_Id", "SolMaj", cliId, devise, gEtatSolde);
    etape = QStringLiteral("Changement Devise Entrées");
    ConvertitTable("Entree", "MvE_Id", "MvEMaj", cliId, devise, gEtatEntree);
    Requery(gEtatRngVin);
    etape = QStringLiteral("Changement Devise Sorties");
    ConvertitTable("Sortie", "MvS_Id", "MvSMaj", cliId, devise, gEtatSortie);

    etape = QStringLiteral("Changement Devise Client");
    Rec_Client c;
    c.Cli_Id = cliId;
    Client_FindById(c);
    if (c.Monnaie != devise.Dev_Id) {
        c.Monnaie = devise.Dev_Id;
        Client_Update(c);
    }
}
