/*
 * Lets the user pick free cells of one rack for the bottles of an entry and hands them back
 * through the caller's list m_lc, without writing anything to the database. Loading gives up
 * earlier choices that are no longer free and turns the others blue; presses then change m_lc and
 * m_reste together. Validation compares the rack with its stored form and checks that each cell is
 * still empty before closing; a cell found taken has the rack read again with the window still
 * open.
 */
#include "racks/pickers/FvaduZ.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/Messages.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

FvaduZ::FvaduZ(QStringList& lc, int quantite, int dejaPlacees, int nbCasiers, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ"), QStringLiteral("Z"), parent), m_lc(lc), m_quantite(quantite),
      m_dejaPlacees(dejaPlacees), m_nbCasiers(nbCasiers)
{
    setHelpContextID(kAideChoixCases);
    connect(Valider, &QPushButton::clicked, this, &FvaduZ::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, &FvaduZ::Annul_Click);
}

void FvaduZ::Form_Load()
{
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ0057tit"))))
        return;
    // dejaPlacees includes the cells already in m_lc, so a cell given back is added to m_reste: 12
    // bottles with 5 placed leave 7, and 2 of those cells lost make it 9.
    m_reste = m_quantite - m_dejaPlacees;
    // Has to come before Marquer: a kept cell is recognised by the green it was loaded with, and
    // once blue it would be dropped as taken.
    RendCasesPrises();
    Marquer();
    Picture1->Dessiner_Casier();
    Label4->setText(TexteCompte(m_reste, "1196lab"));
    // With one rack, OK waits for the press that brings m_reste to 0; with several, the remaining
    // bottles can go to another rack.
    Valider->setEnabled(m_nbCasiers > 1);
}

void FvaduZ::RendCasesPrises()
{
    const qsizetype avant = m_lc.size();
    m_lc.removeIf([](const QString& p) {
        int r = 0, c = 0;
        return !TrouvePosition(gRngLignes, p, r, c) || gRngLignes[size_t(r)].Lib.trimmed().isEmpty() ||
               gRngLignes[size_t(r)].Cases[size_t(c)].Couleur != couleur::Vert;
    });
    m_reste += int(avant - m_lc.size());
}

// The cells already chosen for this entry show as being handled.
void FvaduZ::Marquer()
{
    for (const QString& p : m_lc) {
        int r = 0, c = 0;
        if (TrouvePosition(gRngLignes, p, r, c))
            gRngLignes[size_t(r)].Cases[size_t(c)].Couleur = couleur::Bleu;
    }
}

void FvaduZ::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    switch (ClicCase(bouton, tw, m_lc, m_reste, m_reste == m_quantite,
                     {couleur::Vert, couleur::Bleu, false, "1198mes", "1200mes"})) {
    case Clic::Hors:
    case Clic::Epuise:
        return;
    case Clic::Choisie:
        if (m_nbCasiers > 1 || m_reste == 0)
            Valider->setEnabled(true);
        break;
    case Clic::Rendue:
        if (m_nbCasiers == 1)
            Valider->setEnabled(false);
        break;
    default:
        break;
    }
    MajCompte(m_reste, "1196lab");
}

void FvaduZ::Valider_Click()
{
    // The cells go to the entry on the rack as it is stored.
    if (!CasierInchange()) {
        CasierChangeAilleurs();
        return;
    }
    // And still free: another user's save may have filled one since the plan was read.
    for (const QString& p : std::as_const(m_lc)) {
        const Rec_RDt r = CelluleDe(p, gRng.Rng_Id);
        if (RDt_CompteCellule(gRng.Rng_Id, r.Lig.str(), r.Col.str()) != 0) {
            AffMessage(Lire_Lang(cle("1214mes"), {{QStringLiteral("|1"), p}}));
            RelitCasier();
            return;
        }
    }
    Unload();
}

bool FvaduZ::RelitCasier()
{
    if (!FenetreCasier::RelitCasier()) {
        m_lc.clear();
        return false;
    }
    RendCasesPrises();
    Marquer();
    Picture1->Dessiner_Casier();
    Label4->setText(TexteCompte(m_reste, "1196lab"));
    // Unlike at loading, a complete choice that survived the new reading keeps OK available even
    // with one rack.
    Valider->setEnabled(m_nbCasiers > 1 || m_reste == 0);
    return true;
}

void FvaduZ::Annul_Click()
{
    m_lc.clear();
    Unload();
}

void FvaduZ::Choisit(QStringList& lc, int quantite, int dejaPlacees, int nbCasiers, QWidget* parent,
                     std::optional<int32_t> contenant)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ f(lc, quantite, dejaPlacees, nbCasiers, parent);
    if (contenant)
        f.m_contenant = *contenant;
    Execute(f);
}
