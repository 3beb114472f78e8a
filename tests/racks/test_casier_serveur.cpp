// A rack of a cellar on the run's server placed in while another copy of the
// program changes its layout: no bottle is left in a cell the rack no longer has.
#include <QtWidgets/QPushButton>

#include "CaveTest.h"
#include "db/TableSet.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "racks/pickers/FvaduZ3.h"

namespace {

class CasierServeur : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        surServeur = true;
        OuvreExempleDe(QStringLiteral("Claire"));
        if (IsSkipped() || HasFailure())
            return;
        gCoupon = false;
        gModeEtat = QStringLiteral("0");
        gRafraichirEtat = 0;
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        QFile::remove(CheminRngmnt());
        BaseTest::TearDown();
    }
};

// Claire places a bottle in a free cell of Main rack; between her check of the
// rack and her COMMIT, another copy's rack change (its own transaction: the
// placements read, the layout written without that cell) commits.
TEST_F(CasierServeur, APlacementAndARackChangeLeaveNoBottleOutsideTheRack)
{
    if (IsSkipped())
        return;
    ASSERT_TRUE(racktest::ChargeCasier(QStringLiteral("Main rack")));
    const int32_t rng = gRng.Rng_Id;
    gSolde.Sol_Id = SqlValeur(QStringLiteral("SELECT min(Sol_Id) FROM Solde WHERE QtéCnt > 0")).toInt();
    Solde_FindById(gSolde);
    gResteARanger = 1;
    FvaduZ3 f;
    f.Load();
    int r = -1, c = -1;
    for (int i = 0; i < int(gRngLignes.size()) && r < 0; ++i)
        for (int j = 0; j < int(gRngLignes[size_t(i)].Cases.size()); ++j)
            if (gRngLignes[size_t(i)].Cases[size_t(j)].Couleur == couleur::Vert) {
                r = i, c = j;
                break;
            }
    ASSERT_GE(r, 0);
    const QString position = PositionCase(gRngLignes[size_t(r)], c);
    f.Picture1_MouseDown(Qt::LeftButton, f.Picture1->CentreCase(r, c));
    ASSERT_EQ(f.LC.size(), 1);
    adodb::Connection autre;
    autre.Open(adresse);
    static std::function<void()> change;
    bool fait = false;
    change = [&] {
        if (fait)
            return;
        fait = true;
        autre.BeginTrans();
        // The wizard reads the rack's placements (none there in its snapshot) ...
        EXPECT_EQ(autre.Scalar(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND "
                                              "trim(Lig) || ', ' || trim(Col) = ?"),
                               {rng, position})
                      .toInt(),
                  0);
        const QByteArray tab = autre.Scalar(QStringLiteral("SELECT Tab FROM Rng WHERE Rng_Id = ?"), {rng}).toByteArray();
        Rec_RngEntete e;
        std::vector<Rec_RngLigne> lignes;
        ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre, tab, e, lignes), EtatRangement::Ok);
        lignes[size_t(r)].Cases[size_t(c)].Couleur = 0;
        Finaliser_Rangement(e, lignes);
        // ... and writes the layout without that cell.
        autre.Execute(QStringLiteral("UPDATE Rng SET Tab = ? WHERE Rng_Id = ?"), {Rangement_Octets(e, lignes, true), rng});
        autre.CommitTrans();
    };
    gAutourCommit = [](bool apres) {
        if (!apres)
            change();
    };
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("changed meanwhile"));
        f.Valider->click();
        gAutourCommit = nullptr;
    }
    ASSERT_TRUE(fait);
    const bool casePresente = CasePresenteStockee(rng, position.section(u',', 0, 0).trimmed(),
                                                  position.section(u',', 1).trimmed());
    const int bouteilles = SqlValeur(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND "
                                                    "trim(Lig) || ', ' || trim(Col) = ?"),
                                     {rng, position})
                               .toInt();
    EXPECT_FALSE(casePresente);
    EXPECT_EQ(bouteilles, 0) << "a bottle placed in " << position.toStdString()
                             << ", a cell the stored rack no longer has";
    if (f.estCharge())
        f.Unload();
}

}  // namespace
