#pragma once
// The sample cellar, in a file or on the run's server (the parameter), and
// another program's connection to it, for the movement windows on Claire's
// Haut-Pradelles red 2016 bottle line while another user saves.
#include <gtest/gtest.h>
#include <memory>

#include "EntreeTest.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"

namespace entree {

class AutreProgramme : public testsupport::BaseTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        surServeur = GetParam();
        PrepareSaisie();
        OuvreExemple();
        if (IsSkipped() || HasFailure())
            return;
        autre.Open(gFicOuvert);
        ligne = V("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                  "s.Mil_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id JOIN Cont t ON t.Cnt_Id = s.Cnt_Id WHERE s.Cli_Id = 1 "
                  "AND c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016' AND k.CatLib = 'Red' AND t.CntLib = 'Bottle'")
                    .toInt();
        ASSERT_NE(ligne, 0);
        // Any modal the test did not script fails it.
        garde = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        garde.reset();
        BaseTest::TearDown();
    }
    // A value read by the other program.
    QVariant V(const QString& sql, const QVariantList& p = {}) { return autre.Scalar(sql, p); }

    adodb::Connection autre;
    int ligne = 0;
    std::unique_ptr<ui::ModalScript> garde;
};

}  // namespace entree
