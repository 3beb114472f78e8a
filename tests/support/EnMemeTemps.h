#pragma once
// A save of the test's program and one of another copy of the program at the
// same moment, on a cellar file or on the run's server.
#include <QtCore/QString>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "DbSupport.h"
#include "SauvegardeAilleurs.h"
#include "ServeurPg.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"

namespace testsupport {

// Which of the two saves comes first.
enum class Ordre {
    // The other's: on a file committed before the test's save starts (the
    // file's write lock lets none run inside the other); on the server
    // written first and committed while the test's save waits for its rows.
    AutreDabord,
    // The test's: the other's snapshot taken before the test's save commits,
    // its writes after (server only).
    NotreDabord,
};

// The sample cellar in a file (false) or on the run's server (true), Claire's,
// and another copy of the program on it.
class DeuxCopies : public BaseTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        adresseProgramme = [this](const QString& base) {
            baseCave = base;
            return AdresseCave(base);
        };
        BaseTest::SetUp();
        surServeur = GetParam();
        OuvreExempleDe(QStringLiteral("Claire"));
        if (IsSkipped() || HasFailure())
            return;
        autre.Open(gFicOuvert);
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        BaseTest::TearDown();
    }

    int Valeur(const QString& sql, const QVariantList& p = {}) { return autre.Scalar(sql, p).toInt(); }
    // Claire's line of that wine and vintage.
    int32_t Ligne(const QString& vin, const QString& millesime)
    {
        return Valeur(
            QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m "
                           "ON m.Mil_Id = s.Mil_Id WHERE s.Cli_Id = 1 AND trim(c.CruLib) = ? AND "
                           "trim(m.MilLib) = ?"),
            {vin, millesime});
    }
    int Bouteilles(int32_t ligne)
    {
        return Valeur(QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne});
    }
    // The line's cells, in one rack or (0) in all.
    int Cases(int32_t ligne, int32_t rng = 0)
    {
        return Valeur(QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ? AND (? = 0 OR Rng_Id = ?)"),
                      {ligne, rng, rng});
    }
    // Lines of the cellar with more cells than bottles.
    int LignesEnTrop()
    {
        return Valeur(QStringLiteral("SELECT count(*) FROM Solde s WHERE s.QtéCnt < "
                                     "(SELECT count(*) FROM RDt WHERE RDt.Sol_Id = s.Sol_Id)"));
    }

    // The other copy's saves as the program writes them: a bottle of the line
    // placed in a cell of a rack when one is left to place (the rack's row
    // and the line's written), or taken out with its cell left as it is.
    static std::vector<QByteArray> Placement(int32_t ligne, int32_t rng, const char* lig, const char* col)
    {
        return {QStringLiteral(
                    "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) SELECT '%3', '%4', %1, %2, "
                    "'0000000000000000' WHERE (SELECT QtéCnt - (SELECT count(*) FROM RDt WHERE Sol_Id = "
                    "%1) FROM Solde WHERE Sol_Id = %1) > 0")
                    .arg(ligne)
                    .arg(rng)
                    .arg(QLatin1String(lig), QLatin1String(col))
                    .toUtf8(),
                QStringLiteral("UPDATE Rng SET Rng_Id = Rng_Id WHERE Rng_Id = %1").arg(rng).toUtf8(),
                QStringLiteral("UPDATE Solde SET Sol_Id = Sol_Id WHERE Sol_Id = %1").arg(ligne).toUtf8()};
    }
    static std::vector<QByteArray> Sortie(int32_t ligne)
    {
        return {QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt - 1 WHERE Sol_Id = %1 AND QtéCnt > 0")
                    .arg(ligne)
                    .toUtf8()};
    }

    // Runs sauve, the test's save, and the other copy's save (ecritures, in
    // one transaction) in that order: on a file through autre, on the server
    // through a connection of its own. The other's end: empty when it
    // committed, else the SQLSTATE that refused it.
    QString EnMemeTemps(Ordre ordre, const std::vector<QByteArray>& ecritures,
                        const std::function<void()>& sauve)
    {
        SauvegardeAilleurs ailleurs(baseCave);
        static SauvegardeAilleurs* s_ailleurs = nullptr;
        static const std::vector<QByteArray>* s_ecritures = nullptr;
        if (!surServeur) {
            autre.BeginTrans();
            for (const QByteArray& sql : ecritures)
                autre.Execute(QString::fromUtf8(sql));
            autre.CommitTrans();
        } else if (ordre == Ordre::AutreDabord) {
            ailleurs.lance(ecritures, {}, SauvegardeAilleurs::Commit::QuandAttendue);
        } else {
            s_ailleurs = &ailleurs;
            s_ecritures = &ecritures;
            gAutourCommit = [](bool apres) {
                if (!apres && !s_ailleurs->lancee())
                    s_ailleurs->lance({"SELECT count(*) FROM Solde"}, *s_ecritures,
                                      SauvegardeAilleurs::Commit::AuBout);
            };
        }
        sauve();
        gAutourCommit = nullptr;
        s_ailleurs = nullptr;
        return ailleurs.fin();
    }

    QString baseCave;  // the cellar's database on the server, as libpq names it
    adodb::Connection autre;
};

// The names of a suite's two runs.
inline std::string NomCave(const testing::TestParamInfo<bool>& p)
{
    return p.param ? "Serveur" : "Fichier";
}

}  // namespace testsupport
