#include "racks/wizard/Assistant.h"

#include <QtCore/QFile>

#include "app/Langue.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Rng.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

bool gRngModif = false;
QString gRngModifNom;

void Assistant_Lance(int etape, QWidget* parent)
{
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
    gFicRngmnt = CheminRngmnt();
    gRngReprise = false;
    // A file too short for its header counts as none.
    if (!RngEntete_LireFichier(gFicRngmnt, gRngEntete)) {
        RngEntete_Efface(gRngEntete);
        return 1;
    }
    if (gRngEntete.Etat != 2 && gRngEntete.Etat != 3)
        return 1;
    // The layout of a stored rack (staged for a window, or a change that
    // never ended) is not a new rack left unfinished: it goes unasked.
    bool stocke = false;
    if (gBaseOuverte == -1) {
        Rec_Rng r;
        r.Nom = gRngEntete.Nom.trimmed();
        const QString fichier = gFicRngmnt;
        Rng_FindByNom(r, false);
        gFicRngmnt = fichier;
        stocke = gEtatRng.Fin == 0;
    }
    if (stocke) {
        QFile::remove(gFicRngmnt);
        RngEntete_Efface(gRngEntete);
        return 1;
    }
    if (ui::MsgBox(Lire_Lang(QStringLiteral("Fvadu12218mes")), ui::vbYesNo | ui::vbQuestion, gTitreAppli) ==
        ui::vbYes) {
        gRngReprise = true;
        return gRngEntete.Etat;
    }
    gRngLignes.assign(1, Rec_RngLigne{});
    QFile::remove(gFicRngmnt);
    return 1;
}

void Assistant_NouveauCasier(QWidget* parent)
{
    gRngModif = false;
    gRngModifNom.clear();
    Assistant_Lance(Assistant_EtapeDeDepart(), parent);
}

bool Assistant_CasierSaisi(const QString& nom, QWidget* parent)
{
    gRngSaisie = true;
    gRngModif = false;
    gRngModifNom.clear();
    gFicRngmnt = CheminRngmnt();
    Rng_Clear();
    gRng.Nom = nom;
    gRngEntete.Nom = nom;
    gRngEntete.NbLig = 9999;
    Assistant_Lance(1, parent);
    return !gRngSaisie;
}

void Assistant_ModifieCasier(const QString& nom, QWidget* parent)
{
    gRng.Nom = nom;
    gFicRngmnt = CheminRngmnt();
    const QString fichier = gFicRngmnt;
    Rng_FindByNom(gRng, true);
    gFicRngmnt = fichier;
    if (gEtatRng.Fin != 0)
        return;
    gRngModif = true;
    gRngModifNom = gRng.Nom.trimmed();
    Assistant_Lance(2, parent);
    QFile::remove(fichier);
}
