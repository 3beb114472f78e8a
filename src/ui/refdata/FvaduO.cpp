/*
 * Shows one supplier's card with a table of purchases and their totals, and opens a sentence
 * describing the purchase clicked. Choosing a name in LFou runs LFou_Click, which looks the
 * supplier up and refills m_lignes and m_prix, two lists that share one index; Remplir_Achats then
 * draws the table from them. The windows and the lookups talk through global records: a key is
 * written to a record, the find function is called, and the fields are read back. FvaduO1 takes
 * its purchase from gEntree, so ListView1_Click must fill that record before loading it.
 */
#include "ui/refdata/FvaduO.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/ListesMvt.h"
#include "db/access/Mill.h"
#include "db/access/Titre.h"
#include "db/access/TypFou.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "ui/refdata/FenetreRef.h"
#include "db/access/Vin.h"

using refdata::texte;
using ui::SetGeometryTw;

namespace {
// Design sizes in twips, width before height; both windows share the one help topic below.
constexpr int kLargeurFvaduO = 10680;
constexpr int kHauteurFvaduO = 3795;
constexpr int kLargeur1 = 6780;
constexpr int kHauteur1 = 3015;
constexpr int kAideFvaduO = 1020;

// Day first when gFmtDate is "E"; every other value gives month first.
QString DateAffichee(double jour)
{
    return vb::FormatDate(jour, gFmtDate == QLatin1String("E") ? QStringLiteral("dd/mm/yyyy")
                                                               : QStringLiteral("mm/dd/yyyy"));
}

// The owner's currency, loaded into gDevise.
QString CodeDevise()
{
    // The key has to be in the record before the search. Whatever currency gDevise held is
    // replaced, so code that relies on it must not call this in between.
    gDevise.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDevise);
    return gDevise.DevCod.str();
}
}  // namespace

FvaduO::FvaduO(QWidget* parent)
    : FenetreRef(QStringLiteral("FvaduO"), QStringLiteral("O"), parent, kLargeurFvaduO, kHauteurFvaduO)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    auto etiquette = [this](QLabel*& l, const char* n, int t) { l = Etiquette(n, 60, t, 1200, 300); };
    auto boite = [this](QLineEdit*& b, const char* n, int l, int t, int w) {
        b = Boite(n, l, t, w, 300);
        b->setReadOnly(true);
    };
    etiquette(Label6, "Label6", 120);
    LFou = new QComboBox(this);
    LFou->setObjectName(QStringLiteral("LFou"));
    LFou->setStyleSheet(QStringLiteral("background-color: palette(tool-tip-base);"));
    SetGeometryTw(LFou, 1320, 120, 3300, 300);
    etiquette(Label1, "Label1", 540);
    boite(Nom, "Nom", 1320, 540, 3300);
    etiquette(Label2, "Label2", 960);
    boite(Adr, "Adr", 1320, 960, 3300);
    etiquette(Label3, "Label3", 1380);
    boite(CPo, "CPo", 1320, 1380, 900);
    boite(Vil, "Vil", 2280, 1380, 2340);
    etiquette(Label4, "Label4", 1800);
    boite(Tel, "Tel", 1320, 1800, 1620);
    boite(Fax, "Fax", 3000, 1800, 1620);
    etiquette(Label5, "Label5", 2220);
    boite(Obs, "Obs", 1320, 2220, 3300);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(3);
    SetGeometryTw(ListView1, 4800, 120, 5640, 2520);
    Label9 = Etiquette("Label9", 4800, 2760, 1800, 300);
    auto total = [this](QLabel*& l, const char* n, int g, int w) {
        l = ui::NouveauControle<QLabel>(this, n, g, 2760, w, 300);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    total(Label7, "Label7", 6720, 1560);
    total(Label8, "Label8", 8400, 2040);
    Annul = new QPushButton(this);
    Annul->setObjectName(QStringLiteral("Annul"));
    Annul->setDefault(true);
    SetGeometryTw(Annul, 1320, 2760, 1500, 420);
    // Clearing the selection also emits this signal, with index -1; there is no supplier to look
    // up then.
    connect(LFou, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            LFou_Click();
    });
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    connect(Annul, &QPushButton::clicked, this, &QWidget::close);
    // One button answers both the default and the cancel key, since the window has nothing to
    // save.
    setBoutonDefaut(Annul);
    setBoutonAnnuler(Annul);
}

void FvaduO::Form_Load()
{
    // With both lists emptied, the Remplir_Achats call below draws an empty table and blank totals
    // until a supplier is chosen.
    m_lignes.clear();
    m_prix.clear();
    Intitule(this, texte("FvaduO0754tit"), Client_Noms());
    Label6->setText(texte("FvaduO1288lab"));
    Label1->setText(texte("FvaduO0744lab"));
    Label2->setText(texte("FvaduO0556lab"));
    Label3->setText(texte("FvaduO0748lab"));
    Label4->setText(texte("FvaduO0750lab"));
    Label5->setText(texte("FvaduO0752lab"));
    Label9->setText(texte("FvaduO0482lab") + u' ');
    Annul->setText(texte("FvaduO0090btn"));
    if (gInfoBulles) {
        LFou->setToolTip(texte("FvaduO1062tip"));
        ListView1->setToolTip(texte("FvaduO1064tip"));
        Annul->setToolTip(texte("FvaduO0906tip"));
    }
    setHelpContextID(kAideFvaduO);
    Dimensionne();
    {
        // Qt selects the first entry when an empty combo box is filled, which would run LFou_Click
        // for a supplier nobody chose. The blocker ends with this block, so the setCurrentIndex
        // further down does trigger LFou_Click.
        const QSignalBlocker bloque(LFou);
        ui::ComboSink sink(LFou);
        sink.Clear();
        ListeFou(sink);
        LFou->setCurrentIndex(-1);
    }
    ImpLV1Ent();
    Remplir_Achats();
    // Ouvre sets m_fouId before Load. The id is only used to get the name; the name is then
    // matched exactly, case included, against the list, and selecting that entry loads the card.
    // With no match the window stays empty.
    if (m_fouId != 0) {
        gFournisseur.Fou_Id = m_fouId;
        Fournisseur_FindById(gFournisseur);
        const int i = LFou->findText(gFournisseur.FouNom.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0 && gEtatFournisseur.Fin == 0)
            LFou->setCurrentIndex(i);
    }
}

void FvaduO::LFou_Click()
{
    gFournisseur.FouNom = LFou->currentText();
    Fournisseur_FindByNom(gFournisseur);
    refdata::MontreFournisseur(Adr, CPo, Vil, Tel, Fax, Obs);
    // Nom shows the label of the supplier's type, as the combo box already shows the name. It is
    // read after the calls above because nothing in this method loads gTypFou directly.
    Nom->setText(gTypFou.TFoLib.trimmed());
    ui::StringListSink achats;
    ListeEntFou(achats);
    m_lignes = achats.texts;
    // Rebuilt together with m_lignes: Remplir_Achats reads m_prix at the index of each line
    // without checking its size, so the two must stay equally long.
    m_prix.clear();
    for (const QVariant& p : achats.datas)
        m_prix.push_back(p.toDouble());
    ImpLV1Ent();
    Remplir_Achats();
}

void FvaduO::ImpLV1Ent()
{
    // Three equal columns, less 360 twips kept free. At the design width of 5640 this gives (5640
    // - 360) / 3 = 1760 twips each.
    const int w = vb::CInt((vb::pxToTwips(ListView1->width()) - 360) / 3.0);
    ListView1->setHeaderLabels({texte("FvaduO0550tit"), texte("FvaduO0072tit").toUpper(),
                                texte("FvaduO0492tit").toUpper()});
    QFont f = ListView1->font();
    f.setBold(false);
    ListView1->setFont(f);
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    for (int c = 0; c < 3; ++c)
        ListView1->setColumnWidth(c, vb::twipsToPx(w));
}

void FvaduO::Remplir_Achats()
{
    ListView1->clear();
    long long bouteilles = 0;
    double montant = 0;
    // Governs the line amounts only; the total has two decimals whatever its value. Without
    // decimals, two lines of 10.40 each show 10, yet the total is 20.80, because the unrounded
    // amounts are summed.
    const bool decimales = gDeviseCli.Decim;
    for (int i = 0; i < m_lignes.size(); ++i) {
        const QString& l = m_lignes[i];
        auto* item = new QTreeWidgetItem(ListView1);
        // Each line has fixed columns: 5 characters for the day number, 7 for the quantity, and
        // the purchase id in the last 8, which ListView1_Click reads. A change to the layout made
        // by ListeEntFou must be followed in both places.
        item->setText(0, QStringLiteral("  ") + vb::Trim(DateAffichee(vb::Val(l.left(5)))));
        // The third section of the format turns zero into a space. The count is then read back
        // from this text, where a space gives 0 again.
        const QString qte = vb::Format(static_cast<qint64>(vb::Val(l.mid(5, 7))), QStringLiteral("######0;;\\ "));
        const long long n = static_cast<long long>(vb::Val(qte));
        bouteilles += n;
        // A quantity of 12 at a unit price of 7.5 gives 90, added to the total below.
        const double ligne = m_prix[static_cast<size_t>(i)] * static_cast<double>(n);
        item->setText(1, qte);
        item->setText(2, vb::Format(ligne, decimales ? QStringLiteral("####0.00;;\\ ") : QStringLiteral("######0;;\\ ")));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        montant += ligne;
    }
    Label7->setText(vb::Format(static_cast<qint64>(bouteilles), QStringLiteral("#####0;;\\ ")));
    Label8->setText(vb::Format(montant, QStringLiteral("#######0.00;;\\ ")) + u' ');
    // A zero total is shown blank, so it takes no currency sign and the currency is not looked up.
    if (montant == 0)
        return;
    const QString code = CodeDevise();
    Label8->setText(Label8->text() + (code == QLatin1String("EUR")   ? QStringLiteral(" €")
                                      : code == QLatin1String("FRF") ? QStringLiteral(" F")
                                                                     : code));
}

void FvaduO::ListView1_Click()
{
    // Rows are added in the order of m_lignes, one per line, so the row index is also the line
    // index; sorting the table would break this. The test below also covers -1, when no row is
    // current.
    const int i = ListView1->indexOfTopLevelItem(ListView1->currentItem());
    if (i < 0 || i >= m_lignes.size())
        return;
    gEntree.MvE_Id = static_cast<int32_t>(vb::Val(m_lignes[i].right(8)));
    Entree_FindById(gEntree);
    FvaduO1 f(this);
    // Makes f a window of its own although it has a parent.
    f.setWindowFlag(Qt::Window);
    f.Load();
    ui::ShowModal(&f);
    // The Fermer button of FvaduO1 unloads the window itself; this covers the other ways of
    // leaving it.
    if (f.estCharge())
        f.Unload();
}

void FvaduO::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    // A resize can arrive before the window is loaded. Afterwards the rows are redrawn from the
    // lists in memory without reading the purchases again, and the current row is lost.
    if (estCharge()) {
        ImpLV1Ent();
        Remplir_Achats();
    }
}

FvaduO* FvaduO::Ouvre(QWidget* appelant, int32_t fouId)
{
    if (appelant)
        appelant->hide();
    auto* f = new FvaduO;
    // Nothing else owns the window, so closing it destroys it and the returned pointer must not be
    // used after that.
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Must come before Load, as Form_Load reads it to choose the first supplier.
    f->m_fouId = fouId;
    f->Load();
    f->show();
    return f;
}

FvaduO1::FvaduO1(QWidget* parent)
    : FenetreRef(QStringLiteral("FvaduO1"), QString(), parent, kLargeur1, kHauteur1)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    Label1 = Etiquette("Label1", 120, 240, 2400, 330);
    auto boite = [this](QLabel*& l, const char* n, int g, int t, int w, int h) {
        l = ui::NouveauControle<QLabel>(this, n, g, t, w, h);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    };
    boite(Label2, "Label2", 2640, 240, 1800, 330);
    boite(Label3, "Label3", 120, 780, 6360, 1080);
    Label3->setFont(ui::Police(QStringLiteral("Tahoma"), 11.25));
    Fermer = new QPushButton(this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    Fermer->setDefault(true);
    SetGeometryTw(Fermer, 4980, 2040, 1500, 420);
    connect(Fermer, &QPushButton::clicked, this, [this] { Unload(); });
    setBoutonDefaut(Fermer);
    setBoutonAnnuler(Fermer);
}

void FvaduO1::Form_Load()
{
    Intitule(this, texte("FvaduO10754tit"), Client_Noms());
    Fermer->setText(texte("FvaduO10090btn"));
    Label1->setText(texte("FvaduO10766lab"));
    if (gInfoBulles)
        Fermer->setToolTip(texte("FvaduO10906tip"));
    setHelpContextID(kAideFvaduO);
    Dimensionne();

    // A reference to the global record, not a copy: the calls below must leave gEntree as it is
    // until the text is complete.
    const Rec_Entree& e = gEntree;
    Label2->setText(DateAffichee(e.Date));
    gCont.Cnt_Id = e.Cnt_Id;
    Cont_FindById(gCont);
    QString contenant = gCont.CntLib.trimmed();
    // One container or none keeps the singular; from 2 on the label goes through Pluriel.
    if (e.QtéCnt > 1)
        contenant = Pluriel(contenant);
    QString t = vb::Format(static_cast<qint64>(e.QtéCnt), QStringLiteral("#####0")) + u' ' + contenant + u' ';
    // The appellation is the wine's.
    Vin_Charge(e, VinNom | VinApp | VinAppDuCru | VinCateg | VinMill);
    t += NomCompletVin(gTitre.TitLib, gArt.ArtLib, gCru.CruLib) + QStringLiteral("\n");
    t += gApp.AppLib.trimmed() + u' ';
    t += gCateg.CatLib.trimmed() + u' ';
    // A vintage label of "." is left out of the sentence.
    if (gMill.MilLib.trimmed() != QLatin1String("."))
        t += gMill.MilLib.str() + u' ';
    t += texte("FvaduO10492lab") + DeuxPoints() + u' ';
    // Quantity times unit price, always with two decimals: 6 at 7.50 gives 45.00.
    t += vb::Format(static_cast<double>(e.QtéCnt) * e.PrixUn, QStringLiteral("#######0.00")) + u' ';
    // The pound has its sign here, while the total in Remplir_Achats shows the code GBP; a
    // currency outside these three appears as its code.
    const QString code = CodeDevise();
    t += code == QLatin1String("EUR")   ? QStringLiteral("€")
         : code == QLatin1String("FRF") ? QStringLiteral("F")
         : code == QLatin1String("GBP") ? QStringLiteral("£")
                                        : code;
    Label3->setText(t);
}

