/*
 * Runs a window where cells are picked on a drawn rack, from reading the layout to saving the
 * picks. ChargeCasier reads the layout into gRngEntete and gRngLignes, on which Picture1 is built,
 * then colours the occupied cells and fits the window to the rack. A press goes to the derived
 * class, for which ClicCase and MajCompte do the picking and the counting. A pick lives both as a
 * colour in gRngLignes and as a position in the caller's list, and the two must change together.
 * EcritSurCasier saves only if the stored rack is still the one drawn; CasierChangeAilleurs reads
 * it again when it is not.
 */
#include "racks/pickers/FenetreCasier.h"

#include <QtCore/QFile>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/EcritureReprise.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "base/Messages.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/SafeFile.h"
#include "platform/vb/Vb.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CadreCasier.h"
#include "racks/view/CasierVue.h"

using ui::SetGeometryTw;

namespace {
// Paired by index with Im and Lab, and with the text keys in ChargeCasier: a change of order here
// must be made there too.
const int32_t kLegende[6] = {couleur::Rouge, couleur::Jaune, couleur::Magenta,
                             couleur::Gris,  couleur::Bleu,  couleur::Vert};
}

// The container is taken from gSolde at construction, so gSolde must already hold the right stock
// line by then.
FenetreCasier::FenetreCasier(const QString& nom, const QString& codePile, QWidget* parent)
    : FormBase(nom, codePile, parent), m_contenant(gSolde.Cnt_Id)
{
    setFont(ui::Police(QStringLiteral("Tahoma"), 9));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::Police(QStringLiteral("Arial"), 15.75, true));
    Label1->setStyleSheet(QStringLiteral("color: #FF0000;"));
    SetGeometryTw(Label1, 30, 30, 7275, 375);
    Picture1 = new CasierVue(gRngEntete, gRngLignes, this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setInfo(&gInfoCases);
    Cadre1 = new CadreCasier(Picture1, this);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    SetGeometryTw(Label3, 60, 8190, 900, 225);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFrameShape(QFrame::Box);
    Label2->setStyleSheet(QStringLiteral("background-color: #FFFFC0; color: black;"));
    SetGeometryTw(Label2, 1000, 8130, 700, 285);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    SetGeometryTw(Label4, 1800, 8190, 2805, 225);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetGeometryTw(Frame1, 4650, 6960, 2625, 1065);
    static const char* const noms[6] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) {
        // Two columns of three: entry 4 falls in the second column (x 1350), second row (y 240 + 1
        // * 270 = 510).
        const int x = i < 3 ? 60 : 1350;
        const int y = 240 + (i % 3) * 270;
        Im[i] = new QLabel(Frame1);
        Im[i]->setObjectName(QStringLiteral("Im") + QLatin1String(noms[i]));
        Im[i]->setPixmap(PastilleCouleur(kLegende[i], 12));
        SetGeometryTw(Im[i], x, y, 240, 240);
        Lab[i] = new QLabel(Frame1);
        Lab[i]->setObjectName(QStringLiteral("Label") + QLatin1String(noms[i]));
        SetGeometryTw(Lab[i], x + 270, y, 1000, 240);
    }
    Valider = new QPushButton(this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Valider->setDefault(true);
    SetGeometryTw(Valider, 4650, 8070, 1305, 375);
    Annul = new QPushButton(this);
    Annul->setObjectName(QStringLiteral("Annul"));
    SetGeometryTw(Annul, 6000, 8070, 1305, 375);
    setBoutonDefaut(Valider);
    setBoutonAnnuler(Annul);
    connect(Picture1, &CasierVue::sourisPressee, this,
            [this](Qt::MouseButton b, QPoint tw) { Picture1_MouseDown(b, tw); });
    connect(Picture1, &CasierVue::sourisDeplacee, this,
            [this](Qt::MouseButtons, QPoint) { Label2->setText(Picture1->position()); });
}

bool FenetreCasier::ChargeCasier(const QString& titre)
{
    Intitule(this, titre, Client_Noms());
    Label3->setText(TexteCasier(cle("1182lab")) + DeuxPoints());
    Valider->setText(TexteCasier(cle("0150btn")));
    Annul->setText(TexteCasier(cle("0302btn")));
    Frame1->setTitle(TexteCasier(cle("0704lab")).trimmed());
    static const char* const cles[6] = {"1276lab", "1278lab", "1280lab", "1282lab", "1284lab", "1286lab"};
    for (int i = 0; i < 6; ++i)
        Lab[i]->setText(TexteCasier(cle(cles[i])));
    Picture1->setTexteLibre(TexteCasier(cle("0318tip")));
    // On failure m_illisible makes Execute skip the modal session, and m_charge stays false so
    // that resizeEvent places nothing.
    if (Lire_Rangement(LecteurRangement::Fenetre) != EtatRangement::Ok) {
        MessageRangementIllisible(nom());
        m_illisible = true;
        return false;
    }
    Label1->setText(TexteCasier(cle("0078lab")) + DeuxPoints() + u' ' + gRngEntete.Nom.trimmed());
    Picture1->CalculeTaille();
    ChargeOccupation();

    ui::SetWindowSizeTw(this, kLargeurMin, kHauteurMin);
    Redimensionnable(kLargeurMin, kHauteurMin);
    setWindowState(Qt::WindowNoState);
    ChargeGeometrie(kHauteurMin, kLargeurMin);
    // The rack's own size, whatever size was saved: the picture, the title
    // above it, the legend and the buttons below it, and no empty band.
    const QSize image = Picture1->sizeHint();
    const int dessous = 8 + Frame1->height() + 8 + Valider->height() + 10;
    const QSize voulue(std::max(minimumWidth(), image.width() + 60),
                       Label1->geometry().bottom() + 12 + image.height() + dessous);
    // A rack that needs less than kHauteurMin lowers the minimum height, so its window can be
    // smaller than the design. This must come before the resize, which reads minimumSize().
    Redimensionnable(kLargeurMin,
                     std::min(kHauteurMin, vb::pxToTwips(voulue.height()) + ui::kCadreHauteurTw));
    // The former value is put back afterwards, not simply true, so that a caller that had switched
    // the flag off finds it still off.
    const bool redim = gRedimActif;
    gRedimActif = false;
    // Never beyond the screen: a rack too large for it scrolls.
    resize(TailleOuverture(voulue, minimumSize(), ZoneEcran(this)));
    gRedimActif = redim;
    // Resize events that came during loading were ignored by resizeEvent; from here on they place
    // the controls. The first placing therefore has to be called explicitly.
    m_charge = true;
    CentreImage();
    Picture1->setFocus();
    return true;
}

// Works upwards from the bottom edge: the buttons first, then Frame1 above Valider, then the
// picture in the height left between Label1 and Frame1. Each step reads the position set by an
// earlier one, so the order matters.
void FenetreCasier::CentreImage()
{
    // The legend, the count and the buttons keep to the bottom of the window.
    const int bas = height();
    const int droite = width();
    Valider->move(droite - Annul->width() - Valider->width() - 16, bas - Valider->height() - 10);
    Annul->move(droite - Annul->width() - 8, bas - Annul->height() - 10);
    Frame1->move(droite - Frame1->width() - 8, Valider->y() - Frame1->height() - 8);
    const int haut = Label1->geometry().bottom() + 12;
    const QSize taille = Cadre1->Taille(droite - 16, Frame1->y() - 8 - haut);
    // The frame is centred across the window: 600 pixels of window and 400 of frame leave 100 on
    // the left. The lower bound of 0 keeps the left edge visible.
    Cadre1->Place(std::max(0, (droite - taille.width()) / 2), haut, taille);
    const int yTexte = bas - Label4->height() - 16;
    Label3->move(4, yTexte);
    Label2->move(Label3->x() + Label3->width() + 4, yTexte - 4);
    Label4->move(Label2->x() + Label2->width() + 8, yTexte);
    Label4->resize(std::max(40, Valider->x() - Label4->x() - 8), Label4->height());
    Label1->resize(droite - 2 * Label1->x(), Label1->height());
}

void FenetreCasier::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    if (m_charge)
        CentreImage();
}

void FenetreCasier::ChargeOccupation()
{
    Charger_Occupation();
}

QString FenetreCasier::MotContenant(int n) const
{
    // An unknown container gives an empty word, and the count is still shown.
    const std::optional<Rec_Cont> contenant = Cont_ParId(m_contenant);
    return MotCompte(contenant ? contenant->CntLib.trimmed() : QString(), n);
}

QString MotCompte(QString mot, int n)
{
    if (n > 1)
        return Pluriel(mot);
    // Counts of 0 and 1 come here with a word that may be in the plural: Italian "bottiglie"
    // becomes "bottiglia" and "litri" becomes "litro", Catalan "ampolles" becomes "ampolla". Other
    // endings are left alone.
    if (gLangue == QLatin1String("Italian")) {
        if (mot.endsWith(u'i', Qt::CaseInsensitive))
            mot = mot.left(mot.size() - 1) + u'o';
        else if (mot.endsWith(u'e', Qt::CaseInsensitive))
            mot = mot.left(mot.size() - 1) + u'a';
    } else if (gLangue == QLatin1String("Catalan") &&
               mot.endsWith(QLatin1String("es"), Qt::CaseInsensitive)) {
        mot = mot.left(mot.size() - 2) + u'a';
    }
    return mot;
}

Rec_RDt CelluleDe(const QString& position, int32_t rngId)
{
    Rec_RDt r;
    // "B, 7" gives row "B" and column "7". Without a comma the index is -1, and both fields
    // receive the whole text. Sol_Id is left for the caller to fill.
    const int virgule = position.indexOf(u',');
    r.Lig = position.left(virgule).trimmed();
    r.Col = position.mid(virgule + 1).trimmed();
    r.Rng_Id = rngId;
    return r;
}

FenetreCasier::Clic FenetreCasier::ClicCase(Qt::MouseButton bouton, QPoint tw, QStringList& choix, int& reste,
                                            bool rienChoisi, const RegleChoix& regle)
{
    // This search must come first: the position, row and cell read below are those it found.
    if (!Picture1->Trouver_Case(tw.x(), tw.y()))
        return Clic::Hors;
    const QString position = Picture1->position();
    // A reference into the shared layout, so setting its colour changes the rack that is drawn
    // next.
    Rec_RngCase& k = gRngLignes[size_t(Picture1->ligneTouchee())].Cases[size_t(Picture1->caseTouchee())];
    if (bouton == Qt::LeftButton) {
        // Tested before the colour, so with nothing left to pick even a press on an occupied cell
        // gives the message.
        if (reste <= 0) {
            ui::Beep();
            AffMessage(TexteCasier(cle(regle.cleEpuise)));
            return Clic::Epuise;
        }
        // With couleurLue the exact point pressed counts, since the colour is taken from the
        // picture; otherwise the whole cell answers alike.
        if ((regle.couleurLue ? Picture1->CouleurA(tw.x(), tw.y()) : k.Couleur) != regle.libre)
            return Clic::Rien;
        // The list, the colour and the count move as one: with 3 left, a pick adds one position
        // and leaves 2. The right button undoes the same three things.
        choix << position;
        k.Couleur = regle.prise;
        --reste;
        Picture1->Dessiner_Casier();
        return Clic::Choisie;
    }
    if (bouton == Qt::RightButton) {
        if (rienChoisi) {
            AffMessage(TexteCasier(cle(regle.cleAucune)));
            return Clic::Aucune;
        }
        const qsizetype i = choix.indexOf(position);
        // Both conditions are needed: the position must be in this list and the cell must still
        // have the picked colour. A cell picked under another list or another colour is not given
        // back.
        if (i < 0 || k.Couleur != regle.prise)
            return Clic::Rien;
        choix.removeAt(i);
        k.Couleur = regle.libre;
        ++reste;
        Picture1->Dessiner_Casier();
        return Clic::Rendue;
    }
    return Clic::AutreBouton;
}

// Valider is only switched on here; a caller that wants it off again after a cell is given back
// does so itself.
void FenetreCasier::MajCompte(int reste, const char* cleFin)
{
    if (reste == 0) {
        Valider->setEnabled(true);
        Label4->clear();
    } else {
        Label4->setText(TexteCompte(reste, cleFin));
    }
}

bool FenetreCasier::CasierInchange() const
{
    std::vector<Rec_RngLigne> stockees;
    // A rack that cannot be read counts as changed. Since the grids are compared by their cells,
    // the colours of the current picks do not matter.
    return Rangement_Stocke(gRng.Rng_Id, stockees) && MemeGrille(gRngLignes, stockees);
}

bool FenetreCasier::EcritSurCasier(const std::function<void()>& ecrire, bool& change)
{
    // Each run starts from this path, and it is put back if the save fails. After a successful
    // save the value left by ecrire stands.
    const QString fichier = gFicRngmnt;
    const bool ecrit = EcritAvecReprise([&] {
        gFicRngmnt = fichier;
        // Reset on each run, so that a repeated save does not report a change found by an earlier
        // one.
        change = false;
        // Opened before the comparison, so that the check and the writes belong to one
        // transaction. The exception leaves it without a Commit.
        Transaction t;
        // Picked on the rack as drawn: the rack stored now must be that one.
        if (!CasierInchange()) {
            change = true;
            throw AbandonTransaction{};
        }
        ecrire();
        t.Commit();
    });
    if (!ecrit)
        gFicRngmnt = fichier;
    return ecrit;
}

bool FenetreCasier::CasierChangeAilleurs()
{
    AffMessage(TexteCasier(cle("1212mes")));
    // The call is virtual, so a derived window's own version runs and can restore its choices.
    return RelitCasier();
}

bool FenetreCasier::RelitCasier()
{
    QString nomStocke;
    QByteArray tab;
    Rec_RngEntete e;
    std::vector<Rec_RngLigne> lignes;
    // Everything is read into locals first; the shared layout is replaced only once the whole
    // reading has succeeded. tab must be filled by the first call before the second decodes it.
    if (!Rng_LitTab(gRng.Rng_Id, nomStocke, tab) ||
        Lire_Rangement(LecteurRangement::Fenetre, tab, e, lignes) != EtatRangement::Ok) {
        // The rack is gone, or no longer finished.
        MessageRangementIllisible(nom());
        m_illisible = true;
        Unload();
        return false;
    }
    gRngEntete = e;
    gRngLignes = std::move(lignes);
    gRng.Nom = nomStocke;
    // The staged file follows the layout drawn.
    try {
        if (!gFicRngmnt.isEmpty())
            vb::WriteWholeFile(gFicRngmnt, tab);
    } catch (const std::exception&) {
        // Not staged: the window draws the layout read all the same.
    }
    Label1->setText(TexteCasier(cle("0078lab")) + DeuxPoints() + u' ' + gRngEntete.Nom.trimmed());
    Picture1->CalculeTaille();
    // The new rows carry no colours from earlier picks, so the occupation is applied again before
    // drawing. CentreImage comes last because the rack may have changed size while the window has
    // not.
    ChargeOccupation();
    Picture1->Dessiner_Casier();
    CentreImage();
    return true;
}

QString FenetreCasier::TexteCompte(int n, const char* cleFin) const
{
    return QString::number(n) + u' ' + MotContenant(n) + u' ' + TexteCasier(cle(cleFin));
}

bool FenetreCasier::Form_QueryUnload()
{
    try {
        SauveGeometrie();
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    return true;
}

void FenetreCasier::Form_Unload()
{
    if (!gFicRngmnt.isEmpty())
        QFile::remove(gFicRngmnt);
}

void FenetreCasier::Execute(FenetreCasier& f)
{
    f.Load();
    if (f.estCharge() && !f.illisible())
        ui::ShowModal(&f);
    // Tested a second time because the window may have unloaded itself meanwhile, as RelitCasier
    // does when the rack can no longer be read.
    if (f.estCharge())
        f.Unload();
}
