#include "racks/pickers/FvaduZ4.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/Messages.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

FvaduZ4::FvaduZ4(QStringList& lc, int quantite, int32_t& nbCasesSorties, int nbCasiers, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ4"), QStringLiteral("Z4"), parent),
      m_lc(lc),
      m_quantite(quantite),
      m_nbCasesSorties(nbCasesSorties),
      m_nbOuverture(nbCasesSorties),
      m_nbCasiers(nbCasiers)
{
    Picture1->setAccepteBlanc(true);
    Picture1->setReferenceColonne(QStringLiteral("AInt"));
    // Candidates are drawn blue over their stored colour, chosen ones stay white.
    Picture1->setSurBleu([this](int r, int c) {
        const Rec_RngCase& k = gRngLignes[size_t(r)].Cases[size_t(c)];
        if (k.Couleur == couleur::Blanc)
            return false;
        const QString p = PositionCase(gRngLignes[size_t(r)], c);
        return m_lc.contains(p);
    });
    connect(Valider, &QPushButton::clicked, this, &FvaduZ4::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, [this] { Unload(); });
}

void FvaduZ4::Form_Load()
{
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ40153tit")), 3000))
        return;
    Picture1->Dessiner_Casier();
    m_reste = m_quantite - m_nbCasesSorties;
    Label4->setText(TexteCompte(m_reste, "1204lab"));
    Valider->setEnabled(false);
}

void FvaduZ4::MajCompte()
{
    if (m_reste == 0) {
        Valider->setEnabled(true);
        Label4->clear();
    } else {
        Label4->setText(TexteCompte(m_reste, "1204lab"));
    }
}

void FvaduZ4::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (!Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    const QString position = Picture1->position();
    Rec_RngCase& k = gRngLignes[size_t(Picture1->ligneTouchee())].Cases[size_t(Picture1->caseTouchee())];
    if (bouton == Qt::LeftButton) {
        if (m_reste < 1) {
            ui::Beep();
            AffMessage(TexteCasier(QStringLiteral("FvaduZ41206mes")));
            return;
        }
        if (Picture1->CouleurA(tw.x(), tw.y()) == couleur::Bleu) {
            List2 << position;
            k.Couleur = couleur::Blanc;
            --m_reste;
            ++m_nbCasesSorties;
            if (m_nbCasiers > 1 || m_reste == 0)
                Valider->setEnabled(true);
            Picture1->Dessiner_Casier();
        }
    } else if (bouton == Qt::RightButton) {
        if (m_reste == m_quantite) {
            AffMessage(TexteCasier(QStringLiteral("FvaduZ41208mes")));
        } else {
            const int i = List2.indexOf(position);
            if (i >= 0 && k.Couleur == couleur::Blanc) {
                List2.removeAt(i);
                k.Couleur = couleur::Bleu;
                ++m_reste;
                --m_nbCasesSorties;
                if (m_nbCasiers == 1)
                    Valider->setEnabled(false);
                Picture1->Dessiner_Casier();
            }
        }
    }
    MajCompte();
}

void FvaduZ4::Valider_Click()
{
    m_valide = true;
    m_lc = List2;
    Unload();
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

void FvaduZ4::Choisit(QStringList& lc, int quantite, int32_t& nbCasesSorties, int nbCasiers, QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ4 f(lc, quantite, nbCasesSorties, nbCasiers, parent);
    Execute(f);
}
