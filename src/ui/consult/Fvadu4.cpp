/*
 * Shows one stock line of the cellar, reached through seven chained lists from country down to
 * container. One class serves two sheets: Fvadu4, where the user picks each level, and Fvadu41
 * (m_41), opened on the line whose id is in gSolIdSel. Each handler reads its row, puts it in the
 * shared globals, empties the lists below and fills the next. Once the seven ids are set,
 * Aff_Stock finds the line, copies it to m_lue and enables the fields and buttons. Other windows
 * share these globals, so the order in which they are set matters throughout.
 */
#include "racks/layout/Rangement.h"
#include "ui/consult/Fvadu4.h"

#include <QtCore/QFile>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/AvisChangements.h"
#include "app/ListesSuivies.h"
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
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Deg.h"
#include "db/access/Devise.h"
#include "db/access/Etiquet.h"
#include "db/access/Fournisseur.h"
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

// m_41 has to be set before creeControles runs, since positions, fonts and one object name depend
// on it.
Fvadu4::Fvadu4(bool surLigne, QWidget* parent)
    : FormBase(surLigne ? QStringLiteral("Fvadu41") : QStringLiteral("Fvadu4"),
               surLigne ? QStringLiteral("41") : QStringLiteral("4"), parent),
      m_41(surLigne)
{
    setHelpContextID(1008);
    creeControles();
}

// Text keys are the sheet's name followed by a suffix: with the name Fvadu4, "1992lab" gives
// "Fvadu41992lab".
QString Fvadu4::cle(const char* suffixe) const
{
    return nom() + QLatin1String(suffixe);
}

// Places and sizes are in twips. The lambdas build one kind of control each, into the member
// passed by reference. Signals are connected at the end, once the controls that the handlers touch
// exist.
void Fvadu4::creeControles()
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    const QString infoBulle = QStringLiteral("background-color: palette(tool-tip-base);");
    auto legende = [this](QLabel*& l, const char* n, int g, int t, int w, int h, QWidget* parent = nullptr) {
        l = ui::NouveauControle<QLabel>(parent ? parent : this, n, g, t, w, h);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto cadre = [this](QLabel*& l, const char* n, int g, int t, int w, int h) {
        l = ui::NouveauControle<QLabel>(this, n, g, t, w, h);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    };
    // With couleur false the list keeps its ordinary background, as LFou does, and LC on Fvadu4.
    auto liste = [&](QComboBox*& c, const char* n, int g, int t, int w, QWidget* parent = nullptr,
                     bool couleur = true) {
        c = ui::NouveauControle<QComboBox>(parent ? parent : this, n, g, t, w, 360);
        if (couleur)
            c->setStyleSheet(infoBulle);
    };
    auto bouton = [this](QPushButton*& b, const char* n, int g, int t, int w, int h,
                         QWidget* parent = nullptr) {
        b = ui::NouveauControle<QPushButton>(parent ? parent : this, n, g, t, w, h);
        // The parent decides the font: AffRng, the button inside a frame, gets 9.75 points and
        // those on the form 11.25.
        b->setFont(ui::Police(QStringLiteral("Tahoma"), parent ? 9.75 : 11.25));
    };
    // These two serve the bottom rows (Classement, Comm1, LFou). The upper rows start at 2280 in
    // both sheets.
    const int gauche = m_41 ? 1770 : 2280;
    const int largLeg = m_41 ? 1695 : 2205;
    legende(Label7, "Label7", 30, 210, 2205, 255);
    liste(LPays, "LPays", 2280, 150, 3075);
    legende(Label6, "Label6", 30, 660, 2205, 255);
    liste(LTer, "LTer", 2280, 600, 3075);
    legende(Etiquette2, "Etiquette2", 30, 1110, 2205, 255);
    liste(LApp, "LApp", 2280, 1050, 4965);
    legende(Etiquette3, "Etiquette3", 30, 1560, 2205, 255);
    cadre(Etiquette8, "Etiquette8", 2280, 1560, 1575, 300);
    cadre(Etiquette9, "Etiquette9", 3870, 1560, m_41 ? 585 : 615, 300);
    legende(Etiquette4, "Etiquette4", 30, 2010, 2205, 255);
    liste(LCru, "LCru", 2280, 1950, 4935);
    legende(Etiquette1, "Etiquette1", 30, 2460, 2205, 255);
    liste(LCat, "LCat", 2280, 2400, 2175);
    Check1 = new QCheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // Display only: LCru_Click ticks it from the wine's Eff_Chk.
    Check1->setEnabled(false);
    SetGeometryTw(Check1, 5070, 2460, 3075, 255);
    legende(Etiquette5, "Etiquette5", 30, 2910, 2205, 225);
    liste(LMil, "LMil", 2280, 2850, 1245);
    legende(Etiquette6, "Etiquette6", 3570, 2910, 1425, 255);
    liste(LCnt, "LCnt", 5040, 2850, 2145);
    legende(Etiquette7, "Etiquette7", 30, 3360, 2205, 255);
    cadre(Etiquette10, "Etiquette10", 2280, 3360, 735, 300);
    Etiquette10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    legende(Etiquette13, "Etiquette13", 3060, 3360, 915, 255);
    cadre(Etiquette14, "Etiquette14", 4050, 3360, 1245, 300);
    Etiquette14->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (m_41)
        for (QLabel* l : {Etiquette3, Etiquette10, Etiquette14})
            l->setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25, true));
    SetGeometryTw(Label4, 5340, 3360, 660, 255);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    SetGeometryTw(Frame2, 7380, 3270, 3405, 690);
    Picture2 = new QWidget(Frame2);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    SetGeometryTw(Picture2, 30, 240, 3345, 885);
    liste(LRng, "LRng", 30, 60, 3255, Picture2);
    liste(LC, "LC", 30, 450, 885, Picture2, m_41);
    bouton(AffRng, "AffRng", 960, 435, 2325, 390, Picture2);
    // Stands in the same spot as LRng; Form_Load shows one or the other, depending on gPlan.
    Label9 = new QLabel(Picture2);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFrameShape(QFrame::Box);
    SetGeometryTw(Label9, 30, 60, 3285, 300);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetGeometryTw(Frame1, m_41 ? 8220 : 8190, 1110, m_41 ? 2565 : 2595, 2085);
    Picture1 = new QWidget(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    SetGeometryTw(Picture1, 30, 240, 2505, 1815);
    // The event filter is how eventFilter learns of focus coming and going, which QLineEdit does
    // not signal for both directions.
    auto boite = [this](QLineEdit*& b, const char* n, int g, int t, int w, int h) {
        b = ui::NouveauControle<QLineEdit>(Picture1, n, g, t, w, h);
        b->installEventFilter(this);
    };
    legende(Label1, "Label1", 30, 180, 1155, 225, Picture1);
    boite(Apres, "Apres", 1260, 150, 825, m_41 ? 315 : 285);
    legende(Label2, "Label2", m_41 ? 30 : 60, 630, 1155, 225, Picture1);
    boite(Avant, "Avant", 1260, 600, 825, m_41 ? 315 : 285);
    if (m_41) {
        Apres->setFont(ui::Police(QStringLiteral("Tahoma"), 9));
        Avant->setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    }
    legende(Label11, "Label11", 60, 1050, 1155, 240, Picture1);
    boite(Apo1, "Apo1", 1260, 1035, 585, m_41 ? 360 : 285);
    boite(Apo2, "Apo2", 1920, 1035, 585, m_41 ? 360 : 285);
    legende(Label12, "Label12", 60, 1500, 1155, 240, Picture1);
    boite(Garde, "Garde", 1260, 1485, 585, 285);
    SelectionneAuFocus({Apo1, Apo2, Garde});

    legende(Label10, "Label10", m_41 ? 60 : 60, 4020, largLeg, 255);
    cadre(Classement, "Classement", gauche, 3990, 2895, 315);
    legende(Label3, "Label3", 60, 4590, largLeg, 255);
    cadre(Comm1, "Comm1", gauche, 4560, 7170, 285);
    legende(Label5, "Label5", 60, 5190, largLeg, 255);
    liste(LFou, "LFou", gauche, m_41 ? 5140 : 5125, m_41 ? 5295 : 7155, nullptr, false);

    Im1 = new QLabel(this);
    Im1->setObjectName(QStringLiteral("Im1"));
    // The pixmap is stretched to the label, so Afficher_Image has to give the label the picture's
    // proportions.
    Im1->setScaledContents(true);
    // A plain QLabel has no clicked signal; eventFilter turns its mouse events into Im1_Click and
    // Im1_DblClick.
    Im1->installEventFilter(this);
    SetGeometryTw(Im1, 10800, 30, 3630, 4680);
    Label8 = new QLabel(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setAlignment(Qt::AlignCenter);
    SetGeometryTw(Label8, 12300, 4770, 825, 240);

    bouton(Degust, "Degust", 5760, 5910, 2535, 465);
    bouton(Histo, "Histo", 8340, 5910, 1995, 465);
    // On Fvadu41 the button's object name is LdVadu, while the code reaches it through Notes in
    // both sheets.
    bouton(Notes, m_41 ? "LdVadu" : "Notes", 10380, 5910, 1995, 465);
    bouton(Fermer, "Fermer", 12420, 5910, 1995, 465);
    Label14 = new QLabel(this);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setAlignment(Qt::AlignCenter);
    Label14->setFont(ui::Police(QStringLiteral("Tahoma"), 21.75, true, true));
    Label14->setStyleSheet(QStringLiteral("color: red;"));
    SetGeometryTw(Label14, 30, 5850, 4620, 540);
    Label13 = new QLabel(this);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75, false, true));
    Label13->setWordWrap(true);
    SetGeometryTw(Label13, 8010, 150, 2595, 540);
    TailleParDoubleClic({Label13, Label14});

    // Emptying a list or leaving it without a choice gives index -1. It is dropped here, so the
    // handlers connected this way run for a real entry.
    auto relie = [this](QComboBox* c, void (Fvadu4::*h)()) {
        connect(c, &QComboBox::currentIndexChanged, this, [this, h](int i) {
            if (i >= 0)
                (this->*h)();
        });
    };
    relie(LPays, &Fvadu4::LPays_Click);
    relie(LTer, &Fvadu4::LTer_Click);
    relie(LApp, &Fvadu4::LApp_Click);
    relie(LCru, &Fvadu4::LCru_Click);
    relie(LCat, &Fvadu4::LCat_Click);
    connect(LMil, &QComboBox::currentIndexChanged, this, [this] { LMil_Click(); });
    relie(LCnt, &Fvadu4::LCnt_Click);
    // Connected without the -1 test: LRng_Click has to run then too, to empty LC when no rack is
    // chosen.
    connect(LRng, &QComboBox::currentIndexChanged, this, [this] { LRng_Click(); });
    connect(AffRng, &QPushButton::clicked, this, &Fvadu4::AffRng_Click);
    connect(Histo, &QPushButton::clicked, this, &Fvadu4::Histo_Click);
    connect(Degust, &QPushButton::clicked, this, &Fvadu4::Degust_Click);
    connect(Notes, &QPushButton::clicked, this, &Fvadu4::Notes_Click);
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
    // textChanged fires for text set by code as well as for typing. That is why the methods
    // filling these fields raise m_gardeChange around their setText calls.
    for (QLineEdit* b : {Apres, Avant, Apo1, Apo2, Garde})
        connect(b, &QLineEdit::textChanged, this, [this, b] { Champ_Change(b); });
}

// Captions come first, then empty fields and lists, then geometry, and last the first choice,
// which sets off the handlers. m_chargement stays true until that choice, so the choice runs as an
// ordinary one.
void Fvadu4::Form_Load()
{
    m_chargement = true;
    auto lib = [this](const QString& k) { return Lire_Lang(k); };
    auto k = [this](const char* s) { return cle(s); };
    const QString pp = DeuxPoints();
    Label7->setText(lib(k("1992lab")) + pp);
    Label6->setText(lib(k("0786lab")) + pp);
    Etiquette2->setText(lib(k("0060lab")) + pp);
    Etiquette3->setText(lib(k("0062lab")) + pp);
    Etiquette4->setText(lib(k("0064lab")) + pp);
    Etiquette1->setText(lib(k("0058lab")) + pp);
    Check1->setText(lib(k("1956lab")));
    Etiquette5->setText(lib(k("0070lab")) + pp);
    Etiquette6->setText(lib(k("0068lab")) + pp);
    Etiquette7->setText(lib(k("0072lab")) + pp);
    Etiquette13->setText(lib(k("0184lab")) + pp);
    Frame2->setTitle(lib(k("0078lab")));
    AffRng->setText(lib(k("1274btn")));
    Frame1->setTitle(lib(k("0080lab")));
    Label1->setText(lib(k("0082lab")) + pp);
    Label2->setText(lib(k("0084lab")) + pp);
    // Both sheets use the same text here and on the next line: "Fvadu4" followed by "0280lab" is
    // the very key spelled out for Fvadu41, whose own name would give "Fvadu410280lab".
    Label11->setText(lib(m_41 ? QStringLiteral("Fvadu40280lab") : k("0280lab")) + pp);
    Label12->setText(lib(m_41 ? QStringLiteral("Fvadu42198lab") : k("2198lab")) + pp);
    Label10->setText(lib(k("0788lab")) + pp);
    Label3->setText(lib(k("0676lab")) + pp);
    Label5->setText(lib(k("0730lab")));
    Label8->setText(lib(k("0656lab")));
    Degust->setText(lib(k("1772btn")));
    Histo->setText(lib(k("0854btn")));
    Notes->setText(lib(k("0086btn")));
    Fermer->setText(lib(k("0090btn")));
    bool symbole = false;
    Label4->setText(consult::SigneDevise(&symbole));
    // A sign is set in 9 points, while a currency code keeps the 11.25 given by creeControles.
    if (symbole)
        Label4->setFont(ui::Police(QStringLiteral("Tahoma"), 9, true));
    AffRng->setEnabled(gPlan);
    Label14->setText(gTitreAppli);
    Label13->setText(lib(k("0998lab")));
    if (gInfoBulles) {
        LPays->setToolTip(lib(k("0502tip")));
        LTer->setToolTip(lib(k("0920tip")));
        LApp->setToolTip(lib(k("0156tip")));
        LCru->setToolTip(lib(k("0816tip")));
        LCat->setToolTip(lib(k("0154tip")));
        Check1->setToolTip(lib(k("1958tip")));
        LMil->setToolTip(lib(k("0894tip")));
        LCnt->setToolTip(lib(k("0896tip")));
        AffRng->setToolTip(lib(k("1316tip")));
        Apres->setToolTip(lib(k("0900tip")));
        Avant->setToolTip(lib(k("0900tip")));
        Apo1->setToolTip(lib(m_41 ? QStringLiteral("Fvadu42188tip") : k("2188tip")));
        Apo2->setToolTip(lib(m_41 ? QStringLiteral("Fvadu42190tip") : k("2190tip")));
        Garde->setToolTip(lib(m_41 ? QStringLiteral("Fvadu92186tip") : k("2186tip")));
        Degust->setToolTip(lib(k("1968tip")));
        Histo->setToolTip(lib(k("1380tip")));
        Notes->setToolTip(lib(k("0904tip")));
        Fermer->setToolTip(lib(k("0906tip")));
    }
    ui::SetWindowSizeTw(this, kLargeur, kHauteur);
    Intitule(this, NomFenetre(nom()), Client_Noms());
    {
        // "__/____" is the empty form of a month and year, not a value typed by the user, so it is
        // written with the flag raised.
        m_gardeChange = true;
        Apres->setText(QStringLiteral("__/____"));
        Avant->setText(QStringLiteral("__/____"));
        m_gardeChange = false;
    }
    ChampsActifs(false);
    // These three open windows about a stock line, so they wait until Aff_Stock has found one.
    Degust->setEnabled(false);
    Notes->setEnabled(false);
    Histo->setEnabled(false);
    // Filling runs no handler, so even a lone country stays unchosen until the end of the load.
    consult::Remplit(LPays, ListePay);
    consult::Vide({LTer, LCat, LApp, LCnt, LMil});
    // The lists of rows, named by their captions in what is told of them; one
    // whose entry chosen another user deleted is read again from the top.
    const std::pair<QComboBox*, QLabel*> nommees[] = {{LPays, Label7},     {LTer, Label6},      {LApp, Etiquette2},
                                                      {LCru, Etiquette4},  {LCat, Etiquette1},  {LMil, Etiquette5},
                                                      {LCnt, Etiquette6}};
    for (const auto& [l, legende] : nommees) {
        listes::Nomme(l, legende->text());
        listes::SurDisparition(l, [this] { Relire(); });
    }
    Check1->setChecked(false);
    Selection_Clear();
    if (gPlan) {
        SetGeometryTw(Frame2, 7380, 3270, 3405, 1155);
        SetGeometryTw(Picture2, 30, 240, 3345, 885);
        LRng->show();
        Label9->hide();
    } else {
        // Without gPlan the second row drops out of sight: Picture2 is cut to a height of 420,
        // while AffRng starts at 435 and LC at 450. Picture2 clips its children, so neither needs
        // hiding.
        SetGeometryTw(Frame2, 7380, 3270, 3405, 690);
        SetGeometryTw(Picture2, 30, 240, 3345, 420);
        LRng->hide();
        Label9->show();
    }
    for (QWidget* w :
         {static_cast<QWidget*>(Label7), static_cast<QWidget*>(Label6), static_cast<QWidget*>(Etiquette2),
          static_cast<QWidget*>(Etiquette3), static_cast<QWidget*>(Etiquette4),
          static_cast<QWidget*>(Etiquette1), static_cast<QWidget*>(Etiquette5),
          static_cast<QWidget*>(Etiquette7), static_cast<QWidget*>(Label10), static_cast<QWidget*>(Label3),
          static_cast<QWidget*>(Label5)})
        ElargitSelonTexte(w);
    // Places are recorded once Frame2 has its height and the captions are widened, and before
    // LitPlace applies the stored size. Recorded earlier, those adjustments would be missing.
    m_ControlPos.Init(this);
    // findChildren goes down through every level; the test keeps the controls placed by this class
    // and leaves out the inner widgets that Qt makes inside lists and the like.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->parent() == this || w->parent() == Frame1 || w->parent() == Frame2 ||
            w->parent() == Picture1 || w->parent() == Picture2)
            m_ControlPos.AddProp(w);
    // Geometry under the sheet's short keys; a text that is no number reads 0.
    const QString court = m_41 ? QStringLiteral("Fvad41") : QStringLiteral("Fvad4");
    // Whether a place was stored is kept apart from its values and handed to PlaceFenetre by
    // PlaceSelonReglages after the load.
    m_placeLue = Setting_Existe(court + QStringLiteral("Left"));
    Redimensionnable(kLargeur, kHauteur);
    setWindowState(Qt::WindowNoState);
    // Position uses the short keys, such as Fvad4Top, but size the full name, such as Fvadu4H.
    // Form_QueryUnload writes the same four keys, and the two must stay in step.
    m_geomLue =
        consult::LitPlace(this, court + QStringLiteral("Top"), court + QStringLiteral("Left"),
                          nom() + QStringLiteral("H"), nom() + QStringLiteral("W"), kHauteur, kLargeur);
    m_chargement = false;
    // On Fvadu4 a lone country is chosen for the user. LPays_Click does the same for a lone region
    // and so on down, so a small cellar may open directly on its line.
    if (!m_41) {
        if (LPays->count() == 1)
            consult::Choisit(LPays, 0);
    } else {
        gEtiIdSel = 0;
        Preselection();
    }
    // Looked for first, so that a form loaded again does not get a second watcher calling Relire.
    if (!findChild<AvisChangements*>())
        new AvisChangements(this,
                        QStringLiteral("Solde Entree Pays Terroir App Cru Categ Mill Cont Titre Art Fournisseur "
                                       "Rng RDt Classement ClaVin Deg Etiquet")
                            .split(u' '),
                        [this] { Relire(); });
}

// The lists are passed in cascade order, top first. The function given with them brings the sheet
// back to its starting state: countries listed, nothing chosen, no line on show.
void Fvadu4::Relire()
{
    AvisChangements::RelitCascade({LPays, LTer, LApp, LCru, LCat, LMil, LCnt}, [this] {
        ChoixHaut();
        Check1->setChecked(false);
        consult::Vide({LTer, LApp, LCru, LCat, LMil, LCnt, LFou});
        Effacer_Stock();
        consult::Remplit(LPays, ListePay);
    });
}

// Opens Fvadu41 on the line gSolIdSel names by choosing each level as a user would, so the usual
// handlers fill the lists and show the line. With 0 the sheet stays empty.
void Fvadu4::Preselection()
{
    if (gSolIdSel == 0)
        return;
    // Only a line still there: a vanished one opens the sheet empty, owner kept.
    if (gSolde.Sol_Id != gSolIdSel) {
        // Read into a local record first: gSolde takes the line only once its id is confirmed.
        Rec_Solde s;
        s.Sol_Id = gSolIdSel;
        Solde_FindById(s);
        if (s.Sol_Id != gSolIdSel)
            return;
        gSolde = s;
    }
    // A copy, because the handlers run below write to gSolde: both Aff_Stock and LCru_Click look
    // lines up into it.
    const Rec_Solde ligne = gSolde;
    gClient.Cli_Id = ligne.Cli_Id;
    gCliId = ligne.Cli_Id;
    // A row that is missing from its list leaves that level unchosen and the next one is still
    // tried. consult::Choisit runs the handler even when the entry is already current.
    auto niveau = [](QComboBox* l, int32_t id) {
        const int i = listes::IndexDe(l, id);
        if (i >= 0)
            consult::Choisit(l, i);
    };
    // Each level becomes current just before its list is set, as its handler expects.
    const NomsVin noms = Vin_Noms(ligne, VinPays | VinTerroir | VinApp | VinCru | VinCateg | VinMill);
    // The levels have to go from top to bottom. LPays_Click zeroes the ids below the country and
    // LTer_Click those below the region, so an id set ahead of its turn would be lost. Setting
    // each id again after its list also covers a row the list does not hold.
    gPays = noms.pays;
    niveau(LPays, gPays.Pay_Id);
    gPayId = ligne.Pay_Id;
    gTerroir = noms.terroir;
    niveau(LTer, gTerroir.Ter_Id);
    gTerId = ligne.Ter_Id;
    gApp = noms.app;
    niveau(LApp, gApp.App_Id);
    gAppId = ligne.App_Id;
    Check1->setChecked(false);
    gCru = noms.cru;
    niveau(LCru, gCru.Cru_Id);
    gCruId = ligne.Cru_Id;
    // LCru_Click lists the colours itself when it runs; this fill also serves when the wine was
    // not in LCru and no handler ran.
    consult::Remplit(LCat, ListeCatCru);
    gCateg = noms.categ;
    niveau(LCat, gCateg.Cat_Id);
    gCatId = ligne.Cat_Id;
    gMill = noms.mill;
    niveau(LMil, gMill.Mil_Id);
    gMilId = ligne.Mil_Id;
    gCont.Cnt_Id = ligne.Cnt_Id;
    Cont_FindById(gCont);
    // Choosing the container runs LCnt_Click, which sets the last of the seven ids that Aff_Stock
    // asks for.
    niveau(LCnt, gCont.Cnt_Id);
    gCntId = ligne.Cnt_Id;
    // LCnt_Click loads no picture, so the label is looked up here with the whole selection in
    // place.
    Charger_Etiquette();
}

// ---- the cascade ------------------------------------------------------------

// A country, region or appellation chosen: no picture and no button until a line is shown.
void Fvadu4::ChoixHaut()
{
    Im1->clear();
    // Nothing of the wine left stays on show.
    Classement->clear();
    Comm1->clear();
    PasDeLigne();
}

// No stock line on show: nothing the sheet writes or opens stays reachable.
void Fvadu4::PasDeLigne()
{
    m_lue = Rec_Solde();
    gSolId = 0;
    // Fvadu41 keeps the id, because the handlers set off by Preselection pass here before the line
    // is found, and LCru_Click still looks the line up by it. Aff_Stock clears it there when a
    // complete selection matches no line.
    if (!m_41)
        gSolIdSel = 0;
    ChampsActifs(false);
    for (QPushButton* b : {Degust, Notes, Histo, AffRng})
        b->setEnabled(false);
}

// Sets the pattern for the levels below: clear what depended on the old choice, read the chosen
// row, make it current, fill the next list, zero the lower ids, then perhaps choose a lone entry.
void Fvadu4::LPays_Click()
{
    ChoixHaut();
    Check1->setChecked(false);
    consult::Vide({LCat, LTer, LApp, LCru, LMil, LCnt, LFou});
    if (m_41)
        Classement->clear();
    // No value means the chosen row could not be had. The method then stops with the lower lists
    // empty and gPays unchanged.
    const std::optional<Rec_Pays> pays = listes::LigneChoisie(LPays, &Rec_Pays::Pay_Id, Pays_LitParId);
    if (!pays)
        return;
    gPays = *pays;
    consult::Remplit(LTer, ListeTerPay2);
    gPayId = gPays.Pay_Id;
    // Aff_Stock wants seven ids above zero, so zeroing the lower ones keeps the wine of another
    // country from being matched with this one.
    gTerId = gCatId = gAppId = gTitId = gCruId = gMilId = gCntId = 0;
    Terroir_Clear();
    Effacer_Stock();
    // Comes last, since it runs LTer_Click at once and anything cleared afterwards would wipe what
    // that chain had shown. Fvadu41 leaves the choice to Preselection.
    if (!m_41 && LTer->count() == 1)
        consult::Choisit(LTer, 0);
}

void Fvadu4::LTer_Click()
{
    ChoixHaut();
    Check1->setChecked(false);
    consult::Vide({LCat, LApp, LCru, LMil, LCnt, LFou});
    const std::optional<Rec_Terroir> region = listes::LigneChoisie(LTer, &Rec_Terroir::Ter_Id, Terroir_LitParId);
    if (!region)
        return;
    gTerroir = *region;
    consult::Remplit(LApp, ListeAppTer);
    gTerId = gTerroir.Ter_Id;
    gCatId = gAppId = gTitId = gCruId = gMilId = gCntId = 0;
    App_Clear();
    Effacer_Stock();
    if (!m_41 && LApp->count() == 1)
        consult::Choisit(LApp, 0);
}

void Fvadu4::LApp_Click()
{
    ChoixHaut();
    consult::Vide({LCru, LMil, LCnt, LFou});
    const std::optional<Rec_App> app = listes::LigneChoisie(LApp, &Rec_App::App_Id, App_LitParId);
    if (!app)
        return;
    gApp = *app;
    consult::Remplit(LCru, ListeCruAppCli2);
    gAppId = gApp.App_Id;
    gCruId = gTitId = gMilId = gCntId = 0;
    Cru_Clear();
    // Has to precede the choice of a lone wine below: LCru_Click writes Etiquette8 and Etiquette9,
    // which this empties.
    Effacer_Stock();
    consult::Vide({LCat});
    Check1->setChecked(false);
    Classement->clear();
    if (!m_41 && LCru->count() == 1)
        consult::Choisit(LCru, 0);
}

void Fvadu4::LCru_Click()
{
    Im1->clear();
    // Drops the picture path of the wine left, which Charger_Etiquette tests before showing
    // anything.
    gFicEtiquette.clear();
    consult::Vide({LCat, LMil, LCnt, LFou});
    Effacer_Stock();
    const std::optional<Rec_Cru> vin = listes::LigneChoisie(LCru, &Rec_Cru::Cru_Id, Cru_LitParId);
    if (!vin)
        return;
    gCru = *vin;
    gCruId = gCru.Cru_Id;
    // The vintage and container of the former wine do not carry over; until both are chosen again,
    // Aff_Stock stops at its test of the ids.
    gMilId = gCntId = 0;
    Vin_ChargeDuCru(gCru, VinTitre | VinArt);
    // A title stored as "." stands for no title and is shown blank; Aff_Classement treats its text
    // likewise.
    Etiquette8->setText(vb::RTrim(gTitre.TitLib.str()) == QLatin1String(".") ? QString()
                                                                             : gTitre.TitLib.str());
    Etiquette9->setText(gArt.ArtLib.trimmed());
    Comm1->setText(gCru.CruCom.str());
    // Choosing a lone colour below runs further handlers, so the lines after it read this copy and
    // do not rely on the shared gCru.
    const Rec_Cru cru = gCru;
    consult::Remplit(LCat, ListeCatCru);
    if (LCat->count() == 1)
        consult::Choisit(LCat, 0);
    Check1->setChecked(cru.Eff_Chk);
    // With a lone colour, vintage and container, the chain above has set the seven ids and this
    // shows the same line again. Otherwise the vintage or container is still 0 and the sheet stays
    // without a line.
    Aff_Stock();
    Aff_Classement();
    // Puts gSolde on the line gSolIdSel names: the one Aff_Stock has just found or, while
    // Preselection is under way, the one still to be opened.
    gSolde.Sol_Id = gSolIdSel;
    Solde_FindById(gSolde);
    Comm1->setText(cru.CruCom.str());
}

void Fvadu4::LCat_Click()
{
    Im1->clear();
    const std::optional<Rec_Categ> couleur = listes::LigneChoisie(LCat, &Rec_Categ::Cat_Id, Categ_LitParId);
    if (!couleur)
        return;
    gCateg = *couleur;
    gCatId = gCateg.Cat_Id;
    consult::Remplit(LMil, ListeMilCruCat);
    if (LMil->count() == 1)
        consult::Choisit(LMil, 0);
    Classement->clear();
    // The lone vintage chosen above may already have shown a line. Its figures are emptied here
    // and Aff_Stock writes them again, so the two calls cannot be swapped.
    Effacer_Conso();
    Aff_Stock();
    if (m_41) {
        Aff_Classement();
        Charger_Etiquette();
    } else {
        Charger_Etiquette();
        Aff_Classement();
    }
}

void Fvadu4::LMil_Click()
{
    // This handler is connected without the -1 test, so a list being emptied arrives here as well.
    if (LMil->currentIndex() < 0)
        return;
    const std::optional<Rec_Mill> millesime = listes::LigneChoisie(LMil, &Rec_Mill::Mil_Id, Mill_LitParId);
    if (!millesime)
        return;
    gMill = *millesime;
    gMilId = gMill.Mil_Id;
    consult::Remplit(LCnt, ListeCntMil);
    if (LCnt->count() == 1)
        consult::Choisit(LCnt, 0);
    Effacer_Conso();
    Aff_Stock();
    if (m_41) {
        Aff_Classement();
        Charger_Etiquette();
    } else {
        Charger_Etiquette();
        Aff_Classement();
    }
}

// The last level: no list is filled after it, and the picture is left alone because the label
// lookup goes by vintage.
void Fvadu4::LCnt_Click()
{
    const std::optional<Rec_Cont> contenant = listes::LigneChoisie(LCnt, &Rec_Cont::Cnt_Id, Cont_LitParId);
    if (!contenant)
        return;
    gCont = *contenant;
    gCntId = gCont.Cnt_Id;
    Classement->clear();
    Effacer_Conso();
    Aff_Stock();
    Aff_Classement();
}

// ---- the stock line ---------------------------------------------------------

void Fvadu4::VideEmplacement()
{
    consult::Vide({LRng, LC});
    Label9->clear();
}

void Fvadu4::Aff_Stock()
{
    // Done before any test, so each early way out leaves the fields and buttons disabled and the
    // racks of the former line gone.
    PasDeLigne();
    VideEmplacement();
    gSoldeAffiche = 0;
    m_prix = 0;
    // An incomplete selection stops before AffChiffres, which leaves the quantity and price as the
    // caller had them, usually blank. A complete one without a line goes on and shows zeros.
    if (gPayId <= 0 || gTerId <= 0 || gCatId <= 0 || gAppId <= 0 || gCruId <= 0 || gMilId <= 0 || gCntId <= 0)
        return;
    Solde_FindCurrentKey(gSolde);
    const bool trouve = gEtatSolde.Fin == 0 && gSolde.Sol_Id != 0;
    // The storage and suppliers of an earlier line never stay on show.
    Label9->clear();
    {
        const QSignalBlocker b(LFou);
        LFou->clear();
    }
    if (!trouve) {
        // On Fvadu4 PasDeLigne has already cleared both ids; Fvadu41 gives up its line here, when
        // the complete selection turns out to have none.
        if (m_41) {
            gSolIdSel = 0;
            gSolId = 0;
        }
    } else {
        // The fields are filled from this copy and not from gSolde, which other lookups overwrite.
        m_lue = gSolde;
        gSolIdSel = gSolde.Sol_Id;
        gSoldeAffiche = gSolde.QtéCnt;
        m_prix = static_cast<float>(gSolde.PrixUn);
        {
            // The first entry added to an empty list becomes current and would run LRng_Click in
            // the middle of the fill. With signals blocked, the rack is chosen once, further down.
            const QSignalBlocker b(LRng);
            ui::ComboSink s(LRng);
            ListeRngSol2(s);
            LRng->setCurrentIndex(-1);
        }
        if (gPlan) {
            // The storage-place text alone may still name a rack.
            AffRng->setEnabled(true);
            // The text stored with the line is offered as the one entry, and LRng_Click then looks
            // for a rack of that name.
            if (LRng->count() == 0) {
                const QSignalBlocker b(LRng);
                LRng->addItem(gSolde.Empl.str());
                LRng->setCurrentIndex(-1);
            }
        } else {
            Label9->setText(gSolde.Empl.str());
            AffRng->setEnabled(false);
        }
        if (LRng->count() > 0)
            consult::Choisit(LRng, 0);
        gSolId = gSolde.Sol_Id;
        {
            const QSignalBlocker b(LFou);
            ui::ComboSink s(LFou);
            // The filler also returns the index of the entry to show.
            const int i = ListeFouSol(s);
            LFou->setCurrentIndex(i);
        }
        Histo->setEnabled(true);
        // A button is offered only if its window has a registered opener; tasting needs a tasting
        // found for the current key as well.
        Notes->setEnabled(OuvreurExiste(QStringLiteral("FvaduM")));
        Degust->setEnabled(Deg_Existe() && OuvreurExiste(QStringLiteral("Fvadu42")));
        ChampsActifs(true);
    }
    // Also run when no line was found: gSoldeAffiche and m_prix were zeroed above, so the sheet
    // then shows zeros.
    AffChiffres();
    if (trouve)
        Aff_Boire();
}

void Fvadu4::AffChiffres()
{
    // Decim decides how the price is written: 12.3 is shown with two decimals when it is set and
    // as 12 when it is not.
    Etiquette10->setText(vb::Format(static_cast<qint64>(gSoldeAffiche), QStringLiteral("###0")));
    Etiquette14->setText(vb::Format(static_cast<double>(m_prix), gDeviseCli.Decim
                                                                     ? QStringLiteral("#####0.00")
                                                                     : QStringLiteral("#######0")));
}

void Fvadu4::Aff_Boire()
{
    const Rec_Solde& l = m_lue;
    VideBoire();
    // Raised after VideBoire, which lowers it before returning.
    m_gardeChange = true;
    if (l.Apres != 0) {
        // Stored as year times 100 plus month: 202509 becomes the text "202509", and its last two
        // digits go in front to show "09/2025". A stored 0 means none and leaves the empty mask.
        // m_memo keeps the stored form.
        m_memo[kApres] = vb::Format(static_cast<qint64>(l.Apres), QStringLiteral("######"));
        Apres->setText(m_memo[kApres].mid(4, 2) + u'/' + m_memo[kApres].left(4));
    }
    if (l.Avant != 0) {
        m_memo[kAvant] = vb::Format(static_cast<qint64>(l.Avant), QStringLiteral("######"));
        Avant->setText(m_memo[kAvant].mid(4, 2) + u'/' + m_memo[kAvant].left(4));
    }
    if (l.QtéCnd != 0) {
        m_memo[kGarde] = vb::Format(static_cast<qint64>(l.QtéCnd), QStringLiteral("####"));
        Garde->setText(m_memo[kGarde]);
    }
    // Two years are packed in one number, the first before the decimal point and the second as
    // four decimals. 2015.2025 gives 2015, and the remainder times 10000 is about 2025, made whole
    // by the format.
    if (l.MntOri != 0) {
        const double entier = vb::Fix(l.MntOri);
        m_memo[kApo1] = QString::number(static_cast<qint64>(entier));
        m_memo[kApo2] = vb::Format((l.MntOri - entier) * 10000, QStringLiteral("####"));
        Apo1->setText(m_memo[kApo1]);
        Apo2->setText(m_memo[kApo2]);
    }
    // Years are compared as text, bounds included. A number without decimals, such as 2015, leaves
    // nothing that passes for a second year, so Apo2 ends up empty.
    for (int i : {kApo1, kApo2}) {
        QLineEdit* b = i == kApo1 ? Apo1 : Apo2;
        if (m_memo[i] > QLatin1String("3000") || m_memo[i] < QLatin1String("1900")) {
            m_memo[i].clear();
            b->clear();
        }
    }
    m_gardeChange = false;
}

void Fvadu4::ChampsActifs(bool actifs)
{
    // Shown, but not to be changed by whoever may not change the cellar.
    const bool ecriture = EcritureCave();
    for (QLineEdit* b : {Apres, Avant, Apo1, Apo2, Garde}) {
        // The two settings are separate: a reader's field is still enabled for a shown line, so
        // its text can be selected and copied.
        b->setEnabled(actifs);
        b->setReadOnly(!ecriture);
    }
}

// The key goes from country to vintage and leaves the container out, so each bottle size of a wine
// and vintage shares one classification.
void Fvadu4::Aff_Classement()
{
    gClaVin.Pay_Id = gPayId;
    gClaVin.Ter_Id = gTerId;
    gClaVin.Cat_Id = gCatId;
    gClaVin.App_Id = gAppId;
    gClaVin.Cru_Id = gCruId;
    gClaVin.Mil_Id = gMilId;
    ClaVin_FindByKey(gClaVin);
    // Without a classification the text is left as it stands; clearing it beforehand falls to the
    // caller, as LCat_Click and LCnt_Click do.
    if (gClaVin.Cla_Id == 0)
        return;
    gClassement.Cla_Id = gClaVin.Cla_Id;
    Classement_FindById(gClassement);
    Classement->setText(gClassement.ClaLib.trimmed() == QLatin1String(".") ? QString()
                                                                           : gClassement.ClaLib.str());
}

bool Fvadu4::Deg_Existe()
{
    Deg_FindByKey(gDeg);
    return gEtatDeg.Fin == 0;
}

// Empties what is shown and what is remembered together. A memo left behind would still hold the
// former line's values under blank fields.
void Fvadu4::VideBoire()
{
    m_gardeChange = true;
    Apres->setText(QStringLiteral("__/____"));
    Avant->setText(QStringLiteral("__/____"));
    Garde->clear();
    Apo1->clear();
    Apo2->clear();
    m_gardeChange = false;
    for (QString& m : m_memo)
        m.clear();
}

// For a change of colour, vintage or container: the title and Etiquette9 belong to the wine and
// stay. Effacer_Stock empties those too, for a change of wine or higher.
void Fvadu4::Effacer_Conso()
{
    Etiquette10->clear();
    Etiquette14->clear();
    VideBoire();
    VideEmplacement();
    PasDeLigne();
}

void Fvadu4::Effacer_Stock()
{
    Etiquette8->clear();
    Etiquette9->clear();
    Effacer_Conso();
}

void Fvadu4::LRng_Click()
{
    {
        // Emptied before the test below, so that no rack chosen means no entry left in LC.
        const QSignalBlocker b(LC);
        LC->clear();
    }
    if (LRng->currentIndex() < 0)
        return;
    gRng.Nom = LRng->currentText();
    Rng_FindByNom(gRng, false);
    {
        const QSignalBlocker b(LC);
        ui::ComboSink s(LC);
        ListeRDtSolRng(s);
        LC->setCurrentIndex(LC->count() > 0 ? 0 : -1);
    }
}

void Fvadu4::AffRng_Click()
{
    if (LRng->count() == 0)
        return;
    RetablitPlace();
    gFicRngmnt = CheminRngmnt();
    gRng.Nom = LRng->currentText();
    Rng_FindByNom(gRng, true);
    // The entry may be mere storage text that names no rack; there is then no plan to open and the
    // click does nothing.
    if (gEtatRng.Fin != 0)
        return;
    if (!OuvreFenetre(QStringLiteral("FvaduZ1"), this))
        return;
    // Looks the line up again after the plan window, so the sheet shows what is stored by then.
    Aff_Stock();
}

void Fvadu4::Histo_Click()
{
    // Points gSolIdSel at the line on show before the history opens. From Fvadu4 that window is
    // modal over the sheet; from Fvadu41 it takes the sheet's place.
    gSolIdSel = gSolde.Sol_Id;
    OuvreFenetre(QStringLiteral("Fvadu40"), this);
}

void Fvadu4::Degust_Click()
{
    OuvreFenetre(QStringLiteral("Fvadu42"), this);
}

void Fvadu4::Notes_Click()
{
    OuvreFenetre(QStringLiteral("FvaduM"), this);
}

// ---- the label picture ------------------------------------------------------

void Fvadu4::Charger_Etiquette()
{
    // The lookup runs even when no vintage is chosen, so gEtiIdSel is refreshed either way; the
    // picture itself is shown only with a vintage.
    Etiquet_FindNearestMil(gEtiquet);
    gEtiIdSel = gEtiquet.Eti_Id;
    if (LMil->currentIndex() < 0) {
        Im1->clear();
        return;
    }
    if (!gFicEtiquette.trimmed().isEmpty())
        Afficher_Image(FicEtiquetteTravail());
    else
        Im1->clear();
}

void Fvadu4::Afficher_Image(const QString& chemin)
{
    Im1->hide();
    QImageReader lecteur(chemin);
    const QImage image = lecteur.read();
    // This also guards the division below. The label was hidden above and stays so until a later
    // picture can be read.
    if (image.isNull() || image.width() == 0) {
        Im1->clear();
        return;
    }
    const int largeur = vb::pxToTwips(Im1->width());
    // The width is fixed and the height follows the picture. With a width of 3630 twips, a picture
    // of 900 by 600 pixels gets a height of 2420.
    int hauteur = vb::CLng(static_cast<double>(largeur) / image.width() * image.height());
    // Below the notice of another user's changes when it shows.
    const int bande = m_ControlPos.BandeHaut();
    const int limite = vb::pxToTwips(Label8->y() - bande);
    // Centred between the notice band and Label8. With 4770 twips free, a height of 2420 starts
    // 1175 down. A height of 5445 would start above the top, so it starts at 0 and is cut to 4770
    // below.
    const int haut = qMax(0, (limite - hauteur) / 2);
    if (hauteur > limite)
        hauteur = limite;
    Im1->setGeometry(Im1->x(), bande + vb::twipsToPx(haut), Im1->width(), vb::twipsToPx(hauteur));
    Im1->setPixmap(QPixmap::fromImage(image));
    Im1->show();
}

void Fvadu4::Im1_Click()
{
    Charger_Etiquette();
}

void Fvadu4::Im1_DblClick()
{
    // Both buttons disabled means no stock line is on show, and so no wine whose label could be
    // opened.
    if (!Notes->isEnabled() && !Histo->isEnabled())
        return;
    if (!OuvreurExiste(QStringLiteral("FvaduN")))
        return;
    OuvreFenetre(QStringLiteral("FvaduN"), this, true);
    if (m_41)
        Charger_Etiquette();
}

// ---- the frame --------------------------------------------------------------

bool Fvadu4::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        for (QLineEdit* b : {Apres, Avant, Apo1, Apo2, Garde})
            if (o == b)
                Champ_LostFocus(b);
    } else if (e->type() == QEvent::FocusIn) {
        // The selection is queued because Qt handles the focus, and the mouse press behind it,
        // after this filter and would undo it. Seven characters cover "09/2025" and four a year.
        // The field is the call's context, so the call is dropped if the field is destroyed first.
        for (QLineEdit* b : {Apres, Avant, Apo1, Apo2, Garde})
            if (o == b)
                QMetaObject::invokeMethod(
                    b, [b, n = (b == Apres || b == Avant) ? 7 : 4] { b->setSelection(0, n); },
                    Qt::QueuedConnection);
    } else if (e->type() == QEvent::MouseButtonRelease && o == Im1) {
        // The first release of a double click arrives before the double click itself, so the
        // picture is reloaded before Im1_DblClick runs.
        Im1_Click();
    } else if (e->type() == QEvent::MouseButtonDblClick && o == Im1) {
        Im1_DblClick();
    }
    return FormBase::eventFilter(o, e);
}

void Fvadu4::Form_Activate()
{
    // The picture path and gEtiIdSel are shared with other windows, so coming back here sets them
    // again for this sheet's wine.
    RetablitPlace();
    Charger_Etiquette();
}

bool Fvadu4::event(QEvent* e)
{
    // Back to the front, from another window or another program: the line as
    // stored now, another user may have saved it meanwhile.
    if (e->type() == QEvent::WindowActivate && estCharge())
        RelitLigne();
    return FormBase::event(e);
}

void Fvadu4::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
}

bool Fvadu4::Form_QueryUnload()
{
    Selection_Clear();
    const QString court = m_41 ? QStringLiteral("Fvad41") : QStringLiteral("Fvad4");
    try {
        // The keys Form_Load reads, with values in twips. A failed save is swallowed and the close
        // goes ahead.
        consult::SauveCles({{court + QStringLiteral("Top"), ui::WindowTopTw(this)},
                            {court + QStringLiteral("Left"), ui::WindowLeftTw(this)},
                            {nom() + QStringLiteral("H"), ui::WindowHeightTw(this)},
                            {nom() + QStringLiteral("W"), ui::WindowWidthTw(this)}});
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void Fvadu4::Form_Unload()
{
    // The name one level down in the window stack; gNivPile has to be at least 1. Going back to
    // "1" from Fvadu4 or to "5" from Fvadu41 forgets the line, while another window beneath still
    // finds it in gSolIdSel.
    const QString dessous = gPile[gNivPile - 1];
    if ((!m_41 && dessous == QLatin1String("1")) || (m_41 && dessous == QLatin1String("5")))
        gSolIdSel = 0;
}

// The window deletes itself once closed, so the pointer returned is not the caller's to delete,
// nor to use after that.
Fvadu4* Fvadu4::Ouvre(QWidget* appelant)
{
    if (appelant)
        appelant->hide();
    gModeEtat = QStringLiteral("0");
    gSolIdSel = 0;
    auto* f = new Fvadu4(false);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Deleted once closed, whatever closes it: Close unloads it.
    connect(f, &FormBase::Dechargee, f, &QObject::deleteLater);
    // Load comes before placing, because Form_Load reads m_geomLue and m_placeLue, and the window
    // is shown last, already in position.
    f->Load();
    f->PlaceSelonReglages();
    f->show();
    return f;
}

// Unlike Ouvre it leaves gSolIdSel alone: the caller puts the line's id there beforehand, and
// Preselection reads it during Load.
Fvadu4* Fvadu4::Ouvre41(QWidget* appelant)
{
    if (appelant)
        appelant->hide();
    auto* f = new Fvadu4(true);
    f->setAttribute(Qt::WA_DeleteOnClose);
    connect(f, &FormBase::Dechargee, f, &QObject::deleteLater);
    f->Load();
    f->PlaceSelonReglages();
    f->show();
    return f;
}

void Fvadu4::PlaceSelonReglages()
{
    // The sheet keeps its place under its short keys.
    ui::MoveWindowTw(this, m_geomLue.left(), m_geomLue.top());
    // Told whether a place had been stored, since the coordinates used above do not say so
    // themselves.
    PlaceFenetre(m_placeLue);
}
