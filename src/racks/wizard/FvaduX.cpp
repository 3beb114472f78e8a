#include "racks/wizard/FvaduX.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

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
    if (!ChargeEtape(LecteurRangement::Assistant2, "1176btn"))
        return;
    if (gRngEntete.Decalee == 1 && !gRngLignes.empty())
        gRngLignes[0].Decal = gRngEntete.Quinconce == 1 ? 150 : 0;
    Picture1->CalculeTaille();
    Picture1->Dessiner_Casier();
    PlaceFenetre();
}

void FvaduX::Picture1_MouseDown(Qt::MouseButton bouton, QPoint tw)
{
    if (bouton != Qt::LeftButton && bouton != Qt::RightButton)
        return;
    const int32_t c = Picture1->CouleurA(tw.x(), tw.y());
    if (c == couleur::FondAssistant || gRngLignes.empty() || tw.y() < 150)
        return;
    const int ligne = (tw.y() - 150) / Picture1->pas();
    if (ligne >= int(gRngLignes.size()))
        return;
    Rec_RngLigne& lg = gRngLignes[size_t(ligne)];
    if (tw.x() <= lg.Decal + 150 || c == couleur::Fond)
        return;
    if ((bouton == Qt::LeftButton && c == 0) || (bouton == Qt::RightButton && c == couleur::Rouge))
        return;
    const int indexCase = std::min((tw.x() - 150 - lg.Decal) / 300, int(lg.Cases.size()) - 1);
    Rec_RngCase& k = lg.Cases[size_t(indexCase)];
    if (bouton == Qt::LeftButton && (c == couleur::VertFonce || c == couleur::Vert)) {
        k.Couleur = 0;
        k.Marque = -1;
    } else if (bouton == Qt::RightButton) {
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
    Label2->clear();
    if (c != couleur::Fond && c != 0 && CaseSous(tw, ligne, indexCase))
        Label2->setText(PositionCase(gRngLignes[size_t(ligne)], indexCase));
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
