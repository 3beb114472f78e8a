#include "racks/pickers/FvaduZ3.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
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

FvaduZ3::FvaduZ3(QWidget* parent) : FenetreCasier(QStringLiteral("FvaduZ3"), QString(), parent)
{
    setHelpContextID(kAideRangementLigne);
    connect(Valider, &QPushButton::clicked, this, &FvaduZ3::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
}

void FvaduZ3::Form_Load()
{
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ30153tit"))))
        return;
    Picture1->Dessiner_Casier();
    m_reste = gResteARanger;
    Label4->setText(m_reste == 0 ? QString() : TexteCompte(m_reste, "1196lab"));
    Valider->setEnabled(false);
}

void FvaduZ3::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    switch (ClicCase(bouton, tw, LC, m_reste, m_reste == gResteARanger,
                     {couleur::Vert, couleur::Bleu, false, "1198mes", "1200mes"})) {
    case Clic::Hors:
    case Clic::Epuise:
    case Clic::AutreBouton:
        return;
    default:
        break;
    }
    // Any press on a cell enables Valider.
    Valider->setEnabled(true);
    MajCompte(m_reste, "1196lab");
}

void FvaduZ3::Valider_Click()
{
    const QString fichier = gFicRngmnt;
    bool change = false;
    // The line's bottles not in a cell as stored at the save, whoever placed
    // or took out some since the window opened; this save's cells within them.
    int32_t reste = 0;
    bool tropDeCases = false;
    try {
        if (!EcritSurCasier(
                [&] {
                    reste = RDt_ResteARanger(gSolde.Sol_Id);
                    tropDeCases = LC.size() > reste;
                    if (tropDeCases)
                        throw AbandonTransaction{};
                    // Every cell is checked before anything is written; all or nothing.
                    for (const QString& position : LC) {
                        const Rec_RDt r = CelluleDe(position, gRng.Rng_Id);
                        if (RDt_CompteCellule(gRng.Rng_Id, r.Lig.str(), r.Col.str()) != 0)
                            throw AbandonTransaction{};
                    }
                    for (const QString& position : LC) {
                        Rec_RDt r = CelluleDe(position, gRng.Rng_Id);
                        r.Sol_Id = gSolde.Sol_Id;
                        RDt_AddNew(r);
                    }
                },
                change))
            return;
    } catch (const AbandonTransaction&) {
        if (change) {
            CasierChangeAilleurs();
        } else if (tropDeCases) {
            // Told with what is left now, which the window offers again (none: it closes).
            gResteARanger = std::max(reste, 0);
            gRafraichirEtat = true;
            AffMessage(Lire_Lang(QStringLiteral("MVadu10392mes"),
                                 {{QStringLiteral("|1"), QString::number(gResteARanger)}}));
            if (gResteARanger == 0)
                Unload();
            else
                RelitCasier();
        } else {
            AffMessage(TexteCasier(QStringLiteral("FvaduZ31144mes")));
        }
        return;
    } catch (const std::exception& e) {
        gFicRngmnt = fichier;
        Rapport_Erreur(e, QStringLiteral("FvaduZ3"), QStringLiteral("Valider_Click"), {},
                       QStringLiteral("RDt"), {}, 0, {});
        return;
    }
    for (Rec_EtatTable* e : {&gEtatRngVin, &gEtatRngSol})
        if (e->Ouvert != 0 && e->Rs)
            e->Rs->Requery();
    // The cells are placed: what remains to place is handed back before any printing.
    gResteARanger = reste - int32_t(LC.size());
    gRafraichirEtat = true;
    if (gCoupon && ui::MsgBox(TexteCasier(QStringLiteral("FvaduZ31516mes")), ui::vbYesNo | ui::vbQuestion,
                              TitreMessage()) == ui::vbYes)
        Imprimer_Placements(LC);
    m_place = true;
    Unload();
}

bool FvaduZ3::RelitCasier()
{
    if (!FenetreCasier::RelitCasier())
        return false;
    // The cells are picked again on the rack as it is.
    LC.clear();
    m_reste = gResteARanger;
    Label4->setText(m_reste == 0 ? QString() : TexteCompte(m_reste, "1196lab"));
    Valider->setEnabled(false);
    return true;
}

bool FvaduZ3::Place(QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ3 f(parent);
    Execute(f);
    return f.m_place;
}
