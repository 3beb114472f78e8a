#include "tasting/Fvadu21.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "db/Connexion.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Deg.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "tasting/GrilleDegust.h"

Fvadu21::Fvadu21(QWidget* parent)
    : FenetreDegust(QStringLiteral("Fvadu21"), QStringLiteral("21"), true, parent)
{
    const QFont police = ui::Police(QStringLiteral("Tahoma"), 11.25);
    auto bouton = [this, &police](const char* nom, const QString& texte, int left, int width) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(QLatin1String(nom));
        b->setFont(police);
        ui::SetGeometryTw(b, left, 9900, width, 465);
        return b;
    };
    Enreg = bouton("Enreg", QStringLiteral("&Enregistrer"), 3210, 1800);
    Suppr = bouton("Suppr", QStringLiteral("&Supprimer"), 5340, 1845);
    Init = bouton("Init", QStringLiteral("Ini&tialiser"), 9600, 1800);
    Enreg->setDefault(true);
    ui::SetGeometryTw(Imprim, 7470, 9900, 1800, 465);
    ui::SetGeometryTw(Fermer, 11700, 9900, 1800, 465);
    ui::SetGeometryTw(List1, 1260, 9900, 675, 270);
    ui::SetGeometryTw(List2, 2100, 9900, 585, 270);
    connect(Enreg, &QPushButton::clicked, this, &Fvadu21::Enreg_Degust);
    connect(Suppr, &QPushButton::clicked, this, &Fvadu21::Suppr_Degust);
    connect(Init, &QPushButton::clicked, this, &Fvadu21::Init_Click);
    Grille->Label19_Click = [this] { Label19_Click(); };
}

void Fvadu21::LegendesBoutons()
{
    Enreg->setText(Lire_Lang(QStringLiteral("Fvadu210088btn")));
    Suppr->setText(Lire_Lang(QStringLiteral("Fvadu210548btn")));
    Init->setText(Lire_Lang(QStringLiteral("Fvadu210256btn")));
}

QList<QWidget*> Fvadu21::BoutonsPropres() const
{
    return {Enreg, Suppr, Init};
}

void Fvadu21::Form_Load()
{
    ChargeFenetre();
    Enreg->setEnabled(false);
    Init->setEnabled(false);
    Suppr->setEnabled(false);
    if (LPays->count() == 1)
        Choisit(LPays, 0);
}

bool Fvadu21::Form_QueryUnload()
{
    Selection_Clear();
    SauveGeometrie();
    return true;
}

void Fvadu21::Init_Examens()
{
    Grille->Init_Examens();
    Enreg->setEnabled(false);
    Suppr->setEnabled(false);
}

void Fvadu21::PaysChoisi()
{
    Init->setEnabled(true);
}

void Fvadu21::FicheAffichee()
{
    // Saved and deleted only by whoever may change the cellar.
    Suppr->setEnabled(EcritureCave() && gDeg.Deg_Id != 0);
    Enreg->setEnabled(EcritureCave());
}

void Fvadu21::Enreg_Degust()
{
    Protege("Enreg_Degust", [this] {
        // The identity is that of the lists' choices, for the look-up as for the save.
        const int32_t ids[] = {gCliId, gPayId, gTerId, gCatId, gAppId, gCruId, gMilId};
        if (std::find(std::begin(ids), std::end(ids), 0) != std::end(ids)) {
            AffMessage(Lire_Lang(QStringLiteral("Fvadu210540mes")), ui::vbQuestion);
            for (QComboBox* l : {LPays, LTer, LCou, LApp, LCru, LMil})
                if (l->currentIndex() < 0) {
                    l->setFocus();
                    break;
                }
            return;
        }
        // Rows stored or changed by other users since the window read the table count too.
        Deg_Open();
        gEtatDeg.Rs->ClearFilter();
        gEtatDeg.Rs->Requery();
        gEtatDeg.Nb = gEtatDeg.Rs->RecordCount();
        Rec_Deg fiche;
        Deg_FindByKey(fiche);
        const bool existe = gEtatDeg.Fin == 0 && fiche.Deg_Id != 0;
        fiche.Cli_Id = gCliId;
        fiche.Pay_Id = gPayId;
        fiche.Ter_Id = gTerId;
        fiche.Cat_Id = gCatId;
        fiche.App_Id = gAppId;
        fiche.Cru_Id = gCruId;
        fiche.Mil_Id = gMilId;
        Grille->StockeMarques(fiche);
        if (existe) {
            Deg_Update(fiche);
            gEtatDeg.Rs->Requery();
        } else {
            Deg_AddNew(fiche);
        }
        gDeg = fiche;
        gModifBase = QStringLiteral("1");
        Init_Click();
        LPays->setFocus();
    });
}

void Fvadu21::Suppr_Degust()
{
    Protege("Suppr_Degust", [this] {
        if (gDeg.Deg_Id == 0)
            return;
        Deg_Delete(gDeg);
        gDeg.Deg_Id = 0;
        gDeg.DegMaj.efface();
        gModifBase = QStringLiteral("1");
        Init_Examens();
    });
}

void Fvadu21::Init_Click()
{
    Init_Examens();
    for (QComboBox* l : {LPays, LTer, LCou, LApp, LCru, LMil})
        l->setCurrentIndex(-1);
    gPayId = gTerId = gCatId = gAppId = gTitId = gCruId = gMilId = 0;
    Enreg->setEnabled(false);
    Suppr->setEnabled(false);
    Init->setEnabled(false);
}

void Fvadu21::Label19_Click()
{
    Grille->EffaceRangee(10);
}

void Ouvrir_Fvadu21(QWidget* parent)
{
    gSolIdSel = 0;
    MontreModale<Fvadu21>(parent);
}
