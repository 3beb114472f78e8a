/*
 * Six lists narrow a wine down, and each choice writes its record and id into shared globals such
 * as gPays and gPayId. A country fills the regions, a region the appellations, an appellation the
 * wines and a wine the colours, while the vintages are filled once at load. A list left with a
 * single entry is chosen by code, so one click can run down several levels. ChercheEtiquette
 * finally copies the six ids into gEtiquet for the search. Lists are filled with their signals
 * blocked, so that only a choice reaches a click routine.
 */
#include "labels/FvaduH.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Etiquet.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "base/EtatCommandes.h"
#include "db/access/Vin.h"

namespace {
void Evenements()
{
    QCoreApplication::processEvents();
}

// Fills a list without running its click; nothing chosen.
void Remplit(QComboBox* l, void (*filler)(ui::ListSink&))
{
    // A QComboBox takes the first entry added to it as current, so without the blocker the fill
    // itself would run the click on a half-filled list. The reset to -1 below undoes that
    // automatic choice.
    const QSignalBlocker b(l);
    ui::ComboSink s(l);
    s.Clear();
    if (filler)
        filler(s);
    l->setCurrentIndex(-1);
}
}  // namespace

FvaduH::FvaduH(QWidget* parent) : FEtiquette(QStringLiteral("FvaduH"), QStringLiteral("H"), parent)
{
    LPays = creeListe("LPays", 1740, 210, 2685);
    LTer = creeListe("LTer", 1740, 780, 2685);
    LApp = creeListe("LApp", 1740, 1350, 4114);
    LCru = creeListe("LCru", 1740, 2430, 4140);
    LCat = creeListe("LCat", 1740, 3060, 1605);
    LMil = creeListe("LMil", 4800, 3060, 1065);
    // currentIndexChanged also fires when code changes the index, which is how Choisit gets a
    // click routine to run.
    connect(LPays, &QComboBox::currentIndexChanged, this, [this] { Clic(LPays); });
    connect(LTer, &QComboBox::currentIndexChanged, this, [this] { Clic(LTer); });
    connect(LApp, &QComboBox::currentIndexChanged, this, [this] { Clic(LApp); });
    connect(LCru, &QComboBox::currentIndexChanged, this, [this] { Clic(LCru); });
    connect(LCat, &QComboBox::currentIndexChanged, this, [this] { Clic(LCat); });
    connect(LMil, &QComboBox::currentIndexChanged, this, [this] { Clic(LMil); });
}

QComboBox* FvaduH::creeListe(const char* n, int g, int t, int w)
{
    auto* l = ui::NouveauControle<QComboBox>(Frame1, n, g, t, w, 360);
    return l;
}

// Nested choices come back through here: an error in LTer_Click started by LPays_Click is reported
// under LTer, and the country's routine then goes on.
void FvaduH::Clic(QComboBox* liste)
{
    try {
        if (liste == LPays)
            LPays_Click();
        else if (liste == LTer)
            LTer_Click();
        else if (liste == LApp)
            LApp_Click();
        else if (liste == LCru)
            LCru_Click();
        else if (liste == LCat)
            LCat_Click();
        else if (liste == LMil)
            LMil_Click();
    } catch (const vb::Error& e) {
        Rapport_Erreur(e, nom(), liste->objectName() + QStringLiteral("_Click"), QString(), QString(),
                       QStringLiteral("TrtErr"), 0, QString());
    }
}

void FvaduH::Choisit(QComboBox* liste, int index)
{
    // Qt emits no change signal for the index already current, so the click is run by hand in that
    // case.
    if (liste->currentIndex() == index)
        Clic(liste);
    else
        liste->setCurrentIndex(index);
}

void FvaduH::Positionne(QComboBox* liste, const QString& libelle)
{
    // Only the wanted label is trimmed; an entry has to equal it to the letter, case included.
    const int i = liste->findText(vb::Trim(libelle), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        Choisit(liste, i);
}

void FvaduH::Form_Load()
{
    setHelpContextID(1082);
    TextesPanneau();
    if (gInfoBulles)
        Frame1->setToolTip(Lire_Lang(QStringLiteral("FvaduH1040tip")));
    Suppr->setEnabled(false);
    EnregistreControles();
    Scanner->setEnabled(false);
    Enre->setEnabled(false);
    EffaceApercu();

    Remplit(LCat, ListeCat);
    if (LCat->count() == 1)
        Choisit(LCat, 0);
    Remplit(LPays, ListePay);
    Remplit(LTer, nullptr);
    Remplit(LApp, nullptr);
    Remplit(LMil, ListeMil);
    Remplit(LCru, nullptr);
    show();

    if (gSolIdSel != 0) {
        gSolde.Sol_Id = gSolIdSel;
        Solde_FindById(gSolde);
        gClient.Cli_Id = gSolde.Cli_Id;
        Client_FindById(gClient);
        Vin_Charge(gSolde, VinPays | VinTerroir | VinCateg | VinApp | VinMill);
        // Kept in locals because the clicks below overwrite gCateg and gMill, and both labels are
        // needed again at the end.
        const QString colour = gCateg.CatLib.trimmed();
        const QString millesime = gMill.MilLib.trimmed();
        Evenements();
        Positionne(LCat, colour);
        Evenements();
        // The choices must go from country to region to appellation to wine: each click fills the
        // list that the next search looks in.
        gPays.Pay_Id = gSolde.Pay_Id;
        Pays_FindById(gPays);
        Positionne(LPays, gPays.PayLib);
        gTerroir.Ter_Id = gSolde.Ter_Id;
        Terroir_FindById(gTerroir);
        Positionne(LTer, gTerroir.TerLib);
        gApp.App_Id = gSolde.App_Id;
        App_FindById(gApp);
        Positionne(LApp, gApp.AppLib);
        Evenements();
        // The wine by its id: its list shows display names.
        const int iCru = m_idsCru.indexOf(QString::number(gSolde.Cru_Id));
        if (iCru >= 0)
            Choisit(LCru, iCru);
        Evenements();
        Positionne(LMil, millesime);
        // LCru_Click has refilled LCat with the wine's colours and set gCatId to 0, so the colour
        // chosen above has to be chosen again.
        Positionne(LCat, colour);
        Afficher_Etiquette();
    } else {
        if (LPays->count() == 1)
            Choisit(LPays, 0);
        m_AdrRecherche.clear();
    }
    Enre->setEnabled(false);
}

void FvaduH::Form_Unload()
{
    setHelpContextID(1002);
}

void FvaduH::LPays_Click()
{
    if (LPays->currentIndex() < 0)
        return;
    gPays.PayLib = LPays->currentText();
    Pays_FindByLib(gPays);
    gPayId = gPays.Pay_Id;
    // The filler is given nothing but the sink. It can take the country from shared state only,
    // which is why the lookup comes first.
    Remplit(LTer, ListeTerPay);
    if (LTer->count() == 1)
        Choisit(LTer, 0);
}

void FvaduH::LTer_Click()
{
    if (LTer->currentIndex() < 0)
        return;
    gTerroir.TerLib = LTer->currentText();
    // The label is looked up within its country, so gPays must already hold the chosen one.
    gTerroir.Pay_Id = gPays.Pay_Id;
    Terroir_FindByLibPay(gTerroir);
    gTerId = gTerroir.Ter_Id;
    Remplit(LApp, ListeAppTer);
    if (LApp->count() == 1)
        Choisit(LApp, 0);
}

void FvaduH::LApp_Click()
{
    if (LApp->currentIndex() < 0)
        return;
    // The former wine no longer applies. Its id stays 0 until LCru_Click sets it, so a search
    // cannot mix it with the new appellation.
    gTitId = 0;
    gCruId = 0;
    EffaceApercu();
    Parcourir->setEnabled(false);
    gApp.AppLib = LApp->currentText();
    gApp.Ter_Id = gTerroir.Ter_Id;
    App_FindByLibTer(gApp);
    {
        const QSignalBlocker b(LCru);
        ui::ComboSink s(LCru);
        s.Clear();
        ui::StringListSink noms, ids, effs;
        ListeCruApp(noms, ids, effs);
        // The ids and the entries of LCru are filled in one order, so entry i is wine m_idsCru[i];
        // LCru_Click and Form_Load rely on it. Sorting or filtering one without the other would
        // select the wrong wine.
        m_idsCru = ids.texts;
        // The list shows the names: the title and the article have their own boxes.
        for (const QString& id : std::as_const(m_idsCru)) {
            Rec_Cru r;
            r.Cru_Id = id.toInt();
            Cru_FindById(r);
            s.AddItem(r.CruLib.trimmed());
        }
        LCru->setCurrentIndex(-1);
    }
    gAppId = gApp.App_Id;
    m_AdrRecherche.clear();
    if (LCru->count() == 1)
        Choisit(LCru, 0);
}

void FvaduH::LCru_Click()
{
    const int i = LCru->currentIndex();
    if (i < 0 || i >= m_idsCru.size())
        return;
    EffaceApercu();
    Parcourir->setEnabled(false);
    // Parcourir needs a vintage as well; without one it stays off until LMil_Click.
    if (LMil->currentIndex() >= 0)
        Parcourir->setEnabled(true);
    CleVin vin;
    // The key holds the wine id alone. The load must come before the lines below, which read gCru,
    // gTitre and gArt.
    vin.Cru_Id = m_idsCru[i].toInt();
    Vin_Charge(vin, VinNom);
    gCruId = gCru.Cru_Id;
    // A title of "." means none and leaves the box empty; another title gets one trailing space.
    Label9->setText(gTitre.TitLib.trimmed() == QLatin1String(".") ? QString()
                                                                  : gTitre.TitLib.trimmed() + u' ');
    Label11->setText(gArt.ArtLib.trimmed() + u' ');
    if (LMil->count() == 1)
        Choisit(LMil, 0);
    gSolde.Sol_Id = gSolIdSel;
    Solde_FindById(gSolde);
    if (gMill.Mil_Id > 0)
        Mill_FindById(gMill);
    gMilId = gMill.Mil_Id;
    // The refill leaves no colour chosen, hence gCatId back to 0 on the next line. When the wine
    // has a single colour, LCat_Click sets the id again.
    Remplit(LCat, ListeCatCru);
    gCatId = 0;
    if (LCat->count() == 1)
        Choisit(LCat, 0);
    Afficher_Etiquette();
}

void FvaduH::LMil_Click()
{
    if (LMil->currentIndex() < 0)
        return;
    Parcourir->setEnabled(true);
    // An empty entry is looked up as ".", the stored label for no vintage.
    gMill.MilLib = LMil->currentText().isEmpty() ? QStringLiteral(".") : LMil->currentText();
    Mill_FindByLib(gMill);
    gMilId = gMill.Mil_Id;
    Afficher_Etiquette();
}

void FvaduH::LCat_Click()
{
    if (LCat->currentIndex() < 0)
        return;
    EffaceApercu();
    gCateg.CatLib = LCat->currentText();
    Categ_FindByLib(gCateg);
    gCatId = gCateg.Cat_Id;
    Afficher_Etiquette();
}

bool FvaduH::IdentiteChoisie(bool focus)
{
    // One list without a choice is enough to refuse. The focus goes to LCat whichever list it was.
    for (QComboBox* l : {LPays, LTer, LCat, LApp, LCru, LMil})
        if (l->currentIndex() < 0) {
            AffMessage(Lire_Lang(QStringLiteral("FvaduH1040mes")));
            if (focus)
                LCat->setFocus();
            return false;
        }
    return true;
}

void FvaduH::ChercheEtiquette()
{
    // The ids come from the globals the click routines keep, not from the lists, so the search
    // sees what the last clicks stored.
    gEtiquet.Pay_Id = gPayId;
    gEtiquet.Ter_Id = gTerId;
    gEtiquet.Cat_Id = gCatId;
    gEtiquet.App_Id = gAppId;
    gEtiquet.Cru_Id = gCruId;
    gEtiquet.Mil_Id = gMilId;
    Etiquet_FindNearestMil(gEtiquet);
}

// Weaker than IdentiteChoisie: only the vintage has to be chosen.
bool FvaduH::PeutAfficher() const
{
    return LMil->currentIndex() >= 0;
}

FvaduH* FvaduH::Ouvre(QWidget* appelant)
{
    return OuvreFenetre<FvaduH>(appelant);
}
