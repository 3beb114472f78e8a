/*
 * Takes cells of a stock line out of one rack by deleting their placement rows. Marquer turns the
 * line's cells blue and sets how many are to be removed; presses move cells in and out of List2
 * while m_reste follows; validation deletes the picked rows in one write, all or none. The outcome
 * goes back through the globals gResteARanger and gRafraichirEtat, not through the list received,
 * of which m_lc is only a copy.
 */
#include "racks/pickers/FvaduZ5.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/view/CasierVue.h"

FvaduZ5::FvaduZ5(const QStringList& lc, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ5"), QString(), parent), m_lc(lc)
{
    setHelpContextID(kAideRangementLigne);
    Picture1->setAccepteBlanc(true);
    Picture1->setReferenceColonne(QStringLiteral("AInt"));
    connect(Valider, &QPushButton::clicked, this, &FvaduZ5::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, [this] {
        List2.clear();
        Unload();
    });
}

void FvaduZ5::Form_Load()
{
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ51628tit"))))
        return;
    Marquer();
}

void FvaduZ5::Marquer()
{
    // The line's cells among the occupied ones turn blue.
    m_nbCases = 0;
    for (const QString& p : m_lc) {
        int r = 0, c = 0;
        if (!TrouvePosition(gRngLignes, p, r, c))
            continue;
        int32_t& couleurCase = gRngLignes[size_t(r)].Cases[size_t(c)].Couleur;
        // A position listed twice counts once: the first pass has turned the cell blue and the
        // second skips it.
        if (couleurCase != 0 && couleurCase != couleur::Vert && couleurCase != couleur::Bleu) {
            couleurCase = couleur::Bleu;
            ++m_nbCases;
        }
    }
    Picture1->Dessiner_Casier();
    // In mode "9" the number to take out comes from gResteARanger, negative in that case, and may
    // exceed the cells here: -5 with 3 cells in this rack opens at 5, and picking the 3 leaves 2.
    // In other modes it is the number of cells found here.
    m_reste = gModeEtat == QLatin1String("9") ? -gResteARanger : m_nbCases;
    m_ouverture = m_reste;
    Label4->setText(TexteCompte(m_reste, "1204lab"));
    Valider->setEnabled(false);
}

void FvaduZ5::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    switch (ClicCase(bouton, tw, List2, m_reste, m_reste == m_ouverture,
                     {couleur::Bleu, couleur::Blanc, false, "1206mes", "1208mes"})) {
    case Clic::Hors:
    case Clic::Epuise:
        return;
    case Clic::Rendue:
        Valider->setEnabled(false);
        break;
    default:
        break;
    }
    // Every cell of the line here picked while more remain elsewhere.
    if (m_reste == m_ouverture - m_nbCases)
        Valider->setEnabled(true);
    MajCompte(m_reste, "1204lab");
}

void FvaduZ5::Valider_Click()
{
    const QString fichier = gFicRngmnt;
    bool change = false;
    try {
        if (!EcritSurCasier(
                [&] {
                    // Every picked cell must still hold its row; then all go at once.
                    std::vector<Rec_RDt> lignes;
                    for (const QString& position : List2) {
                        Rec_RDt r = CelluleDe(position, gRng.Rng_Id);
                        RDt_FindByCell(r);
                        if (gEtatRDt.Fin != 0 ||
                            RDt_CompteCellule(gRng.Rng_Id, r.Lig.str(), r.Col.str()) == 0)
                            throw AbandonTransaction{};
                        lignes.push_back(r);
                    }
                    for (Rec_RDt& r : lignes) {
                        // RDt_Delete takes no argument and works on the current row; the checking
                        // loop has left the last cell's row current, so each row is found again
                        // just before it goes.
                        RDt_FindByCell(r);
                        RDt_Delete();
                    }
                    // Empl is cleared only when nothing is left to take out and the stored line
                    // has a QtéCnt of 0. The line is read afresh by gSolId, which replaces what
                    // gSolde held.
                    if (m_reste == 0) {
                        gSolde.Sol_Id = gSolId;
                        Solde_FindById(gSolde);
                        if (gSolde.Sol_Id != 0 && gSolde.QtéCnt == 0) {
                            gSolde.Empl.efface();
                            Solde_Update(gSolde);
                        }
                    }
                },
                change))
            return;
    } catch (const AbandonTransaction&) {
        if (change)
            CasierChangeAilleurs();
        else
            AffMessage(TexteCasier(QStringLiteral("FvaduZ51134mes")));
        return;
    } catch (const std::exception& e) {
        gFicRngmnt = fichier;
        Rapport_Erreur(e, QStringLiteral("FvaduZ5"), QStringLiteral("Valider_Click"), {},
                       QStringLiteral("RDt"), {}, 0, {});
        return;
    }
    if (gEtatSolde.Ouvert != 0)
        gEtatSolde.Rs->Requery();
    // Back to the signed form, where a negative number means bottles still to take out: 2 left
    // gives -2.
    gResteARanger = -m_reste;
    gRafraichirEtat = true;
    Unload();
}

bool FvaduZ5::RelitCasier()
{
    if (!FenetreCasier::RelitCasier())
        return false;
    // The line's cells here as they are now; the choice starts again.
    const int32_t garde = gSolde.Sol_Id;
    gSolde.Sol_Id = gSolId;
    ui::StringListSink cellules;
    ListeRDtSolRng(cellules);
    gSolde.Sol_Id = garde;
    m_lc = cellules.texts;
    List2.clear();
    Marquer();
    return true;
}

void FvaduZ5::Retire(const QStringList& lc, QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ5 f(lc, parent);
    Execute(f);
}
