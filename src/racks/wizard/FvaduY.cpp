#include "racks/wizard/FvaduY.h"

#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "app/EcritureReprise.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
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
#include "racks/wizard/Modification.h"

namespace {
QString texteFvaduY(const char* cle)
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
    Label4->setText(QString::number(places) + u' ' + PlurielCasier(texteFvaduY("FvaduY0580lab"), true));
    Label4->adjustSize();
}

void FvaduY::Picture1_MouseMove(QPoint tw)
{
    // Only a green cell shows its position, the row's label as stored.
    int ligne = 0, indexCase = 0;
    Label2->clear();
    if (Picture1->CouleurA(tw.x(), tw.y()) == couleur::Vert && CaseSous(tw, ligne, indexCase))
        Label2->setText(gRngLignes[size_t(ligne)].Lib.str() + QStringLiteral(", ") +
                        QString::number(indexCase + 1));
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
    // The name is free, or the changed rack's own: a rack never replaces another.
    Rec_Rng autre;
    autre.Nom = gRngEntete.Nom.str();
    Rng_FindByNom(autre, false);
    gFicRngmnt = fichier;
    if (gEtatRng.Fin == 0 && !(gRngModif && autre.Rng_Id == gRngModifId)) {
        AffMessage(texteFvaduY(gRngModif ? "FvaduY1210mes" : "FvaduY1132mes"));
        return;
    }
    // A changed rack keeps its row and the bottles of the cells that stay.
    CasierStocke avant;
    const bool modification = gRngModif && Casier_LitStocke(gRngModifId, avant);
    // The bottles it holds and those it no longer will, told before it is
    // stored (entreTemps: bottles were placed in removed cells since last told).
    const auto confirme = [&](bool entreTemps) {
        if (!modification || avant.placements.empty())
            return true;
        const qsizetype retirees = qsizetype(Casier_Retirees(avant, gRngLignes).size());
        const auto ligne = [](const char* cle, qsizetype n) {
            return Lire_Lang(QLatin1String(cle), {{QStringLiteral("|1"), QString::number(n)}});
        };
        return ui::MsgBox((entreTemps ? texteFvaduY("FvaduY1362mes") + u'\n' : QString()) +
                              ligne("FvaduY1356mes", qsizetype(avant.placements.size())) + u'\n' +
                              ligne("FvaduY1358mes", retirees) + u'\n' + texteFvaduY("FvaduY1360mes"),
                          ui::vbYesNo | (retirees > 0 ? ui::vbExclamation : ui::vbQuestion),
                          TitreMessage()) == ui::vbYes;
    };
    if (!confirme(false))
        return;
    try {
        for (bool dit = false; !dit;) {
            // Run again when another user's save won; a lost connection is told,
            // connected again and offered again.
            const bool ecrit = EcritAvecReprise([&] {
                if (modification) {
                    dit = Casier_EnregistreModification(avant, nom, gRngLignes, fichier);
                } else {
                    Transaction t;
                    gRng.Nom = gRngEntete.Nom.str();
                    gRng.Cli_Id = gClient.Cli_Id;
                    gFicRngmnt = fichier;
                    Rng_AddNew(gRng);
                    t.Commit();
                    dit = true;
                }
            });
            if (!ecrit) {
                // Not saved: the rack as drawn stays in the wizard and its work file.
                gFicRngmnt = fichier;
                return;
            }
            // Bottles placed meanwhile in cells the change removes: asked again.
            if (!dit) {
                if (!Casier_LitStocke(gRngModifId, avant))
                    throw AbandonTransaction{};
                if (!confirme(true)) {
                    gFicRngmnt = fichier;
                    return;
                }
            }
        }
        if (modification) {
            gRng.Rng_Id = avant.Rng_Id;
            gRng.Nom = nom;
        }
    } catch (const std::exception& e) {
        // Not saved: the rack as drawn stays in the wizard and its work file.
        gFicRngmnt = fichier;
        Rapport_Erreur(e, QStringLiteral("FvaduY"), QStringLiteral("Terminer_Click"), fichier,
                       QStringLiteral("Rng"), {}, 0, {});
        return;
    } catch (const AbandonTransaction&) {
        // The rack went meanwhile: nothing was written.
        gFicRngmnt = fichier;
        MessageRangementIllisible(QStringLiteral("FvaduY"));
        return;
    }
    QFile::remove(fichier);
    gFicRngmnt = fichier;
    gRngReprise = false;
    gRngModif = false;
    gRngModifId = 0;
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
