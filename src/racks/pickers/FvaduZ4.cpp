#include "racks/pickers/FvaduZ4.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "base/Aides.h"
#include "base/Messages.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

FvaduZ4::FvaduZ4(QStringList& lc, int quantite, int32_t& nbCasesSorties, int nbCasiers, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ4"), QStringLiteral("Z4"), parent), m_lc(lc), m_quantite(quantite),
      m_nbCasesSorties(nbCasesSorties), m_nbOuverture(nbCasesSorties), m_nbCasiers(nbCasiers)
{
    setHelpContextID(kAideChoixCases);
    Picture1->setAccepteBlanc(true);
    Picture1->setReferenceColonne(QStringLiteral("AInt"));
    // Candidates are drawn blue over their stored colour, chosen ones stay white.
    Picture1->setSurCouleur([this](int r, int c) {
        const Rec_RngCase& k = gRngLignes[size_t(r)].Cases[size_t(c)];
        return k.Couleur != couleur::Blanc && ContientPosition(gRngLignes, m_lc, r, c) ? couleur::Bleu : 0;
    });
    connect(Valider, &QPushButton::clicked, this, &FvaduZ4::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
}

void FvaduZ4::Form_Load()
{
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ40153tit"))))
        return;
    Picture1->Dessiner_Casier();
    m_reste = m_quantite - m_nbCasesSorties;
    Label4->setText(TexteCompte(m_reste, "1204lab"));
    // With several racks, a rack may give no cell: OK from the start (Cancel stops the exit).
    Valider->setEnabled(m_nbCasiers > 1);
}

void FvaduZ4::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    // Only a cell drawn blue is taken: a candidate, or a cell given back.
    switch (ClicCase(bouton, tw, List2, m_reste, m_reste == m_quantite,
                     {couleur::Bleu, couleur::Blanc, true, "1206mes", "1208mes"})) {
    case Clic::Hors:
    case Clic::Epuise:
        return;
    case Clic::Choisie:
        ++m_nbCasesSorties;
        // Every bottle chosen, or every cell the line has here (fewer than the bottles).
        if (m_nbCasiers > 1 || m_reste == 0 || List2.size() >= m_lc.size())
            Valider->setEnabled(true);
        break;
    case Clic::Rendue:
        --m_nbCasesSorties;
        if (m_nbCasiers == 1)
            Valider->setEnabled(false);
        break;
    default:
        break;
    }
    MajCompte(m_reste, "1204lab");
}

void FvaduZ4::Valider_Click()
{
    // The cells go to the exit on the rack as it is stored.
    if (!CasierInchange()) {
        CasierChangeAilleurs();
        return;
    }
    m_valide = true;
    m_lc = List2;
    Unload();
}

bool FvaduZ4::RelitCasier()
{
    if (!FenetreCasier::RelitCasier())
        return false;
    // The line's cells here as they are now; the choice starts again.
    ui::StringListSink cellules;
    ListeRDtSolRng(cellules);
    m_lc = cellules.texts;
    List2.clear();
    m_nbCasesSorties = m_nbOuverture;
    m_reste = m_quantite - m_nbCasesSorties;
    Picture1->Dessiner_Casier();
    Label4->setText(TexteCompte(m_reste, "1204lab"));
    Valider->setEnabled(m_nbCasiers > 1);
    return true;
}

void FvaduZ4::Form_Unload()
{
    if (!m_valide) {
        // Annuler, the close box or a refused layout hand back no cell.
        m_lc.clear();
        m_nbCasesSorties = m_nbOuverture;
    }
    FenetreCasier::Form_Unload();
}

bool FvaduZ4::Choisit(QStringList& lc, int quantite, int32_t& nbCasesSorties, int nbCasiers, QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ4 f(lc, quantite, nbCasesSorties, nbCasiers, parent);
    Execute(f);
    return f.m_valide;
}
