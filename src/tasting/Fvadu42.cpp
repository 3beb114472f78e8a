/*
 * Shows the tasting-sheet window read-only: the shared base window does the lists and the look-up,
 * and this class decides which marks can be used and how the window opens. With gSolIdSel not 0 it
 * opens on the sheet already in gDeg, choosing the lists one after another; otherwise it starts
 * with nothing chosen, or with the country when there is only one. A displayed sheet leaves
 * enabled only the marks that are ticked in the grid, and a reset enables them again.
 */
#include "tasting/Fvadu42.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "base/EtatRapport.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Deg.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "tasting/GrilleDegust.h"
#include "db/access/Vin.h"

Fvadu42::Fvadu42(QWidget* parent)
    : FenetreDegust(QStringLiteral("Fvadu42"), QStringLiteral("42"), false, parent)
{
    ui::SetGeometryTw(Imprim, 9600, 9900, 1800, 465);
    ui::SetGeometryTw(Fermer, 11700, 9900, 1800, 465);
    ui::SetGeometryTw(List1, 2730, 9900, 675, 270);
    ui::SetGeometryTw(List2, 3720, 9900, 585, 270);
    ui::SetGeometryTw(FormName, 60, 10140, 975, 255);
    Grille->CheckN(1)->setEnabled(false);
}

void Fvadu42::Form_Load()
{
    ChargeFenetre();
    if (gSolIdSel != 0)
        Protege("Preselection", [this] { Preselection(); });
    else if (LPays->count() == 1)
        Choisit(LPays, 0);
}

bool Fvadu42::Form_QueryUnload()
{
    SauveGeometrie();
    return true;
}

void Fvadu42::Init_Examens()
{
    Grille->Init_Examens();
    // Undoes what FicheAffichee disabled, so that the limits of one sheet do not stay on the next.
    for (QAbstractButton* b : Grille->Check)
        b->setEnabled(true);
}

void Fvadu42::FicheAffichee()
{
    // Only what was recorded can be seen as chosen.
    for (int n = 1; n <= degust::kMarques; ++n)
        Grille->CheckN(n)->setEnabled(Grille->Marque(n));
}

void Fvadu42::Preselection()
{
    // The cascade may look a sheet up on its way: the target is the one handed over.
    const Rec_Deg fiche = gDeg;
    // A value missing from its list ends the preselection: nothing later is chosen.
    auto choisitTexte = [this](QComboBox* liste, const QString& texte) {
        // The match is exact, case included, and the first equal entry wins; callers trim the
        // stored label before passing it.
        for (gIndice = 0; gIndice < liste->count(); ++gIndice)
            if (liste->itemText(gIndice) == texte) {
                Choisit(liste, gIndice);
                return true;
            }
        return false;
    };
    // Each level becomes current just before its list is set, as its handler expects.
    const NomsVin noms = Vin_Noms(fiche, VinPays | VinTerroir | VinApp | VinCru | VinCateg | VinMill);
    gPays = noms.pays;
    if (!choisitTexte(LPays, gPays.PayLib.trimmed()))
        return;
    gTerroir = noms.terroir;
    if (!choisitTexte(LTer, gTerroir.TerLib.trimmed()))
        return;
    gApp = noms.app;
    if (!choisitTexte(LApp, gApp.AppLib.trimmed()))
        return;
    gCru = noms.cru;
    // The cru is found by its id, not its text: List1 holds the ids row for row with LCru, so the
    // position found in List1 is the one chosen in LCru. The two lists must keep the same order.
    for (gIndice = 0; gIndice < List1->count(); ++gIndice)
        if (List1->item(gIndice)->text().toInt() == gCru.Cru_Id)
            break;
    if (gIndice >= List1->count())
        return;
    Choisit(LCru, gIndice);
    gCateg = noms.categ;
    if (!choisitTexte(LCou, gCateg.CatLib.trimmed()))
        return;
    gMill = noms.mill;
    choisitTexte(LMil, gMill.MilLib.trimmed());
}

void Ouvrir_Fvadu42(QWidget* parent)
{
    MontreModale<Fvadu42>(parent);
}

void Consulter_Fvadu42(QWidget* parent)
{
    // gSolIdSel may still be set from an earlier selection; cleared first, it keeps Form_Load from
    // running the preselection.
    gSolIdSel = 0;
    Ouvrir_Fvadu42(parent);
}
