#pragma once
// The sample cellar opened for a window test, with Claire as the current owner.
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "platform/adodb/Connection.h"

class CaveExemple : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExemple();
        Proprietaire("Claire");
    }
    // A value read through a connection of its own.
    QVariant Valeur(const QString& sql, const QVariantList& p = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, p);
    }
    void Proprietaire(const char* prenom)
    {
        for (Client_MoveFirst(gClient); gEtatClient.Fin == 0; Client_MoveNext(gClient))
            if (gClient.Prénom.trimmed() == QLatin1String(prenom))
                return;
        FAIL() << prenom;
    }
};
