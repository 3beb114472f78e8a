/*
 * Chains the rack wizard's modal steps and prepares the globals they share before the first one
 * opens. The entry points choose the work file in gFicRngmnt, fill or clear the rack globals, then
 * hand a starting step to Assistant_Lance. gRngModif tells a change of a stored rack from a new
 * one and also decides which file FichierAssistant names, so it has to be settled before the loop
 * starts.
 */
#include "racks/wizard/Assistant.h"

#include <QtCore/QFile>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

bool gRngModif = false;
int32_t gRngModifId = 0;
QString gRngModifNom;

namespace {
void finModification()
{
    gRngModif = false;
    gRngModifId = 0;
    gRngModifNom.clear();
}
}  // namespace

QString FichierAssistant()
{
    return gRngModif ? CheminRngmnt() : CheminAssistant();
}

void Assistant_Lance(int etape, QWidget* parent)
{
    // Affiche returns the number of the step to show next: 3 after step 2 goes forward, 1 goes
    // back, and a value outside 1 to 3 ends the wizard.
    while (etape >= 1 && etape <= 3) {
        switch (etape) {
        case 1:
            etape = FvaduW::Affiche(parent);
            break;
        case 2:
            etape = FvaduX::Affiche(parent);
            break;
        default:
            etape = FvaduY::Affiche(parent);
            break;
        }
    }
}

int Assistant_EtapeDeDepart()
{
    finModification();
    gFicRngmnt = CheminAssistant();
    gRngReprise = false;
    // A file too short for its header counts as none.
    if (!RngEntete_LireFichier(gFicRngmnt, gRngEntete)) {
        RngEntete_Efface(gRngEntete);
        return 1;
    }
    // Only steps 2 and 3 can be taken up again; another Etat starts at step 1 with the header just
    // read still in gRngEntete.
    if (gRngEntete.Etat != 2 && gRngEntete.Etat != 3)
        return 1;
    if (ui::MsgBox(Lire_Lang(QStringLiteral("Fvadu12218mes")), ui::vbYesNo | ui::vbQuestion,
                   TitreMessage()) == ui::vbYes) {
        gRngReprise = true;
        return gRngEntete.Etat;
    }
    gRngLignes.assign(1, Rec_RngLigne{});
    QFile::remove(gFicRngmnt);
    return 1;
}

void Assistant_NouveauCasier(QWidget* parent)
{
    Assistant_Lance(Assistant_EtapeDeDepart(), parent);
}

QString Assistant_CasierSaisi(const QString& nom, QWidget* parent)
{
    gRngSaisie = true;
    finModification();
    gFicRngmnt = CheminAssistant();
    Rng_Clear();
    gRng.Nom = nom;
    gRngEntete.Nom = nom;
    gRngEntete.NbLig = 9999;
    Assistant_Lance(1, parent);
    if (gRngSaisie)
        return {};
    return gRngEntete.Nom.trimmed();
}

void Assistant_ModifieCasier(const QString& nom, QWidget* parent)
{
    gRng.Nom = nom;
    // The rack's layout is staged where the rack windows stage theirs: a
    // change left unfinished is not a new rack to take up again.
    const QString fichier = CheminRngmnt();
    gFicRngmnt = fichier;
    Rng_FindByNom(gRng, true);
    // Set a second time so that the steps get the staged file whatever path the search left here.
    gFicRngmnt = fichier;
    if (gEtatRng.Fin != 0)
        return;
    gRngModif = true;
    gRngModifId = gRng.Rng_Id;
    gRngModifNom = gRng.Nom.trimmed();
    Assistant_Lance(2, parent);
    QFile::remove(fichier);
    finModification();
}
