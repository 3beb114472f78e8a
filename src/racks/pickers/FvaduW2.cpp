/*
 * Lists racks for the current stock line and passes the one chosen to a picker. gResteARanger
 * decides which: above zero FvaduZ3 places bottles, otherwise FvaduZ5 works on the cells the line
 * already holds. The same global is read again after the picker, and at zero the window closes
 * itself. Ouvre creates and loads the window, and returns null when there is nothing to show.
 */
#include "racks/pickers/FvaduW2.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/MVadu1.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Twips.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/pickers/FvaduZ5.h"

FvaduW2::FvaduW2(QWidget* parent) : ChoixCasier(QStringLiteral("FvaduW2"), QStringLiteral("W2"), parent)
{
    setHelpContextID(kAideRangementLigne);
}

void FvaduW2::Form_Load()
{
    ChargeFenetre("1180tit");
    ui::ComboSink liste(Rangmnt);
    {
        const QSignalBlocker bloque(Rangmnt);
        liste.Clear();
        if (gResteARanger > 0) {
            ListeRngCli(liste);
        } else {
            ListeRngSol2(liste);
        }
        Rangmnt->setCurrentIndex(-1);
    }
    // A single rack needs no choice and opens at once. In mode "9" the flag then tells Ouvre to
    // close the window without showing it.
    if (gResteARanger <= 0 && Rangmnt->count() == 1) {
        Rangmnt->setCurrentIndex(0);
        Rangmnt_Click();
        if (gModeEtat == QLatin1String("9"))
            m_fermeApresChargement = true;
    }
}

void FvaduW2::Form_Activate()
{
    // Deferred to the event loop, so the window is not unloaded in the middle of its own
    // activation.
    if (gResteARanger == 0)
        QTimer::singleShot(0, this, [this] { Unload(); });
}

void FvaduW2::Rangmnt_Click()
{
    if (Rangmnt->currentIndex() < 0)
        return;
    gFicRngmnt = CheminRngmnt();
    // The list shows a stored "#" as an apostrophe: look the rack up by its stored name.
    QString nom = Rangmnt->currentText();
    gRng.Nom = nom;
    Rng_FindByNom(gRng, true);
    // The name is tried as shown, then with each apostrophe turned into "#": "Cave d'en bas" is
    // looked up again as "Cave d#en bas".
    if (gEtatRng.Fin != 0) {
        gRng.Nom = nom.replace(u'\'', u'#');
        Rng_FindByNom(gRng, true);
    }
    gFicRngmnt = CheminRngmnt();
    if (gEtatRng.Fin != 0)
        return;
    if (gResteARanger <= 0) {
        ui::StringListSink cellules;
        ListeRDtSolRng(cellules);
        LC = cellules.texts;
        FvaduZ5::Retire(LC, this);
    } else {
        // The line's place follows the rack where its last bottles went here.
        if (FvaduZ3::Place(this) && gResteARanger == 0) {
            Solde_FindById(gSolde);
            gSolde.Empl = gRng.Nom.str();
            Solde_Update(gSolde);
            if (gEtatSolde.Ouvert != 0)
                gEtatSolde.Rs->Requery();
        }
    }
    // While Form_Load runs the window is not visible yet, and closing is left to Ouvre. The inner
    // test is needed because the window may be unloaded before the timer fires.
    if (gResteARanger == 0 && estCharge() && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (estCharge())
                Unload();
        });
}

FvaduW2* FvaduW2::Ouvre()
{
    auto* f = new FvaduW2;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Load();
    if (f->m_fermeApresChargement || !f->estCharge()) {
        // Fermer_Click removes the work file as well as unloading, which a plain Unload here would
        // not show.
        if (f->estCharge())
            f->Fermer_Click();
        f->deleteLater();
        return nullptr;
    }
    f->show();
    return f;
}
