// The movement windows on a cellar shared on a server: another user's save
// that wins (run again a few times, then told with Retry), two users choosing
// one cell (the second told, and choosing another), a connection lost
// during a save and at its COMMIT (nothing half-written, run again, never
// recorded twice).
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QLineEdit>
#include <algorithm>

#include "MouvementsServeur.h"
#include "ServeurPg.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/Errors.h"
#include "platform/ui/Modal.h"
#include "db/access/RDt.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/view/CasierVue.h"

namespace {

using serveur::Choisit;
using serveur::ChoisitHautPradelles;
using serveur::MouvementsServeur;
using serveur::Question;

// The entry window's lists are read once and kept while the tables they read
// hold what they held: opened again, it reads none of them again. A country
// another user adds is in the country list once his change is told; one this
// user's own save adds at once.
TEST_F(MouvementsServeur, TheListsAreKeptUntilAChangeIsTold)
{
    const auto pg = [] { return static_cast<pg_conn*>(gCnx->Driver().NativeHandle()); };
    const int premiere = testsupport::AllersRetour(pg(), [&] { Ouvre(); });
    w.reset();
    const int seconde = testsupport::AllersRetour(pg(), [&] { Ouvre(); });
    // The eleven lists kept: the currencies' walk and its owner's currency are left.
    EXPECT_LE(seconde, 4) << "first " << premiere;
    EXPECT_LE(seconde + 10, premiere);
    EXPECT_LT(w->LPays->findText(QStringLiteral("Atlantide")), 0);
    w.reset();

    autre.Execute(
        QStringLiteral("INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES ('Atlantide', 'Atl', 'x')"));
    QElapsedTimer t;
    t.start();
    do {
        QThread::msleep(10);
        QCoreApplication::processEvents();
        Ouvre();
    } while (w->LPays->findText(QStringLiteral("Atlantide")) < 0 && t.elapsed() < 10000);
    EXPECT_GE(w->LPays->findText(QStringLiteral("Atlantide")), 0);

    // A container added by this user's own connection: its list read again at once.
    gCnx->Execute(QStringLiteral(
        "INSERT INTO Cont (CntLib, CntLAb, CntVol, CntMaj) VALUES ('Jeroboam', 'Jero', 3, 'x')"));
    w.reset();
    Ouvre();
    EXPECT_GE(w->LCnt->findText(QStringLiteral("Jeroboam")), 0);
}

// The owner renames a supplier on psql, in a transaction whose commit comes
// while the entry window opens: that opening shows the old name; every
// opening after the commit shows the new one, which the save takes.
TEST_F(MouvementsServeur, ASupplierRenamedOnPsqlShowsAtTheOpeningAfterItsCommit)
{
    adodb::pg::Connection psql;
    psql.Open(adresse);
    psql.ExecuteScript(QStringLiteral("BEGIN; UPDATE Fournisseur SET FouNom = 'Les Caves du Quai' "
                                      "WHERE FouNom = 'Les Caves du Port'"));
    Ouvre();
    EXPECT_GE(w->LFou->findText(QStringLiteral("Les Caves du Port")), 0);
    w.reset();
    psql.ExecuteScript(QStringLiteral("COMMIT"));
    for (int fois = 0; fois < 2; ++fois) {
        QCoreApplication::processEvents();
        Fvadu2& f = Ouvre();
        EXPECT_LT(f.LFou->findText(QStringLiteral("Les Caves du Port")), 0);
        EXPECT_GE(f.LFou->findText(QStringLiteral("Les Caves du Quai")), 0);
        w.reset();
    }
    Fvadu2& f = Ouvre();
    const long long entrees = Entrees();
    ChoisitHautPradelles(f, "Les Caves du Quai");
    f.Qté->setText(QStringLiteral("1"));
    f.Enregistrer_Entree();
    EXPECT_EQ(Entrees(), entrees + 1);
}

// Another user's save wins the race for the line: run again without a word a
// few times, after a short wait; then the user is told and may retry or give
// up, what he typed kept. Every bottle counted once.
TEST_F(MouvementsServeur, AnotherUsersSaveOnTheLineIsRunAgainThenTold)
{
    Fvadu2& f = Ouvre();
    const struct {
        int courses;  // saves of the other user that win
        int reponse;  // to the question, when asked
        bool enregistre;
    } cas[] = {{1, 0, true}, {4, 0, true}, {5, ui::vbRetry, true}, {5, ui::vbCancel, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.courses) + " " + std::to_string(c.reponse));
        const long long stock = Stock(), entrees = Entrees();
        int reste = c.courses;
        mvt::gAvantEcriture = [&](const QString& etape) {
            if (etape == QStringLiteral("Update Solde") && reste-- > 0)
                AutreAjoute();
        };
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        {
            ui::ModalScript s;
            if (c.reponse)
                s.message(c.reponse, Question(kTexteConflitEcriture));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        mvt::gAvantEcriture = nullptr;
        EXPECT_EQ(Entrees(), entrees + (c.enregistre ? 1 : 0));
        EXPECT_EQ(Stock(), stock + c.courses + (c.enregistre ? 2 : 0));
        if (!c.enregistre) {
            EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
            EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
        }
    }
}

// The connection lost in the middle of the save, the server answering: run
// again on the connection opened again, without a word, recorded once.
TEST_F(MouvementsServeur, AConnectionLostMidSaveIsRunAgainOnceTheServerAnswers)
{
    Fvadu2& f = Ouvre();
    const long long stock = Stock(), entrees = Entrees();
    bool coupe = true;
    mvt::gAvantEcriture = [&](const QString& etape) {
        if (etape == QStringLiteral("Update Solde") && coupe) {
            coupe = false;
            testsupport::CoupeConnexionProgramme(autre);
        }
    };
    ChoisitHautPradelles(f);
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript aucuneQuestion;
        f.Enregistrer_Entree();
    }
    mvt::gAvantEcriture = nullptr;
    EXPECT_FALSE(coupe);
    EXPECT_EQ(Entrees(), entrees + 1);
    EXPECT_EQ(Stock(), stock + 2);
    EXPECT_EQ(f.LCru->currentIndex(), -1);
}

class LigneTenue : public serveur::MouvementsServeurNommee {};

// Another user's psql session holds the stock line in a transaction it leaves
// open: the save waits once, then asks, naming him, with Retry; given up, his
// input stays; retried once the other committed, it is saved once.
TEST_F(LigneTenue, ASaveBehindAnotherSessionsOpenTransactionAsksOnceNamingHim)
{
    if (IsSkipped())
        return;
    const QString marc = testsupport::NomBase(baseCave) + QStringLiteral("_marc");
    autre.Execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN").arg(marc));
    autre.Execute(QStringLiteral("GRANT SELECT, UPDATE ON Solde TO \"%1\"").arg(marc));
    autre.Execute(QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO \"%2\"")
                      .arg(testsupport::NomBase(baseCave), marc));
    gCnx->Execute(QStringLiteral("SET lock_timeout = 500"));
    const auto pg = [] { return static_cast<pg_conn*>(gCnx->Driver().NativeHandle()); };
    Fvadu2& f = Ouvre();
    for (const int reponse : {ui::vbCancel, ui::vbRetry}) {
        SCOPED_TRACE(reponse == ui::vbRetry ? "retry" : "cancel");
        adodb::pg::Connection psql;
        psql.Open(baseCave + QStringLiteral(" user=") + marc);
        psql.Begin();
        psql.Execute(QStringLiteral("UPDATE solde SET prixun = prixun WHERE sol_id = $1"), {ligne});
        const long long stock = Stock(), entrees = Entrees();
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        const QString question = TexteProgramme(kTexteLignesTenuesPar, {{QStringLiteral("|1"), marc}}) +
                                 QStringLiteral("\r\n") + TexteProgramme(kTexteSaisieGardee);
        ui::ModalScript s;
        s.message(reponse, question, [&](const ui::ModalCall&) {
            if (reponse == ui::vbRetry)
                psql.Commit();
        });
        EXPECT_EQ(testsupport::Refus(pg(), adodb::pg::kLockNotHad, [&] { f.Enregistrer_Entree(); }), 1);
        EXPECT_TRUE(s.done());
        if (reponse == ui::vbCancel) {
            EXPECT_EQ(Entrees(), entrees);
            EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
            EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
            psql.Rollback();
            continue;
        }
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 2);
        EXPECT_EQ(f.LCru->currentIndex(), -1);
    }
}

// The connection lost with the COMMIT: before the server had it (run again,
// recorded once) or with its answer only (told it was recorded, not written
// again). The save's token decides.
TEST_F(MouvementsServeur, AConnectionLostAtTheCommitNeverRecordsTwice)
{
    Fvadu2& f = Ouvre();
    static MouvementsServeur* test;
    test = this;
    static bool apresCommit;
    for (const bool apres : {false, true}) {
        SCOPED_TRACE(apres ? "answer lost" : "lost before");
        apresCommit = apres;
        const long long stock = Stock(), entrees = Entrees();
        gAutourCommit = [](bool quand) {
            if (quand != apresCommit)
                return;
            gAutourCommit = nullptr;
            testsupport::CoupeConnexionProgramme(test->autre);
            if (quand) {
                throw testsupport::ErreurConnexionPerdue();
            }
        };
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        {
            ui::ModalScript s;
            // Lost before: run again at once, without a word.
            if (apres)
                s.message(ui::vbOK, TexteProgramme(kTexteEnregistreMalgrePerte));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 2);
        EXPECT_EQ(f.LCru->currentIndex(), -1);
        EXPECT_EQ(N(QStringLiteral("SELECT count(*) FROM vadu_jeton")), 0);
    }
}

// Two users choose the same free cell for their new bottles, and the other
// one takes it first: while this user's picker is open (his window also
// writing the rack's row, its layout as it was), or once this user's save is
// under way. He is told in the program's words, the rack's plan is read again
// with the cell taken, and he takes another one there; what he typed stays,
// and his bottle is saved once, in that cell.
TEST_F(MouvementsServeur, TwoUsersChoosingOneFreeCell)
{
    gPlan = true;
    Fvadu2& f = Ouvre();
    const QVariant casier = SqlValeur(QStringLiteral("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'"));
    ASSERT_TRUE(casier.isValid());
    // The other user places a bottle of his own not yet placed: Pins Parasols 2023.
    const int sienne =
        SqlValeur(QStringLiteral("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                                 "JOIN Mill m ON m.Mil_Id = s.Mil_Id WHERE c.CruLib = 'Pins Parasols' "
                                 "AND m.MilLib = '2023'"))
            .toInt();
    ASSERT_NE(sienne, 0);
    // The bottles in a cell: the other user's, or this one's of the line.
    const auto dansCase = [&](const QString& position, bool autreUtilisateur) {
        return N(
            QStringLiteral("SELECT count(*) FROM RDt WHERE Rng_Id = ? AND trim(Lig) || ', ' || trim(Col) = ? "
                           "AND Sol_Id = ? AND RDtMaj %1 'other'")
                .arg(QLatin1String(autreUtilisateur ? "=" : "<>")),
            {casier, position, autreUtilisateur ? sienne : ligne});
    };
    const auto autrePrend = [&](const QString& position) {
        const Rec_RDt r = CelluleDe(position, casier.toInt());
        autre.Execute(
            QStringLiteral("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, ?, ?, ?, 'other')"),
            {r.Lig.trimmed(), r.Col.trimmed(), sienne, casier});
    };
    // The picker's first free cell, clicked: its position.
    const auto clicLibre = [](FenetreCasier& z) {
        for (size_t r = 0; r < gRngLignes.size(); ++r)
            for (size_t c = 0; c < gRngLignes[r].Cases.size(); ++c)
                if (gRngLignes[r].Cases[c].Couleur == couleur::Vert) {
                    z.Picture1_MouseDown(Qt::LeftButton, z.Picture1->CentreCase(int(r), int(c)));
                    return PositionCase(gRngLignes[r], int(c));
                }
        ADD_FAILURE() << "no free cell";
        return QString();
    };
    // The cell drawn with the other's bottle, no longer chosen: one bottle left to place.
    const auto montreePrise = [](const FvaduZ& z, const QString& position) {
        int r = 0, c = 0;
        ASSERT_TRUE(TrouvePosition(gRngLignes, position, r, c));
        const int32_t couleur = gRngLignes[size_t(r)].Cases[size_t(c)].Couleur;
        EXPECT_NE(couleur, couleur::Vert);
        EXPECT_NE(couleur, couleur::Bleu);
        EXPECT_EQ(z.reste(), 1);
    };
    for (const bool pendantLeChoix : {true, false}) {
        SCOPED_TRACE(pendantLeChoix ? "while choosing" : "while saving");
        const long long stock = Stock(), entrees = Entrees();
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("1"));
        QString prise, choisie;
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduZ"), [&](QWidget* fenetre) {
                auto& z = *static_cast<FvaduZ*>(fenetre);
                prise = clicLibre(z);
                if (pendantLeChoix) {
                    autre.Execute(QStringLiteral("UPDATE Rng SET RngMaj = 'other' WHERE Rng_Id = ?"),
                                  {casier});
                    autrePrend(prise);
                }
                z.Valider->click();
                if (!pendantLeChoix)
                    return;
                ASSERT_TRUE(z.estCharge());
                montreePrise(z, prise);
                choisie = clicLibre(z);
                z.Valider->click();
                EXPECT_FALSE(z.estCharge());
            });
            if (pendantLeChoix)
                s.message(ui::vbOK, {}, [&](const ui::ModalCall& m) {
                    EXPECT_EQ(m.text,
                              Lire_Lang(QStringLiteral("FvaduZ1214mes"), {{QStringLiteral("|1"), prise}}));
                });
            Choisit(f.Empl, QStringLiteral("Main rack"));
            EXPECT_TRUE(s.done());
        }
        if (!pendantLeChoix) {
            choisie = prise;
            // The other user's bottle goes in once this save found the cell free.
            mvt::gAvantEcriture = [&](const QString& etape) {
                if (etape == QStringLiteral("Save RDt") && dansCase(prise, true) == 0)
                    autrePrend(prise);
            };
            ui::ModalScript s;
            s.message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu21148mes"),
                                          {{QStringLiteral("|1"), prise},
                                           {QStringLiteral("|2"), QStringLiteral("Main rack")}}));
            s.window(QStringLiteral("FvaduZ"), [&](QWidget* fenetre) {
                auto& z = *static_cast<FvaduZ*>(fenetre);
                montreePrise(z, prise);
                choisie = clicLibre(z);
                z.Valider->click();
            });
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
            mvt::gAvantEcriture = nullptr;
            EXPECT_EQ(Entrees(), entrees);
            EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
            EXPECT_EQ(f.Qté->text(), QStringLiteral("1"));
        }
        ASSERT_TRUE(f.PlacementFait);
        EXPECT_NE(choisie, prise);
        EXPECT_EQ(f.LC->currentText(), choisie);
        {
            ui::ModalScript aucuneQuestion;
            f.Enregistrer_Entree();
        }
        EXPECT_EQ(Entrees(), entrees + 1);
        EXPECT_EQ(Stock(), stock + 1);
        EXPECT_EQ(dansCase(prise, true), 1);
        EXPECT_EQ(dansCase(prise, false), 0);
        EXPECT_EQ(dansCase(choisie, false), 1);
    }
}

// Bottles placed in a rack through the cell picker on a server cellar: the
// cells are recorded with the entry, and the next pick shows them taken.
TEST_F(MouvementsServeur, BottlesPlacedThroughThePicker)
{
    gPlan = true;
    Fvadu2& f = Ouvre();
    // The picker's first free cells, clicked, then Valider; those it showed free.
    const auto prend = [](QStringList& libres) {
        return [&libres](QWidget* p) {
            auto* z = static_cast<FenetreCasier*>(p);
            libres.clear();
            for (size_t r = 0; r < gRngLignes.size(); ++r)
                for (size_t c = 0; c < gRngLignes[r].Cases.size(); ++c)
                    if (gRngLignes[r].Cases[c].Couleur == couleur::Vert && libres.size() < 2) {
                        libres << PositionCase(gRngLignes[r], int(c));
                        z->Picture1_MouseDown(Qt::LeftButton, z->Picture1->CentreCase(int(r), int(c)));
                    }
            z->Valider->click();
        };
    };
    QStringList premieres, suivantes;
    for (QStringList* prises : {&premieres, &suivantes}) {
        ChoisitHautPradelles(f);
        f.Qté->setText(QStringLiteral("2"));
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduZ"), prend(*prises));
            Choisit(f.Empl, QStringLiteral("Main rack"));
            EXPECT_TRUE(s.done());
        }
        ASSERT_TRUE(f.PlacementFait);
        ASSERT_EQ(prises->size(), 2);
        f.Enregistrer_Entree();
    }
    EXPECT_TRUE(std::none_of(suivantes.begin(), suivantes.end(),
                             [&premieres](const QString& c) { return premieres.contains(c); }));
    const QString cases =
        SqlValeur(
            QStringLiteral("SELECT string_agg(trim(d.Lig) || ', ' || trim(d.Col), '|' ORDER BY d.RDt_Id) "
                           "FROM RDt d JOIN Rng g ON g.Rng_Id = d.Rng_Id "
                           "WHERE d.Sol_Id = ? AND g.Nom = 'Main rack'"),
            {ligne})
            .toString();
    EXPECT_TRUE(cases.endsWith((premieres + suivantes).join(u'|'))) << cases.toStdString();
}

}  // namespace
