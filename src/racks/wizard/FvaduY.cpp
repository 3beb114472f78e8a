#include "racks/wizard/FvaduY.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Vb.h"
#include "racks/Commun.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"
#include "racks/wizard/Assistant.h"

namespace {
QString texte(const char* cle)
{
    return TexteCasier(QString::fromLatin1(cle));
}
}  // namespace

FvaduY::FvaduY(QWidget* parent) : EtapeCasier(QStringLiteral("FvaduY"), "Terminer", parent)
{
    Picture1->setMode(CasierVue::Mode::Apercu);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    ui::SetGeometryTw(Label4, 4440, 7560, 2700, 300);
    m_compte = Label4;
    connect(Picture1, &CasierVue::sourisDeplacee, this,
            [this](Qt::MouseButtons, QPoint tw) { Picture1_MouseMove(tw); });
    connect(Suivant, &QPushButton::clicked, this, &FvaduY::Terminer_Click);
    connect(Precedent, &QPushButton::clicked, this, &FvaduY::Precedent_Click);
}

void FvaduY::Form_Load()
{
    if (!ChargeEtape(LecteurRangement::Assistant3, "1192btn"))
        return;
    Picture1->setApercuVert(gRngModif);
    Picture1->CalculeTaille();
    Dessiner_Apercu();
    PlaceFenetre();
}

void FvaduY::Dessiner_Apercu()
{
    Finaliser_Rangement(gRngEntete, gRngLignes);
    const int places = Picture1->Dessiner_Casier();
    Label4->setText(QString::number(places) + u' ' + PlurielCasier(texte("FvaduY0580lab"), true));
    Label4->adjustSize();
}

void FvaduY::Picture1_MouseMove(QPoint tw)
{
    // Only a green cell shows its position, the row's label as stored.
    int ligne = 0, indexCase = 0;
    Label2->clear();
    if (Picture1->CouleurA(tw.x(), tw.y()) == couleur::Vert && CaseSous(tw, ligne, indexCase))
        Label2->setText(gRngLignes[size_t(ligne)].Lib.str() + QStringLiteral(", ") + QString::number(indexCase + 1));
}

void FvaduY::Terminer_Click()
{
    Finaliser_Rangement(gRngEntete, gRngLignes);
    const QString fichier = gFicRngmnt;
    if (const EcritureRangement r = Ecrire_RangementDit(true, 3); r != EcritureRangement::Faite) {
        if (r == EcritureRangement::NomRefuse)
            MessageRangementIllisible(QStringLiteral("FvaduY"));
        return;
    }
    const QString nom = gRngEntete.Nom.trimmed();
    gRng.Nom = gRngEntete.Nom.str();
    Rng_FindByNom(gRng, false);
    gFicRngmnt = fichier;
    const bool existe = gEtatRng.Fin == 0;
    if (existe) {
        // A change never takes over another rack's name.
        if (gRngModif && nom.compare(vb::Trim(gRngModifNom), Qt::CaseInsensitive) != 0) {
            AffMessage(texte("FvaduY1210mes"));
            return;
        }
        if (gRngModif || gRngReprise) {
            RngVin_FindByRngId(gRng);
            if (gEtatRngVin.Nb > 0 &&
                ui::MsgBox(texte("FvaduY1186mes") + u'\n' + texte("FvaduY1188mes") + u'\n' + texte("FvaduY1190mes"),
                           ui::vbYesNo | ui::vbCritical, gTitreAppli) != ui::vbYes)
                return;
        } else {
            AffMessage(texte("FvaduY1132mes"));
            return;
        }
    }
    try {
        // The old rack goes and the new one comes in one step.
        Transaction t;
        if (existe) {
            Rng_FindByNom(gRng, false);
            Rng_Delete();
        }
        gRng.Nom = gRngEntete.Nom.str();
        gRng.Cli_Id = gClient.Cli_Id;
        gFicRngmnt = fichier;
        Rng_AddNew(gRng);
        t.Commit();
    } catch (const std::exception& e) {
        // Not saved: the rack as drawn stays in the wizard and its work file.
        gFicRngmnt = fichier;
        Rapport_Erreur(e, QStringLiteral("FvaduY"), QStringLiteral("Terminer_Click"), fichier,
                       QStringLiteral("Rng"), {}, 0, {});
        return;
    }
    QFile::remove(fichier);
    gFicRngmnt = fichier;
    gRngReprise = false;
    gRngModif = false;
    gRngModifNom.clear();
    gRngSaisie = false;
    m_suivante = 0;
    Unload();
}

void FvaduY::Precedent_Click()
{
    m_suivante = 2;
    Unload();
}

int FvaduY::Affiche(QWidget* parent)
{
    return AfficheEtape<FvaduY>(parent);
}
