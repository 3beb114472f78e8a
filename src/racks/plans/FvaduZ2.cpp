/*
 * Shows two racks side by side and moves bottles within or between them by dragging. The left side
 * lives in the globals gRng, gRngLignes and gInfoCases, the right one in gRngTmp, LignesNouv and
 * InfoCasesNouv, and a drop picks its source and target among these two sets. When the screen is
 * too narrow for both, UneImage leaves only the left picture, where clicks mark bottles and
 * Valider_Click deletes their placements. The database is changed before the cells in memory for a
 * move, while marks stay in memory until validated. ChargeFaite holds back layout and drawing on
 * resize until both racks are loaded.
 */
#include "racks/plans/FvaduZ2.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <cmath>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "base/Messages.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/plans/Journal.h"
#include "racks/view/CadreCasier.h"

namespace {
// Sizes in twips: at 15 twips a pixel they make 724 by 600 pixels.
constexpr int kLargeurZ2 = 10860;
constexpr int kHauteurZ2 = 9000;
constexpr double kTwipsParPixelFvaduZ2 = 15.0;
}  // namespace

// Replaceable, being a std::function. The result must be in twips, since Form_Load compares it
// with widths in twips.
std::function<int()> FvaduZ2::LargeurEcran = [] {
    return vb::pxToTwips(FormBase::ZoneEcran(nullptr).width());
};

FvaduZ2::FvaduZ2(const QString& courant, const QString& nouveau, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ2"), QString(), parent), m_courant(courant), m_nouveau(nouveau)
{
    setHelpContextID(1250);
    Annul->setObjectName(QStringLiteral("Fermer"));
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // The same cells that DragDrop updates for the right side.
    Picture2->setInfo(&InfoCasesNouv);
    Cadre2 = new CadreCasier(Picture2, this);
    // A marked cell can be pointed at again.
    Picture1->setAccepteBlanc(true);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignCenter);
    Label7->setFrameShape(QFrame::Box);
    // Label7 shows the position in the right picture as Label2 does in the left one, so it takes
    // its style and size.
    Label7->setStyleSheet(Label2->styleSheet());
    Label7->resize(Label2->size());
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    for (CasierVue* v : {Picture1, Picture2}) {
        // No drawing until Form_Load has both racks and allows it again.
        v->setDessinAutorise(false);
        v->setGlisser(true);
    }
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
    connect(Valider, &QPushButton::clicked, this, &FvaduZ2::Valider_Click);
    // Only Picture2 is connected here: Picture1_MouseDown is an override of the base class.
    connect(Picture2, &CasierVue::sourisPressee, this, &FvaduZ2::Picture2_MouseDown);
    for (CasierVue* v : {Picture1, Picture2}) {
        // The two pictures share their handlers; the captured view tells which one sent the event,
        // and so whose twips tw is in.
        connect(v, &CasierVue::sourisDeplacee, this,
                [this, v](Qt::MouseButtons, QPoint tw) { Picture_MouseMove(v, tw); });
        connect(v, &CasierVue::sourisRelachee, this,
                [this, v](Qt::MouseButton, QPoint tw) { Picture_MouseUp(v, tw); });
    }
}

// Finds the rack by name and fills rng, e and lignes from the staged layout. A rack not found and
// a layout that can't be read end alike: the user is told, m_illisible is set and the result is
// false.
bool FvaduZ2::ChargeUnCasier(Rec_Rng& rng, const QString& nomCasier, Rec_RngEntete& e,
                             std::vector<Rec_RngLigne>& lignes)
{
    gFicRngmnt = CheminRngmnt();
    rng.Nom = nomCasier;
    Rng_FindByNom(rng, true);
    gFicRngmnt = CheminRngmnt();
    // The layout is read only when the lookup found a rack.
    if (gEtatRng.Fin != 0 ||
        Lire_Rangement(LecteurRangement::Fenetre, gFicRngmnt, e, lignes) != EtatRangement::Ok) {
        MessageRangementIllisible(nom());
        m_illisible = true;
        return false;
    }
    return true;
}

void FvaduZ2::Form_Load()
{
    gFicRngmnt = CheminRngmnt();
    Journal_Demarre(QString());
    Intitule(this, NomFenetre(nom()), Client_Noms());
    Label3->setText(TexteCasier(cle("1182lab")) + DeuxPoints());
    Label5->setText(Label3->text());
    Frame1->setTitle(TexteCasier(cle("0704lab")).trimmed());
    static const char* const cles[6] = {"1276lab", "1278lab", "1280lab", "1282lab", "1284lab", "1286lab"};
    for (int i = 0; i < 6; ++i)
        Lab[i]->setText(TexteCasier(cle(cles[i])));
    Annul->setText(TexteCasier(cle("0090btn")));
    Valider->setText(TexteCasier(cle("0150btn")));
    Valider->hide();
    for (CasierVue* v : {Picture1, Picture2})
        v->setTexteLibre(TexteCasier(cle("0318tip")));

    // The current rack, then the new one (tested only when the current one is ready).
    if (!ChargeUnCasier(gRng, m_courant, gRngEntete, gRngLignes))
        return;
    Label1->setText(m_courant.trimmed());
    Picture1->CalculeTaille();
    Charger_Occupation(gRng, gRngLignes, gInfoCases, QStringLiteral("FvaduZ"), true);
    // A return here or above leaves ChargeFaite false, so that a resize lays out nothing and
    // closing saves no geometry.
    if (!ChargeUnCasier(gRngTmp, m_nouveau, EnteteNouv, LignesNouv))
        return;
    Label1->setText(Label1->text() + QStringLiteral(" <--> ") + m_nouveau.trimmed());
    Picture2->CalculeTaille();
    Charger_Occupation(gRngTmp, LignesNouv, InfoCasesNouv, QStringLiteral("FvaduZ"), true);
    CompteOccupes();

    setWindowState(Qt::WindowNoState);
    ui::SetWindowSizeTw(this, kLargeurZ2, kHauteurZ2);
    ChargeGeometrie(kHauteurZ2, kLargeurZ2);

    // One picture when the window showing the two would not fit on the screen.
    const int largeur1 = Picture1->sizeHint().width() * int(kTwipsParPixelFvaduZ2);
    const int largeur2 = Picture2->sizeHint().width() * int(kTwipsParPixelFvaduZ2);
    const int hauteur =
        std::max(Picture1->sizeHint().height(), Picture2->sizeHint().height()) * int(kTwipsParPixelFvaduZ2);
    // The 660 twips are added to the two widths. Pictures of 400 and 450 pixels need 6000 + 6750 +
    // 660 = 13410 twips: a screen of 15360 shows both, one of 12000 only the left.
    const int largeurDeux = std::max(kLargeurZ2, largeur1 + largeur2 + 660);
    if (LargeurEcran() < largeurDeux) {
        QStringList lignes;
        for (const char* k : {"1342mes", "1344mes", "1346mes", "1348mes"})
            lignes << TexteCasier(cle(k));
        AffMessage(lignes.join(QStringLiteral("\r\n")));
        // From here on a press in Picture1 marks instead of dragging, and the right picture is
        // neither placed nor drawn.
        UneImage = true;
        // One picture: Space marks a cell, as a click does.
        Picture1->setGlisser(false);
        Cadre2->hide();
        Label5->hide();
        Label6->hide();
        Label7->hide();
        Valider->show();
        // As large as the rack asks, where the screen allows, whatever size was saved.
        ui::SetWindowSizeTw(this, std::max(kLargeurZ2, largeur1 + 480),
                            std::max(kHauteurZ2, Picture1->sizeHint().height() * int(kTwipsParPixelFvaduZ2) + 3720));
    } else {
        // Never so narrow that the pictures overlap, nor wider than they ask.
        m_largeurMin = largeurDeux;
        ui::SetWindowSizeTw(this, m_largeurMin, std::max(kHauteurZ2, hauteur + 3720));
    }
    Redimensionnable(m_largeurMin, kHauteurZ2);
    // Never beyond the screen: racks too tall for it scroll.
    resize(TailleOuverture(size(), minimumSize(), ZoneEcran(this)));
    // Set once racks, mode and minimum size are known, since resizeEvent relies on all three.
    ChargeFaite = true;
    for (CasierVue* v : {Picture1, Picture2})
        v->setDessinAutorise(true);
    Dessiner_Casier_Courant();
    Dessiner_Casier();
    Place();
    Picture1->setFocus();
}

void FvaduZ2::CompteOccupes()
{
    // Both lookups leave their count in the same gEtatRngVin, so each is copied before the next
    // one runs.
    RngVin_FindByRngId(gRngTmp);
    NbOccNouv = int16_t(gEtatRngVin.Nb);
    RngVin_FindByRngId(gRng);
    NbOccCourant = int16_t(gEtatRngVin.Nb);
}

// Lays out from the top and the bottom: the title above, the legend and buttons below, and the
// pictures in the height left between. All values are in pixels.
void FvaduZ2::Place()
{
    const int w = width();
    const int haut = Label1->geometry().bottom() + 8;
    Label1->resize(w - 2 * Label1->x(), Label1->height());
    // Below the pictures: their positions and counts, then the legend and the buttons.
    const int dessous = 2 * Label2->height() + 18 + Frame1->height() + 16;
    const int hauteur = height() - haut - dessous;
    if (UneImage) {
        const QSize t1 = Cadre1->Taille(w - 16, hauteur);
        m_gaucheImage1 = (w - t1.width()) / 2;
        Cadre1->Place(m_gaucheImage1, haut, t1);
    } else {
        // Each picture centred in a share of the width proportional to its own.
        const QSize i1 = Picture1->sizeHint();
        const QSize i2 = Picture2->sizeHint();
        // With w = 900 and pictures asking 400 and 200, r is 1.5: the shares are 600 and 300, the
        // frames may take 592 and 292, and their centres fall at 300 and 750.
        const double r = double(w) / double(i1.width() + i2.width());
        const QSize t1 = Cadre1->Taille(int(i1.width() * r) - 8, hauteur);
        const QSize t2 = Cadre2->Taille(int(i2.width() * r) - 8, hauteur);
        m_gaucheImage1 = int(std::lround(i1.width() * r / 2 - t1.width() / 2.0));
        Cadre1->Place(m_gaucheImage1, haut, t1);
        Cadre2->Place(int(std::lround(w - r * i2.width() / 2 - t2.width() / 2.0)), haut, t2);
    }
    // Under each picture its position and its count.
    const auto sous = [](QWidget* v, QLabel* titre, QLabel* position, QLabel* compte) {
        const int y = v->geometry().bottom() + 6;
        // The title gets its final width first, because the position label is placed from its
        // right edge.
        titre->adjustSize();
        titre->move(v->x() + 8, y + 4);
        position->move(titre->geometry().right() + 6, y);
        compte->adjustSize();
        compte->move(titre->x(), y + position->height() + 6);
    };
    // After the frames are placed, as the labels are set from their geometry.
    sous(Cadre1, Label3, Label2, Label4);
    sous(Cadre2, Label5, Label7, Label6);
    const int bas = height();
    Annul->move(w - Annul->width() - 8, bas - Annul->height() - 10);
    Valider->move(Annul->x() - Valider->width() - 8, Annul->y());
    Frame1->move(8, bas - Frame1->height() - 8);
}

void FvaduZ2::resizeEvent(QResizeEvent* e)
{
    FormBase::resizeEvent(e);
    // Resizes also come while the window loads, before there is anything to lay out.
    if (!ChargeFaite)
        return;
    Place();
    Dessiner_Casier_Courant();
    Dessiner_Casier();
}

void FvaduZ2::Dessiner_Casier_Courant()
{
    Picture1->Dessiner_Casier();
    Label4->setText(TexteOccupation(nom(), NbOccCourant, Picture1->nbPresentes()));
    Label4->adjustSize();
}

void FvaduZ2::Dessiner_Casier()
{
    if (UneImage)
        return;
    Picture2->Dessiner_Casier();
    Label6->setText(TexteOccupation(nom(), NbOccNouv, Picture2->nbPresentes()));
    Label6->adjustSize();
}

void FvaduZ2::Picture_MouseMove(CasierVue* vue, QPoint tw)
{
    // Without a drag the move only shows the position and notes the cell and colour pointed at.
    if (!m_glissement.actif()) {
        const bool surCase = vue->Trouver_Case(tw.x(), tw.y());
        Affichage(vue)->setText(vue->position());
        if (surCase) {
            m_vuePointee = vue;
            m_ligPointee = vue->ligneTouchee();
            m_colPointee = vue->caseTouchee();
            m_glissement.NoteCouleur(vue->CouleurA(tw.x(), tw.y()));
        }
        return;
    }
    // During a drag: the picture under the pointer, wherever the drag began.
    QPoint twVue;
    CasierVue* cible = m_glissement.VueSous(vue, tw, twVue);
    // Forgotten first, so that a pointer off the cells leaves no target from an earlier move.
    m_vuePointee = nullptr;
    bool ok = false;
    if (cible && cible->Trouver_Case(twVue.x(), twVue.y())) {
        Affichage(cible)->setText(cible->position());
        m_vuePointee = cible;
        m_ligPointee = cible->ligneTouchee();
        m_colPointee = cible->caseTouchee();
        const int32_t c = cible->CouleurA(twVue.x(), twVue.y());
        const bool propre =
            cible == m_coteDepart && m_ligPointee == m_ligDepart && m_colPointee == m_colDepart;
        // ok only chooses the pointer, while m_dropOk decides the drop. Over its own cell the
        // bottle is still shown, but a cell that is not free takes no drop.
        ok = (CaseLibre(c) && c != couleur::Blanc) || propre;
        m_dropOk = CaseLibre(c) && !cible->position().isEmpty();
    } else if (cible) {
        Affichage(cible)->clear();
    }
    // Off the cells m_dropOk would otherwise keep the value of the last cell crossed.
    if (!m_vuePointee)
        m_dropOk = false;
    m_glissement.Montre(ok);
}

void FvaduZ2::Picture_MouseUp(CasierVue* vue, QPoint tw)
{
    if (!m_glissement.actif())
        return;
    // Works out the target at the release point, while the drag is still active. The drag then
    // ends before DragDrop, which may show a message.
    Picture_MouseMove(vue, tw);
    m_glissement.Termine();
    // Only a free cell takes the bottle; its own cell is refused.
    if (m_dropOk && m_vuePointee)
        DragDrop(m_vuePointee, m_ligPointee, m_colPointee);
    m_dropOk = false;
}

void FvaduZ2::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (!PeutDeplacer() || !Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    Label2->setText(Picture1->position());
    if (Label2->text().trimmed().isEmpty())
        return;
    const int ligne = Picture1->ligneTouchee();
    const int indexCase = Picture1->caseTouchee();
    if (!UneImage) {
        // Kept apart from m_glissement, since DragDrop needs the source after the drag has ended.
        m_coteDepart = Picture1;
        m_ligDepart = ligne;
        m_colDepart = indexCase;
        m_glissement.Demarre(Picture1, ligne, indexCase);
        return;
    }
    // One picture: a left click marks an occupied cell, another button takes a mark back.
    Rec_RngCase& cellule = gRngLignes[size_t(ligne)].Cases[size_t(indexCase)];
    // A mark exists in memory only: the white colour in gRngLignes and an entry in each of List2
    // and List3. The database is untouched until Valider_Click.
    const int32_t c = Picture1->CouleurA(tw.x(), tw.y());
    if (bouton == Qt::LeftButton) {
        // A white cell is already marked, and a free one has no bottle to take out.
        if (c == couleur::Blanc || CaseLibre(c))
            return;
        // List2 holds the position and List3 the colour to give back, at the same index: the two
        // must grow and shrink together.
        List2 << Label2->text();
        // The cell's own colour, not the darker shade of an inner disc.
        List3 << QString::number(cellule.Couleur);
        cellule.Couleur = couleur::Blanc;
    } else {
        if (c != couleur::Blanc)
            return;
        // From the end, because removeAt shifts the entries that follow.
        for (qsizetype i = List2.size() - 1; i >= 0; --i)
            if (List2[i] == Label2->text()) {
                cellule.Couleur = List3[i].toInt();
                List2.removeAt(i);
                List3.removeAt(i);
            }
    }
    Dessiner_Casier_Courant();
}

void FvaduZ2::Picture2_MouseDown(Qt::MouseButton, QPoint tw)
{
    // With one picture there is no right side to drag from.
    if (UneImage || !PeutDeplacer() || !Picture2->Trouver_Case(tw.x(), tw.y()))
        return;
    Label7->setText(Picture2->position());
    if (Label7->text().trimmed().isEmpty())
        return;
    m_coteDepart = Picture2;
    m_ligDepart = Picture2->ligneTouchee();
    m_colDepart = Picture2->caseTouchee();
    m_glissement.Demarre(Picture2, m_ligDepart, m_colDepart);
}

// Moves the bottle of m_coteDepart to a cell of vue. The four combinations of sides share one
// path, and a refused or failed move leaves the cells in memory as they were, unless the racks are
// read again.
bool FvaduZ2::DragDrop(CasierVue* vue, int ligne, int indexCase)
{
    if (!PeutDeplacer() || !m_coteDepart)
        return false;
    // References, so that writing through a side changes the rack data itself. de and vers may be
    // the same side.
    struct Cote {
        Rec_Rng& rng;
        std::vector<Rec_RngLigne>& lignes;
        InfoCases& info;
    };
    Cote gauche{gRng, gRngLignes, gInfoCases};
    Cote droite{gRngTmp, LignesNouv, InfoCasesNouv};
    Cote& de = m_coteDepart == Picture1 ? gauche : droite;
    Cote& vers = vue == Picture1 ? gauche : droite;
    // The key holds the column counted from 1: index 6 becomes "7".
    const CaseCasier source{de.rng.Rng_Id, de.lignes[size_t(m_ligDepart)].Lib.trimmed(),
                            QString::number(m_colDepart + 1), &de.lignes};
    const CaseCasier cible{vers.rng.Rng_Id, vers.lignes[size_t(ligne)].Lib.trimmed(),
                           QString::number(indexCase + 1), &vers.lignes};
    Rec_RDt nouvelle;
    const auto echec = [this] { AffMessage(TexteCasier(cle("1202mes"))); };
    // The bottle the picture shows there is the one moved: a free cell moves nothing.
    const int32_t montree = de.info.at(m_ligDepart, m_colDepart).Sol_Id;
    if (montree == 0) {
        echec();
        return false;
    }
    // A drop on the left picture gives the line the left rack's name at once.
    const int32_t solId = Deplacer_Placement(source, cible, montree,
                                             vue == Picture1 ? gRng.Nom.trimmed() : QString(), &nouvelle);
    if (solId == kCasierChange) {
        CasierChangeAilleurs();
        return false;
    }
    // A failure of the database has already been told; only a refusal still needs its message.
    if (solId <= 0) {
        if (solId == kDeplacementRefuse)
            echec();
        return false;
    }
    // Noted only now that the move is committed.
    Noter_Mouvement(de.rng.Nom.str(), source.Lig, source.Col, vers.rng.Nom.str(), cible.Lig, cible.Col,
                    solId);
    // Freed by hand because only the target side is loaded again below: after a move between
    // racks, the source would go on showing the bottle.
    de.lignes[size_t(m_ligDepart)].Cases[size_t(m_colDepart)].Couleur = couleur::Vert;
    de.info.at(m_ligDepart, m_colDepart) = Rec_InfoCase{};
    try {
        // Coloured by the rule of the load.
        Charger_Occupation(vers.rng, vers.lignes, vers.info, QStringLiteral("FvaduZ"), true);
        CompteOccupes();
        // nouvelle is the placement that Deplacer_Placement added.
        MajEmplRDt(nouvelle);
    } catch (const std::exception&) {
        // The move is committed; what shows it may lag.
        echec();
    }
    // Drawn even when the refresh above failed, so that the freed source cell shows.
    Dessiner_Casier_Courant();
    Dessiner_Casier();
    return true;
}

// Reads both racks again by their Rng_Id, so that a rack renamed meanwhile is still found and its
// new name shown. If either can't be read, the user is told and the window closes.
bool FvaduZ2::RelitCasier()
{
    struct Cote {
        Rec_Rng& rng;
        Rec_RngEntete& entete;
        std::vector<Rec_RngLigne>& lignes;
        InfoCases& info;
        CasierVue* vue;
    };
    for (const Cote& c : {Cote{gRng, gRngEntete, gRngLignes, gInfoCases, Picture1},
                          Cote{gRngTmp, EnteteNouv, LignesNouv, InfoCasesNouv, Picture2}}) {
        QString nomStocke;
        QByteArray tab;
        Rec_RngEntete e;
        std::vector<Rec_RngLigne> lignes;
        // Read into locals: a failed read leaves the rows of that side alone.
        if (!Rng_LitTab(c.rng.Rng_Id, nomStocke, tab) ||
            Lire_Rangement(LecteurRangement::Fenetre, tab, e, lignes) != EtatRangement::Ok) {
            MessageRangementIllisible(nom());
            m_illisible = true;
            Unload();
            return false;
        }
        c.entete = e;
        c.lignes = std::move(lignes);
        c.rng.Nom = nomStocke;
        c.vue->CalculeTaille();
        Charger_Occupation(c.rng, c.lignes, c.info, QStringLiteral("FvaduZ"), true);
    }
    Label1->setText(gRng.Nom.trimmed() + QStringLiteral(" <--> ") + gRngTmp.Nom.trimmed());
    // The marks belong to the rows just replaced, so both lists start empty.
    List2.clear();
    List3.clear();
    CompteOccupes();
    // The pictures may ask for another size with the new layout, so they are placed before being
    // drawn.
    Place();
    Dessiner_Casier_Courant();
    Dessiner_Casier();
    return true;
}

void FvaduZ2::Valider_Click()
{
    if (List2.isEmpty()) {
        AffMessage(TexteCasier(cle("1350mes")));
        return;
    }
    // Every marked bottle goes, or none; told once the transaction is given up.
    bool change = false;
    try {
        // Run again when another user's save won; a lost connection is told,
        // connected again and offered again.
        if (!EcritSurCasier(
                [&] {
                    // "B, 7" gives the row "B" and the column "7": the text before the first comma
                    // and the text after it, both trimmed.
                    for (const QString& position : List2) {
                        Rec_RDt r;
                        r.Lig = position.section(u',', 0, 0).trimmed();
                        r.Col = position.section(u',', 1).trimmed();
                        r.Rng_Id = gRng.Rng_Id;
                        RDt_FindByCell(r);
                        // A single marked bottle that is no longer there abandons the deletions of
                        // the others too.
                        if (gEtatRDt.Fin != 0)
                            throw AbandonTransaction{};
                        RDt_Delete();
                    }
                },
                change))
            return;
    } catch (const AbandonTransaction&) {
        // change tells the two causes apart: racks changed elsewhere, or a marked placement not
        // found.
        if (change)
            CasierChangeAilleurs();
        else
            AffMessage(TexteCasier(cle("1134mes")));
        return;
    } catch (const std::exception& e) {
        Rapport_Erreur(e, nom(), QStringLiteral("Valider_Click"), {}, QStringLiteral("RDt"), {}, 0, {});
        return;
    }
    // Reached only after success. The error paths above return without clearing the lists.
    List2.clear();
    List3.clear();
    Unload();
}

bool FvaduZ2::Form_QueryUnload()
{
    if (ChargeFaite) {
        try {
            SauveGeometrie();
        } catch (const std::exception&) {
            // A place not remembered must not keep the window open.
        }
    }
    // The free cells of the racks shown go to the journal; with one picture the right rack is left
    // out.
    std::vector<CaseJournal> libres = CasesLibres(gRng.Nom.str(), gRngLignes);
    if (!UneImage) {
        const std::vector<CaseJournal> droite = CasesLibres(gRngTmp.Nom.str(), LignesNouv);
        libres.insert(libres.end(), droite.begin(), droite.end());
    }
    Condenser_Journal(nom(), true, libres);
    return true;
}

void FvaduZ2::Affiche(const QString& courant, const QString& nouveau, QWidget* parent)
{
    // A local object: the window and its right-hand rack data end when Execute returns.
    FvaduZ2 f(courant, nouveau, parent);
    Execute(f);
}
