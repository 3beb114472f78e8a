// Whatever a member on psql holds, every operation of the movement windows
// that needs it waits once, then asks in the program's words, naming him,
// with Retry and Cancel: a purchase placed in a cell of a rack, an exit, a
// country typed in the entry window, the entry window's lists of a wine
// chosen. Held by what it does not need, it goes through at once without a
// word.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <functional>

#include "MouvementsServeur.h"
#include "ServeurPg.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FenetreCasier.h"
#include "racks/view/CasierVue.h"
#include "ui/movements/Fvadu9.h"

namespace {

using serveur::Choisit;

class AttentesMouvements : public serveur::MouvementsServeurNommee {
public:
    void SetUp() override
    {
        // Time enough for the server to be asked during the wait, on a loaded machine too.
        attente = adodb::BusyTimeout();
        adodb::SetBusyTimeout(1000);
        MouvementsServeurNommee::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        marc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
        casier = int(N(QStringLiteral("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'")));
    }
    void TearDown() override
    {
        w9.reset();
        gPlan = false;
        gFicLang = folder->file(QStringLiteral("English.lang"));
        MouvementsServeurNommee::TearDown();
        adodb::SetBusyTimeout(attente);
    }
    // The exit window, Claire's Haut-Pradelles 2016 chosen down to its line
    // (Pauillac's single wine, colour, container and vintage choose themselves).
    Fvadu9& Sortie()
    {
        w9 = std::make_unique<Fvadu9>();
        gSolIdSel = 0;
        gNbCasesSortie = 0;
        w9->Load();
        w9->show();
        return *w9;
    }
    static void ChoisitPauillac(Fvadu9& f)
    {
        Choisit(f.LPays, "France");
        Choisit(f.LTer, "Bordeaux");
        Choisit(f.LApp, "Pauillac");
    }
    long long Pays() { return N(QStringLiteral("SELECT count(*) FROM Pays WHERE PayLib = 'Atlantide'")); }
    long long CellulesA1()
    {
        return N(QStringLiteral("SELECT count(*) FROM RDt WHERE Lig = 'A' AND Col = '1' AND Rng_Id = ?"),
                 {casier});
    }

    testsupport::LoginPsql marc;
    std::unique_ptr<Fvadu9> w9;
    int casier = 0;
    int attente = 0;
};

// A kind of hold Marc takes on psql (%1 the Haut-Pradelles line, %2 the rack
// Main rack; none: a row not yet committed under the key the operation writes).
struct Tenue {
    const char* nom;
    const char* sql;
};

// An operation of the user: made ready (the window, what it was given),
// done (the questions it asks first answered), and a count of what it
// stored, which it moves by pas; what Marc's row under its own key is; the
// holds that keep it waiting.
struct Operation {
    const char* nom;
    std::function<void()> prepare;
    std::function<void(ui::ModalScript&)> questions;
    std::function<void()> fait;
    std::function<long long()> stocke;
    long long pas;
    const char* cle;
    QStringList attend;
};

// Every hold (the stock lines held whole in each mode that keeps writers out,
// the line locked, changed or deleted, a row under the same key, each not
// committed) against every operation, those that wait in turn in English,
// French and Spanish (one or two in all three): one wait, then the question
// naming Marc in the language's words,
// never the error window; Cancel stores nothing and keeps the input; Retry
// once he has let go stores once. A hold the operation does not need keeps
// it waiting for nothing.
TEST_F(AttentesMouvements, EveryHoldAsksOnceNamingItsHolderAndRetryStoresOnce)
{
    if (IsSkipped())
        return;
    const Tenue tenues[] = {
        {"LOCK TABLE ACCESS EXCLUSIVE", "LOCK TABLE solde IN ACCESS EXCLUSIVE MODE"},
        {"LOCK TABLE EXCLUSIVE", "LOCK TABLE solde IN EXCLUSIVE MODE"},
        {"LOCK TABLE SHARE ROW EXCLUSIVE", "LOCK TABLE solde IN SHARE ROW EXCLUSIVE MODE"},
        {"LOCK TABLE SHARE", "LOCK TABLE solde IN SHARE MODE"},
        {"the line FOR UPDATE", "SELECT 1 FROM solde WHERE sol_id = %1 FOR UPDATE"},
        {"the line FOR SHARE", "SELECT 1 FROM solde WHERE sol_id = %1 FOR SHARE"},
        {"the line updated", "UPDATE solde SET prixun = prixun WHERE sol_id = %1"},
        {"the line deleted", "DELETE FROM solde WHERE sol_id = %1"},
        {"a row under the same key", nullptr},
    };
    const QStringList surLaLigne{QStringLiteral("LOCK TABLE ACCESS EXCLUSIVE"),
                                 QStringLiteral("LOCK TABLE EXCLUSIVE"),
                                 QStringLiteral("LOCK TABLE SHARE ROW EXCLUSIVE"),
                                 QStringLiteral("LOCK TABLE SHARE"),
                                 QStringLiteral("the line FOR UPDATE"),
                                 QStringLiteral("the line FOR SHARE"),
                                 QStringLiteral("the line updated"),
                                 QStringLiteral("the line deleted")};
    Fvadu2* achat = nullptr;
    const auto picker = [](QWidget* p) {
        int r = 0, c = 0;
        ASSERT_TRUE(TrouvePosition(gRngLignes, QStringLiteral("A, 1"), r, c));
        auto* f = static_cast<FenetreCasier*>(p);
        ASSERT_EQ(gRngLignes[size_t(r)].Cases[size_t(c)].Couleur, couleur::Vert) << "A, 1 is free";
        f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(r, c));
        f->Valider->click();
    };
    const Operation operations[] = {
        {"a purchase placed in A,1 of Main rack",
         [&] {
             gPlan = true;
             achat = &Ouvre();
             serveur::ChoisitHautPradelles(*achat);
             achat->Qté->setText(QStringLiteral("1"));
             ui::ModalScript s;
             s.window(QStringLiteral("FvaduZ"), picker);
             Choisit(achat->Empl, "Main rack");
             EXPECT_TRUE(s.done());
         },
         {},
         [&] { achat->Enregistrer_Entree(); },
         [&] { return Entrees() + Stock() + CellulesA1(); },
         3,
         "INSERT INTO rdt (lig, col, sol_id, rng_id, rdtmaj) VALUES ('A', '1', %1, %2, 'x')",
         surLaLigne + QStringList{QStringLiteral("a row under the same key")}},
        {"an exit",
         [&] {
             gPlan = false;
             Fvadu9& f = Sortie();
             ChoisitPauillac(f);
             f.Qté->setText(QStringLiteral("1"));
         },
         {},
         [&] { w9->Enregistrer_Sortie(); },
         [&] { return Sorties() - Stock(); },
         2,
         "INSERT INTO rdt (lig, col, sol_id, rng_id, rdtmaj) VALUES ('A', '1', %1, %2, 'x')",
         surLaLigne},
        {"a country typed in the entry window",
         [&] {
             gPlan = false;
             achat = &Ouvre();
             achat->LPays->setEditText(QStringLiteral("Atlantide"));
         },
         [](ui::ModalScript& s) { s.message(ui::vbYes, QStringLiteral("Atlantide")); },
         [&] { achat->LPays_LostFocus(); },
         [&] { return Pays(); },
         1,
         "INSERT INTO pays (paylib, paylab, paymaj) VALUES ('Atlantide', 'Atl', 'x')",
         {QStringLiteral("a row under the same key")}},
        {"the entry window's lists of a wine chosen",
         [&] {
             gPlan = false;
             achat = &Ouvre();
         },
         {},
         [&] { serveur::ChoisitHautPradelles(*achat); },
         [&] { return static_cast<long long>(achat->LFou->currentIndex() >= 0); },
         1,
         "INSERT INTO rdt (lig, col, sol_id, rng_id, rdtmaj) VALUES ('A', '1', %1, %2, 'x')",
         {QStringLiteral("LOCK TABLE ACCESS EXCLUSIVE")}},
    };
    const char* const langues[] = {"English", "French", "Spanish"};
    const auto sql = [&](const char* texte) {
        return QString::fromUtf8(texte)
            .replace(QStringLiteral("%1"), QString::number(ligne))
            .replace(QStringLiteral("%2"), QString::number(casier));
    };
    // Runs the operation as the event loop would: what it lets through is
    // reported (nothing, once the user gave up).
    const auto lance = [](const Operation& o) {
        try {
            o.fait();
        } catch (const std::exception& e) {
            RapportInattendu(e, QStringLiteral("Test"), QString::fromLatin1(o.nom));
        }
        QApplication::processEvents();
    };
    for (const Operation& o : operations) {
        int tenuesAttendues = 0;
        for (const Tenue& t : tenues) {
            const bool attend = o.attend.contains(QString::fromLatin1(t.nom));
            // The holds it waits for in turn in each language; one or two, each in all three.
            const int k = attend ? tenuesAttendues++ : -1;
            for (int l = 0; l < 3; ++l) {
                const char* langue = langues[l];
                if (attend ? o.attend.size() >= 3 && k % 3 != l : l != 0)
                    continue;
                SCOPED_TRACE(std::string(o.nom) + " behind " + t.nom + ", " + langue);
                gFicLang = folder->file(QStringLiteral("%1.lang").arg(QLatin1String(langue)));
                // The two sentences a wait asks: a read's, a save's.
                const QStringList questions{
                    TexteProgramme(kTexteLectureTenuePar, {{QStringLiteral("|1"), marc.nom}}) +
                        QStringLiteral("\r\n") + TexteProgramme(kTexteReessayer),
                    TexteProgramme(kTexteLignesTenuesPar, {{QStringLiteral("|1"), marc.nom}}) +
                        QStringLiteral("\r\n") + TexteProgramme(kTexteSaisieGardee)};
                o.prepare();
                const long long avant = o.stocke();
                adodb::pg::Connection psql;
                psql.Open(marc.adresse);
                const auto tiens = [&] {
                    psql.Begin();
                    psql.Execute(sql(t.sql ? t.sql : o.cle));
                };
                tiens();
                std::vector<QString> posees;
                const auto note = [&](const ui::ModalCall& m) { posees.push_back(m.text); };
                // Back as it was for the next case.
                const auto efface = [&] {
                    autre.Execute(
                        QStringLiteral("DELETE FROM RDt WHERE Lig = 'A' AND Col = '1' AND Rng_Id = ?"),
                        {casier});
                    autre.Execute(QStringLiteral("DELETE FROM Pays WHERE PayLib = 'Atlantide'"));
                };
                if (!attend) {
                    ui::ModalScript s;
                    if (o.questions)
                        o.questions(s);
                    EXPECT_EQ(testsupport::AttentesDeVerrou([&] { lance(o); }), 0);
                    EXPECT_TRUE(s.done());
                    psql.Rollback();
                    EXPECT_EQ(o.stocke(), avant + o.pas);
                    efface();
                    continue;
                }
                {
                    ui::ModalScript s;
                    if (o.questions)
                        o.questions(s);
                    s.message(ui::vbCancel, QString(), note);
                    EXPECT_EQ(testsupport::AttentesDeVerrou([&] { lance(o); }), 1);
                    EXPECT_TRUE(s.done());
                }
                psql.Rollback();
                EXPECT_EQ(o.stocke(), avant);
                // Given up: the operation made ready again as the user would, held again.
                o.prepare();
                tiens();
                {
                    ui::ModalScript s;
                    if (o.questions)
                        o.questions(s);
                    s.message(ui::vbRetry, QString(), [&](const ui::ModalCall& m) {
                        note(m);
                        psql.Rollback();
                    });
                    EXPECT_EQ(testsupport::AttentesDeVerrou([&] { lance(o); }), 1);
                    EXPECT_TRUE(s.done());
                }
                EXPECT_EQ(o.stocke(), avant + o.pas);
                EXPECT_EQ(posees.size(), 2u);
                for (const QString& q : posees)
                    EXPECT_TRUE(questions.contains(q)) << q.toStdString();
                efface();
            }
        }
    }
}

}  // namespace
