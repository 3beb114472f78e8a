/*
 * Lets the user reach a tasting sheet through six dependent lists: country, region, appellation,
 * wine, colour and vintage. Each handler but the last empties the lists below its own, looks the
 * chosen entry up into the shared global records and fills the next list; the last one reads the
 * sheet and puts it on the grid. The list queries get their criteria from those globals, so they
 * must be set before a list is filled. A list with a single entry is chosen by code, which can
 * carry one click down to the sheet. The constructor builds the controls; ChargeFenetre adds
 * captions, data and resizing.
 */
#include "tasting/FenetreDegust.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Deg.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/ComboClick.h"
#include "platform/ui/Couleurs.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Twips.h"
#include "tasting/Degust.h"
#include "tasting/GrilleDegust.h"
#include "tasting/Impr_Degust.h"

namespace {

// Positions and sizes are in twips, 1440 to the inch, relative to the parent: at 96 dpi 15 twips
// make one pixel, so the title's height of 585 gives 39 pixels.
QLabel* CreeLabel(QWidget* parent, const char* nom, const QString& texte, int l, int t, int w, int h)
{
    auto* lab = ui::NouveauControle<QLabel>(parent, nom, l, t, w, h);
    lab->setText(texte);
    lab->setAlignment(Qt::AlignCenter);
    return lab;
}

QComboBox* CreeListe(QWidget* parent, const char* nom, int l, int t, int w, int h)
{
    auto* c = ui::NouveauControle<QComboBox>(parent, nom, l, t, w, h);
    c->setEditable(false);
    const QColor fond = c->palette().color(QPalette::ToolTipBase);
    ui::FondPropre(c, fond, QPalette::Button);
    ui::FondPropre(c, fond, QPalette::Base);
    return c;
}

}  // namespace

FenetreDegust::FenetreDegust(const QString& nom, const QString& code, bool editeur, QWidget* parent)
    : FormBase(nom, code, parent)
{
    setHelpContextID(kAideDegustation);
    creeControles(editeur);
}

void FenetreDegust::creeControles(bool editeur)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    Label1 = CreeLabel(this, "Label1", QStringLiteral("Notes de Dégustation"), 30, 30, 14085, 585);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 24, true));
    QPalette rouge = Label1->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(rouge);

    Frame1 = new QGroupBox(QStringLiteral("Sélection"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::SetGeometryTw(Frame1, 30, 630, 14085, 1875);
    Label21 = CreeLabel(Frame1, "Label21", QStringLiteral("Pays"), 870, 240, 1515, 255);
    LPays = CreeListe(Frame1, "LPays", 60, 540, 3855, 360);
    Label2 = CreeLabel(Frame1, "Label2", QStringLiteral("Terroir"), 5100, 240, 1095, 255);
    LTer = CreeListe(Frame1, "LTer", 4290, 540, 3225, 360);
    Label4 = CreeLabel(Frame1, "Label4", QStringLiteral("Appellation"), 9150, 240, 1845, 255);
    LApp = CreeListe(Frame1, "LApp", 7890, 540, 5925, 360);
    Label5 = CreeLabel(Frame1, "Label5", QStringLiteral("Vin"), 1590, 1080, 945, 255);
    LCru = CreeListe(Frame1, "LCru", 60, 1380, 6885, 360);
    Label3 = CreeLabel(Frame1, "Label3", QStringLiteral("Couleur"), 8550, 1080, 1095, 255);
    LCou = CreeListe(Frame1, "LCou", 7890, 1380, 2385, 360);
    Label6 = CreeLabel(Frame1, "Label6", QStringLiteral("Millésime"), 10800, 1080, 1095, 255);
    LMil = CreeListe(Frame1, "LMil", 10890, 1380, 1095, 360);

    Frame2 = new QGroupBox(QStringLiteral("Examens"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    ui::SetGeometryTw(Frame2, 30, 2520, 14085, 7215);
    Grille = new GrilleDegust(Frame2, editeur);

    const QFont boutons = ui::Police(QStringLiteral("Tahoma"), 11.25);
    Imprim = new QPushButton(QStringLiteral("&Imprimer"), this);
    Imprim->setObjectName(QStringLiteral("Imprim"));
    Imprim->setFont(boutons);
    Fermer = new QPushButton(QStringLiteral("&Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setFont(boutons);
    // List1 and List2 stay hidden because they only hold data: LApp_Click fills them along with
    // LCru, and LCru_Click reads them by row.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->hide();
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->hide();
    FormName = CreeLabel(this, "FormName", nom(), 60, 10140, 1035, 255);
    FormName->hide();

    // Pairs each list with its handler and the procedure name that an error report gives. A new
    // list needs a row here, or Choisit finds no handler for it.
    const struct {
        QComboBox* liste;
        const char* procedure;
        void (FenetreDegust::*handler)();
    } listes[] = {
        {LPays, "LPays_Click", &FenetreDegust::LPays_Click},
        {LTer, "LTer_Click", &FenetreDegust::LTer_Click},
        {LApp, "LApp_Click", &FenetreDegust::LApp_Click},
        {LCru, "LCru_Click", &FenetreDegust::LCru_Click},
        {LCou, "Nuances_Couleur", &FenetreDegust::Nuances_Couleur},
        {LMil, "Lire_Degust", &FenetreDegust::Lire_Degust},
    };
    for (const auto& l : listes) {
        // Copied out of the row because the lambda outlives this local table; a reference to it
        // would dangle once the constructor has finished.
        const char* procedure = l.procedure;
        auto handler = l.handler;
        m_handlers.insert(l.liste, [this, procedure, handler] {
            Protege(procedure, [this, handler] { (this->*handler)(); });
        });
        QComboBox* liste = l.liste;
        // The entry already chosen, picked again, runs its handler again (after a
        // delete or a failure, the user takes it up from there).
        ui::ConnectClick(liste, this, [this, liste] { m_handlers.value(liste)(); });
    }
    connect(Imprim, &QPushButton::clicked, this, &FenetreDegust::Imprim_Click);
    connect(Fermer, &QPushButton::clicked, this, &FenetreDegust::Fermer_Click);
    TailleParDoubleClic({Label1, Frame1, Frame2});
}

// Must not be called from this class's constructor: LegendesBoutons, Init_Examens and
// BoutonsPropres are pure virtual and need the derived window to exist.
void FenetreDegust::ChargeFenetre()
{
    const QString s = nom();
    // Caption keys start with the window's name, so each window has its own texts: "Fvadu21" with
    // "0530lab" reads "Fvadu210530lab". Label21 is the exception, with one full key for whichever
    // window is loading.
    auto texte = [&s](const char* cle) { return Lire_Lang(s + QLatin1String(cle)); };
    Label1->setText(texte("1772lab"));
    Frame1->setTitle(texte("0530lab"));
    Label21->setText(Lire_Lang(QStringLiteral("Fvadu211992lab")));
    Label2->setText(texte("0786lab"));
    Label3->setText(texte("0058lab"));
    Label4->setText(texte("0060lab"));
    Label5->setText(texte("1602lab"));
    Label6->setText(texte("0070lab"));
    Frame2->setTitle(texte("1774lab"));
    Grille->Legendes(s);
    Imprim->setText(texte("0544btn"));
    Fermer->setText(texte("0090btn"));
    LegendesBoutons();
    if (gInfoBulles) {
        LPays->setToolTip(texte("0502tip"));
        LTer->setToolTip(texte("0920tip"));
        LCou->setToolTip(texte("0154tip"));
        LApp->setToolTip(texte("0156tip"));
        LCru->setToolTip(texte("0816tip"));
        LMil->setToolTip(texte("0894tip"));
    }
    FormName->setVisible(gModeDev);
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    // The window's name first: the sheet is told apart from the other windows.
    Intitule(this, Label1->text(), Client_Noms());

    // Protected on its own, so a database failure is reported and the rest of the load still runs,
    // leaving a window that can be closed.
    Protege("Form_Load", [this] { Remplit(LPays, [](ui::ListSink& l) { ListePay(l); }); });
    for (QComboBox* l : {LTer, LCou, LApp, LCru, LMil})
        Vide(l);
    VideVins();
    Selection_Clear();
    Init_Examens();
    gDeg.DegMaj.efface();

    // The controls are registered after the window has its design size. A control added to this
    // class must also join the list below to follow a resize; those of a derived window come
    // through BoutonsPropres.
    m_ControlPos.Init(this);
    QList<QWidget*> controles{Label1, Frame1, Frame2, Label21, LPays,  Label2, LTer,   Label4, LApp,
                              Label5, LCru,   Label3, LCou,    Label6, LMil,   Imprim, Fermer, FormName};
    controles += BoutonsPropres();
    for (QWidget* p : Grille->Picture)
        controles << p;
    for (QLabel* l : Grille->Label)
        controles << l;
    for (int n = 1; n <= degust::kMarques; ++n)
        if (n != 5)
            controles << Grille->CheckN(n);
    for (QWidget* w : controles)
        m_ControlPos.AddProp(w);

    m_clePosition = s.left(4) + s.mid(5);  // "Fvadu21" keeps its place under "Fvad21"
    Redimensionnable(kLargeur, kHauteur);
    ChargeGeometrie(kHauteur, kLargeur);
}

// Handlers nest when Choisit starts the next one, and each has its own Protege. A failure in
// LTer_Click started from LPays_Click is therefore reported once, as LTer_Click, and LPays_Click
// ends normally. Only std::exception and its descendants are caught.
void FenetreDegust::Protege(const char* procedure, const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, nom(), QLatin1String(procedure), {}, QStringLiteral("Deg"), {}, 0, {});
    }
}

void FenetreDegust::Vide(QComboBox* liste)
{
    const QSignalBlocker bloque(liste);
    liste->clear();
}

void FenetreDegust::Remplit(QComboBox* liste, const std::function<void(ui::ListSink&)>& remplissage)
{
    // Qt makes the first item added to an empty combo box current and signals it. The blocker
    // keeps the handler from running on that, and lifts itself even when the filling throws.
    const QSignalBlocker bloque(liste);
    ui::ComboSink sink(liste);
    // The first entry added is not a choice.
    remplissage(sink);
    liste->setCurrentIndex(-1);
}

void FenetreDegust::VideVins()
{
    Vide(LCru);
    List1->clear();
    List2->clear();
}

// setCurrentIndex emits nothing when the index does not change, so an entry already current has
// its handler called directly. Otherwise the change of index triggers it through the connection,
// and the handler runs once either way.
void FenetreDegust::Choisit(QComboBox* liste, int index)
{
    if (liste->currentIndex() == index)
        m_handlers.value(liste)();
    else
        liste->setCurrentIndex(index);
}

void FenetreDegust::LPays_Click()
{
    if (LPays->currentIndex() < 0)
        return;
    // Emptied before the lookups, which may throw: after a failure no entry of the former country
    // is left to pick.
    for (QComboBox* l : {LTer, LCou, LApp, LMil})
        Vide(l);
    VideVins();
    gPays.PayLib = LPays->currentText();
    Pays_FindByLib(gPays);
    gTerroir.Pay_Id = gPays.Pay_Id;
    Remplit(LTer, [](ui::ListSink& l) { ListeTerPay2(l); });
    gPayId = gPays.Pay_Id;
    // The ids below the country still name the former wine, and queries such as ListeCatCruDeg
    // bind them, so they go back to zero.
    gTerId = gCatId = gAppId = gTitId = gCruId = gMilId = 0;
    Terroir_Clear();
    gDeg.DegMaj.efface();
    Init_Examens();
    Grille->MontreNuances(false);
    PaysChoisi();
    // Kept as the last step: the nested handler sets ids and fills lists that the resets above
    // would otherwise wipe. With one region holding one appellation, choosing the country goes
    // straight on to the wines.
    if (LTer->count() == 1)
        Choisit(LTer, 0);
}

void FenetreDegust::LTer_Click()
{
    if (LTer->currentIndex() < 0)
        return;
    for (QComboBox* l : {LCou, LApp, LMil})
        Vide(l);
    VideVins();
    gTerroir.TerLib = LTer->currentText();
    // Set again because LPays_Click calls Terroir_Clear after it has set this id.
    gTerroir.Pay_Id = gPays.Pay_Id;
    Terroir_FindByLibPay(gTerroir);
    Remplit(LApp, [](ui::ListSink& l) { ListeAppTer(l); });
    gTerId = gTerroir.Ter_Id;
    gCatId = gAppId = gTitId = gCruId = gMilId = 0;
    Init_Examens();
    Grille->MontreNuances(false);
    App_Clear();
    // The region's name alone can decide this; LApp_Click asks again once the appellation is
    // known.
    if (degust::RegionEffervescente(gTerroir.TerLib))
        Grille->Effervescence();
    gDeg.DegMaj.efface();
    if (LApp->count() == 1)
        Choisit(LApp, 0);
}

void FenetreDegust::LApp_Click()
{
    if (LApp->currentIndex() < 0)
        return;
    gTitId = gCruId = gCatId = gMilId = 0;
    for (QComboBox* l : {LCou, LMil})
        Vide(l);
    VideVins();
    Init_Examens();
    Grille->MontreNuances(false);
    gApp.AppLib = LApp->currentText().trimmed();
    gApp.Ter_Id = gTerroir.Ter_Id;
    App_FindByLibTer(gApp);
    {
        // The block ends before Choisit below, since a blocker still alive there would keep the
        // chosen wine's handler from running.
        const QSignalBlocker bloque(LCru);
        ui::ComboSink vins(LCru);
        ui::ListWidgetSink ids(List1), effs(List2);
        ListeCruApp(vins, ids, effs);
        // When ListeCruApp gives no wine, the wines come from the tasting sheets instead. The flag
        // is set anew for each appellation, and LCru_Click and Nuances_Couleur follow it to take
        // colours and vintages from the same source.
        m_vinsDesFiches = LCru->count() == 0;
        if (m_vinsDesFiches)
            ListeCruDeg(vins, ids, effs);
        LCru->setCurrentIndex(-1);
    }
    gAppId = gApp.App_Id;
    if (degust::AppEffervescente(gApp.AppLib, gTerroir.TerLib))
        Grille->Effervescence();
    if (LCru->count() == 1)
        Choisit(LCru, 0);
}

void FenetreDegust::LCru_Click()
{
    const int i = LCru->currentIndex();
    if (i < 0)
        return;
    // Only the lists below are emptied, not VideVins: the rows of List1 and List2 are needed next.
    Vide(LCou);
    Vide(LMil);
    // The wine is found by id, not by its text. Entry 2 of LCru takes row 2 of List1; a missing
    // row gives a null item, hence id 0 and no sparkling flag.
    const QListWidgetItem* id = List1->item(i);
    const QListWidgetItem* eff = List2->item(i);
    gCru.Cru_Id = id ? id->text().toInt() : 0;
    Cru_FindById(gCru);
    gCruId = gCru.Cru_Id;
    gCatId = gMilId = 0;
    Init_Examens();
    if (eff && eff->text() != u"0")
        Grille->Effervescence();
    Init_Examens();
    Grille->MontreNuances(false);
    // gCruId has to be set by now, as ListeCatCruDeg binds it.
    if (m_vinsDesFiches)
        Remplit(LCou, [](ui::ListSink& l) { ListeCatCruDeg(l); });
    else
        Remplit(LCou, [](ui::ListSink& l) { ListeCatCruCli2(l); });
    if (LCou->count() == 1)
        Choisit(LCou, 0);
}

void FenetreDegust::Nuances_Couleur()
{
    if (LCou->currentIndex() < 0)
        return;
    gCateg.CatLib = LCou->currentText();
    Categ_FindByLib(gCateg);
    // Set before the vintages are filled: ListeMilCruDeg binds it as its last criterion.
    gCatId = gCateg.Cat_Id;
    Vide(LMil);
    Init_Examens();
    Grille->Nuances(gCateg.CatLib.trimmed());
    if (m_vinsDesFiches)
        Remplit(LMil, [](ui::ListSink& l) { ListeMilCruDeg(l); });
    else
        Remplit(LMil, [](ui::ListSink& l) { ListeMilCruCli(l); });
    gDeg.DegMaj.efface();
    Mill_Clear();
    if (LMil->count() == 1)
        Choisit(LMil, 0);
}

// The end of the chain: the vintage completes the key by which the sheet is looked up.
void FenetreDegust::Lire_Degust()
{
    if (LMil->currentIndex() < 0)
        return;
    gMill.MilLib = LMil->currentText();
    Mill_FindByLib(gMill);
    gMilId = gMill.Mil_Id;
    // The sheet as stored now: one another user stored since the table was counted too.
    Deg_Open();
    Recompte(gEtatDeg);
    Deg_FindByKey(gDeg);
    // The former sheet's marks are cleared before the new ones are loaded; the other way round
    // would blank the sheet just read. FicheAffichee comes last because it counts on both gDeg and
    // the grid being filled.
    Init_Examens();
    Grille->ChargeMarques(gDeg);
    FicheAffichee();
}

void FenetreDegust::Imprim_Click()
{
    Impr_Degust(this);
}

void FenetreDegust::Fermer_Click()
{
    Unload();
}
