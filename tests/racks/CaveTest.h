#pragma once
// The sample cellar opened, with the rack state of the program reset.
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/adodb/Connection.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

namespace racktest {

// A stored rack of the current owner, every cell present; etat 1: its header alone.
inline void AjouteCasier(const QString& nom, int nbLig, int nbCol, int16_t etat = 3)
{
    RngEntete_Efface(gRngEntete);
    gRngEntete.Nom = nom;
    gRngEntete.Etat = etat;
    gRngEntete.NumLig = 2;
    gRngEntete.NumCol = 1;
    gRngEntete.NbLig = int16_t(nbLig);
    gRngEntete.NbCol = int16_t(nbCol);
    gRngLignes = Lignes_Pleines(nbLig, nbCol);
    Etiqueter_Lignes(gRngEntete, gRngLignes);
    Finaliser_Rangement(gRngEntete, gRngLignes);
    gFicRngmnt = CheminRngmnt();
    ASSERT_TRUE(Ecrire_Rangement(etat >= 2, etat));
    Rec_Rng r;
    r.Nom = nom;
    r.Cli_Id = gClient.Cli_Id;
    Rng_AddNew(r);
}

// Press on a cell of one rack picture, move to a cell of either, release.
inline void Glisse(CasierVue* de, QPoint twDe, CasierVue* vers, QPoint twVers)
{
    const QPoint a = de->PixelDe(twDe);
    const QPoint global = vers->mapToGlobal(vers->PixelDe(twVers));
    const QPoint b = de->mapFromGlobal(global);
    QTest::mouseMove(de, a);
    QTest::mousePress(de, Qt::LeftButton, Qt::NoModifier, a);
    QMouseEvent bouge(QEvent::MouseMove, b, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(de, &bouge);
    QTest::mouseRelease(de, Qt::LeftButton, Qt::NoModifier, b);
}

// What another copy of the program does when its rack wizard takes the cell
// (ligne, indexCase) out of a stored rack: the rack's row takes the new layout
// through a connection of its own.
inline void AutreCopieRetireCase(const QString& fichier, int32_t rngId, int ligne, int indexCase)
{
    adodb::Connection c;
    c.Open(fichier);
    const QByteArray tab = c.Scalar("SELECT Tab FROM Rng WHERE Rng_Id = ?", {rngId}).toByteArray();
    Rec_RngEntete e;
    std::vector<Rec_RngLigne> lignes;
    ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre, tab, e, lignes), EtatRangement::Ok);
    lignes[size_t(ligne)].Cases[size_t(indexCase)].Couleur = 0;
    Finaliser_Rangement(e, lignes);
    c.Execute("UPDATE Rng SET Tab = ? WHERE Rng_Id = ?", {Rangement_Octets(e, lignes, true), rngId});
}

// Stages a stored rack of that name and reads its layout as the rack windows do.
inline bool ChargeCasier(const QString& nom)
{
    gFicRngmnt = CheminRngmnt();
    gRng.Nom = nom;
    Rng_FindByNom(gRng, true);
    gFicRngmnt = CheminRngmnt();
    return gEtatRng.Fin == 0 && Lire_Rangement(LecteurRangement::Fenetre) == EtatRangement::Ok;
}

class CaveTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        testsupport::CopieBaseExemple(*folder, folder->file(kBaseExemple));
        gFicPath = folder->file(kBaseExemple);
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        gFicRngmnt = CheminRngmnt();
        QFile::remove(gFicRngmnt);
        QFile::remove(CheminAssistant());
        RngEntete_Efface(gRngEntete);
        gRngLignes.clear();
        gRngReprise = gRngSaisie = false;
    }
    void TearDown() override
    {
        QFile::remove(CheminRngmnt());
        QFile::remove(CheminAssistant());
        BaseTest::TearDown();
    }
    QVariant Valeur(const QString& sql, const QVariantList& params = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, params);
    }
    bool Charge(const QString& nom) { return ChargeCasier(nom); }
};

}  // namespace racktest
