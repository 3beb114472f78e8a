/*
 * Adds and deletes pairings on top of the wine and dish lists inherited from AccordsVins.
 * AccordChoisi turns the current selection into one Rec_CruMet, and EtatBoutons looks that record
 * up to decide which of the two buttons may be used. Both commands look it up again before they
 * write, because another copy of the program may have changed the table since the buttons were
 * set. Reconstruit then refills the lists, while Refuse handles a write that failed.
 */
#include "pairing/FAMV04.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "db/Connexion.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Met.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"

FAMV04::FAMV04(QWidget* parent) : AccordsVins(QStringLiteral("FAMV04"), 6240, false, parent)
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 11.25);
    Ajout = new QPushButton(QStringLiteral("&Ajouter"), this);
    Ajout->setObjectName(QStringLiteral("Ajout"));
    Supp = new QPushButton(QStringLiteral("&Supprimer"), this);
    Supp->setObjectName(QStringLiteral("Supp"));
    for (QPushButton* b : {Ajout, Supp})
        b->setFont(police);
    ui::SetGeometryTw(Ajout, 90, 5130, 1605, 465);
    ui::SetGeometryTw(Supp, 2160, 5130, 1605, 465);
    connect(Ajout, &QPushButton::clicked, this,
            [this] { Protege("Ajouter_Accord", [this] { Ajouter_Accord(); }); });
    connect(Supp, &QPushButton::clicked, this,
            [this] { Protege("Supprimer_Accord", [this] { Supprimer_Accord(); }); });
}

void FAMV04::Form_Load()
{
    Ajout->setText(Cle("1470btn"));
    Supp->setText(Cle("0548btn"));
    if (gInfoBulles) {
        Ajout->setToolTip(Cle("1502tip"));
        Supp->setToolTip(Cle("1504tip"));
    }
    ChargeAccords({Ajout, Supp});
    // Nothing may be written before EtatBoutons has found a complete choice.
    Ajout->setEnabled(false);
    Supp->setEnabled(false);
}

// Gathers the key from the global records (gPays to gClient) that go with the selected entries.
// When one of the four lists has no current entry it returns false before touching r, so a caller
// must test the result before using r.
bool FAMV04::AccordChoisi(Rec_CruMet& r) const
{
    for (const QComboBox* l : {LCru, LCat, LMill, LMet})
        if (l->currentIndex() < 0)
            return false;
    // Starting from an empty record keeps values of an earlier use of r out of the fields not set
    // below.
    r = Rec_CruMet{};
    r.Pay_Id = gPays.Pay_Id;
    r.Ter_Id = gTerroir.Ter_Id;
    r.App_Id = gApp.App_Id;
    r.Cat_Id = gCateg.Cat_Id;
    r.Cru_Id = gCru.Cru_Id;
    r.Met_Id = gMet.Met_Id;
    // The vintage entry chosen, not the vintage a list left behind; none is stored as 1.
    r.Mil_Id = MillesimeChoisi();
    if (r.Mil_Id == 0)
        r.Mil_Id = 1;
    r.TMt_Id = gMet.TMt_Id;
    r.Cli_Id = gClient.Cli_Id;
    // Country, terroir and appellation may stay 0; a wine, a category and a dish are required,
    // even when every list has a current entry.
    return r.Cru_Id != 0 && r.Cat_Id != 0 && r.Met_Id != 0;
}

void FAMV04::EtatBoutons()
{
    // Ajout is null until the constructor has made it, and there is no state to show before that.
    if (!Ajout)
        return;
    Rec_CruMet r;
    const bool choisi = AccordChoisi(r);
    // The table is searched only for a complete choice, and at most one of the two buttons ends up
    // enabled.
    const bool existe = choisi && AccordEnFichier(r);
    const bool ecriture = EcritureCave();
    Ajout->setEnabled(ecriture && choisi && !existe);
    Supp->setEnabled(ecriture && choisi && existe);
}

void FAMV04::ReinitPropre()
{
    Ajout->setEnabled(false);
    Supp->setEnabled(false);
}

// Refills both pairing lists first, then the LV1 list in the mode it is in: dishes when ModeLV1 is
// 1, wines otherwise.
void FAMV04::Reconstruit()
{
    ListeMetsVin();
    ListeVinsMet();
    if (ModeLV1 == 1) {
        ImpLV1Mets();
        RemplirLV1Mets();
    } else {
        ImpLV1Vins();
        RemplirLV1Vins();
    }
}

void FAMV04::Refuse(const std::exception& e)
{
    // An edit still pending on the recordset is dropped before the message is shown. A failure of
    // the cancel itself is swallowed, so the user is told of the error that caused the refusal.
    try {
        if (gEtatCruMet.Rs && gEtatCruMet.Rs->Mode() != adodb::EditMode::None)
            gEtatCruMet.Rs->CancelUpdate();
    } catch (...) {
    }
    AffMessage(TexteErreurUtilisateur(e), ui::vbExclamation);
    EtatBoutons();
}

void FAMV04::Ajouter_Accord()
{
    Rec_CruMet r;
    if (!AccordChoisi(r))
        return;
    // Added meanwhile by another copy of the program, before the check or
    // between the check and the write: the window's own message, and the list
    // shows it.
    auto dejaLa = [this] {
        AffMessage(Cle("1482mes"));
        Reconstruit();
        EtatBoutons();
    };
    // The search works on a copy, so that r reaches CruMet_AddNew exactly as chosen.
    Rec_CruMet cherche = r;
    if (AccordEnFichier(cherche)) {
        dejaLa();
        return;
    }
    try {
        CruMet_AddNew(r);
    } catch (const std::exception& e) {
        // Searching again tells a duplicate from any other failure. If this search fails too,
        // existe stays false and the first error is the one reported.
        bool existe = false;
        try {
            cherche = r;
            existe = AccordEnFichier(cherche);
        } catch (...) {
        }
        if (existe)
            dejaLa();
        else
            Refuse(e);
        return;
    }
    gCruMet = r;
    Reconstruit();
    EtatBoutons();
}

void FAMV04::Supprimer_Accord()
{
    // The pairing the user sees: the owner's row of the chosen wine, vintage entry and dish.
    Rec_CruMet r;
    if (!AccordChoisi(r))
        return;
    if (!AccordEnFichier(r)) {
        // Deleted meanwhile by another copy of the program.
        Reconstruit();
        EtatBoutons();
        return;
    }
    try {
        CruMet_Delete(r);
    } catch (const std::exception& e) {
        Refuse(e);
        return;
    }
    // Reached only once the delete has gone through; a refused one returns above and leaves the
    // mark alone.
    gModifBase = QStringLiteral("1");
    Supp->setEnabled(false);
    Ajout->setEnabled(true);
    Reconstruit();
    Reinit_Click();
}

void Ouvrir_FAMV04(QWidget* parent)
{
    gSolIdSel = 0;
    MontreModale<FAMV04>(parent);
}
