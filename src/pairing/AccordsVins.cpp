/*
 * Two groups of lists, one leading from country to vintage and one from dish type to dish, share
 * the tree LstV1. Choosing a vintage loads the wine's dishes into TabMets, choosing a dish loads
 * its wines into TabVins, and ModeLV1 tells which of the two the tree shows. Clicking a row drives
 * the lists of the other group, with ClicLV1 set so that their routines load data without
 * redrawing the tree. The choices live in shared records such as gCru and gMet, and m_consultation
 * switches between two behaviours of the same window.
 */
#include "pairing/AccordsVins.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "db/access/TypMet.h"
#include "pairing/Recette.h"
#include "platform/adodb/Recordset.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "db/access/Vin.h"

namespace {

// Title or article as the wine's labels show them: "." shows nothing.
QString SansPoint(const QString& t)
{
    const QString s = t.trimmed();
    return s == u"." ? QString() : s;
}

}  // namespace

AccordsVins::AccordsVins(const QString& nom, int hauteur, bool consultation, QWidget* parent)
    : FenetreAccord(nom, kLargeur, hauteur, parent), m_consultation(consultation)
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 9.75);
    auto label = [&](const char* n, int l, int t, int w, int h, Qt::Alignment a = Qt::AlignCenter) {
        auto* lab = ui::NouveauControle<QLabel>(this, n, l, t, w, h);
        lab->setFont(police);
        lab->setAlignment(a | Qt::AlignVCenter);
        return lab;
    };
    auto liste = [&](const char* n, int l, int t, int w, void (AccordsVins::*handler)()) {
        auto* c = ui::NouveauControle<QComboBox>(this, n, l, t, w, 360);
        c->setFont(police);
        const QString procedure = QLatin1String(n) + QStringLiteral("_Click");
        // The routine is kept by list, already wrapped in Protege, so that Choisit can run it when
        // Qt sends no signal. The name is copied into the closure because the local string ends
        // with this call.
        m_handlers.insert(c, [this, procedure, handler] {
            Protege(qPrintable(procedure), [this, handler] { (this->*handler)(); });
        });
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { m_handlers.value(c)(); });
        return c;
    };
    auto bouton = [&](const char* n, const char* texte, int l, int t, int w, int h, double taille) {
        auto* b = new QPushButton(QString::fromUtf8(texte), this);
        b->setObjectName(QString::fromUtf8(n));
        b->setFont(ui::Police(QStringLiteral("Tahoma"), taille));
        ui::SetGeometryTw(b, l, t, w, h);
        return b;
    };
    Label1 = label("Label1", 0, 30, 12000, 615);
    Label1->setFont(ui::Police(QStringLiteral("Tahoma"), 24, true, true));
    QPalette rouge = Label1->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(rouge);
    Label17 = label("Label17", 690, 660, 1605, 255);
    LPays = liste("LPays", 90, 990, 2715, &AccordsVins::LPays_Click);
    Label14 = label("Label14", 3360, 660, 1605, 285);
    LTer = liste("LTer", 3030, 990, 2715, &AccordsVins::LTer_Click);
    Label3 = label("Label3", 60, 1380, 3855, 225);
    LApp = liste("LApp", 90, 1680, 5655, &AccordsVins::LApp_Click);
    Label8 = label("Label8", 90, 2100, 2145, 225);
    Label10 = label("Label10", 150, 2430, 2025, 285);
    Label9 = label("Label9", 2970, 2100, 1485, 225);
    Label11 = label("Label11", 3300, 2430, 795, 285);
    for (QLabel* l : {Label10, Label11})
        l->setFrameShape(QFrame::Panel), l->setFrameShadow(QFrame::Sunken);
    Label4 = label("Label4", 600, 2910, 3885, 225);
    LCru = liste("LCru", 90, 3210, 5655, &AccordsVins::LCru_Click);
    Label2 = label("Label2", 0, 3660, 1110, 225, Qt::AlignRight);
    LCat = liste("LCat", 1170, 3600, 2175, &AccordsVins::LCat_Click);
    Label5 = label("Label5", 3360, 3660, 1035, 225, Qt::AlignRight);
    // Choosing a vintage is what lists the dishes, and choosing a dish (LMet below) is what lists
    // the wines; hence the two handlers not named after their lists.
    LMill = liste("LMill", 4470, 3600, 1275, &AccordsVins::ListeMetsVin);
    Label12 = label("Label12", 2400, 4005, 1830, 225, Qt::AlignRight);
    Label13 = label("Label13", 4290, 3990, 660, 255, Qt::AlignRight);
    Label13->setFrameShape(QFrame::Box);
    Label6 = label("Label6", 6810, 1020, 1995, 225, Qt::AlignRight);
    LTMt = liste("LTMt", 8850, 960, 3135, &AccordsVins::LTMt_Click);
    Label7 = label("Label7", 6510, 1380, 5145, 225);
    LMet = liste("LMet", 6420, 1680, 5565, &AccordsVins::ListeVinsMet);
    Recette = bouton("Recette", "Voir la re&cette", 6420, 2100, 1695, 345, 9.75);
    LMetsVin = bouton("LMetsVin", "&Liste des mets pour le vin sélectionné", 8160, 2100, 3825, 345, 9.75);
    LstV1 = new QTreeWidget(this);
    LstV1->setObjectName(QStringLiteral("LstV1"));
    LstV1->setRootIsDecorated(false);
    LstV1->setColumnCount(0);
    LstV1->setFont(police);
    ui::SetGeometryTw(LstV1, 5850, 2580, 6135, 2985);
    LVinsMet = bouton("LVinsMet", "Liste des vins pour le met sélectionné", 90, 4350, 5655, 345, 9.75);
    Reinit = bouton("Reinit", "&Réinit", 90, 4740, 1605, 345, 9.75);
    Fermer = bouton("Fermer", "&Fermer", 4150, 5130, 1605, 465, 11.25);
    FormName = label("FormName", 4740, 4800, 975, 255);
    FormName->setText(nom);
    FormName->hide();
    setBoutonAnnuler(Fermer);
    if (!m_consultation)
        TailleParDoubleClic({Label1});

    const struct {
        QPushButton* b;
        const char* procedure;
        void (AccordsVins::*handler)();
    } boutons[] = {{LMetsVin, "LMetsVin_Click", &AccordsVins::LMetsVin_Click},
                   {LVinsMet, "LVinsMet_Click", &AccordsVins::LVinsMet_Click},
                   {Reinit, "Reinit_Click", &AccordsVins::Reinit_Click},
                   {Recette, "Recette_Click", &AccordsVins::Recette_Click}};
    for (const auto& b : boutons) {
        // Copied out of the table for the closure: the array is local to the constructor and gone
        // by the time a button is clicked.
        const char* procedure = b.procedure;
        auto handler = b.handler;
        connect(b.b, &QPushButton::clicked, this,
                [this, procedure, handler] { Protege(procedure, [this, handler] { (this->*handler)(); }); });
    }
    connect(LstV1, &QTreeWidget::itemClicked, this,
            [this] { Protege("LstV1_Click", [this] { LstV1_Click(); }); });
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
}

QString AccordsVins::Cle(const char* numero) const
{
    // The window's name starts the key, so windows built on this class under different names read
    // their own texts: the name followed by "0058lab", for instance.
    return Lire_Lang(nom() + QLatin1String(numero));
}

void AccordsVins::Protege(const char* procedure, const std::function<void()>& f)
{
    // An error ends the routine at the point it reached and is reported under the name given. What
    // was already written to the shared records and lists stays as it is.
    try {
        f();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, nom(), QLatin1String(procedure), {}, QStringLiteral("CruMet"), {}, 0, {});
    }
}

void AccordsVins::ChargeAccords(std::initializer_list<QWidget*> propres)
{
    Titre();
    const QString deuxPoints = DeuxPoints();
    Label2->setText(Cle("0058lab") + deuxPoints);
    Label3->setText(Cle("0060lab"));
    Label4->setText(Cle("0064lab"));
    Label5->setText(Cle("0070lab") + (m_consultation ? deuxPoints : QString()));
    Label8->setText(Cle("0062lab"));
    Label9->setText(Cle("0066lab"));
    Label12->setText(Cle("0072lab") + (m_consultation ? deuxPoints : QString()));
    Label14->setText(Cle("0786lab"));
    // The one caption whose key is fixed instead of being built from the window's name.
    Label17->setText(Lire_Lang(QStringLiteral("FAMV041992lab")));
    Label6->setText(Cle("1408lab"));
    Label7->setText(Cle("1410lab") + (m_consultation ? QString() : deuxPoints));
    Label1->setText(Cle(m_consultation ? "1592tit" : "1466tit"));
    Recette->setText(Cle("1468btn"));
    LVinsMet->setText(Cle("1472btn"));
    LMetsVin->setText(Cle("1474btn"));
    Reinit->setText(Cle("0256btn"));
    Fermer->setText(Cle("0090btn"));
    if (gInfoBulles) {
        const struct {
            QWidget* w;
            const char* cle;
        } tips[] = {{Fermer, "0906tip"}, {LTMt, "1402tip"},    {LPays, "0502tip"},    {LTer, "0920tip"},
                    {LCat, "0154tip"},   {LApp, "0156tip"},    {LCru, "0816tip"},     {LMill, "0894tip"},
                    {LMet, "1492tip"},   {Recette, "1494tip"}, {LVinsMet, "1496tip"}, {LMetsVin, "1498tip"},
                    {Reinit, "1500tip"}, {LstV1, "1506tip"}};
        for (const auto& t : tips)
            t.w->setToolTip(Cle(t.cle));
    }
    Reinit->setEnabled(false);
    FormName->setVisible(gModeDev);
    std::vector<QWidget*> controles{Label1, Label2,  Label3,   Label4,   Label5,  Label6,  Label7,  Label8,
                                    Label9, Label10, Label11,  Label12,  Label13, Label14, Label17, FormName,
                                    LPays,  LTer,    LCat,     LApp,     LCru,    LMill,   LstV1,   LTMt,
                                    LMet,   Recette, LMetsVin, LVinsMet, Reinit};
    // The caller's own controls go in before Fermer, which stays last in the list.
    controles.insert(controles.end(), propres.begin(), propres.end());
    controles.push_back(Fermer);
    Geometrie(controles);
    for (QPushButton* b : {Recette, LMetsVin, LVinsMet})
        b->setEnabled(false);
    Protege("Form_Load", [this] {
        {
            // Both lists are filled and set back to no choice without running their clicks. The
            // blockers end with this block, so the choice of a single country below does run
            // LPays_Click and, through it, the levels under it.
            const QSignalBlocker b1(LPays), b2(LTMt);
            ui::ComboSink pays(LPays), types(LTMt);
            ListePay(pays);
            if (m_consultation)
                ListeTMtCli(types);
            else
                ListeTMt(types);
            LPays->setCurrentIndex(-1);
            LTMt->setCurrentIndex(-1);
        }
        if (m_consultation && LPays->count() == 1)
            Choisit(LPays, 0);
    });
}

void AccordsVins::Choisit(QComboBox* liste, int index)
{
    // Choosing the current entry again must still run its routine: a row click in the tree may
    // land on the country already shown, and the lists under it have to be refilled all the same.
    if (liste->currentIndex() == index)
        m_handlers.value(liste)();
    else
        liste->setCurrentIndex(index);
}

bool AccordsVins::ChoisitTexte(QComboBox* l, const QString& texte)
{
    // Both sides are trimmed and the first equal entry wins. Without a match the list keeps its
    // choice, and the false result lets LstV1_Click stop going down the levels.
    for (int i = 0; i < l->count(); ++i)
        if (l->itemText(i).trimmed() == texte.trimmed()) {
            Choisit(l, i);
            return true;
        }
    return false;
}

void AccordsVins::Vide(QComboBox* l)
{
    // Clearing moves the index to -1; blocked, so that emptying a list does not run its click.
    const QSignalBlocker b(l);
    l->clear();
}

namespace {
void Remplit(QComboBox* l, const std::function<void(ui::ListSink&)>& f)
{
    const QSignalBlocker b(l);
    l->clear();
    ui::ComboSink s(l);
    f(s);
    // The first entry added became current by itself; this leaves the choice to the user or to
    // Choisit.
    l->setCurrentIndex(-1);
}
}  // namespace

// ---- the wine --------------------------------------------------------------

void AccordsVins::LPays_Click()
{
    if (LPays->currentIndex() < 0)
        return;
    // Each of these lists depends on the country, directly or through another list, so none may
    // keep entries of the former one.
    for (QComboBox* l : {LTer, LCat, LApp, LCru, LMill})
        Vide(l);
    gPays.PayLib = LPays->currentText();
    Pays_FindByLib(gPays);
    // Set before the fill: ListeTerPay2 receives only the sink and has to find the country in the
    // shared records.
    gTerroir.Pay_Id = gPays.Pay_Id;
    Remplit(LTer, [](ui::ListSink& l) { ListeTerPay2(l); });
    gPayId = gPays.Pay_Id;
    gTerId = gCatId = gAppId = gCruId = gMilId = 0;
    Reinit->setEnabled(true);
    // Consultation goes down by itself through levels that hold one entry; otherwise the user
    // chooses each region.
    if (m_consultation && LTer->count() == 1)
        Choisit(LTer, 0);
    EtatBoutons();
}

void AccordsVins::LTer_Click()
{
    if (LTer->currentIndex() < 0)
        return;
    for (QComboBox* l : {LCat, LApp, LCru, LMill})
        Vide(l);
    gTerroir.TerLib = LTer->currentText();
    gTerroir.Pay_Id = gPays.Pay_Id;
    Terroir_FindByLibPay(gTerroir);
    Remplit(LApp, [](ui::ListSink& l) { ListeAppTer(l); });
    gTerId = gTerroir.Ter_Id;
    // The ids below the region are reset together with their lists, so that no later search
    // combines them with the new region.
    gCatId = gAppId = gCruId = gMilId = 0;
    if (m_consultation && LApp->count() == 1)
        Choisit(LApp, 0);
    EtatBoutons();
}

void AccordsVins::LApp_Click()
{
    // A blank appellation (a wine imported without one) is chosen like any other.
    if (LApp->currentIndex() < 0)
        return;
    gApp.AppLib = LApp->currentText();
    gApp.Ter_Id = gTerId;
    App_FindByLibTer(gApp);
    gAppId = gApp.App_Id;
    // The two modes take their wines from different fillers, and only consultation chooses a
    // single wine by itself.
    if (m_consultation) {
        Remplit(LCru, [](ui::ListSink& l) { ListeCruAppCli3(l); });
        if (LCru->count() == 1)
            Choisit(LCru, 0);
    } else {
        Remplit(LCru, [](ui::ListSink& l) { ListeCruAppTer(l); });
    }
    EtatBoutons();
}

void AccordsVins::LCru_Click()
{
    if (LCru->currentIndex() < 0)
        return;
    gCru.CruLib = LCru->currentText();
    // The name is looked up within the appellation, so LApp_Click must have loaded gApp first.
    gCru.App_Id = gApp.App_Id;
    Cru_FindByLibApp(gCru);
    gCruId = gCru.Cru_Id;
    Vin_ChargeDuCru(gCru, VinArt | VinTitre);
    Label11->setText(SansPoint(gArt.ArtLib));
    Label10->setText(SansPoint(gTitre.TitLib));
    gTitId = gCru.Tit_Id;
    Remplit(LCat, [](ui::ListSink& l) { ListeCatCruCli2(l); });
    // The extra entry goes in at position 0 after the vintages. MillesimeChoisi, ListeMetsVin and
    // LstV1_Click all take index 0 to mean that no vintage is named, so nothing may be placed
    // before it.
    Remplit(LMill, [this](ui::ListSink& l) {
        ListeMilCruCli(l);
        LMill->insertItem(0, Cle("1476lst"));
    });
    // Unlike the levels above, a single colour is chosen in both modes.
    if (LCat->count() == 1)
        Choisit(LCat, 0);
    EtatBoutons();
}

void AccordsVins::LCat_Click()
{
    if (LCat->currentIndex() < 0)
        return;
    gCateg.CatLib = LCat->currentText();
    Categ_FindByLib(gCateg);
    gCatId = gCateg.Cat_Id;
    // Outside consultation, this also empties the two boxes LCru_Click has just filled when it
    // chooses a single colour. LstV1_Click therefore writes them again after its choices.
    if (!m_consultation) {
        Label10->clear();
        Label11->clear();
    }
    EtatBoutons();
}

int32_t AccordsVins::MillesimeChoisi() const
{
    // Covers both no choice (-1) and the first entry (0). The 0 returned makes QuantiteStock count
    // every vintage.
    if (LMill->currentIndex() <= 0)
        return 0;
    // A local record, so that counting the stock leaves gMill alone.
    Rec_Mill m;
    m.MilLib = LMill->currentText().left(4);
    Mill_FindByLib(m);
    return m.Mil_Id;
}

void AccordsVins::AffQteStock()
{
    Label13->setText(QString::number(QuantiteStock(gCru.Cru_Id, gClient.Cli_Id, MillesimeChoisi())));
}

void AccordsVins::AccordCourant(int32_t cmtId)
{
    // An id of 0 is no pairing: gCruMet then keeps the one it had.
    if (cmtId == 0)
        return;
    gCruMet.CMt_Id = cmtId;
    CruMet_FindById(gCruMet);
}

void AccordsVins::ListeMetsVin()
{
    if (LMill->currentIndex() < 0)
        return;
    // The first entry names no vintage.
    if (LMill->currentIndex() == 0) {
        Mill_Clear();
    } else {
        gMill.MilLib = LMill->currentText().left(4);
        Mill_FindByLib(gMill);
    }
    AffQteStock();
    // With vintage id 0 the last argument matters: consultation gets each dish once over all
    // vintages, the other mode only the pairings stored under vintage id 1.
    TabMets = MetsDuVin(gCru.Cru_Id, gClient.Cli_Id, gMill.Mil_Id, m_consultation);
    if (!TabMets.empty())
        AccordCourant(TabMets.front().CMt_Id);
    if (m_consultation)
        LMetsVin->setEnabled(!TabMets.empty());
    // Held false while the rows are rebuilt. LstV1_Click below can reach ListeVinsMet, whose call
    // to ActiverBoutonsListe then enables neither button, and the final state is set once both
    // tables are loaded.
    MetsCharges = false;
    // When a row click chose the vintage, the tree is left alone: only TabMets and the current
    // pairing are renewed.
    if (!ClicLV1) {
        ImpLV1Mets();
        RemplirLV1Mets();
        if (m_consultation && !TabMets.empty()) {
            // The window follows the first dish of the wine.
            LstV1_Click();
            LMetsVin_Click();
        }
    }
    MetsCharges = true;
    ActiverBoutonsListe();
    EtatBoutons();
}

// ---- the dish --------------------------------------------------------------

void AccordsVins::LTMt_Click()
{
    if (LTMt->currentIndex() < 0)
        return;
    Reinit->setEnabled(true);
    gTypMet.TMtLib = LTMt->currentText();
    TypMet_FindByLib(gTypMet);
    // The type must be in gMet before the fill, since ListeMetTMt receives only the sink.
    gMet.TMt_Id = gTypMet.TMt_Id;
    Remplit(LMet, [](ui::ListSink& l) { ListeMetTMt(l); });
    if (m_consultation && LMet->count() == 1)
        Choisit(LMet, 0);
    EtatBoutons();
}

void AccordsVins::ListeVinsMet()
{
    if (LMet->currentIndex() < 0)
        return;
    gMet.MetLib = LMet->currentText();
    Met_FindByLib(gMet);
    // The recipe can be opened only when the dish was found and its MetRec field holds something.
    // The order of the tests matters: the field is not read when the find has failed.
    Recette->setEnabled(gEtatMet.Fin == 0 && gEtatMet.Rs->Fields(QStringLiteral("MetRec")).ActualSize() > 0);
    // The tree is emptied even during a row click, which destroys the clicked row. LstV1_Click
    // must not read its row after choosing the dish, and draws the dishes again itself.
    LstV1->clear();
    LstV1->setColumnCount(0);
    TabVins = VinsDuMet(gMet.Met_Id, gClient.Cli_Id);
    if (!TabVins.empty())
        AccordCourant(TabVins.front().CMt_Id);
    if (m_consultation)
        LVinsMet->setEnabled(!TabVins.empty());
    if (!ClicLV1) {
        ImpLV1Vins();
        RemplirLV1Vins();
    }
    VinsCharges = true;
    ActiverBoutonsListe();
    EtatBoutons();
}

// ---- the list --------------------------------------------------------------

std::vector<int> AccordsVins::LargeursColonnes(int mode, int largeur)
{
    // Mode 1 is the dishes. For a width of 6135 twips the first column gets 6135 / 3 - 120 = 1925
    // and the second 6135 - 1925 - 360 = 3850. The 0 marks the id column.
    if (mode == 1) {
        const int premiere = largeur / 3 - 120;
        return {premiere, largeur - premiere - 360, 0};
    }
    // Four columns share 16, 20, 54 and 10 hundredths of the width less 240. For 6135 the division
    // gives 58, so they get 928, 1160, 3132 and 580, together 5800.
    const int v = (largeur - 240) / 100;
    return {v * 16, v * 20, v * 54, v * 10, 0};
}

void AccordsVins::Colonnes(const QStringList& titres)
{
    LstV1->clear();
    QFont f = LstV1->font();
    f.setBold(false);
    LstV1->setFont(f);
    LstV1->setColumnCount(int(titres.size()));
    LstV1->setHeaderLabels(titres);
    // The number of titles tells the mode: three for the dishes, five for the wines. Adding a
    // column to either view means changing this test and LargeursColonnes with it.
    const std::vector<int> l =
        LargeursColonnes(int(titres.size()) == 3 ? 1 : 2, int(vb::pxToTwips(LstV1->width())));
    for (int i = 0; i < int(l.size()); ++i) {
        LstV1->header()->resizeSection(i, vb::twipsToPx(l[size_t(i)]));
        // A width of 0 hides the column, but its text can still be read: the ids that LstV1_Click
        // follows are kept there.
        LstV1->setColumnHidden(i, l[size_t(i)] == 0);
    }
}

void AccordsVins::ImpLV1Mets()
{
    // The order must match the texts RemplirLV1Mets puts in a row; column 2 is read back as the
    // dish id.
    Colonnes({Cle("1412tit"), Cle("1410tit"), QStringLiteral("Id")});
    ModeLV1 = 1;
}

void AccordsVins::ImpLV1Vins()
{
    // Here the id is in column 4 and belongs to the wine, not to the pairing; RemplirLV1Vins fills
    // the columns in this order.
    Colonnes({Cle("0058tit"), Cle("0060tit"), Cle("0064tit"), Cle("0886tit"), QStringLiteral("Id")});
    ModeLV1 = 2;
}

void AccordsVins::RemplirLV1Mets()
{
    // The two leading spaces are for display only, so code reading column 0 back has to trim it.
    for (const Rec_LigneMet& r : TabMets)
        new QTreeWidgetItem(LstV1, {QStringLiteral("  ") + r.TMtLib, r.MetLib, r.Met_Id});
    const bool metChoisi = LMet->currentIndex() >= 0;
    Surligne([metChoisi](const QTreeWidgetItem& l) { return metChoisi && l.text(2).toInt() == gMet.Met_Id; });
}

void AccordsVins::RemplirLV1Vins()
{
    // Taken by reference: a vintage emptied here stays empty in TabVins for later redraws.
    for (Rec_LigneVin& r : TabVins) {
        // The pairings window shows no vintage for a wine without one.
        if (!m_consultation && r.MilLib.trimmed() == u".")
            r.MilLib.clear();
        new QTreeWidgetItem(LstV1, {QStringLiteral("  ") + r.CatLib, r.AppLib, r.LibVin, r.MilLib, r.Cru_Id});
    }
    const bool vinChoisi =
        LCru->currentIndex() >= 0 && LCat->currentIndex() >= 0 && LMill->currentIndex() >= 0;
    // Empty when the first entry is chosen, since it names no vintage.
    const QString mil = LMill->currentIndex() > 0 ? LMill->currentText().left(4).trimmed() : QString();
    // All four parts must agree, because the same wine can be paired in several colours and
    // vintages. A vintage of "." counts as empty: such a row matches the first entry of LMill,
    // while a row "2015" needs "2015" chosen.
    Surligne([vinChoisi, &mil](const QTreeWidgetItem& l) {
        const QString m = l.text(3).trimmed();
        return vinChoisi && l.text(4).toInt() == gCru.Cru_Id &&
               l.text(0).trimmed() == gCateg.CatLib.trimmed() && (m == u"." ? QString() : m) == mil;
    });
}

void AccordsVins::Surligne(const std::function<bool(const QTreeWidgetItem&)>& choisie)
{
    if (LstV1->topLevelItemCount() == 0)
        return;
    // The pairing chosen in the lists, else the first row: the row highlighted
    // is the pairing a delete removes.
    QTreeWidgetItem* ligne = LstV1->topLevelItem(0);
    for (int i = 0; i < LstV1->topLevelItemCount(); ++i)
        if (choisie(*LstV1->topLevelItem(i))) {
            ligne = LstV1->topLevelItem(i);
            break;
        }
    // Setting the current row does not emit itemClicked, so highlighting does not run LstV1_Click.
    LstV1->setCurrentItem(ligne);
}

void AccordsVins::ActiverBoutonsListe()
{
    // Both are turned off first, then the view not on display is offered: with dishes shown, the
    // button for the wines. Nothing is offered until a wine and a dish have both been loaded.
    LMetsVin->setEnabled(false);
    LVinsMet->setEnabled(false);
    if (MetsCharges && VinsCharges) {
        if (ModeLV1 == 1)
            LVinsMet->setEnabled(true);
        else if (ModeLV1 == 2)
            LMetsVin->setEnabled(true);
    }
}

void AccordsVins::LMetsVin_Click()
{
    ImpLV1Mets();
    RemplirLV1Mets();
    LMetsVin->setEnabled(false);
    // Outside consultation, without a dish type there is no list of wines to switch to, so
    // LVinsMet is left as it was.
    if (!m_consultation && LTMt->currentIndex() < 0)
        return;
    LVinsMet->setEnabled(true);
    EtatBoutons();
}

void AccordsVins::LVinsMet_Click()
{
    ImpLV1Vins();
    RemplirLV1Vins();
    LVinsMet->setEnabled(false);
    LMetsVin->setEnabled(true);
    EtatBoutons();
}

void AccordsVins::LstV1_Click()
{
    const QTreeWidgetItem* ligne = LstV1->currentItem();
    // From here on, ListeMetsVin and ListeVinsMet load their tables without drawing them; the tree
    // is redrawn by the calls made in this routine.
    ClicLV1 = true;
    if (ModeLV1 == 1) {
        if (!TabMets.empty() && ligne) {
            try {
                gMet.Met_Id = ligne->text(2).toInt();
                Met_FindById(gMet);
                gTypMet.TMt_Id = gMet.TMt_Id;
                TypMet_FindById(gTypMet);
                // The type goes first, as its click fills the list in which the dish is then
                // looked for.
                ChoisitTexte(LTMt, gTypMet.TMtLib);
                {
                    // Emptied without a click, so that a dish absent from the list leaves no
                    // choice instead of the former dish.
                    const QSignalBlocker b(LMet);
                    LMet->setCurrentIndex(-1);
                }
                ChoisitTexte(LMet, gMet.MetLib);
            } catch (const std::exception&) {
                // A dish that cannot be followed leaves the choices as far as they got.
            }
        }
        // Choosing the dish has emptied the tree, so the wine's dishes are drawn again, with the
        // chosen one highlighted.
        if (!m_consultation || !TabMets.empty())
            LMetsVin_Click();
    } else if (ModeLV1 == 2 && !TabVins.empty() && ligne) {
        // The row's texts and id are taken before the choices below and before LVinsMet_Click,
        // which rebuilds the tree and destroys the row.
        gMill.MilLib = ligne->text(3).trimmed();
        gCateg.CatLib = ligne->text(0).trimmed();
        // The wine alone: its appellation, region and country are the rows'.
        CleVin vin;
        vin.Cru_Id = ligne->text(4).toInt();
        Vin_Charge(vin, VinPays | VinTerroir | VinApp | VinNom | VinAppDuCru | VinTerroirDeLApp | VinPaysDuTerroir);
        Categ_FindByLib(gCateg);
        Mill_FindByLib(gMill);
        // The choices below run the click routines, which overwrite these shared records one after
        // another. The copies keep the target fixed until the last level.
        const Rec_Pays pays = gPays;
        const Rec_Terroir terroir = gTerroir;
        const Rec_App app = gApp;
        const Rec_Cru cru = gCru;
        const Rec_Categ categ = gCateg;
        const Rec_Mill mill = gMill;
        const Rec_Titre titre = gTitre;
        const Rec_Art art = gArt;
        // Each choice fills the list the next one searches, so the order cannot change. The chain
        // stops at the first name not found, and the colour is tried only once the wine is chosen.
        if (ChoisitTexte(LPays, pays.PayLib) && ChoisitTexte(LTer, terroir.TerLib) &&
            ChoisitTexte(LApp, app.AppLib) && ChoisitTexte(LCru, cru.CruLib))
            ChoisitTexte(LCat, categ.CatLib);
        {
            // Cleared first, so that a vintage the list does not hold leaves it without a choice.
            const QSignalBlocker b(LMill);
            LMill->setCurrentIndex(-1);
        }
        if (LMill->count() > 0) {
            // A vintage without a record takes the first entry, the one that names none.
            if (mill.Mil_Id == 0)
                Choisit(LMill, 0);
            else
                ChoisitTexte(LMill, mill.MilLib);
        }
        // Written from the copies, since the colour's click may have emptied the two boxes.
        Label10->setText(SansPoint(titre.TitLib));
        Label11->setText(SansPoint(art.ArtLib));
        // Drawn again so that the highlight follows the pairing now chosen in the lists.
        if (!m_consultation)
            LVinsMet_Click();
    }
    ClicLV1 = false;
    EtatBoutons();
}

void AccordsVins::Reinit_Click()
{
    {
        // The countries and, below, the dish types keep their entries and lose only the choice.
        // The other lists depend on those choices and are emptied. With signals blocked, no click
        // routine runs during the reset.
        const QSignalBlocker b(LPays);
        LPays->setCurrentIndex(-1);
    }
    for (QComboBox* l : {LTer, LCat, LApp})
        Vide(l);
    for (QLabel* l : {Label10, Label11, Label13})
        l->clear();
    Vide(LCru);
    Vide(LMill);
    {
        const QSignalBlocker b(LTMt);
        LTMt->setCurrentIndex(-1);
    }
    Vide(LMet);
    for (QPushButton* b : {Recette, LMetsVin, LVinsMet, Reinit})
        b->setEnabled(false);
    LstV1->clear();
    LstV1->setColumnCount(0);
    // Both flags go down together, so the buttons that switch the view stay off until a wine and a
    // dish have been loaded again.
    MetsCharges = VinsCharges = false;
    ReinitPropre();
}

void AccordsVins::Recette_Click()
{
    Ouvrir_FAMV05(this);
    if (!m_consultation)
        LstV1->setFocus();
}
