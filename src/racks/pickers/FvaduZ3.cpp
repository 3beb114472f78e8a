#include "racks/pickers/FvaduZ3.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/Ticket.h"
#include "racks/view/CasierVue.h"


namespace {

// Splits a position text into the cell record of rack gRng.
void celluleDe(const QString& position, Rec_RDt& r)
{
    const int virgule = position.indexOf(u',');
    r = Rec_RDt{};
    r.Lig = position.left(virgule).trimmed();
    r.Col = position.mid(virgule + 1).trimmed();
    r.Rng_Id = gRng.Rng_Id;
}

}  // namespace

FvaduZ3::FvaduZ3(QWidget* parent) : FenetreCasier(QStringLiteral("FvaduZ3"), QString(), parent)
{
    connect(Valider, &QPushButton::clicked, this, &FvaduZ3::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
}

void FvaduZ3::Form_Load()
{
    if (!ChargeCasier(QStringLiteral("Ranger"), 3600))
        return;
    Picture1->Dessiner_Casier();
    m_reste = gResteARanger;
    Label4->setText(m_reste == 0 ? QString() : TexteCompte(m_reste, "1196lab"));
    Valider->setEnabled(false);
}

void FvaduZ3::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (!Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    const QString position = Picture1->position();
    Rec_RngCase& k = gRngLignes[size_t(Picture1->ligneTouchee())].Cases[size_t(Picture1->caseTouchee())];
    if (bouton == Qt::LeftButton) {
        if (m_reste <= 0) {
            ui::Beep();
            AffMessage(TexteCasier(QStringLiteral("FvaduZ31198mes")));
            return;
        }
        if (k.Couleur == couleur::Vert) {
            LC << position;
            k.Couleur = couleur::Bleu;
            --m_reste;
            Picture1->Dessiner_Casier();
        }
    } else if (bouton == Qt::RightButton) {
        if (m_reste == gResteARanger) {
            AffMessage(TexteCasier(QStringLiteral("FvaduZ31200mes")));
        } else {
            const int i = LC.indexOf(position);
            if (i >= 0 && k.Couleur == couleur::Bleu) {
                LC.removeAt(i);
                k.Couleur = couleur::Vert;
                ++m_reste;
                Picture1->Dessiner_Casier();
            }
        }
    } else {
        return;
    }
    Valider->setEnabled(true);
    Label4->setText(m_reste == 0 ? QString() : TexteCompte(m_reste, "1196lab"));
}

void FvaduZ3::Valider_Click()
{
    const QString fichier = gFicRngmnt;
    try {
        // Every cell is checked before anything is written; all or nothing.
        Transaction t;
        for (const QString& position : LC) {
            Rec_RDt r;
            celluleDe(position, r);
            if (CompteCellule(gRng.Rng_Id, r.Lig.str(), r.Col.str()) != 0) {
                AffMessage(TexteCasier(QStringLiteral("FvaduZ31144mes")));
                return;
            }
        }
        for (const QString& position : LC) {
            Rec_RDt r;
            celluleDe(position, r);
            r.Sol_Id = gSolde.Sol_Id;
            RDt_AddNew(r);
        }
        Rng_FindByNom(gRng, false);
        gFicRngmnt = fichier;
        if (gEtatRng.Fin == 0)
            Rng_Update(gRng);
        t.Commit();
    } catch (const vb::Error& e) {
        gFicRngmnt = fichier;
        Rapport_Erreur(e, QStringLiteral("FvaduZ3"), QStringLiteral("Valider_Click"), {}, QStringLiteral("RDt"), {}, 0, {});
        return;
    }
    for (Rec_EtatTable* e : {&gEtatRngVin, &gEtatRngSol})
        if (e->Ouvert != 0 && e->Rs)
            e->Rs->Requery();
    if (gCoupon && ui::MsgBox(TexteCasier(QStringLiteral("FvaduZ31516mes")), ui::vbYesNo | ui::vbQuestion,
                              gTitreAppli) == ui::vbYes)
        Imprimer_Placements(LC);
    gResteARanger = m_reste;
    gRafraichirEtat = true;
    Unload();
}

void FvaduZ3::Place(QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ3 f(parent);
    Execute(f);
}
