/*
 * Provides what the consultation windows share: choosing and finding list entries, wording
 * currency and dates, keeping window geometry, and storing a wine's comment. The helpers work
 * through program-wide records such as gCmnt, gDeviseCli and gSetting, so their results depend on
 * what was loaded there before. For a comment, the text as read stands in gComLib and the new one
 * in gCmntTexte, and CleNotes::Sauve checks both against the stored row before it writes.
 * EnregistreFenetres has to run before these windows can be opened by name.
 */
#include "ui/consult/Consultation.h"

#include <QtWidgets/QComboBox>

#include "base/EtatRapport.h"
#include "app/EcritureReprise.h"
#include "app/ListesSuivies.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "platform/ui/Twips.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Devise.h"
#include "db/access/Solde.h"
#include "platform/vb/Vb.h"

int32_t gEtiIdSel = 0;
int32_t gSoldeAffiche = 0;
int16_t gPorteeImpr = 0;

namespace consult {

void Choisit(QComboBox* liste, int i)
{
    // setCurrentIndex emits nothing when the index stays the same, so the signal is raised by
    // hand. Without it, choosing entry 0 of a list already standing on 0 would leave its handler
    // unrun.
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
    // A known code gives its sign, so " usd" becomes "$"; another comes back as stored, spaces
    // included, with symbole false.
    return signe.isEmpty() ? code : signe;
}

QString DateCourte(double jour)
{
    return vb::FormatDate(jour, gFmtDate == QLatin1String("E") ? QStringLiteral("dd/mm/yyyy")
                                                               : QStringLiteral("mm/dd/yyyy"));
}

bool CleNotes::complete() const
{
    return std::all_of(std::begin(ids), std::end(ids), [](int32_t id) { return id != 0; });
}

// True means that the lookup ran, not that a comment was found. The ids held in gCmnt are
// overwritten.
bool CleNotes::Charge() const
{
    if (!complete())
        return false;
    gCmnt.Pay_Id = ids[0];
    gCmnt.Ter_Id = ids[1];
    gCmnt.Cat_Id = ids[2];
    gCmnt.App_Id = ids[3];
    gCmnt.Cru_Id = ids[4];
    gCmnt.Mil_Id = ids[5];
    Cmnt_FindByKey(gCmnt);
    return true;
}

CleNotes::Sauvegarde CleNotes::Sauve() const
{
    // With an incomplete key there is nothing to store, and the answer is still Faite.
    if (!complete())
        return Sauvegarde::Faite;
    // Both texts are copied because a rerun has to start from them again, while Charge replaces
    // gComLib.
    const QString texte = gCmntTexte;
    const QString lu = gComLib;
    bool changee = false;
    bool ecrit = false;
    try {
        ecrit = EcritAvecReprise([&] {
            // Read again and written in one transaction, each run.
            Transaction t;
            gComLib = lu;
            Recompte(gEtatCmnt);
            Charge();
            // With "A" read and "B" typed, a stored "C" is a conflict. A stored "A" or "B" is not:
            // the second already says what would be written.
            changee = gComLib.trimmed() != lu.trimmed() && gComLib.trimmed() != texte.trimmed();
            if (changee)
                return;
            // A new row takes the selection ids.
            gPayId = ids[0];
            gTerId = ids[1];
            gCatId = ids[2];
            gAppId = ids[3];
            gCruId = ids[4];
            gMilId = ids[5];
            gCmntTexte = texte;
            Cmnt_Save();
            t.Commit();
        });
    } catch (...) {
        // The next save compares against gComLib, so it goes back to the text the user last read.
        gComLib = lu;
        throw;
    }
    if (!ecrit) {
        gComLib = lu;
        return Sauvegarde::Abandonnee;
    }
    return changee ? Sauvegarde::ChangeeAilleurs : Sauvegarde::Faite;
}

QRect LitPlace(QWidget* w, const QString& cleHaut, const QString& cleGauche, const QString& cleH,
               const QString& cleW, int hauteurMin, int largeurMin)
{
    return PlaceGardee(w, cleHaut, cleGauche, cleH, cleW, hauteurMin, largeurMin);
}

void SauveCles(std::initializer_list<std::pair<QString, int>> valeurs)
{
    for (const auto& [cle, valeur] : valeurs)
        Setting_Save(gSetting, cle, QString::number(valeur));
    if (gEtatSetting.Rs && gEtatSetting.Ouvert)
        gEtatSetting.Rs->Requery();
}

void Remplit(QComboBox* c, const std::function<void(ui::ListSink&)>& remplisseur)
{
    listes::Remplit(c, remplisseur);
}

void Vide(std::initializer_list<QComboBox*> l)
{
    for (QComboBox* c : l)
        listes::Vide(c);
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
    // Modal over the stock sheet Fvadu4, which stays shown; else in place of its caller.
    EnregistreOuvreur(QStringLiteral("Fvadu40"),
                      [](QWidget* a) { Fvadu40::Ouvre(a, a && a->objectName() == QLatin1String("Fvadu4")); });
    EnregistreOuvreur(QStringLiteral("FvaduB"), [](QWidget* a) { FvaduB::Ouvre(a); });
    // The history window opens the cellar book modally over itself.
    EnregistreOuvreur(QStringLiteral("FvaduM"),
                      [](QWidget* a) { FvaduM::Ouvre(a, a && a->objectName() == QLatin1String("Fvadu40")); });
}
