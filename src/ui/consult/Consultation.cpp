#include "ui/consult/Consultation.h"

#include <QtWidgets/QComboBox>

#include "app/EtatRapport.h"
#include "app/MVadu1.h"
#include "app/Selection.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Devise.h"
#include "db/access/Requete.h"
#include "db/access/Solde.h"
#include "platform/vb/Vb.h"

int32_t gEtiIdSel = 0;
int32_t gSoldeAffiche = 0;
int16_t gPorteeImpr = 0;

namespace consult {

void Choisit(QComboBox* liste, int i)
{
    if (liste->currentIndex() == i)
        emit liste->currentIndexChanged(i);
    else
        liste->setCurrentIndex(i);
}

int Cherche(const QComboBox* liste, const QString& texte)
{
    const QString t = texte.trimmed();
    for (int i = 0; i < liste->count(); ++i)
        if (liste->itemText(i).trimmed() == t)
            return i;
    return -1;
}

QString Legende(const QString& debut)
{
    return (debut.isEmpty() ? gTitreAppli : debut) + QStringLiteral(" '") + gBaseLib.toLower() +
           QStringLiteral("'   ") + gClient.Prénom.trimmed() + u' ' + gClient.Nom.trimmed();
}

QString SigneDevise(bool* symbole)
{
    const QString code = gDeviseCli.DevCod.str();
    const QString c = code.trimmed().toUpper();
    const QString signe = c == QLatin1String("EUR")   ? QStringLiteral("€")
                          : c == QLatin1String("USD") ? QStringLiteral("$")
                          : c == QLatin1String("GBP") ? QStringLiteral("£")
                                                      : QString();
    if (symbole)
        *symbole = !signe.isEmpty();
    return signe.isEmpty() ? code : signe;
}

QString DateCourte(double jour)
{
    return vb::FormatDate(jour, gFmtDate == QLatin1String("E") ? QStringLiteral("dd/mm/yyyy")
                                                               : QStringLiteral("mm/dd/yyyy"));
}

void Solde_MajColonne(int32_t solId, const QString& colonne, double valeur)
{
    static const QStringList colonnes{QStringLiteral("Apres"), QStringLiteral("Avant"), QStringLiteral("MntOri"),
                                      QStringLiteral("QtéCnd")};
    if (solId <= 0 || !colonnes.contains(colonne))
        return;
    SetMajStamp();
    famille::Requete(QStringLiteral("UPDATE Solde SET %1 = ?, SolMaj = ? WHERE Sol_Id = ?").arg(colonne),
                     {colonne == QLatin1String("MntOri") ? QVariant(valeur) : QVariant(vb::CLng(valeur)),
                      gMajDate + gMajHeure, solId});
    gModifBase = QStringLiteral("1");
    if (gEtatSolde.Rs && gEtatSolde.Ouvert)
        gEtatSolde.Rs->Requery();
}

void Cmnt_SaveCle(int32_t payId, int32_t terId, int32_t catId, int32_t appId, int32_t cruId, int32_t milId)
{
    const QString texte = gCmntTexte;
    gCmnt.Pay_Id = payId;
    gCmnt.Ter_Id = terId;
    gCmnt.Cat_Id = catId;
    gCmnt.App_Id = appId;
    gCmnt.Cru_Id = cruId;
    gCmnt.Mil_Id = milId;
    Cmnt_FindByKey(gCmnt);
    // A new row takes the selection ids.
    gPayId = payId;
    gTerId = terId;
    gCatId = catId;
    gAppId = appId;
    gCruId = cruId;
    gMilId = milId;
    gCmntTexte = texte;
    Cmnt_Save();
}

}  // namespace consult

#include "app/OuvreFenetres.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/Fvadu40.h"
#include "ui/consult/FvaduB.h"
#include "ui/consult/FvaduM.h"

void consult::EnregistreFenetres()
{
    EnregistreOuvreur(QStringLiteral("Fvadu4"), [](QWidget* a) { Fvadu4::Ouvre(a); });
    EnregistreOuvreur(QStringLiteral("Fvadu41"), [](QWidget* a) { Fvadu4::Ouvre41(a); });
    EnregistreOuvreur(QStringLiteral("Fvadu40"), [](QWidget* a) { Fvadu40::Ouvre(a, false); });
    EnregistreOuvreur(QStringLiteral("FvaduB"), [](QWidget* a) { FvaduB::Ouvre(a); });
    // The history window opens the cellar book modally over itself.
    EnregistreOuvreur(QStringLiteral("FvaduM"),
                      [](QWidget* a) { FvaduM::Ouvre(a, a && a->objectName() == QLatin1String("Fvadu40")); });
}
