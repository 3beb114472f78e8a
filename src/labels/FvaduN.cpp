/*
 * Shows the label of one wine beside read-only boxes. Form_Load settles which wine it is, loads
 * its records into the shared globals, copies their names to the boxes and then has the label
 * displayed. IdentiteChoisie checks those same records, and ChercheEtiquette starts from the label
 * id gEtiIdSel when one is set.
 */
#include "labels/FvaduN.h"

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Etiquet.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "db/access/Vin.h"


FvaduN::FvaduN(QWidget* parent) : FEtiquette(QStringLiteral("FvaduN"), QStringLiteral("N"), parent)
{
    // The page of the label window tells of this read-only view too.
    setHelpContextID(1082);
    Pays = Encadre("Pays", 1740, 345, 1800, 285);
    Terroir = Encadre("Terroir", 1740, 855, 1800, 285);
    LApp = Encadre("LApp", 1740, 1395, 4140, 285);
    LCru = Encadre("LCru", 1740, 2460, 4140, 285);
    Lcat = Encadre("Lcat", 1740, 3105, 1785, 285);
    LMil = Encadre("LMil", 5205, 3105, 660, 285);
    // Captions level with their boxes.
    for (auto [l, t] :
         {std::pair{Label7, 345}, {Label0, 855}, {Label2, 1395}, {Label3, 2460}, {Label1, 3105}})
        ui::SetGeometryTw(l, 60, t - 8, 1620, 300);
    // Raised by the same 8 twips as the captions above: LMil's box is at 3105, and 3105 - 8 =
    // 3097.
    ui::SetGeometryTw(Label4, 3600, 3097, 1560, 300);
}

void FvaduN::Form_Load()
{
    TextesPanneau();
    EnregistreControles();
    m_AdrRecherche.clear();
    try {
        CleVin cle = gSolde;
        // gPayId decides for the whole key: when it is set, all six ids come from the selection,
        // zeros included; otherwise all six come from the stock line.
        if (gPayId != 0) {
            cle = CleVin{gPayId, gTerId, gCatId, gAppId, gCruId, gMilId};
        } else {
            // The label is looked up and stored for the wine shown.
            gPayId = gSolde.Pay_Id;
            gTerId = gSolde.Ter_Id;
            gCatId = gSolde.Cat_Id;
            gAppId = gSolde.App_Id;
            gCruId = gSolde.Cru_Id;
            gMilId = gSolde.Mil_Id;
        }
        auto montre = [](QLabel* l, const QString& t) { l->setText(t + u' '); };
        // The region is the appellation's.
        cle.Ter_Id = 0;
        Vin_Charge(cle, VinTout | VinTerroirDeLApp);
        montre(Pays, gPays.PayLib.trimmed());
        montre(Lcat, gCateg.CatLib.trimmed());
        montre(LApp, gApp.AppLib.trimmed());
        montre(Terroir, gTerroir.TerLib.trimmed());
        montre(LCru, gCru.CruLib.trimmed());
        Label9->setText(gTitre.TitLib.trimmed() == QLatin1String(".") ? QString()
                                                                      : gTitre.TitLib.trimmed() + u' ');
        montre(Label11, gArt.ArtLib.trimmed());
        // "." stands for no vintage and shows nothing.
        LMil->setText(gMill.MilLib.trimmed() == QLatin1String(".") ? QString() : gMill.MilLib.str() + u' ');
    } catch (const vb::Error& e) {
        Rapport_Erreur(e, nom(), QStringLiteral("Form_Load"), QString(), QString(), QStringLiteral("TrtErr"),
                       0, QString());
    }
    Afficher_Etiquette();
    Enre->setEnabled(false);
}

// The argument is unused: the boxes are labels, so there is no list to send the focus to. A record
// whose id is 0 counts as missing.
bool FvaduN::IdentiteChoisie(bool)
{
    if (gPays.Pay_Id == 0 || gTerroir.Ter_Id == 0 || gCateg.Cat_Id == 0 || gApp.App_Id == 0 ||
        gCru.Cru_Id == 0 || gMill.Mil_Id == 0) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduN1040mes")));
        return false;
    }
    return true;
}

void FvaduN::ChercheEtiquette()
{
    // A label picked by id goes before the search. If that id finds nothing, gEtiquet becomes an
    // empty record and no search follows.
    if (gEtiIdSel != 0)
        gEtiquet = Etiquet_ParId(gEtiIdSel).value_or(Rec_Etiquet{});
    else
        Etiquet_FindNearestMil(gEtiquet);
}

bool FvaduN::Form_QueryUnload()
{
    try {
        // A blank path is not stored, so the setting keeps its former value. A failed save does
        // not stop the closing, which the base class then decides.
        if (!vb::Trim(gFicEtiquette).isEmpty())
            Setting_Save(gSetting, QStringLiteral("EtiPath"), gFicEtiquette);
    } catch (const std::exception&) {
        // The last picture's path is a convenience only.
    }
    return FEtiquette::Form_QueryUnload();
}

FvaduN* FvaduN::Ouvre(QWidget* appelant)
{
    return OuvreFenetre<FvaduN>(appelant);
}
