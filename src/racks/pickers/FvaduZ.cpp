#include "racks/pickers/FvaduZ.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/Messages.h"
#include "app/MVadu1.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

FvaduZ::FvaduZ(QStringList& lc, int quantite, int dejaPlacees, int nbCasiers, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ"), QStringLiteral("Z"), parent),
      m_lc(lc),
      m_quantite(quantite),
      m_dejaPlacees(dejaPlacees),
      m_nbCasiers(nbCasiers)
{
    connect(Valider, &QPushButton::clicked, this, &FvaduZ::Valider_Click);
    connect(Annul, &QPushButton::clicked, this, &FvaduZ::Annul_Click);
}

void FvaduZ::Form_Load()
{
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ0057tit")), 3000))
        return;
    Marquer();
    Picture1->Dessiner_Casier();
    m_reste = m_quantite - m_dejaPlacees;
    Label4->setText(TexteCompte(m_reste, "1196lab"));
    Valider->setEnabled(m_nbCasiers > 1);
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

void FvaduZ::MajCompte()
{
    if (m_reste == 0) {
        Valider->setEnabled(true);
        Label4->clear();
    } else {
        Label4->setText(TexteCompte(m_reste, "1196lab"));
    }
}

void FvaduZ::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (!Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    const QString position = Picture1->position();
    Rec_RngCase& k = gRngLignes[size_t(Picture1->ligneTouchee())].Cases[size_t(Picture1->caseTouchee())];
    if (bouton == Qt::LeftButton) {
        if (m_reste <= 0) {
            ui::Beep();
            AffMessage(TexteCasier(QStringLiteral("FvaduZ1198mes")));
            return;
        }
        if (k.Couleur == couleur::Vert) {
            m_lc << position;
            k.Couleur = couleur::Bleu;
            --m_reste;
            if (m_nbCasiers > 1 || m_reste == 0)
                Valider->setEnabled(true);
            Picture1->Dessiner_Casier();
        }
    } else if (bouton == Qt::RightButton) {
        if (m_reste == m_quantite) {
            AffMessage(TexteCasier(QStringLiteral("FvaduZ1200mes")));
        } else {
            const int i = m_lc.indexOf(position);
            if (i >= 0 && k.Couleur == couleur::Bleu) {
                m_lc.removeAt(i);
                k.Couleur = couleur::Vert;
                ++m_reste;
                if (m_nbCasiers == 1)
                    Valider->setEnabled(false);
                Picture1->Dessiner_Casier();
            }
        }
    }
    MajCompte();
}

void FvaduZ::Valider_Click()
{
    const QString fichier = gFicRngmnt;
    Rng_FindByNom(gRng, false);
    gFicRngmnt = fichier;
    if (gEtatRng.Fin == 0)
        Rng_Update(gRng);
    Unload();
}

void FvaduZ::Annul_Click()
{
    m_lc.clear();
    Unload();
}

void FvaduZ::Choisit(QStringList& lc, int quantite, int dejaPlacees, int nbCasiers, QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ f(lc, quantite, dejaPlacees, nbCasiers, parent);
    Execute(f);
}
