#include "racks/wizard/FvaduX.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "platform/ui/Modal.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

namespace {
QString texte(const char* cle)
{
    return TexteCasier(QString::fromLatin1(cle));
}
}  // namespace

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
    setWindowTitle(LegendeCasier(gTitreAppli));
    Label3->setText(texte("FvaduX1182lab") + QStringLiteral(" :"));
    Precedent->setText(texte("FvaduX1174btn"));
    Suivant->setText(texte("FvaduX1176btn"));
    Annul->setText(texte("FvaduX0302btn"));
    if (Lire_Rangement(LecteurRangement::Assistant2) != EtatRangement::Ok) {
        MessageRangementIllisible(QStringLiteral("FvaduX"));
        m_illisible = true;
        return;
    }
    Label1->setText(texte("FvaduX0078lab") + QStringLiteral(" : ") + gRngEntete.Nom.trimmed());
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
    const int32_t c = Picture1->CouleurA(tw.x(), tw.y());
    Label2->clear();
    if (gRngLignes.empty() || tw.y() <= 150)
        return;
    const int ligne = std::min((tw.y() - 150) / Picture1->pas(), int(gRngLignes.size()) - 1);
    const Rec_RngLigne& lg = gRngLignes[size_t(ligne)];
    if (tw.x() > lg.Decal + 150 && c != couleur::Fond && c != 0) {
        const int indexCase = std::min((tw.x() - 150 - lg.Decal) / 300, int(lg.Cases.size()) - 1);
        Label2->setText(PositionCase(lg, indexCase));
    }
}

void FvaduX::Suivant_Click()
{
    if (!Ecrire_Rangement(true, 2)) {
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
    if (!Ecrire_Rangement(false, 1)) {
        MessageRangementIllisible(QStringLiteral("FvaduX"));
        return;
    }
    m_suivante = 1;
    Unload();
}

int FvaduX::Affiche(QWidget* parent)
{
    FvaduX f(parent);
    f.Load();
    if (f.estCharge() && !f.illisible())
        ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
    return f.suivante();
}
