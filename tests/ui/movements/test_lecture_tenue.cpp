// A read of the entry window's handlers that another's hold keeps waiting,
// on a cellar file and on the run's server: what the error report says.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <memory>
#include <unistd.h>

#include "EnMemeTemps.h"
#include "MouvementsServeur.h"
#include "app/Fvadu20.h"
#include "base/Langue.h"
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
// sqlite3 shell in BEGIN EXCLUSIVE on a file. One wait, then: on a server the
// question naming him, as a save's does (Cancel: nothing more is said, the
// choice's lists stay unread; Retry once he has let go: they are read); on a
// file the error report naming him as the opening's question does, saying
// what keeps the read waiting and when to try again.
TEST_P(Fvadu2TestTenue, AReadKeptWaitingAsksOrIsReportedNamingItsHolder)
{
    if (IsSkipped() || HasFailure())
        return;
    for (const int reponse : {ui::vbCancel, ui::vbRetry}) {
        if (!surServeur && reponse == ui::vbRetry)
            continue;
        SCOPED_TRACE(reponse == ui::vbCancel ? "Cancel" : "Retry");
        Fvadu2 f;
        f.Load();
        f.show();
        adodb::pg::Connection psql;
        std::unique_ptr<testsupport::ShellSqlite> shell;
        QString attendu;
        if (surServeur) {
            const testsupport::LoginPsql marc =
                testsupport::NouveauLoginPsql(gFicOuvert, QStringLiteral("marc%1").arg(reponse));
            psql.Open(marc.adresse);
            psql.Begin();
            psql.Execute(QStringLiteral("LOCK TABLE solde IN ACCESS EXCLUSIVE MODE"));
            attendu = TexteProgramme(kTexteLectureTenuePar, {{QStringLiteral("|1"), marc.nom}}) +
                      QStringLiteral("\r\n") + TexteProgramme(kTexteReessayer);
        } else {
            shell = std::make_unique<testsupport::ShellSqlite>(gFicOuvert);
            ASSERT_TRUE(shell->Dit(QStringLiteral("BEGIN EXCLUSIVE")));
            attendu = TexteProgramme(kTexteLectureEnCours) + u' ' + TexteProgramme(kTexteReessaiFin) +
                      QStringLiteral("\r\n") +
                      TexteProgramme(kTexteTenuePar, {{QStringLiteral("|1"), adodb::UserName(::geteuid()) +
                                                                                QStringLiteral(" (sqlite3)")}});
        }
        QString rapport, montre, question;
        int attentes = -1;
        {
            ui::ModalScript s;
            if (surServeur)
                s.message(reponse, attendu, [&](const ui::ModalCall& m) {
                    question = m.text;
                    if (reponse == ui::vbRetry)
                        psql.Rollback();
                });
            else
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
        if (surServeur) {
            EXPECT_EQ(question.toStdString(), attendu.toStdString());
            // Once he has let go, the wine (chosen again after Cancel) is
            // read, and its purchase saved once.
            if (reponse == ui::vbCancel) {
                psql.Rollback();
                QApplication::processEvents();
                f.LPays->setCurrentIndex(-1);
                serveur::ChoisitHautPradelles(f);
            }
            const int avant = Valeur(QStringLiteral("SELECT count(*) FROM Entree"));
            f.Qté->setText(QStringLiteral("1"));
            {
                // The bottle left out of the racks.
                ui::ModalScript s;
                if (gPlan)
                    s.message(ui::vbNo, Lire_Lang(QStringLiteral("Fvadu21318mes")));
                f.Enregistrer_Entree();
                EXPECT_TRUE(s.done());
            }
            EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM Entree")), avant + 1);
        } else {
            EXPECT_EQ(rapport.toStdString(), attendu.toStdString());
            EXPECT_TRUE(montre.contains(attendu)) << montre.toStdString();
        }
        // The user's next action comes from the event loop.
        QApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(DeuxMoteurs, Fvadu2TestTenue, testing::Bool(), testsupport::NomCave);

}  // namespace
