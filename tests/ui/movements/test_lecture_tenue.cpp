// A read of the entry window's handlers that another's hold keeps waiting,
// on a cellar file and on the run's server: what the error report says.
#include <QtWidgets/QLabel>
#include <memory>
#include <unistd.h>

#include "EnMemeTemps.h"
#include "MouvementsServeur.h"
#include "app/Fvadu20.h"
#include "platform/adodb/SideFiles.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"

namespace {

class Fvadu2TestTenue : public testsupport::DeuxCopies {
protected:
    void SetUp() override
    {
        entree::PrepareSaisie();
        DeuxCopies::SetUp();
    }
};

// Choosing a wine reads what another holds: Marc, a member on psql, the stock
// lines whole (LOCK TABLE solde IN ACCESS EXCLUSIVE MODE) on a server; the
// sqlite3 shell in BEGIN EXCLUSIVE on a file. One wait, then the error report
// names him as the opening's question does and says what keeps the read
// waiting and when to try again: not a cellar to be closed there, not a save.
TEST_P(Fvadu2TestTenue, AReadKeptWaitingIsReportedNamingItsHolder)
{
    if (IsSkipped() || HasFailure())
        return;
    Fvadu2 f;
    f.Load();
    f.show();
    adodb::pg::Connection psql;
    std::unique_ptr<testsupport::ShellSqlite> shell;
    QString attendu;
    if (surServeur) {
        const testsupport::LoginPsql marc = testsupport::NouveauLoginPsql(gFicOuvert, QStringLiteral("marc"));
        psql.Open(marc.adresse);
        psql.Begin();
        psql.Execute(QStringLiteral("LOCK TABLE solde IN ACCESS EXCLUSIVE MODE"));
        attendu = TexteProgramme(kTexteLectureTenuePar, {{QStringLiteral("|1"), marc.nom}}) + u' ' +
                  TexteProgramme(kTexteReessaiFin);
    } else {
        shell = std::make_unique<testsupport::ShellSqlite>(gFicOuvert);
        ASSERT_TRUE(shell->Dit(QStringLiteral("BEGIN EXCLUSIVE")));
        attendu = TexteProgramme(kTexteLectureEnCours) + u' ' + TexteProgramme(kTexteReessaiFin) +
                  QStringLiteral("\r\n") +
                  TexteProgramme(kTexteTenuePar, {{QStringLiteral("|1"), adodb::UserName(::geteuid()) +
                                                                            QStringLiteral(" (sqlite3)")}});
    }
    QString rapport, montre;
    int attentes = -1;
    {
        ui::ModalScript s;
        s.window(QStringLiteral("Fvadu20"), [&](QWidget* w) {
            rapport = gErreur.Description;
            montre = static_cast<Fvadu20*>(w)->Label1->text();
            w->close();
        });
        attentes = testsupport::AttentesDeVerrou([&] {
            try {
                serveur::ChoisitHautPradelles(f);
            } catch (const std::exception& e) {
                // As the event loop reports what a handler let through.
                RapportInattendu(e, QStringLiteral("Fvadu2"), QStringLiteral("LCru_Click"));
            }
        });
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(attentes, 1);
    EXPECT_EQ(rapport.toStdString(), attendu.toStdString());
    EXPECT_TRUE(montre.contains(attendu)) << montre.toStdString();
    if (surServeur)
        psql.Rollback();
}

INSTANTIATE_TEST_SUITE_P(DeuxMoteurs, Fvadu2TestTenue, testing::Bool(), testsupport::NomCave);

}  // namespace
