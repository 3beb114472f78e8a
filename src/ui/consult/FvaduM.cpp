/*
 * Presents one stock line as a sheet: wine names, quantity, drinking window, dated movements with
 * running balance, label picture and editable notes. Charger_VinCourant turns gSolId, or the
 * selection ids when it is 0, into the current records and the notes key; Charger_Fiche then fills
 * the controls from those records, so it has to run second. The movements stay in m_detail, which
 * lets a resize redraw the list without reading them again. When a change notice arrives, Relire
 * repeats both steps for the line on show and puts unsaved notes back.
 */
#include "racks/layout/Rangement.h"
#include "ui/consult/FvaduM.h"

#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "app/EcritureReprise.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/AvisChangements.h"
#include "app/MiseEnPage.h"
#include "app/OuvreFenetres.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/ClaVin.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Etiquet.h"
#include "db/access/ListesMvt.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "db/access/Vin.h"

using ui::SetGeometryTw;

namespace {
QString texteFvaduM(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}
constexpr int kAideFvaduM = 1100;
}  // namespace

// Gives the container word for a number of bottles. Above one, Pluriel() does the work. For one,
// zero or less, Italian and Catalan labels with a plural ending are turned to the singular:
// Italian "Bottiglie" becomes "Bottiglia", Catalan "ampolles" becomes "ampolla". The new vowel
// takes the case of the last letter, so "BOTTIGLIE" gives "BOTTIGLIA". Other words, and an empty
// label, come back trimmed only.
QString consult::MotContenant(const QString& libelle, long long bouteilles)
{
    const QString l = libelle.trimmed();
    if (bouteilles > 1)
        return Pluriel(l);
    if (gLangue == QLatin1String("Italian")) {
        if (l.endsWith(u'i', Qt::CaseInsensitive))
            return l.chopped(1) + (l.back().isUpper() ? u'O' : u'o');
        if (l.endsWith(u'e', Qt::CaseInsensitive))
            return l.chopped(1) + (l.back().isUpper() ? u'A' : u'a');
    } else if (gLangue == QLatin1String("Catalan") && l.endsWith(QLatin1String("es"), Qt::CaseInsensitive))
        return l.chopped(2) + (l.back().isUpper() ? u'A' : u'a');
    return l;
}

FvaduM::FvaduM(QWidget* parent) : FormBase(QStringLiteral("FvaduM"), QStringLiteral("M"), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    setHelpContextID(kAideFvaduM);
    auto etiquette = [this](QLabel*& l, const char* n, int g, int t, int w, int h) {
        l = ui::NouveauControle<QLabel>(this, n, g, t, w, h);
    };
    etiquette(Titre1, "Titre1", 60, 60, 4000, 560);
    Titre1->setFont(ui::Police(QStringLiteral("Tahoma"), 20.25, true, true));
    Titre1->setStyleSheet(QStringLiteral("color: red;"));
    etiquette(Titre2, "Titre2", 4200, 60, 5900, 360);
    Titre2->setFont(ui::Police(QStringLiteral("Tahoma"), 12, true));
    etiquette(Titre3, "Titre3", 4200, 450, 5900, 300);
    etiquette(Label5, "Label5", 60, 900, 1500, 285);
    etiquette(Label6, "Label6", 1620, 900, 3000, 285);
    etiquette(Label1, "Label1", 60, 1230, 1500, 285);
    etiquette(Label3, "Label3", 1620, 1230, 3000, 285);
    etiquette(Label2, "Label2", 60, 1560, 1500, 285);
    etiquette(Label4, "Label4", 1620, 1560, 3600, 285);
    for (QLabel* l : {Label5, Label1, Label2})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    etiquette(Solde, "Solde", 60, 1950, 9900, 285);
    Solde->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, true));
    etiquette(Comment, "Comment", 60, 2280, 9900, 285);
    etiquette(Empl, "Empl", 60, 2610, 9900, 285);
    etiquette(Label7, "Label7", 60, 2940, 9900, 285);
    etiquette(Im1, "Im1", 10200, 60, 3600, 3300);
    // The pixmap is stretched to the label, so the proportions of the picture depend on the
    // geometry Charger_Etiquette gives it.
    Im1->setScaledContents(true);
    // A QLabel has no click signal; eventFilter picks up the mouse events.
    Im1->installEventFilter(this);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    SetGeometryTw(ListView1, 60, 3420, 13740, 3450);
    etiquette(Notes, "Notes", 60, 6960, 3000, 255);
    Txt = new QPlainTextEdit(this);
    Txt->setObjectName(QStringLiteral("Txt"));
    Txt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetGeometryTw(Txt, 60, 7230, 9600, 1650);
    auto bouton = [this](QPushButton*& b, const char* n, int g, int t) {
        b = ui::NouveauControle<QPushButton>(this, n, g, t, 1950, 420);
        b->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    };
    bouton(Enre, "Enre", 9780, 7230);
    bouton(PlVad, "PlVad", 11850, 7230);
    bouton(Imprimer, "Imprimer", 9780, 7740);
    bouton(Imprimante, "Imprimante", 11850, 7740);
    bouton(Abandon, "Abandon", 11850, 8250);
    etiquette(FormName, "FormName", 60, 8950, 900, 225);
    FormName->setText(QStringLiteral("FvaduM"));
    FormName->hide();
    // Stays hidden: PlVad_Click uses it only as the list that receives the rows of a rack before
    // its plan opens.
    LC = new QListWidget(this);
    LC->setObjectName(QStringLiteral("LC"));
    LC->hide();
    TailleParDoubleClic({Titre1});
    connect(Txt, &QPlainTextEdit::textChanged, this, &FvaduM::Txt_Change);
    connect(Enre, &QPushButton::clicked, this, &FvaduM::Enre_Click);
    connect(PlVad, &QPushButton::clicked, this, &FvaduM::PlVad_Click);
    connect(Imprimer, &QPushButton::clicked, this, &FvaduM::Imprimer_Fiche);
    connect(Imprimante, &QPushButton::clicked, this, &FvaduM::Imprimante_Click);
    // Emptying the box only runs Txt_Change; the stored notes are not written on this path.
    connect(Abandon, &QPushButton::clicked, this, [this] {
        Txt->clear();
        Unload();
    });
    setBoutonAnnuler(Abandon);
}

void FvaduM::Form_Load()
{
    Intitule(this, NomFenetre(nom()), Client_Noms() + QStringLiteral("   ") + gDeviseCli.DevCod.str());
    // Comes before the Enre caption, which depends on whether the wine already has notes.
    Charger_VinCourant();
    Enre->setText(texteFvaduM(Txt->toPlainText().trimmed().isEmpty() ? "FvaduM0088btn" : "FvaduM0330btn"));
    Titre1->setText(texteFvaduM("FvaduM0542tit"));
    Label1->setText(texteFvaduM("FvaduM0786lab") + DeuxPoints());
    Label2->setText(texteFvaduM("FvaduM0788lab") + DeuxPoints());
    Label5->setText(texteFvaduM("FvaduM1992lab") + DeuxPoints());
    Imprimer->setText(texteFvaduM("FvaduM0544btn"));
    Abandon->setText(texteFvaduM("FvaduM0090btn"));
    Imprimante->setText(texteFvaduM("FvaduM0496btn"));
    Notes->setText(texteFvaduM("FvaduM0408lab"));
    PlVad->setText(texteFvaduM("FvaduM1314btn"));
    // Charger_Fiche may still turn it off when no rack holds the line, but does not turn it on.
    PlVad->setEnabled(gPlan && OuvreurExiste(QStringLiteral("FvaduZ1")));
    Enre->setVisible(true);
    Enre->setEnabled(false);
    Txt->setReadOnly(!EcritureCave());
    if (gInfoBulles) {
        Im1->setToolTip(texteFvaduM("FvaduM1068tip"));
        Txt->setToolTip(texteFvaduM("FvaduM1014tip"));
        Enre->setToolTip(texteFvaduM("FvaduM0914tip"));
        Imprimer->setToolTip(texteFvaduM("FvaduM1058tip"));
        Imprimante->setToolTip(texteFvaduM("FvaduM1060tip"));
        Abandon->setToolTip(texteFvaduM("FvaduM0906tip"));
        PlVad->setToolTip(texteFvaduM("FvaduM1596tip"));
    }
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    // The window's name is shown in development mode only.
    FormName->setVisible(gModeDev);
    // The captions are widened before m_ControlPos takes the controls in.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label5})
        ElargitSelonTexte(w);
    m_ControlPos.Init(this);
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != LC)
            m_ControlPos.AddProp(w);
    Redimensionnable(kLargeur, kHauteur);
    setWindowState(Qt::WindowNoState);
    // The place is restored before the sheet is filled, because column widths and picture height
    // are worked out from the actual size. A resize fired here draws nothing, m_chargee being
    // still false.
    ChargeGeometrie(kHauteur, kLargeur);
    Charger_Fiche();
    // One watcher per window: a second load finds the child already there and does not add
    // another, which would run Relire twice for each change.
    if (!findChild<AvisChangements*>())
        new AvisChangements(this,
                            QStringLiteral("Solde Entree Sortie Cmnt Pays Terroir App Cru Categ Mill Cont Titre Art "
                                           "Rng RDt Classement ClaVin Etiquet")
                                .split(u' '),
                            [this] { Relire(); });
}

// Reads the sheet again after a change elsewhere, without losing notes being typed and without
// disturbing the gSolId that other windows share.
void FvaduM::Relire()
{
    // Text and button state are taken first, since Charger_VinCourant empties the box. An enabled
    // Enre is the mark of unsaved notes.
    const QString tape = Txt->toPlainText();
    const bool nonEnregistre = Enre->isEnabled();
    // The line on show, whatever the windows beneath handed over since.
    const int32_t appelant = gSolId;
    if (m_solLu != 0)
        gSolId = m_solLu;
    Charger_VinCourant();
    Charger_Fiche();
    // Given back as found, for the window that set it.
    gSolId = appelant;
    if (nonEnregistre) {
        Txt->setPlainText(tape);
        // Compares the typed text with the gComLib just read: if the stored notes have become the
        // same, Enre is disabled.
        Txt_Change();
    }
}

// Fills the sheet from the current records and refreshes the globals that go with them. Region and
// country are found by climbing: the appellation gives Ter_Id, the region gives Pay_Id. A record
// not found is replaced by a blank one, so nothing of the previous wine stays on show.
void FvaduM::Charger_Fiche()
{
    // The wine.
    Vin_ChargeDuCru(gCru, VinArt);
    QString nom = NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib) + u' ';
    if (gMill.MilLib.trimmed() != QLatin1String("."))
        nom += u' ' + gMill.MilLib.str();
    Titre2->setText(nom);
    Titre3->setText(gApp.AppLib.trimmed() + QStringLiteral("    ") + gCateg.CatLib.trimmed());
    gTerroir = Terroir_ParId(gApp.Ter_Id).value_or(Rec_Terroir{});
    Label3->setText(gTerroir.TerLib.trimmed());
    gTerId = gTerroir.Ter_Id;
    gPays = Pays_ParId(gTerroir.Pay_Id).value_or(Rec_Pays{});
    Label6->setText(gPays.PayLib.trimmed());
    gPayId = gPays.Pay_Id;
    // The key is built from the country and region records, so both must have been read above.
    gClaVin = ClaVin_ParCle(Vin_Cle(gPays, gTerroir, gCateg, gApp, gCru, gMill)).value_or(Rec_ClaVin{});
    gClassement = Classement_ParId(gClaVin.Cla_Id).value_or(Rec_Classement{});
    // No classification, or one labelled ".", shows as blank.
    Label4->setText(gClaVin.Cla_Id == 0 || gClassement.ClaLib.trimmed() == QLatin1String(".")
                        ? QString()
                        : gClassement.ClaLib.trimmed());
    // The line handed in gSolId; without one, the line of the current records.
    if (gSolId == 0)
        Solde_FindCurrent(gSolde);
    Solde->setText(texteFvaduM("FvaduM0074lab") + DeuxPoints() + u' ' +
                   vb::Format(static_cast<qint64>(gSolde.QtéCnt), QStringLiteral("###0")) + u' ' +
                   consult::MotContenant(gCont.CntLib.str(), gSolde.QtéCnt) + u' ' + texteFvaduM("FvaduM0724lab") +
                   u' ' + consult::DateCourte(vb::Date()));
    Comment->setText(u' ' + texteFvaduM("FvaduM0676lab") + DeuxPoints() + u' ' + gCru.CruCom.str());
    Empl->setText(u' ' + texteFvaduM("FvaduM0078lab") + DeuxPoints() + u' ' + gSolde.Empl.trimmed());
    gRng.Nom = gSolde.Empl.trimmed().left(32);
    // Turns a month stored as yyyymm into mm/yyyy with a leading space: 202503 gives " 03/2025".
    // The callers skip 0, which means no month is set.
    auto mois = [](int32_t v) {
        const QString t = vb::Format(static_cast<qint64>(v), QStringLiteral("######"));
        return u' ' + t.mid(4, 2) + u'/' + t.left(4);
    };
    QString boire = texteFvaduM("FvaduM0404lab");
    if (gSolde.Apres != 0)
        boire += mois(gSolde.Apres);
    boire += QStringLiteral("  ") + texteFvaduM("FvaduM0406lab");
    if (gSolde.Avant != 0)
        boire += mois(gSolde.Avant);
    boire += QStringLiteral("  ") + texteFvaduM("FvaduM0280lab") + DeuxPoints() + u' ';
    // One number holds both peak years, the second as four decimals: 2025.2030 gives 2025 from the
    // whole part, and 0.2030 times 10000 gives 2030. 0 means no peak is set.
    if (gSolde.MntOri != 0) {
        const double entier = vb::Fix(gSolde.MntOri);
        boire += QString::number(static_cast<qint64>(entier)) + QStringLiteral("  ") +
                 vb::Format((gSolde.MntOri - entier) * 10000, QStringLiteral("####"));
    }
    boire += QStringLiteral("  ") + texteFvaduM("FvaduM2198lab") + DeuxPoints() + u' ';
    if (gSolde.QtéCnd != 0)
        boire += vb::Format(static_cast<qint64>(gSolde.QtéCnd), QStringLiteral("####"));
    Label7->setText(boire);
    // Kept for the redraws made by resizeEvent. Without a stock line the list is emptied, so the
    // movements of an earlier line do not remain.
    m_detail = gSolde.Sol_Id != 0 ? ListeMvtDetail() : std::vector<MouvementDetail>();
    ImpLV1Ent();
    RemplirLV1Mvt();
    gFicRngmnt = CheminRngmnt();
    {
        ui::StringListSink s;
        if (gSolde.Sol_Id != 0)
            ListeRngSol2(s);
        // The racks holding this line, which PlVad_Click goes through one by one.
        List1 = s.texts;
    }
    if (List1.isEmpty())
        PlVad->setEnabled(false);
    Charger_Etiquette();
    // Relire comes back to this line even when gSolId has moved on.
    m_solLu = gSolde.Sol_Id;
    // From here on resizeEvent may redraw the list.
    m_chargee = true;
}

// Makes the wine, container and notes current, from the stock line gSolId or else from the
// selection ids. It changes the shared records, so Relire calls it with gSolId set to the line on
// show.
void FvaduM::Charger_VinCourant()
{
    {
        // Blocked so that emptying the box is not taken for an edit of the previous wine's notes.
        const QSignalBlocker b(Txt);
        Txt->clear();
    }
    gComLib.clear();
    CleVin cle;
    int32_t contenant = 0;
    if (gSolId != 0) {
        gSolde = Solde_ParId(gSolId).value_or(Rec_Solde{});
        cle = gSolde;
        contenant = gSolde.Cnt_Id;
        gCntId = gSolde.Cnt_Id;
        gMilId = gSolde.Mil_Id;
    } else {
        // The chosen wine, never records another window left.
        cle = CleVin{gPayId, gTerId, gCatId, gAppId, gCruId, gMilId};
        contenant = gCntId;
    }
    Vin_Charge(cle);
    gCont = Cont_ParId(contenant).value_or(Rec_Cont{});
    // Taken from the records just loaded, in the order Pay, Ter, Cat, App, Cru, Mil.
    // Charger_Etiquette picks category, appellation and cru by position, so the order must not
    // change.
    m_cle = {{gPays.Pay_Id, gTerroir.Ter_Id, gCateg.Cat_Id, gApp.App_Id, gCru.Cru_Id, gMill.Mil_Id}};
    if (!m_cle.Charge())
        return;
    // Loaded text is not an edit, so Txt_Change must not run for it.
    const QSignalBlocker b(Txt);
    Txt->setPlainText(gComLib);
}

// Sets up the seven columns for the present window width. It removes the rows as well, so
// RemplirLV1Mvt has to follow, as both callers do.
void FvaduM::ImpLV1Ent()
{
    // The factors in largeurs add up to 7, so the columns together fill the window less 510 twips.
    // At 14000 twips the unit is 1927; the fourth column gets 1542 and the last 2312.
    const int unite = vb::CLng((vb::pxToTwips(width()) - 510) / 7.0);
    ListView1->clear();
    ListView1->setColumnCount(7);
    ListView1->setHeaderLabels({texteFvaduM("FvaduM0550tit"), texteFvaduM("FvaduM0057tit"), texteFvaduM("FvaduM0153tit"),
                                texteFvaduM("FvaduM0490tit"), texteFvaduM("FvaduM0492tit"),
                                texteFvaduM("FvaduM0074tit").toUpper(), texteFvaduM("FvaduM0726tit")});
    QFont f = ListView1->font();
    f.setBold(false);
    ListView1->setFont(f);
    const double largeurs[] = {1, 1, 1, 0.8, 1, 1, 1.2};
    for (int c = 0; c < 7; ++c) {
        // A window narrower than 510 twips would give negative widths; they are held at 0.
        ListView1->setColumnWidth(c, vb::twipsToPx(qMax(0, vb::CLng(unite * largeurs[c]))));
        if (c > 0)
            ListView1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Works in two passes: the first adds up the balance after each movement in the order of m_detail,
// the second writes the rows backwards so the last movement comes first. With 12 in, 3 out and 6
// in, the balances are 12, 9 and 15, the total row shows 18 in, 3 out and 15 left, and the rows
// below read 15, 9, 12. The running balance relies on m_detail going from oldest to newest.
void FvaduM::RemplirLV1Mvt()
{
    ListView1->clear();
    const bool dec = gDeviseCli.Decim;
    // The section after the second semicolon is the one for zero: a single space, so zero amounts
    // look blank.
    const QString prixP = dec ? QStringLiteral("####0.00;;\\ ") : QStringLiteral("######0;;\\ ");
    const QString valP = dec ? QStringLiteral("#######0.00;;\\ ") : QStringLiteral("#########0;;\\ ");
    const QString qteP = QStringLiteral("#######0;;\\ ");
    long long solde = 0, entre = 0, sorti = 0;
    std::vector<long long> soldes;
    for (const MouvementDetail& l : m_detail) {
        const long long n = l.quantite;
        if (l.entree) {
            solde += n;
            entre += n;
        } else {
            solde -= n;
            sorti += n;
        }
        soldes.push_back(solde);
    }
    auto ligne = [this](const QStringList& t) {
        auto* it = new QTreeWidgetItem(ListView1, t);
        for (int c = 1; c < 7; ++c)
            it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        return it;
    };
    // The total values the remaining bottles at the unit price of the stock line, not at the
    // prices of the movements.
    ligne({QStringLiteral("TOTAL"), vb::Format(static_cast<qint64>(entre), qteP),
           vb::Format(static_cast<qint64>(sorti), qteP), vb::Format(gSolde.PrixUn, prixP),
           QStringLiteral(" "), vb::Format(static_cast<qint64>(solde), qteP),
           vb::Format(static_cast<double>(solde) * gSolde.PrixUn, prixP)});
    // An empty row sets the total apart from the movements.
    ligne({QStringLiteral(" ")});
    for (int i = static_cast<int>(m_detail.size()) - 1; i >= 0; --i) {
        const MouvementDetail& l = m_detail[size_t(i)];
        const bool entree = l.entree;
        const long long n = l.quantite;
        const double prix = l.prix;
        const QString q = vb::Format(static_cast<qint64>(n), QStringLiteral("######0;;\\ "));
        // The quantity goes in the second column for an entry and the third for an exit. The
        // amount carries the sign: 3 bottles out at 10 give -30. The last column values the
        // balance after the movement at that movement's own price.
        ligne({QStringLiteral("  ") + vb::FormatDate(l.jour, QStringLiteral("dd/mm/yyyy")),
               entree ? q : QStringLiteral(" "), entree ? QStringLiteral(" ") : q, vb::Format(prix, prixP),
               vb::Format(static_cast<double>(entree ? n : -n) * prix, prixP),
               vb::Format(static_cast<qint64>(soldes[i]), qteP),
               vb::Format(static_cast<double>(soldes[i]) * prix, valP)});
    }
}

// Finds the label picture for the wine and shows it in Im1. Also run on a mouse click on the
// picture, so it may be called repeatedly.
void FvaduM::Charger_Etiquette()
{
    // With no country selected, the whole selection is taken from the stock line.
    if (gPayId == 0) {
        gPayId = gSolde.Pay_Id;
        gTerId = gSolde.Ter_Id;
        gCatId = gSolde.Cat_Id;
        gAppId = gSolde.App_Id;
        gCruId = gSolde.Cru_Id;
        gMilId = gSolde.Mil_Id;
    }
    const int32_t cat = gCatId, app = gAppId, cru = gCruId;
    // The search takes its wine from the shared ids, so those of the notes key stand in for the
    // call and the former ones are put back after it. An id of 0 in the key leaves the shared one
    // in use.
    gCatId = m_cle.ids[2] ? m_cle.ids[2] : cat;
    gAppId = m_cle.ids[3] ? m_cle.ids[3] : app;
    gCruId = m_cle.ids[4] ? m_cle.ids[4] : cru;
    Etiquet_FindNearestMil(gEtiquet);
    gCatId = cat;
    gAppId = app;
    gCruId = cru;
    gEtiIdSel = gEtiquet.Eti_Id;
    // Reset before the early returns below, so a missing or unreadable picture leaves the label
    // empty and the flag false.
    ImageChargee = false;
    Im1->clear();
    if (gFicEtiquette.trimmed().isEmpty())
        return;
    const QImage image = QImageReader(FicEtiquetteTravail()).read();
    if (image.isNull() || image.width() == 0)
        return;
    // Keeps the proportions of the picture at the label's width: 600 by 800 pixels in a label 240
    // wide gives a height of 320. The zero width ruled out above would divide by zero here.
    int hauteur = Im1->width() * image.height() / image.width();
    // Below the notice of another user's changes when it shows.
    const int bande = m_ControlPos.BandeHaut();
    // The picture must not run over the movement list beneath it.
    hauteur = qMin(hauteur, ListView1->y() - bande);
    Im1->setGeometry(Im1->x(), bande, Im1->width(), hauteur);
    Im1->setPixmap(QPixmap::fromImage(image));
    ImageChargee = true;
}

// Compared trimmed, so blanks around the text do not count as a change. Runs on each edit, and
// from Relire once the typed text is back in the box.
void FvaduM::Txt_Change()
{
    if (Txt->toPlainText().trimmed() != gComLib.trimmed()) {
        if (EcritureCave())
            Enre->setEnabled(true);
        Abandon->setText(texteFvaduM("FvaduM0322btn"));
    } else {
        Enre->setEnabled(false);
        Abandon->setText(texteFvaduM("FvaduM0090btn"));
    }
}

// Saves the notes under m_cle. The ways out that store nothing because of a conflict, a refusal or
// an error return early, which leaves Enre enabled for another try.
void FvaduM::Enre_Click()
{
    if (!EcritureCave() || !m_cle.complete())
        return;
    const QString t = Txt->toPlainText();
    // The single word "abandon" is a command here, not a note: the stored text comes back into the
    // box. Signals are blocked for that, and the last line disables Enre.
    if (t.trimmed().toLower() == QLatin1String("abandon")) {
        const QSignalBlocker b(Txt);
        Txt->setPlainText(gComLib);
    } else {
        // Sauve() takes no text, so it goes through this global, which is cleared on each way out.
        gCmntTexte = t;
        try {
            const auto fait = m_cle.Sauve();
            if (fait != consult::CleNotes::Sauvegarde::Faite) {
                gCmntTexte.clear();
                // Not saved: the notes stay as typed, to be saved over the other's.
                if (fait == consult::CleNotes::Sauvegarde::ChangeeAilleurs)
                    DitChangeesAilleurs({{Notes->text(), gComLib}});
                return;
            }
        } catch (const std::exception& e) {
            gCmntTexte.clear();
            Rapport_Erreur(e, QStringLiteral("FvaduM"), QStringLiteral("Enre_Click"), gFicPath,
                           QStringLiteral("Cmnt"), {}, 0, {});
            // Not saved: the notes stay as typed, still to be saved.
            return;
        }
        gCmntTexte.clear();
        // The stored text is now the one compared with.
        gComLib = t;
    }
    Enre->setEnabled(false);
}

// Opens the plan of each rack in List1 in turn. FvaduZ1 gets no argument for the rack: the current
// rack record, its file path and the rows in LC are prepared before each opening. An opening that
// returns false ends the round.
void FvaduM::PlVad_Click()
{
    try {
        for (const QString& nomRng : std::as_const(List1)) {
            gRng.Nom = nomRng;
            gFicRngmnt = CheminRngmnt();
            Rng_FindByNom(gRng, true);
            // Emptied for each rack, or the rows of the previous one would stay in the list.
            LC->clear();
            ui::ListWidgetSink s(LC);
            ListeRDtSolRng(s);
            if (!OuvreFenetre(QStringLiteral("FvaduZ1"), this))
                return;
        }
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("FvaduM"), QStringLiteral("PlVad_Click"), gFicPath,
                       QStringLiteral("Rng"), {}, 0, {});
    }
}

void FvaduM::Imprimante_Click()
{
    ChoixImprimante(this);
}

// A mouse release on the picture reloads it and a double click opens FvaduN where that window is
// available. Events still go on to FormBase. Qt sends a release before the double click, so the
// reload comes first.
bool FvaduM::eventFilter(QObject* o, QEvent* e)
{
    if (o == Im1 && e->type() == QEvent::MouseButtonRelease)
        Charger_Etiquette();
    else if (o == Im1 && e->type() == QEvent::MouseButtonDblClick) {
        if (OuvreurExiste(QStringLiteral("FvaduN")))
            OuvreFenetre(QStringLiteral("FvaduN"), this, true);
    }
    return FormBase::eventFilter(o, e);
}

void FvaduM::Form_Activate()
{
    setHelpContextID(kAideFvaduM);
    RetablitPlace();
}

void FvaduM::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    // Nothing is drawn before the first Charger_Fiche, when there are no movements yet, nor while
    // minimized, when the width is of no use. The redraw uses m_detail and reads nothing from the
    // database.
    if (m_chargee && !(windowState() & Qt::WindowMinimized)) {
        ImpLV1Ent();
        RemplirLV1Mvt();
    }
}

bool FvaduM::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    // Closing is not refused from here, whether or not the place could be saved.
    return true;
}

void FvaduM::Ouvre(QWidget* appelant, bool modale)
{
    consult::Montre<FvaduM>(appelant, modale);
}
