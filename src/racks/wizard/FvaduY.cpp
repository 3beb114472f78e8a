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
    setWindowTitle(LegendeCasier(gTitreAppli));
    Label3->setText(texte("FvaduY1182lab") + QStringLiteral(" :"));
    Precedent->setText(texte("FvaduY1174btn"));
    Suivant->setText(texte("FvaduY1192btn"));
    Annul->setText(texte("FvaduY0302btn"));
    if (Lire_Rangement(LecteurRangement::Assistant3) != EtatRangement::Ok) {
        MessageRangementIllisible(QStringLiteral("FvaduY"));
        m_illisible = true;
        return;
    }
    Label1->setText(texte("FvaduY0078lab") + QStringLiteral(" : ") + gRngEntete.Nom.trimmed());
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
    const int32_t c = Picture1->CouleurA(tw.x(), tw.y());
    Label2->clear();
    if (gRngLignes.empty() || c != couleur::Vert || tw.y() <= 150)
        return;
    const int ligne = std::min((tw.y() - 150) / Picture1->pas(), int(gRngLignes.size()) - 1);
    const Rec_RngLigne& lg = gRngLignes[size_t(ligne)];
    if (tw.x() > lg.Decal + 150) {
        const int indexCase = std::min((tw.x() - 150 - lg.Decal) / 300, int(lg.Cases.size()) - 1);
        Label2->setText(lg.Lib.str() + QStringLiteral(", ") + QString::number(indexCase + 1));
    }
}

void FvaduY::Terminer_Click()
{
    Finaliser_Rangement(gRngEntete, gRngLignes);
    const QString fichier = gFicRngmnt;
    if (!Ecrire_Rangement(true, 3)) {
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
    {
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
    FvaduY f(parent);
    f.Load();
    if (f.estCharge() && !f.illisible())
        ui::ShowModal(&f);
    if (f.estCharge())
        f.Unload();
    return f.suivante();
}
