/*
 * Lets the user remove cells from the rack's grid, or put them back, by clicking on its picture.
 * Form_Load reads the staged layout into gRngEntete and gRngLignes, and for a change of a stored
 * rack ChargeOccupants notes which cells hold bottles. The mouse handlers turn a point into a row
 * and a cell, edit gRngLignes and redraw. Both navigation buttons write the layout before they set
 * m_suivante and unload, so a failed write keeps the window open.
 */
#include "racks/wizard/FvaduX.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"
#include "racks/wizard/Assistant.h"
#include "racks/wizard/Modification.h"

FvaduX::FvaduX(QWidget* parent) : EtapeCasier(QStringLiteral("FvaduX"), "Suivant", parent)
{
    Picture1->setMode(CasierVue::Mode::Assistant2);
    connect(Picture1, &CasierVue::sourisPressee, this, &FvaduX::Picture1_MouseDown);
    connect(Picture1, &CasierVue::sourisDeplacee, this,
            [this](Qt::MouseButtons, QPoint tw) { Picture1_MouseMove(tw); });
    connect(Suivant, &QPushButton::clicked, this, &FvaduX::Suivant_Click);
    connect(Precedent, &QPushButton::clicked, this, &FvaduX::Precedent_Click);
}

void FvaduX::Form_Load()
{
    // After a failed read nothing is drawn, and AfficheEtape skips the modal display.
    if (!ChargeEtape(LecteurRangement::Assistant2, "1176btn"))
        return;
    // Half of a 300 twip cell: with Decalee 1, Quinconce 1 shifts the first row by 150 and
    // Quinconce 0 by nothing. Other Decalee values keep the offset that was read. The mouse code
    // uses Decal too, so it must be settled before any click.
    if (gRngEntete.Decalee == 1 && !gRngLignes.empty())
        gRngLignes[0].Decal = gRngEntete.Quinconce == 1 ? 150 : 0;
    // Comes before the drawing, which needs the occupant colours, and before PlaceFenetre, which
    // has to leave room for the note.
    ChargeOccupants();
    Picture1->CalculeTaille();
    Picture1->Dessiner_Casier();
    PlaceFenetre();
}

void FvaduX::ChargeOccupants()
{
    m_occupants.clear();
    CasierStocke stocke;
    // gRngModif is tested first, so a new rack never looks for a stored one. Without placements
    // there is neither a note nor a colour callback.
    if (!gRngModif || !Casier_LitStocke(gRngModifId, stocke) || stocke.placements.empty())
        return;
    // Colours and names as the rack windows show them, on a copy of the stored grid.
    std::vector<Rec_RngLigne> copie = stocke.lignes;
    InfoCases info;
    Rec_Rng rng;
    rng.Rng_Id = stocke.Rng_Id;
    Charger_Occupation(rng, copie, info);
    for (const PlacementStocke& p : stocke.placements) {
        // Checked before the casts to size_t below, where a negative row would become a huge
        // index.
        if (p.ligne < 0)
            continue;
        // Creates the entry at the cell's first placement and finds it again for the next ones.
        // Three bottles of one name therefore give a single line in noms.
        Occupant& o = m_occupants[{p.ligne, p.indexCase}];
        // Charger_Occupation worked on the copy, so a colour equal to the stored one means that it
        // gave the cell none. Grey then still marks the cell as occupied.
        const int32_t c = copie[size_t(p.ligne)].Cases[size_t(p.indexCase)].Couleur;
        o.couleur =
            c == stocke.lignes[size_t(p.ligne)].Cases[size_t(p.indexCase)].Couleur ? couleur::Gris : c;
        const QString nom = info.at(p.ligne, p.indexCase).NomVin;
        if (!nom.isEmpty() && !o.noms.contains(nom))
            o.noms << nom;
    }
    Label5 = new QLabel(TexteCasier(QStringLiteral("FvaduX1354lab")), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    m_note = Label5;
    // Asks OccupantDe at each call, so a cell loses its wine colour once it is removed and regains
    // it when restored.
    Picture1->setSurCouleur([this](int r, int c) {
        const Occupant* o = OccupantDe(r, c);
        return o ? o->couleur : 0;
    });
}

const FvaduX::Occupant* FvaduX::OccupantDe(int ligne, int indexCase) const
{
    // A removed cell shows as removed, its bottles with it.
    if (ligne < 0 || ligne >= int(gRngLignes.size()) || indexCase < 0 ||
        indexCase >= int(gRngLignes[size_t(ligne)].Cases.size()) ||
        gRngLignes[size_t(ligne)].Cases[size_t(indexCase)].Couleur == 0)
        return nullptr;
    // The pointer returned leads into m_occupants and holds until ChargeOccupants clears the map.
    const auto it = m_occupants.find({ligne, indexCase});
    return it == m_occupants.end() ? nullptr : &it->second;
}

void FvaduX::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (bouton != Qt::LeftButton && bouton != Qt::RightButton)
        return;
    const int32_t c = Picture1->CouleurA(tw.x(), tw.y());
    // Refusing the top margin also keeps the division below honest: a slightly negative height
    // would truncate to row 0.
    if (c == couleur::FondAssistant || gRngLignes.empty() || tw.y() < 150)
        return;
    const int ligne = (tw.y() - 150) / Picture1->pas();
    if (ligne >= int(gRngLignes.size()))
        return;
    Rec_RngLigne& lg = gRngLignes[size_t(ligne)];
    if (tw.x() <= lg.Decal + 150 || c == couleur::Fond)
        return;
    // Nothing to do: a left click on a cell already removed, or a right click on a red one.
    if ((bouton == Qt::LeftButton && c == 0) || (bouton == Qt::RightButton && c == couleur::Rouge))
        return;
    // With Decal 150, x = 1000 gives 700 / 300 = 2, the third cell. A point beyond the row's end
    // counts as its last cell.
    const int indexCase = std::min((tw.x() - 150 - lg.Decal) / 300, int(lg.Cases.size()) - 1);
    Rec_RngCase& k = lg.Cases[size_t(indexCase)];
    const Occupant* o = OccupantDe(ligne, indexCase);
    // The occupant is tested as well as the greens because an occupied cell is drawn in another
    // colour and could not be removed otherwise.
    if (bouton == Qt::LeftButton && (c == couleur::VertFonce || c == couleur::Vert || o)) {
        // A cell that holds bottles goes only once the user has seen which.
        if (o && ui::MsgBox(Lire_Lang(QStringLiteral("FvaduX1352mes"),
                                      {{QStringLiteral("|1"), PositionCase(lg, indexCase)},
                                       {QStringLiteral("|2"), o->noms.join(QStringLiteral("; "))}}) +
                                u'\n' + TexteCasier(QStringLiteral("FvaduX1358mes")),
                            ui::vbYesNo | ui::vbExclamation, TitreMessage()) != ui::vbYes)
            return;
        // A removed cell stays in Cases with colour 0, so the cells after it keep their index and
        // it can be restored.
        k.Couleur = 0;
        k.Marque = -1;
    } else if (bouton == Qt::RightButton && !o) {
        // OccupantDe returns null for a removed cell, so one that held bottles can be restored
        // too; its entry is still in m_occupants. An occupied cell still present is left alone.
        k.Couleur = couleur::Vert;
        k.Marque = 0;
    }
    Picture1->Dessiner_Casier();
}

void FvaduX::Picture1_MouseMove(QPoint tw)
{
    // The background between discs counts; an outline or a removed cell does not.
    const int32_t c = Picture1->CouleurA(tw.x(), tw.y());
    int ligne = 0, indexCase = 0;
    // Cleared first, so that no old position remains when the pointer leaves the cells.
    Label2->clear();
    QString bulle;
    if (c != couleur::Fond && c != 0 && CaseSous(tw, ligne, indexCase)) {
        Label2->setText(PositionCase(gRngLignes[size_t(ligne)], indexCase));
        if (const Occupant* o = OccupantDe(ligne, indexCase))
            bulle = o->noms.join(u'\n');
    }
    Picture1->setToolTip(bulle);
}

void FvaduX::Suivant_Click()
{
    if (const EcritureRangement r = Ecrire_RangementDit(true, 2); r != EcritureRangement::Faite) {
        if (r == EcritureRangement::NomRefuse)
            MessageRangementIllisible(QStringLiteral("FvaduX"));
        return;
    }
    m_suivante = 3;
    Unload();
}

void FvaduX::Precedent_Click()
{
    // Step 1 fills its boxes from these counts, so they are taken from the grid: 6 rows of 12
    // cells give 6 and 12, removed cells included. The first row stands for the width, and an
    // empty grid gives 0 and 0.
    gRngEntete.NbLig = int16_t(gRngLignes.size());
    gRngEntete.NbCol = gRngLignes.empty() ? 0 : int16_t(gRngLignes[0].Cases.size());
    if (const EcritureRangement r = Ecrire_RangementDit(false, 1); r != EcritureRangement::Faite) {
        if (r == EcritureRangement::NomRefuse)
            MessageRangementIllisible(QStringLiteral("FvaduX"));
        return;
    }
    m_suivante = 1;
    Unload();
}

int FvaduX::Affiche(QWidget* parent)
{
    return AfficheEtape<FvaduX>(parent);
}
