/*
 * Draws the plan of one rack and moves bottles inside it by dragging. The rack is staged first in
 * gRng and gFicRngmnt, and Form_Load reads it from there. A press starts the drag, each pointer
 * move works out the target cell again, and the release hands the target to Deplacer_Bouteille.
 * That method changes the database first; the journal, the opener's list, the counts and the
 * picture follow only when it succeeded. The opener's list is reached through ListePositions,
 * whatever kind of widget or text holds it, and may be absent.
 */
#include "racks/plans/FvaduZ1.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <set>

#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/vb/Error.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/plans/Deplacement.h"
#include "racks/plans/Journal.h"
#include "racks/view/CasierVue.h"

namespace {

// The list "LC" of an opener: a drop-down list (wine sheets) or a list box
// (cellar book).
class ListePositionsCombo : public ListePositions {
public:
    explicit ListePositionsCombo(QComboBox* l) : m_l(l) {}
    QStringList Positions() const override
    {
        QStringList t;
        for (int i = 0; i < m_l->count(); ++i)
            t << m_l->itemText(i);
        return t;
    }
    void SetPositions(const QStringList& positions) override
    {
        // The opener gets no signal while its list is rebuilt. The first position ends up
        // selected, or none (-1) when the list is empty.
        const QSignalBlocker b(m_l);
        m_l->clear();
        m_l->addItems(positions);
        m_l->setCurrentIndex(positions.isEmpty() ? -1 : 0);
    }

private:
    QComboBox* m_l;
};

class ListePositionsListe : public ListePositions {
public:
    explicit ListePositionsListe(QListWidget* l) : m_l(l) {}
    QStringList Positions() const override
    {
        QStringList t;
        for (int i = 0; i < m_l->count(); ++i)
            t << m_l->item(i)->text();
        return t;
    }
    void SetPositions(const QStringList& positions) override
    {
        m_l->clear();
        m_l->addItems(positions);
    }

private:
    QListWidget* m_l;
};

}  // namespace

std::function<QStringList*(FormBase*)> FvaduZ1::PositionsTexte;

std::unique_ptr<ListePositions> FvaduZ1::ListeOuvreur()
{
    // Tested before gNivPile is used as an index into gPile.
    if (gNivPile < 0 || gNivPile >= kPileTaille)
        return nullptr;
    const QString code = gPile[gNivPile];
    if (code != QLatin1String("41") && code != QLatin1String("4") && code != QLatin1String("5") &&
        code != QLatin1String("M"))
        return nullptr;
    // The window of that code loaded last.
    FormBase* ouvreur = nullptr;
    for (FormBase* f : FormBase::Formes())
        if (f->codePile() == code)
            ouvreur = f;
    if (!ouvreur)
        return nullptr;
    // PositionsTexte may be unset, and calling an empty std::function would throw. Its answer goes
    // before any widget named "LC".
    if (QStringList* texte = PositionsTexte ? PositionsTexte(ouvreur) : nullptr)
        return std::make_unique<ListePositionsTexte>(*texte);
    if (auto* l = ouvreur->findChild<QComboBox*>(QStringLiteral("LC")))
        return std::make_unique<ListePositionsCombo>(l);
    if (auto* l = ouvreur->findChild<QListWidget*>(QStringLiteral("LC")))
        return std::make_unique<ListePositionsListe>(l);
    return nullptr;
}

void FvaduZ1::AfficheDepuisPile(QWidget* parent)
{
    // The window keeps only the raw pointer, so the list must live until Affiche returns.
    const std::unique_ptr<ListePositions> liste = ListeOuvreur();
    Affiche(liste.get(), parent);
}

FvaduZ1::FvaduZ1(ListePositions* liste, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ1"), QString(), parent), m_liste(liste)
{
    setHelpContextID(1240);
    Picture1->setReferenceColonne(QStringLiteral("AInt"));
    Picture1->setGlisser(true);
    // The positions are read again at each call, so a list rewritten after a move changes the blue
    // cells at the next drawing.
    Picture1->setSurCouleur([this](int r, int c) {
        return m_liste && ContientPosition(gRngLignes, m_liste->Positions(), r, c) ? couleur::Bleu : 0;
    });
    Annul->setObjectName(QStringLiteral("Fermer"));
    Valider->hide();
    // The names run from Label5 (i = 0) to Label10 (i = 5).
    for (int i = 0; i < 6; ++i)
        Lab[i]->setObjectName(QStringLiteral("Label%1").arg(5 + i));
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
    connect(Picture1, &CasierVue::sourisDeplacee, this, &FvaduZ1::Picture1_MouseMove);
    connect(Picture1, &CasierVue::sourisRelachee, this, &FvaduZ1::Picture1_MouseUp);
}

void FvaduZ1::ChargeOccupation()
{
    Charger_Occupation(
        gRng, gRngLignes, gInfoCases, [](const QString& c) { return CouleurCategoriePlan(c); }, true);
}

void FvaduZ1::Form_Load()
{
    // Started without a rack name; it is started again with the name at the end, once ChargeCasier
    // has succeeded.
    Journal_Demarre(QString());
    if (!ChargeCasier(NomFenetre(nom())))
        return;
    Annul->setText(TexteCasier(QStringLiteral("FvaduZ10090btn")));
    Picture1->Dessiner_Casier();
    MajCompte();
    Journal_Demarre(gRng.Nom.str());
}

void FvaduZ1::MajCompte()
{
    Label2->clear();
    // Leaves its count in gEtatRngVin, which the next line reads.
    RngVin_FindByRngId(gRng);
    Label4->setText(TexteOccupation(nom(), gEtatRngVin.Nb, Picture1->nbPresentes()));
}

void FvaduZ1::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (bouton != Qt::LeftButton || !PeutDeplacer() || !Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    m_cibleOk = true;
    m_ligneVers = Picture1->ligneTouchee();
    m_caseVers = Picture1->caseTouchee();
    m_glissement.Demarre(Picture1, m_ligneVers, m_caseVers);
}

void FvaduZ1::Picture1_MouseMove(Qt::MouseButtons, QPoint tw)
{
    // Trouver_Case also updates the picture's position, row and cell, so it must come before they
    // are read.
    const bool surCase = Picture1->Trouver_Case(tw.x(), tw.y());
    Label2->setText(Picture1->position());
    const int32_t c = surCase ? Picture1->CouleurA(tw.x(), tw.y()) : 0;
    if (!m_glissement.actif()) {
        // The drag picture follows the bottle pointed at.
        if (surCase)
            m_glissement.NoteCouleur(c);
        return;
    }
    // Reset first: off the cells the pointer shows the no-drop sign and a release moves nothing.
    m_cibleOk = false;
    if (surCase) {
        m_ligneVers = Picture1->ligneTouchee();
        m_caseVers = Picture1->caseTouchee();
        m_cibleOk =
            CaseLibre(c) || (m_ligneVers == m_glissement.ligneDe() && m_caseVers == m_glissement.caseDe());
    }
    m_glissement.Montre(m_cibleOk);
}

void FvaduZ1::Picture1_MouseUp(Qt::MouseButton bouton, QPoint tw)
{
    if (bouton != Qt::LeftButton || !m_glissement.actif())
        return;
    // The target is worked out once more at the release point. The drag must still be active here,
    // or the call would return before setting m_cibleOk.
    Picture1_MouseMove(Qt::NoButton, tw);
    // Deplacer_Bouteille takes the source from these two members, so they are copied before the
    // drag ends.
    m_ligneDe = m_glissement.ligneDe();
    m_caseDe = m_glissement.caseDe();
    m_glissement.Termine();
    if (m_cibleOk && !Picture1->position().isEmpty())
        Deplacer_Bouteille(m_ligneVers, m_caseVers);
}

// Moves the bottle at m_ligneDe, m_caseDe. Both source and target must be valid indexes of
// gRngLignes, as they are used unchecked. The rows shown go along with each key, so that a layout
// stored differently since is noticed.
bool FvaduZ1::Deplacer_Bouteille(int ligneCible, int caseCible)
{
    if (!PeutDeplacer())
        return false;
    const Rec_RngLigne& de = gRngLignes[size_t(m_ligneDe)];
    const Rec_RngLigne& vers = gRngLignes[size_t(ligneCible)];
    const CaseCasier source{gRng.Rng_Id, de.Lib.trimmed(),
                            QString::number(de.Cases[size_t(m_caseDe)].NumCol + 1), &gRngLignes};
    // Row 0 may carry a column mark: the column is the cell's index.
    const CaseCasier cible{gRng.Rng_Id, vers.Lib.trimmed(), QString::number(caseCible + 1), &gRngLignes};
    // The bottle the plan shows there is the one moved, or none.
    const int32_t montree = gInfoCases.at(m_ligneDe, m_caseDe).Sol_Id;
    int32_t solId = kDeplacementRefuse;
    // With no stock line shown in the source, solId stays kDeplacementRefuse and the user gets the
    // refusal message.
    if (montree != 0) {
        try {
            gRDt = Rec_RDt{};
            gRDt.Lig = source.Lig;
            gRDt.Col = source.Col;
            Solde_FindByCell();
            solId = Deplacer_Placement(source, cible, montree, QString());
        } catch (const std::exception&) {
            // An exception ends like a refusal, with the same message.
            solId = kDeplacementRefuse;
        }
    }
    if (solId == kCasierChange) {
        CasierChangeAilleurs();
        return false;
    }
    // For kDeplacementEchec the user has already been told, so only a refusal brings a message
    // here.
    if (solId <= 0) {
        if (solId == kDeplacementRefuse)
            AffMessage(TexteCasier(QStringLiteral("FvaduZ11202mes")));
        return false;
    }
    const QString rack = gRng.Nom.str();
    Noter_Mouvement(rack, source.Lig, source.Col, rack, cible.Lig, cible.Col, solId);
    // Before the drawing below, which takes the blue cells from this list.
    Rafraichir_Listes(m_ligneDe, m_caseDe, ligneCible, caseCible);
    gRngLignes[size_t(m_ligneDe)].Cases[size_t(m_caseDe)].Couleur = couleur::Vert;
    gInfoCases.at(m_ligneDe, m_caseDe) = Rec_InfoCase{};
    ChargeOccupation();
    Picture1->Dessiner_Casier();
    MajCompte();
    return true;
}

// Positions can't be carried over a changed layout, so they are turned into stock line numbers,
// the rack is read again, and the numbers are turned back into positions.
bool FvaduZ1::RelitCasier()
{
    // The opener's list follows its stock lines to where they are now.
    std::set<int32_t> lignes;
    if (m_liste)
        for (const QString& p : m_liste->Positions()) {
            // The position comes from a text of the opener, so its row and column are tested
            // against gInfoCases before at() is called.
            int r = 0, c = 0;
            if (TrouvePosition(gRngLignes, p, r, c) && r < gInfoCases.nbLig() && c < gInfoCases.nbCol() &&
                gInfoCases.at(r, c).Sol_Id != 0)
                lignes.insert(gInfoCases.at(r, c).Sol_Id);
        }
    // Replaces the rows and cells that the loop above has just read, hence the order.
    if (!FenetreCasier::RelitCasier())
        return false;
    if (m_liste && !lignes.empty()) {
        QStringList positions;
        // Each present cell of a remembered line is listed. If the list held only "B, 7" and the
        // same line also lies in "B, 8", both come back. When none of the lines is left in the
        // rack, the list becomes empty.
        for (size_t r = 0; r < gRngLignes.size(); ++r)
            for (size_t c = 0; c < gRngLignes[r].Cases.size(); ++c)
                if (gRngLignes[r].Cases[c].Couleur != 0 && lignes.count(gInfoCases.at(int(r), int(c)).Sol_Id))
                    positions << PositionCase(gRngLignes[r], int(c));
        m_liste->SetPositions(positions);
        Picture1->Dessiner_Casier();
    }
    MajCompte();
    return true;
}

void FvaduZ1::Rafraichir_Listes(int ligneDe, int caseDe, int ligneVers, int caseVers)
{
    if (!m_liste)
        return;
    // A copy: the opener sees the change only through SetPositions.
    QStringList l = m_liste->Positions();
    for (int i = 0; i < l.size(); ++i) {
        int r = 0, c = 0;
        if (TrouvePosition(gRngLignes, l[i], r, c) && r == ligneDe && c == caseDe) {
            // The moved entry goes to the end: with "B, 7" and "B, 8", moving the first to "C, 2"
            // gives "B, 8", "C, 2".
            l.removeAt(i);
            l << PositionCase(gRngLignes[size_t(ligneVers)], caseVers);
            m_liste->SetPositions(l);
            return;
        }
    }
}

bool FvaduZ1::Form_QueryUnload()
{
    try {
        SauveGeometrie();
        Setting_Save(gSetting, QStringLiteral("FvaduZ1S"), QString::number(int(windowState())));
    } catch (const std::exception&) {
        // A place not remembered must not keep the window open.
    }
    Condenser_Journal(QStringLiteral("FvaduZ1"), false, CasesLibres(gRng.Nom.str(), gRngLignes));
    return true;
}

void FvaduZ1::Affiche(ListePositions* liste, QWidget* parent)
{
    // Only a path not yet set is filled in; AfficheCasier sets it each time.
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ1 f(liste, parent);
    Execute(f);
}

bool FvaduZ1::AfficheCasier(const QString& nom, ListePositions* liste, QWidget* parent)
{
    gFicRngmnt = CheminRngmnt();
    gRng.Nom = nom;
    Rng_FindByNom(gRng, true);
    // Set again after the lookup, so that the plan starts from this path whatever the lookup left
    // there.
    gFicRngmnt = CheminRngmnt();
    if (gEtatRng.Fin != 0)
        return false;
    Affiche(liste, parent);
    return true;
}
