#pragma once
// The sample cellar opened, with the rack state of the program reset.
#include <QtCore/QFile>

#include "DbSupport.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/adodb/Connection.h"
#include "racks/layout/Rangement.h"

namespace racktest {

class CaveTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        CreeBaseExemple(folder->file("vadutest.txt"), folder->file(kBaseExemple));
        gFicPath = folder->file(kBaseExemple);
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        gFicRngmnt = CheminRngmnt();
        QFile::remove(gFicRngmnt);
        RngEntete_Efface(gRngEntete);
        gRngLignes.clear();
        gRngReprise = gRngSaisie = false;
    }
    void TearDown() override
    {
        QFile::remove(CheminRngmnt());
        BaseTest::TearDown();
    }
    QVariant Valeur(const QString& sql, const QVariantList& params = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, params);
    }
    // Stages a stored rack and reads its layout as the rack windows do.
    bool Charge(const QString& nom)
    {
        gFicRngmnt = CheminRngmnt();
        gRng.Nom = nom;
        Rng_FindByNom(gRng, true);
        gFicRngmnt = CheminRngmnt();
        return gEtatRng.Fin == 0 && Lire_Rangement(LecteurRangement::Fenetre) == EtatRangement::Ok;
    }
};

}  // namespace racktest
