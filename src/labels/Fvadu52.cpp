/*
 * Keeps a list of entries whose bottle collars are to be printed, each with a mark and a count the
 * user can change. Ouvre shows the window and hides its caller; Form_Activate then tries to add
 * the entry held in gSolIdSel. Rajout hides the window with its rows kept, so the caller can pick
 * another entry and come back, while closing ends the list. Table row r belongs to m_ids[r + 1],
 * so rows and ids must grow together. Printing checks the counts first, then passes the rows,
 * marked or not, to Imprimer_Collerettes.
 */
#include "labels/Fvadu52.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "base/Langue.h"
#include "base/Nombres.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "app/MiseEnPage.h"
#include "app/SousTitre.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "base/EtatCommandes.h"
#include "base/Selection.h"

using ui::SetGeometryTw;


namespace {
constexpr int kLargeurFvadu52 = 10350;
constexpr int kHauteurFvadu52 = 4305;
constexpr int kRoleMarque = Qt::UserRole + 1;
// A QPointer turns null by itself once the window, which deletes itself on closing, is gone, so
// Instance never follows a dead pointer.
QPointer<Fvadu52> g_instance;

QString texte(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}
}  // namespace

QPixmap ImageMarque(bool marquee)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(90, 90, 90), 1));
    g.setBrush(Qt::white);
    // The half-pixel offsets centre the one-pixel pen on whole pixels: the edge at 1.5 covers 1 to
    // 2, and the far one at 14.5 covers 14 to 15.
    g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    if (marquee) {
        g.setPen(QPen(QColor(20, 130, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.drawPolyline(QPolygonF({QPointF(4, 8.5), QPointF(7, 11.5), QPointF(12, 4.5)}));
    }
    return p;
}

Fvadu52::Fvadu52(QWidget* parent) : FormBase(QStringLiteral("Fvadu52"), QString(), parent)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 8.25));
    Flex1 = new QTableWidget(this);
    Flex1->setObjectName(QStringLiteral("Flex1"));
    Flex1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Flex1->setSelectionMode(QAbstractItemView::SingleSelection);
    Flex1->verticalHeader()->hide();
    Flex1->setIconSize(QSize(16, 16));
    SetGeometryTw(Flex1, 60, 60, 10140, 3120);
    // The editor is a child of the viewport, so the rectangle visualItemRect gives can be used for
    // it without conversion.
    Text1 = new QLineEdit(Flex1->viewport());
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrame(false);
    Text1->setFont(ui::Police(QStringLiteral("Tahoma"), 9.75));
    Text1->hide();
    Text1->installEventFilter(this);
    // The pointer comes in by reference, so the lambda sets the member itself. These labels stay
    // hidden and serve as the store of the two pictures Marque puts in the cells.
    auto image = [this](QLabel*& l, const char* n, bool marquee) {
        l = ui::NouveauControle<QLabel>(this, n, 0, 0, 300, 300);
        l->setPixmap(ImageMarque(marquee));
        l->hide();
    };
    image(Picture1, "Picture1", true);
    image(Picture2, "Picture2", false);
    auto bouton = [this](QPushButton*& b, const char* n, int g) {
        b = ui::NouveauControle<QPushButton>(this, n, g, 3300, 2010, 465);
    };
    bouton(Rajout, "Rajout", 60);
    bouton(SelTout, "SelTout", 2100);
    bouton(DSelTout, "DSelTout", 4140);
    bouton(Impr, "Impr", 6180);
    bouton(Abandon, "Abandon", 8220);
    Rajout->setDefault(true);
    FormName = new QLabel(QStringLiteral("Fvadu52"), this);
    FormName->setObjectName(QStringLiteral("FormName"));
    SetGeometryTw(FormName, 60, 3780, 1200, 255);
    FormName->hide();
    connect(Rajout, &QPushButton::clicked, this, [this] { Rajout_Click(); });
    connect(SelTout, &QPushButton::clicked, this, [this] { SelTout_Click(); });
    connect(DSelTout, &QPushButton::clicked, this, [this] { DSelTout_Click(); });
    connect(Impr, &QPushButton::clicked, this, [this] { Impr_Click(); });
    connect(Abandon, &QPushButton::clicked, this, [this] { close(); });
    connect(Flex1, &QTableWidget::cellDoubleClicked, this, &Fvadu52::Flex1_DblClick);
    // Each change typed goes straight into the count cell of the current row. No separate step
    // takes the text over, so hiding the editor loses nothing.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (QTableWidgetItem* it = Flex1->item(Flex1->currentRow(), 2))
            it->setText(t);
    });
    setBoutonDefaut(Rajout);
    setBoutonAnnuler(Abandon);
    TailleParDoubleClic();
}

// Refreshes the shared title gTitreEtat from the selection; called on loading and again just
// before printing, so that a value set in between by other code is replaced.
QString Fvadu52::Titre_Collerettes()
{
    gTitreEtat = TitreSelection().trimmed();
    return gTitreEtat;
}

void Fvadu52::Form_Load()
{
    // Index 0 is a filler: the first table row, 0, finds its id at m_ids[1]. This must run before
    // Ajouter_Collerette, which searches from begin() + 1.
    m_ids.assign(1, 0);
    setHelpContextID(1075);
    Titre_Collerettes();
    Intitule(this, NomFenetre(nom()), Client_Noms() + QStringLiteral("   ") + gDeviseCli.DevCod.str());
    Rajout->setText(texte("Fvadu521604btn"));
    SelTout->setText(texte("Fvadu521606btn"));
    DSelTout->setText(texte("Fvadu521608btn"));
    Impr->setText(texte("Fvadu520544btn"));
    Abandon->setText(texte("Fvadu520090btn"));
    if (gInfoBulles)
        Rajout->setToolTip(texte("Fvadu521046tip"));
    FormName->setVisible(gModeDev);
    ui::SetWindowSizeTw(this, kLargeurFvadu52, kHauteurFvadu52);
    Flex1->setRowCount(0);
    Flex1->setColumnCount(3);
    Flex1->setHorizontalHeaderLabels(
        {texte("Fvadu521600tit"), texte("Fvadu521602tit"), texte("Fvadu520360tit")});
    // The description column takes whatever width the two fixed columns leave.
    Flex1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Flex1->setColumnWidth(0, vb::twipsToPx(400));
    Flex1->setColumnWidth(2, vb::twipsToPx(800));
    m_ControlPos.Init(this);
    // Text1 is left out because it gets its place from the cell at each double click.
    for (QWidget* w : std::initializer_list<QWidget*>{Flex1, FormName, Picture1, Picture2, Rajout, SelTout,
                                                      DSelTout, Impr, Abandon})
        m_ControlPos.AddProp(w);
    Redimensionnable(kLargeurFvadu52, kHauteurFvadu52);
    setWindowState(Qt::WindowNoState);
    // Height comes first here, the reverse of the order in Redimensionnable above.
    ChargeGeometrie(kHauteurFvadu52, kLargeurFvadu52);
}

void Fvadu52::Form_Activate()
{
    Ajouter_Collerette();
}

// Adds the entry of gSolIdSel as a marked row; an id of 0 does nothing, and one already listed
// gives a message and leaves the list as it was.
void Fvadu52::Ajouter_Collerette()
{
    if (gSolIdSel == 0)
        return;
    if (std::find(m_ids.begin() + 1, m_ids.end(), gSolIdSel) != m_ids.end()) {
        AffMessage(texte("Fvadu521598mes"), ui::vbExclamation);
        return;
    }
    QString description;
    QString nombre;
    // Everything that can raise a database error is read before the list is touched, so a failure
    // leaves neither an id without a row nor a row without an id.
    try {
        ChargeEntreeCollerette(gSolIdSel);
        description = DescriptionCollerette();
        nombre = QString::number(gEntree.QtéCnt);
    } catch (const vb::Error& e) {
        Rapport_Erreur(e, nom(), QStringLiteral("Ajouter_Collerette"), QString(), QStringLiteral("Entree"),
                       QStringLiteral("TrtErr"), 0, QString());
        return;
    }
    m_ids.push_back(gSolIdSel);
    const int r = Flex1->rowCount();
    Flex1->setRowCount(r + 1);
    auto* marque = new QTableWidgetItem;
    marque->setTextAlignment(Qt::AlignCenter);
    Flex1->setItem(r, 0, marque);
    Flex1->setItem(r, 1, new QTableWidgetItem(description));
    auto* n = new QTableWidgetItem(nombre);
    n->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Flex1->setItem(r, 2, n);
    Flex1->setCurrentCell(r, 0);
    Marque(r, true);
    gSelCollerettes = true;
}

// The mark is stored twice: the flag under kRoleMarque is what Marquee reads back, the picture is
// for the eye. Change marks through this method to keep the two in step.
void Fvadu52::Marque(int ligne, bool oui)
{
    QTableWidgetItem* it = Flex1->item(ligne, 0);
    if (!it)
        return;
    it->setData(kRoleMarque, oui);
    it->setData(Qt::DecorationRole, oui ? Picture1->pixmap() : Picture2->pixmap());
}

bool Fvadu52::Marquee(int ligne) const
{
    const QTableWidgetItem* it = Flex1->item(ligne, 0);
    return it && it->data(kRoleMarque).toBool();
}

// A double click on the count opens the editor over that cell; on either other column it flips the
// row's mark.
void Fvadu52::Flex1_DblClick(int ligne, int colonne)
{
    if (ligne < 0 || ligne >= Flex1->rowCount())
        return;
    if (colonne == 2) {
        // The current cell must be set before the text: textChanged writes to the current row, so
        // the reverse order would put this count into the row selected earlier.
        Flex1->setCurrentCell(ligne, 2);
        const QRect r = Flex1->visualItemRect(Flex1->item(ligne, 2));
        // The editor is slightly lower than the cell, and max keeps it at least one pixel high
        // however small the row.
        Text1->setGeometry(r.x(), r.y(), r.width(), std::max(1, r.height() - vb::twipsToPx(45)));
        Text1->setText(Flex1->item(ligne, 2)->text().trimmed());
        Text1->show();
        Text1->selectAll();
        Text1->setFocus();
        return;
    }
    Flex1->setCurrentCell(ligne, 0);
    Marque(ligne, !Marquee(ligne));
}

bool Fvadu52::eventFilter(QObject* o, QEvent* e)
{
    if (o == Text1 && e->type() == QEvent::FocusOut)
        Text1->hide();
    return FormBase::eventFilter(o, e);
}

void Fvadu52::SelTout_Click()
{
    for (int r = 0; r < Flex1->rowCount(); ++r)
        Marque(r, true);
}

void Fvadu52::DSelTout_Click()
{
    for (int r = 0; r < Flex1->rowCount(); ++r)
        Marque(r, false);
}

// Gives one record per row in table order, unmarked rows included with their flag false; the count
// is passed on as the text typed.
std::vector<LigneCollerette> Fvadu52::Lignes() const
{
    std::vector<LigneCollerette> l;
    for (int r = 0; r < Flex1->rowCount(); ++r)
        l.push_back({m_ids[static_cast<size_t>(r) + 1], Marquee(r), Flex1->item(r, 2)->text()});
    return l;
}

void Fvadu52::Impr_Click()
{
    Text1->hide();
    // A count that is no whole number of bottles is told before anything
    // prints; an empty one or 0 prints no collar for its line.
    for (int r = 0; r < Flex1->rowCount(); ++r) {
        const QString n = Flex1->item(r, 2)->text();
        const NombreLu lu = LitNombre(n, kFormeQuantiteOuZero, MarqueUtilisateur());
        // Unmarked rows may hold an unreadable count without stopping the print. The first marked
        // row that fails gets the message, then its editor is reopened and nothing is printed.
        if (Marquee(r) && !lu.ok()) {
            AffMessage(MessageNombre(MessageBorne(QStringLiteral("MVadu10388mes"), kFormeQuantite), lu, n),
                       48);
            Flex1->setCurrentCell(r, 2);
            Flex1_DblClick(r, 2);
            return;
        }
    }
    if (!ImprimantePrete(this))
        return;
    Titre_Collerettes();
    Imprimer_Collerettes(Lignes());
}

// Hides rather than closes, so rows, marks and counts are still there when Ouvre shows the same
// window again.
void Fvadu52::Rajout_Click()
{
    hide();
    if (m_appelant) {
        m_appelant->show();
        m_appelant->raise();
        m_appelant->activateWindow();
    }
}

bool Fvadu52::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

// Clears the flag that Ajouter_Collerette raised with the first row, then brings the caller back,
// since Ouvre had hidden it.
void Fvadu52::Form_Unload()
{
    gSelCollerettes = false;
    if (m_appelant) {
        m_appelant->show();
        m_appelant->raise();
        m_appelant->activateWindow();
    }
}

// A window that exists but is not loaded counts as none.
Fvadu52* Fvadu52::Instance()
{
    return g_instance && g_instance->estCharge() ? g_instance.data() : nullptr;
}

Fvadu52* Fvadu52::Ouvre(QWidget* appelant)
{
    Fvadu52* f = Instance();
    if (!f) {
        // An unloaded window left over is replaced. deleteLater waits for the event loop, as the
        // old window may still be handling an event of its own.
        if (g_instance)
            g_instance->deleteLater();
        f = new Fvadu52;
        f->setAttribute(Qt::WA_DeleteOnClose);
        g_instance = f;
        f->Load();
    }
    // Set on every call, also for a window already open, so that Rajout and closing return to the
    // latest caller.
    f->m_appelant = appelant;
    if (appelant)
        appelant->hide();
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}
