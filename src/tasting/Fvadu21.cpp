#include "tasting/Fvadu21.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <functional>
#include <variant>
#include <vector>

#include "app/EcritureReprise.h"
#include "db/Connexion.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/access/Champs.h"
#include "db/access/Deg.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "tasting/GrilleDegust.h"

namespace {

// A sheet's marks row by row, each row's as the bits of one number: a save
// compares and writes whole rows (an option row holds one mark at most).
struct Rangees {
    int32_t R1 = 0, R2 = 0, R3 = 0, R4 = 0, R5 = 0, R6 = 0, R7 = 0, R8 = 0, R9 = 0, R10 = 0, R11 = 0;
};

const Champs<Rangees>& champsRangees()
{
    static const Champs<Rangees> c = {{"1", &Rangees::R1}, {"2", &Rangees::R2},   {"3", &Rangees::R3},
                                      {"4", &Rangees::R4}, {"5", &Rangees::R5},   {"6", &Rangees::R6},
                                      {"7", &Rangees::R7}, {"8", &Rangees::R8},   {"9", &Rangees::R9},
                                      {"10", &Rangees::R10}, {"11", &Rangees::R11}};
    return c;
}

// The number of mark n's row, and its bit there (a row has fewer than 32 marks).
int32_t& RangeeDe(Rangees& r, int n)
{
    return r.*std::get<int32_t Rangees::*>(champsRangees()[size_t(degust::RangeeDe(n) - 1)].membre);
}
int32_t BitDe(int n)
{
    return int32_t(1u << ((n - 1) % 32));
}

Rangees EnRangees(const Rec_Deg& d)
{
    Rangees r;
    for (int n = 1; n <= degust::kMarques; ++n)
        if (d.Check[size_t(n - 1)])
            RangeeDe(r, n) |= BitDe(n);
    return r;
}

void VersMarques(Rangees r, Rec_Deg& d)
{
    for (int n = 1; n <= degust::kMarques; ++n)
        d.Check[size_t(n - 1)] = (RangeeDe(r, n) & BitDe(n)) != 0;
}

}  // namespace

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
    // The sheet as shown, blank or stored, for the save to compare with.
    m_lue = gDeg;
    Grille->StockeMarques(m_lue);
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
        // Read again and written in one transaction, run again when another
        // user's save beat it; a save that writes nothing says why once the
        // transaction is over (no message while the cellar is held).
        std::function<void()> dire;
        bool supprimee = false;
        const bool fini = EcritAvecReprise([&] {
            dire = nullptr;
            supprimee = false;
            Transaction t;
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
            // The sheet shown was deleted meanwhile by another user: nothing stored,
            // the marks kept; saved again, they make a new sheet.
            if (!existe && m_lue.Deg_Id != 0) {
                supprimee = true;
                dire = [] { AffMessage(TexteProgramme(kTexteLigneChangee), ui::vbExclamation); };
                return;
            }
            // The rows the user changed are written over the sheet as stored now
            // (made again meanwhile, the other's is the sheet stored now); one
            // another user changed too since is told, nothing written.
            Rec_Deg saisie = fiche;
            Grille->StockeMarques(saisie);
            if (existe) {
                Rangees lues = EnRangees(m_lue), stockees = EnRangees(fiche);
                const QStringList changees =
                    famille::Fusionne(lues, EnRangees(saisie), stockees, champsRangees());
                if (!changees.isEmpty()) {
                    std::vector<std::pair<QString, QString>> valeurs;
                    for (const QString& rangee : changees)
                        valeurs.emplace_back(Grille->LegendeRangee(rangee.toInt()),
                                             Grille->MarquesDe(rangee.toInt(), fiche));
                    VersMarques(lues, m_lue);
                    dire = [valeurs] { DitChangeesAilleurs(valeurs); };
                    return;
                }
                VersMarques(stockees, fiche);
            } else {
                fiche.Check = saisie.Check;
            }
            if (existe) {
                Deg_Update(fiche);
                gEtatDeg.Rs->Requery();
            } else {
                Deg_AddNew(fiche);
            }
            t.Commit();
            gDeg = fiche;
            gModifBase = QStringLiteral("1");
        });
        if (supprimee) {
            m_lue = Rec_Deg{};
            gDeg.Deg_Id = 0;
            Suppr->setEnabled(false);
        }
        if (dire)
            dire();
        if (!fini || dire)
            return;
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
