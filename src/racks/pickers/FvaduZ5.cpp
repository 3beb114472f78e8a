#include "racks/pickers/FvaduZ5.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "app/Selection.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/view/CasierVue.h"

FvaduZ5::FvaduZ5(const QStringList& lc, QWidget* parent)
    : FenetreCasier(QStringLiteral("FvaduZ5"), QString(), parent), m_lc(lc)
{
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
    if (!ChargeCasier(TexteCasier(QStringLiteral("FvaduZ51628tit")), 3600))
        return;
    // The line's cells among the occupied ones turn blue.
    for (const QString& p : m_lc) {
        int r = 0, c = 0;
        if (!TrouvePosition(gRngLignes, p, r, c))
            continue;
        int32_t& couleurCase = gRngLignes[size_t(r)].Cases[size_t(c)].Couleur;
        if (couleurCase != 0 && couleurCase != couleur::Vert && couleurCase != couleur::Bleu) {
            couleurCase = couleur::Bleu;
            ++m_nbCases;
        }
    }
    Picture1->Dessiner_Casier();
    m_reste = gModeEtat == QLatin1String("9") ? -gResteARanger : m_nbCases;
    m_ouverture = m_reste;
    Label4->setText(TexteCompte(m_reste, "1204lab"));
    Valider->setEnabled(false);
}

void FvaduZ5::MajCompte()
{
    if (m_reste == m_ouverture - m_nbCases)
        Valider->setEnabled(true);
    if (m_reste == 0) {
        Valider->setEnabled(true);
        Label4->clear();
    } else {
        Label4->setText(TexteCompte(m_reste, "1204lab"));
    }
}

void FvaduZ5::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (!Picture1->Trouver_Case(tw.x(), tw.y()))
        return;
    const QString position = Picture1->position();
    Rec_RngCase& k = gRngLignes[size_t(Picture1->ligneTouchee())].Cases[size_t(Picture1->caseTouchee())];
    if (bouton == Qt::LeftButton) {
        if (m_reste <= 0) {
            ui::Beep();
            AffMessage(TexteCasier(QStringLiteral("FvaduZ51206mes")));
            return;
        }
        if (k.Couleur == couleur::Bleu) {
            List2 << position;
            k.Couleur = couleur::Blanc;
            --m_reste;
            Picture1->Dessiner_Casier();
        }
    } else if (bouton == Qt::RightButton) {
        if (m_reste == m_ouverture) {
            AffMessage(TexteCasier(QStringLiteral("FvaduZ51208mes")));
        } else {
            const int i = List2.indexOf(position);
            if (i >= 0 && k.Couleur == couleur::Blanc) {
                List2.removeAt(i);
                k.Couleur = couleur::Bleu;
                ++m_reste;
                Valider->setEnabled(false);
                Picture1->Dessiner_Casier();
            }
        }
    }
    MajCompte();
}

void FvaduZ5::Valider_Click()
{
    const QString fichier = gFicRngmnt;
    try {
        // Every picked cell must still hold its row; then all go at once.
        Transaction t;
        std::vector<Rec_RDt> lignes;
        for (const QString& position : List2) {
            const int virgule = position.indexOf(u',');
            Rec_RDt r;
            r.Lig = position.left(virgule).trimmed();
            r.Col = position.mid(virgule + 1).trimmed();
            r.Rng_Id = gRng.Rng_Id;
            RDt_FindByCell(r);
            if (gEtatRDt.Fin != 0 || CompteCellule(gRng.Rng_Id, r.Lig.str(), r.Col.str()) == 0) {
                AffMessage(TexteCasier(QStringLiteral("FvaduZ51134mes")));
                return;
            }
            lignes.push_back(r);
        }
        for (Rec_RDt& r : lignes) {
            RDt_FindByCell(r);
            RDt_Delete();
        }
        Rng_FindByNom(gRng, false);
        gFicRngmnt = fichier;
        if (gEtatRng.Fin == 0)
            Rng_Update(gRng);
        if (m_reste == 0) {
            gSolde.Sol_Id = gSolId;
            Solde_FindById(gSolde);
            if (gSolde.Sol_Id != 0 && gSolde.QtéCnt == 0) {
                gSolde.Empl.efface();
                Solde_Update(gSolde);
            }
        }
        t.Commit();
    } catch (const vb::Error& e) {
        gFicRngmnt = fichier;
        Rapport_Erreur(e, QStringLiteral("FvaduZ5"), QStringLiteral("Valider_Click"), {}, QStringLiteral("RDt"), {},
                       0, {});
        return;
    }
    if (gEtatSolde.Ouvert != 0)
        gEtatSolde.Rs->Requery();
    gResteARanger = -m_reste;
    gRafraichirEtat = true;
    Unload();
}

void FvaduZ5::Retire(const QStringList& lc, QWidget* parent)
{
    if (gFicRngmnt.isEmpty())
        gFicRngmnt = CheminRngmnt();
    FvaduZ5 f(lc, parent);
    Execute(f);
}
