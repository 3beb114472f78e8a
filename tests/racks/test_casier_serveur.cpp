// A rack of a cellar on the run's server placed in while another copy of the
// program changes its layout: no bottle is left in a cell the rack no longer has.
#include <QtWidgets/QPushButton>
#include <libpq-fe.h>

#include <functional>
#include <future>
#include <thread>

#include "CaveTest.h"
#include "ServeurPg.h"
#include "db/TableSet.h"
#include "db/access/Solde.h"
#include "platform/ui/Modal.h"
#include "racks/pickers/FvaduZ3.h"

namespace {

class CasierServeur : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        adresseProgramme = [this](const QString& base) {
            baseCave = base;
            return testsupport::AdresseCave(base);
        };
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
    QString baseCave;  // the cellar's database, as libpq names it
};

// Claire places a bottle in a free cell of Main rack while another copy of
// the program changes the rack's layout without that cell, its snapshot taken
// before her COMMIT: of the two saves, the one that comes second is refused
// (and, run again, reads the other's), never both stored.
TEST_F(CasierServeur, APlacementAndARackChangeLeaveNoBottleOutsideTheRack)
{
    if (IsSkipped())
        return;
    ASSERT_TRUE(racktest::ChargeCasier(QStringLiteral("Main rack")));
    const int32_t rng = gRng.Rng_Id;
    // A line with a bottle in no cell.
    gSolde.Sol_Id = SqlValeur(QStringLiteral("SELECT min(Sol_Id) FROM Solde s WHERE QtéCnt > "
                                             "(SELECT count(*) FROM RDt WHERE RDt.Sol_Id = s.Sol_Id)"))
                        .toInt();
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
    // The layout the other copy writes: the rack without that cell.
    QByteArray sans;
    {
        adodb::Connection autre;
        autre.Open(adresse);
        const QByteArray tab = autre.Scalar(QStringLiteral("SELECT Tab FROM Rng WHERE Rng_Id = ?"), {rng}).toByteArray();
        Rec_RngEntete e;
        std::vector<Rec_RngLigne> lignes;
        ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre, tab, e, lignes), EtatRangement::Ok);
        lignes[size_t(r)].Cases[size_t(c)].Couleur = 0;
        Finaliser_Rangement(e, lignes);
        sans = Rangement_Octets(e, lignes, true);
    }
    // The other copy, in a thread of its own: its transaction reads the
    // placements (none there in its snapshot), then writes the layout.
    static std::promise<void>* lu = nullptr;
    static std::thread* autreCopie = nullptr;
    static QString etatAutre;
    std::promise<void> promesse;
    lu = &promesse;
    etatAutre.clear();
    const QByteArray conninfo = baseCave.toUtf8();
    const QByteArray cellule = position.toUtf8();
    const QByteArray rack = QByteArray::number(rng);
    std::thread fil;
    autreCopie = &fil;
    static std::function<void()> lance;
    lance = [&] {
        fil = std::thread([conninfo, cellule, rack, sans] {
            PGconn* pg = PQconnectdb(conninfo.constData());
            const auto etat = [](PGresult* res) {
                const char* e = PQresultErrorField(res, PG_DIAG_SQLSTATE);
                const QString s = e ? QString::fromLatin1(e) : QString();
                PQclear(res);
                return s;
            };
            etat(PQexec(pg, "BEGIN ISOLATION LEVEL REPEATABLE READ"));
            const char* v[2] = {rack.constData(), cellule.constData()};
            PGresult* n = PQexecParams(pg,
                                       "SELECT count(*) FROM rdt WHERE rng_id = $1::int AND "
                                       "trim(lig) || ', ' || trim(col) = $2",
                                       2, nullptr, v, nullptr, nullptr, 0);
            const bool vide = PQresultStatus(n) == PGRES_TUPLES_OK && QByteArray(PQgetvalue(n, 0, 0)) == "0";
            PQclear(n);
            lu->set_value();
            const char* w[2] = {sans.constData(), rack.constData()};
            const int l[2] = {int(sans.size()), 0};
            const int fmt[2] = {1, 0};
            etatAutre = vide ? etat(PQexecParams(pg, "UPDATE rng SET tab = $1 WHERE rng_id = $2::int", 2, nullptr, w,
                                                 l, fmt, 0))
                             : QStringLiteral("seen");
            if (etatAutre.isEmpty())
                etatAutre = etat(PQexec(pg, "COMMIT"));
            else
                etat(PQexec(pg, "ROLLBACK"));
            if (etatAutre.isEmpty())
                etatAutre = QStringLiteral("committed");
            PQfinish(pg);
        });
        lu->get_future().wait();
    };
    gAutourCommit = [](bool apres) {
        if (!apres && !autreCopie->joinable())
            lance();
    };
    {
        ui::ModalScript aucuneQuestion;
        f.Valider->click();
        gAutourCommit = nullptr;
    }
    ASSERT_TRUE(fil.joinable());
    fil.join();
    // Hers first: the other's change is refused, as a save that another's came first to.
    EXPECT_EQ(etatAutre, QStringLiteral("40001"));
    const bool casePresente = CasePresenteStockee(rng, position.section(u',', 0, 0).trimmed(),
                                                  position.section(u',', 1).trimmed());
    const int bouteilles = SqlValeur(QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND "
                                                    "trim(Lig) || ', ' || trim(Col) = ?"),
                                     {rng, position})
                               .toInt();
    EXPECT_TRUE(casePresente && bouteilles == 1)
        << "cell " << position.toStdString() << (casePresente ? " kept" : " gone") << ", bottles " << bouteilles;
    if (f.estCharge())
        f.Unload();
}

}  // namespace
