/*
 * Runs the rack wizard from its first step to the save and checks the database, the staged layout
 * files and the messages shown. A ui::ModalScript is given the expected windows and messages
 * before the wizard starts; its callbacks fill in and click each step, and done() then tells
 * whether the script was used up. The steps pass their work on through globals (gRngEntete,
 * gRngLignes, gFicRngmnt and the gRngModif group) and through a work file. That file is at
 * CheminAssistant() for a new rack and at CheminRngmnt() for a change of a stored one. Some tests
 * load a single step alone and read suivante() to see where it would lead.
 */
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveTest.h"
#include "racks/plans/FvaduW1.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/view/CasierVue.h"
#include "racks/wizard/Assistant.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

class AssistantTest : public racktest::CaveTest {
protected:
    // These globals mark a change of a stored rack. Some tests set them by hand, and a value left
    // over would make the next new rack look like a change.
    void SetUp() override
    {
        CaveTest::SetUp();
        gRngModif = false;
        gRngModifId = 0;
        gRngModifNom.clear();
    }
    // Step 1 filled in and sent on.
    static std::function<void(QWidget*)> etape1(const char* nom, const char* lig, const char* col)
    {
        // Captured by value, because the callback runs long after this function has returned. The
        // pointers themselves must stay valid until then, as string literals do.
        return [=](QWidget* w) {
            auto* f = static_cast<FvaduW*>(w);
            f->Rngmnt->setText(QString::fromUtf8(nom));
            f->NbLig->setText(QString::fromLatin1(lig));
            f->NbCol->setText(QString::fromLatin1(col));
            f->Suivant->click();
        };
    }
    // The placements of a rack as the database holds them: id, cell and line.
    QStringList Placements(const QString& rack)
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // An entry reads like "12 B,3 7". Tests cut it up at the blanks and the comma, so the
        // format must not change. The rows are ordered by id so that lists taken before and after
        // a change can be compared directly.
        QStringList l;
        for (const QVariantList& r :
             c.Query("SELECT RDt.RDt_Id, trim(RDt.Lig), trim(RDt.Col), RDt.Sol_Id FROM RDt JOIN Rng ON "
                     "Rng.Rng_Id = RDt.Rng_Id WHERE Rng.Nom = ? ORDER BY RDt.RDt_Id",
                     {rack}))
            l << QStringLiteral("%1 %2,%3 %4")
                     .arg(r[0].toInt())
                     .arg(r[1].toString(), r[2].toString())
                     .arg(r[3].toInt());
        return l;
    }
    // Step 2 with row r removed by left clicks, then sent on.
    static std::function<void(QWidget*)> etape2SansRangee(int r)
    {
        // The width of the row is read when the callback runs, once step 2 has its layout. The row
        // must hold no bottle: each held cell would ask a question that this step does not script.
        return [=](QWidget* w) {
            auto* f = static_cast<FvaduX*>(w);
            for (size_t c = 0; c < gRngLignes[size_t(r)].Cases.size(); ++c)
                f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(r, int(c)));
            f->Suivant->click();
        };
    }
};

TEST_F(AssistantTest, MakesARackWithoutItsSecondRow)
{
    ui::ModalScript s;
    s.window("FvaduW", etape1("Cave A", "4", "5"))
        .window("FvaduX", etape2SansRangee(1))
        .window("FvaduY", [](QWidget* w) {
            auto* f = static_cast<FvaduY*>(w);
            // 4 rows of 5 cells make 20 places, less the 5 of the removed row.
            EXPECT_EQ(f->Label4->text(), QStringLiteral("15 places"));
            EXPECT_EQ(f->Label1->text(), QStringLiteral("Rack: Cave A"));
            f->Terminer()->click();
        });
    Assistant_NouveauCasier();
    EXPECT_TRUE(s.done());
    // Finishing clears the work file, so the next new rack does not offer to resume this one.
    EXPECT_FALSE(QFile::exists(CheminAssistant()));
    // The stored layout takes 64 bytes, and for each row 14 plus 8 per cell: 64 + 4 * (14 + 8 * 5)
    // = 280. The removed row is still stored, with its cells marked as absent.
    EXPECT_EQ(Valeur("SELECT length(Tab) FROM Rng WHERE Nom = 'Cave A'").toInt(), 280);
    EXPECT_EQ(Valeur("SELECT Cli_Id FROM Rng WHERE Nom = 'Cave A'").toInt(), gClient.Cli_Id);
    ASSERT_TRUE(Charge(QStringLiteral("Cave A")));
    QStringList libs;
    for (const auto& lg : gRngLignes)
        libs << lg.Lib.str();
    // The removed row keeps its position with a blank label, and the letters go on without a gap:
    // the third row is B.
    EXPECT_EQ(libs, QStringList({"A ", "  ", "B ", "C "}));
    EXPECT_EQ(gRngEntete.Etat, 3);
}

class FvaduYTest : public AssistantTest {};

// The rack's save refused: told once, nothing stored, the last step still open
// with its rack; Terminer again stores it.
TEST_F(FvaduYTest, ARefusedSaveKeepsTheLastStep)
{
    ui::ModalScript s;
    s.window("FvaduW", etape1("Cave A", "4", "5"))
        .window("FvaduX", etape2SansRangee(1))
        .window("FvaduY", [](QWidget* w) {
            auto* f = static_cast<FvaduY*>(w);
            // The first callable queues nothing, since finishing a new rack asks no question of
            // its own. The second is the action to be refused, and the third checks what the user
            // is left with.
            testsupport::VerifieEcrituresRefusees(
                gFicPath, [](ui::ModalScript&) {}, [f] { f->Terminer()->click(); },
                [f] {
                    EXPECT_TRUE(f->estCharge());
                    EXPECT_EQ(f->Label1->text(), QStringLiteral("Rack: Cave A"));
                    EXPECT_TRUE(QFile::exists(CheminAssistant()));
                });
        });
    Assistant_NouveauCasier();
    EXPECT_TRUE(s.done());
    // The full size shows that the later save wrote the whole layout, as if the refusal had not
    // happened.
    EXPECT_EQ(Valeur("SELECT length(Tab) FROM Rng WHERE Nom = 'Cave A'").toInt(), 280);
}

class FvaduWTest : public AssistantTest {};

TEST_F(FvaduWTest, LeftWizardResumesOrPrefills)
{
    {
        // Left at step 3: the next new rack offers to resume step 2 with its cells.
        ui::ModalScript s;
        // The empty callback leaves the last step without pressing any of its buttons, so the work
        // stays in its file.
        s.window("FvaduW", etape1("Cave A", "4", "5"))
            .window("FvaduX", etape2SansRangee(1))
            .window("FvaduY", {});
        Assistant_NouveauCasier();
        EXPECT_TRUE(s.done());
    }
    {
        ui::ModalScript s;
        // The callback only looks and presses nothing: the unfinished rack must still be there for
        // the next block, which answers no.
        s.message(ui::vbYes, QStringLiteral("unfinished")).window("FvaduX", [](QWidget*) {
            EXPECT_EQ(gRngLignes[1].Cases[0].Couleur, 0);
            EXPECT_EQ(gRngLignes[0].Cases[0].Couleur, couleur::Vert);
        });
        Assistant_NouveauCasier();
        EXPECT_TRUE(s.done());
    }
    // Neither leaving the wizard nor resuming it may store a rack; only finishing does.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Rng WHERE Nom = 'Cave A'").toInt(), 0);
    {
        // No: the staged layout goes and step 1 shows the header read.
        ui::ModalScript s;
        s.message(ui::vbNo).window("FvaduW", [](QWidget* w) {
            EXPECT_EQ(static_cast<FvaduW*>(w)->Rngmnt->text().trimmed(), QStringLiteral("Cave A"));
        });
        Assistant_NouveauCasier();
        EXPECT_TRUE(s.done());
        EXPECT_FALSE(QFile::exists(CheminAssistant()));
    }
    {
        // Left at step 2: only step 1 is pre-filled, without a question.
        ui::ModalScript s;
        s.window("FvaduW", etape1("Cave B", "3", "7")).window("FvaduX", {});
        Assistant_NouveauCasier();
        // The same script is extended for the second launch, so the final done() covers both.
        s.window("FvaduW", [](QWidget* w) {
            auto* f = static_cast<FvaduW*>(w);
            EXPECT_EQ(f->Rngmnt->text().trimmed(), QStringLiteral("Cave B"));
            EXPECT_EQ(f->NbLig->text(), QStringLiteral("3"));
            EXPECT_EQ(f->NbCol->text(), QStringLiteral("7"));
        });
        Assistant_NouveauCasier();
        EXPECT_TRUE(s.done());
    }
}

TEST_F(FvaduWTest, StepOneRefusesBadInput)
{
    // The cases sit at the limits: 33 rows and 51 columns are refused, 50 columns pass. "main RACK
    // " shows that case and outer blanks do not make a new name, and "2.4" that a fraction is
    // refused and not rounded. Blanks around a number are accepted, and an apostrophe in a name
    // must do no harm.
    struct Cas {
        const char* nom;
        const char* lig;
        const char* col;
        const char* message;  // empty: accepted
    } cas[] = {
        {"  ", "4", "5", "give the rack a name"}, {"Cave", "0", "5", "number of rows"},
        {"Cave", "33", "5", "number of rows"},    {"Cave", "abc", "5", "number of rows"},
        {"Cave", "99999", "5", "number of rows"}, {"Cave", "4", "51", "number of columns"},
        {"Cave", "4", "", "number of columns"},   {"main RACK ", "4", "5", "already exists"},
        {"Cave", "2.4", "5", "number of rows"},   {"Cave", "2,5", "50", "number of rows"},
        {"Cave d'Yquem", "2", "5", ""},           {"Cave", " 2 ", "50", ""},
    };
    for (const Cas& c : cas) {
        ui::ModalScript s;
        // A refused case expects exactly its message; an accepted one has an empty script, so
        // done() holds from the start.
        if (*c.message)
            s.message(ui::vbOK, QString::fromLatin1(c.message));
        FvaduW f;
        f.Load();
        f.Rngmnt->setText(QString::fromUtf8(c.nom));
        f.NbLig->setText(QString::fromLatin1(c.lig));
        f.NbCol->setText(QString::fromLatin1(c.col));
        f.Suivant->click();
        EXPECT_TRUE(s.done()) << c.nom << " " << c.lig << " " << c.col;
        // 0 means that the step is not left, 2 that the wizard would go on to step 2.
        EXPECT_EQ(f.suivante(), *c.message ? 0 : 2) << c.nom << " " << c.lig;
        if (!*c.message) {
            // Both accepted cases ask for 2 rows, one of them typed with blanks.
            EXPECT_EQ(gRngEntete.NbLig, 2);
            // The file has the same size for 5 and for 50 columns: step 1 writes the header alone,
            // and the cells come at step 2.
            EXPECT_EQ(QFile(CheminRngmnt()).size(), 60);
        }
        // The step may have closed itself when it was accepted, so it is unloaded only if still
        // loaded.
        if (f.estCharge())
            f.Unload();
    }
}

TEST_F(AssistantTest, ChangingAStoredRackKeepsItsBottles)
{
    const QVariant idAvant = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'");
    const QStringList avant = Placements(QStringLiteral("Main rack"));
    ASSERT_EQ(avant.size(), 58);
    // A cell given back, Next, Finish: the question counts the rack's bottles
    // and none to take out. No keeps everything; Yes keeps the row and every bottle.
    for (int reponse : {ui::vbNo, ui::vbYes}) {
        // The order matters: No comes first and must leave the rack untouched, so that Yes starts
        // from the same state and expects the same 58 bottles.
        ui::ModalScript s;
        s.window("FvaduX",
                 [](QWidget* w) {
                     auto* f = static_cast<FvaduX*>(w);
                     // The cells that hold bottles show their wine's colour; free ones are green.
                     const QPoint a2 = f->Picture1->CentreCase(0, 1);
                     EXPECT_EQ(f->Picture1->CouleurA(a2.x(), a2.y()), couleur::Rouge);
                     ASSERT_NE(f->OccupantDe(0, 1), nullptr);
                     EXPECT_FALSE(f->OccupantDe(0, 1)->noms.isEmpty());
                     ASSERT_NE(f->Label5, nullptr);
                     EXPECT_FALSE(f->Label5->isHidden());
                     // Absent at the start of both passes, which also shows that the first pass
                     // saved nothing.
                     EXPECT_EQ(gRngLignes[7].Cases[10].Couleur, 0);
                     f->Picture1_MouseDown(Qt::RightButton, f->Picture1->CentreCase(7, 10));
                     f->Suivant->click();
                 })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(reponse, QStringLiteral("Bottles placed in this rack: 58."), [](const ui::ModalCall& c) {
                // One message carries both counts; the script matches the first and this check
                // reads the second.
                EXPECT_TRUE(c.text.contains(QStringLiteral("no longer be placed in a rack: 0.")))
                    << c.text.toStdString();
            });
        Assistant_ModifieCasier(QStringLiteral("Main rack"));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'"), idAvant);
        EXPECT_EQ(Placements(QStringLiteral("Main rack")), avant);
        EXPECT_FALSE(QFile::exists(CheminRngmnt()));
        // Charge reads the layout again from the rack's row, so the count does not rest on what
        // the wizard left in the globals.
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        int places = 0;
        for (const auto& lg : gRngLignes)
            for (const auto& k : lg.Cases)
                places += k.Couleur != 0;
        // The cell given back is the only difference: 94 places after No, 95 after Yes.
        EXPECT_EQ(places, reponse == ui::vbYes ? 95 : 94);
    }
    // The mark of a change must be cleared however the wizard ended, or the next new rack would be
    // taken for a change.
    EXPECT_FALSE(gRngModif);

    // Removing a cell that holds a bottle asks, naming its wine; the bottle is
    // then taken out and its line no longer names the rack unless it has more there.
    const QString a2 =
        Valeur("SELECT RDt_Id || ' ' || Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'")
            .toString();
    const int solA2 = a2.section(u' ', 1).toInt();
    // Filled in by the callback and checked afterwards, so that a wine without a name does not go
    // unnoticed.
    QString nomVin;
    {
        ui::ModalScript s;
        s.window("FvaduX",
                 [&nomVin](QWidget* w) {
                     auto* f = static_cast<FvaduX*>(w);
                     nomVin = f->OccupantDe(0, 1)->noms.join(QStringLiteral("; "));
                     {
                         // A script of its own, nested in the one that opened the window: the
                         // question must come from this very click, and done() is read straight
                         // after it.
                         ui::ModalScript non;
                         non.message(ui::vbNo, QStringLiteral("The place A, 2 holds: ") + nomVin);
                         f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(0, 1));
                         EXPECT_TRUE(non.done());
                         EXPECT_NE(gRngLignes[0].Cases[1].Couleur, 0);
                     }
                     {
                         ui::ModalScript oui;
                         oui.message(ui::vbYes, QStringLiteral("no longer be placed in a rack"));
                         f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(0, 1));
                         EXPECT_TRUE(oui.done());
                     }
                     EXPECT_EQ(gRngLignes[0].Cases[1].Couleur, 0);
                     EXPECT_EQ(f->OccupantDe(0, 1), nullptr);
                     // A free cell goes without a question.
                     f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(7, 10));
                     f->Suivant->click();
                 })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, QStringLiteral("Bottles placed in this rack: 58."),
                     [](const ui::ModalCall& c) {
                         // The bottle is still in the database when this question is asked, so the
                         // total stays 58 while 1 is to be taken out.
                         EXPECT_TRUE(c.text.contains(QStringLiteral("no longer be placed in a rack: 1.")))
                             << c.text.toStdString();
                     });
        Assistant_ModifieCasier(QStringLiteral("Main rack"));
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(nomVin.isEmpty());
    QStringList attendu = avant;
    // The blank after the id is part of the test: without it, removing id 1 would also remove 12
    // and 104.
    attendu.removeIf([&a2](const QString& p) { return p.startsWith(a2.section(u' ', 0, 0) + u' '); });
    EXPECT_EQ(Placements(QStringLiteral("Main rack")), attendu);
    // Only bottles of the line that are still in this rack count, since they alone justify keeping
    // the rack as the line's place.
    const int resteDansCasier = Valeur("SELECT count(*) FROM RDt JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id WHERE "
                                       "Sol_Id = ? AND Rng.Nom = 'Main rack'",
                                       {solA2})
                                    .toInt();
    EXPECT_EQ(Valeur("SELECT trim(Empl) FROM Solde WHERE Sol_Id = ?", {solA2}).toString(),
              resteDansCasier > 0 ? QStringLiteral("Main rack") : QString());

    // A new name at step 1 renames the rack everywhere it is named: the same
    // row, its bottles, and the lines' place.
    const int lignesNommees = Valeur("SELECT count(*) FROM Solde WHERE Empl = 'Main rack'").toInt();
    // With no line naming the rack, the counts after the rename would be compared as 0 to 0 and
    // prove nothing.
    ASSERT_GT(lignesNommees, 0);
    {
        // Going back to step 1 is the way to rename. The grid is typed as 8 by 12, and 57 bottles
        // are expected because one was taken out above.
        ui::ModalScript s;
        s.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Precedent->click(); })
            .window("FvaduW", etape1("Cave principale", "8", "12"))
            .window("FvaduX",
                    [](QWidget* w) {
                        auto* f = static_cast<FvaduX*>(w);
                        // Every cell present again; A2 is free now.
                        EXPECT_EQ(f->OccupantDe(0, 1), nullptr);
                        EXPECT_NE(f->OccupantDe(0, 2), nullptr);
                        f->Suivant->click();
                    })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, QStringLiteral("Bottles placed in this rack: 57."));
        Assistant_ModifieCasier(QStringLiteral("Main rack"));
        EXPECT_TRUE(s.done());
    }
    // Still one rack: the rename changed the row and did not add another.
    EXPECT_EQ(Valeur("SELECT count(*) FROM Rng").toInt(), 1);
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Cave principale'"), idAvant);
    // The entries hold no rack name, so the list made before the rename serves unchanged under the
    // new one.
    EXPECT_EQ(Placements(QStringLiteral("Cave principale")), attendu);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Solde WHERE Empl = 'Main rack'").toInt(), 0);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Solde WHERE Empl = 'Cave principale'").toInt(), lignesNommees);
}

// A stored rack at step 1 shows its name as typed, without the blanks of its
// width: a letter typed at its end gets in. Sent on as it is, the rack keeps
// its name; typed with blanks around, the name is stored without them, in the
// rack's row, its layout and the lines it holds.
TEST_F(FvaduWTest, AStoredRacksNameShowsAndIsStoredWithoutBlanks)
{
    const QVariant id = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'");
    const int lignesNommees = Valeur("SELECT count(*) FROM Solde WHERE Empl = 'Main rack'").toInt();
    // Guards the comparisons below, which would hold trivially if no line named the rack.
    ASSERT_GT(lignesNommees, 0);
    // The two cases run in this order on the same rack: the first must leave the name as it is,
    // because the second looks the rack up by it.
    const struct {
        const char* avant;
        const char* tape;  // nullptr: left as shown
        const char* stocke;
    } cas[] = {{"Main rack", nullptr, "Main rack"}, {"Main rack", "  Cave Est  ", "Cave Est"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.stocke);
        ui::ModalScript s;
        s.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Precedent->click(); })
            .window("FvaduW",
                    [&c](QWidget* w) {
                        auto* f = static_cast<FvaduW*>(w);
                        EXPECT_EQ(f->Rngmnt->text(), QString::fromLatin1(c.avant));
                        // Puts the cursor at the end without selecting, so that the letter is
                        // added and replaces nothing.
                        f->Rngmnt->end(false);
                        // A real key event goes through the field's own input rules, including its
                        // length limit, which setText would not show for a typed letter.
                        QKeyEvent touche(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
                        QApplication::sendEvent(f->Rngmnt, &touche);
                        EXPECT_EQ(f->Rngmnt->text(), QString::fromLatin1(c.avant) + u's');
                        // Takes the letter out again, so that the first case sends on exactly the
                        // name that was shown.
                        f->Rngmnt->backspace();
                        if (c.tape)
                            f->Rngmnt->setText(QString::fromLatin1(c.tape));
                        f->Suivant->click();
                    })
            .window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, QStringLiteral("Bottles placed in this rack: 58."));
        Assistant_ModifieCasier(QString::fromLatin1(c.avant));
        EXPECT_TRUE(s.done());
        // Read by id, which proves that it is the same row under its new name.
        EXPECT_EQ(Valeur("SELECT Nom FROM Rng WHERE Rng_Id = ?", {id}).toString(), QString::fromLatin1(c.stocke));
        EXPECT_EQ(Valeur("SELECT count(*) FROM Solde WHERE Empl = ?", {QString::fromLatin1(c.stocke)}).toInt(),
                  lignesNommees);
        ASSERT_TRUE(Charge(QString::fromLatin1(c.stocke)));
        EXPECT_EQ(gRngEntete.Nom.trimmed(), QString::fromLatin1(c.stocke));
        // trimmed() in the line above would hide a leading blank; this one makes sure that the
        // name starts at the first character.
        EXPECT_TRUE(gRngEntete.Nom.str().startsWith(QString::fromLatin1(c.stocke)));
        // Charge has staged the layout again; its file goes before the next pass of the wizard.
        QFile::remove(CheminRngmnt());
    }
}

// Rows renumbered by a change: every bottle follows its place in the grid,
// whatever its row is called now.
TEST_F(FvaduYTest, ABottleFollowsItsPlaceWhenRowsAreRenamed)
{
    const QVariant idAvant = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'");
    const int dansB = Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) = 'B'").toInt();
    const int dansC = Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) = 'C'").toInt();
    // If row B were empty, the check that its bottles are now in A would say nothing.
    ASSERT_GT(dansB, 0);
    // Row A emptied of its bottles, then removed: B becomes A, C becomes B …
    adodb::Connection c;
    c.Open(gFicPath);
    // Emptied beforehand so that the clicks of etape2SansRangee remove the row without a question.
    c.Execute("DELETE FROM RDt WHERE trim(Lig) = 'A'");
    // Taken after the deletion, so it holds only bottles that must survive the change.
    const QStringList avant = Placements(QStringLiteral("Main rack"));
    {
        ui::ModalScript s;
        s.window("FvaduX", etape2SansRangee(0))
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); })
            .message(ui::vbYes, QStringLiteral("no longer be placed in a rack: 0."));
        Assistant_ModifieCasier(QStringLiteral("Main rack"));
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'"), idAvant);
    // The rows are counted under their new letters: what was in B is now found in A, and what was
    // in C in B.
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) = 'A'").toInt(), dansB);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) = 'B'").toInt(), dansC);
    // Same rows, same lines, same columns; only the row labels moved up.
    const QStringList apres = Placements(QStringLiteral("Main rack"));
    ASSERT_EQ(apres.size(), avant.size());
    // "12 B,3 7" must become "12 A,3 7": same id, same column, same line, with the letter one
    // lower. No entry starts from A, as that row was emptied, so the subtraction stays within the
    // letters.
    for (qsizetype i = 0; i < avant.size(); ++i) {
        const QString lig = avant[i].section(u' ', 1, 1).section(u',', 0, 0);
        const QString attendu = avant[i].section(u' ', 0, 0) + u' ' + QChar(lig[0].unicode() - 1) + u',' +
                                avant[i].section(u' ', 1, 1).section(u',', 1) + u' ' +
                                avant[i].section(u' ', 2);
        EXPECT_EQ(apres[i], attendu);
    }
    // The plan shows them in the cells they were in.
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    // The removed row keeps index 0 with a blank label, so the bottles now called A are still in
    // the second row of the grid.
    EXPECT_EQ(gRngLignes[0].Lib.str(), QStringLiteral("  "));
    EXPECT_EQ(gRngLignes[1].Lib.str(), QStringLiteral("A "));
}

// A change renamed onto another rack's name is refused at the end too.
TEST_F(FvaduYTest, AChangeNeverTakesAnotherRacksName)
{
    // The state of a change at its last step is built by hand: Charge supplies the rack's id and
    // layout, and the globals then mark it as a change with a new name.
    Charge(QStringLiteral("Main rack"));
    gRngModif = true;
    gRngModifId = gRng.Rng_Id;
    gRngModifNom = QStringLiteral("Main rack");
    gRngEntete.Nom = "Cave Z";
    gRngEntete.Etat = 3;
    ASSERT_TRUE(Ecrire_Rangement(true, 3));
    // Another rack of that name appears meanwhile.
    Rec_Rng autre;
    autre.Nom = "Cave Z";
    autre.Cli_Id = gClient.Cli_Id;
    Rng_AddNew(autre);
    // The layout is staged once more after the other rack was added, so that the last step finds
    // the renamed one in its file.
    gFicRngmnt = CheminRngmnt();
    ASSERT_TRUE(Ecrire_Rangement(true, 3));
    ui::ModalScript s;
    s.window("FvaduY", [](QWidget* w) {
         static_cast<FvaduY*>(w)->Terminer()->click();
     }).message(ui::vbOK, QStringLiteral("already exists"));
    // Starting at step 3 passes by the name check of step 1, so only the check made when finishing
    // can refuse here.
    Assistant_Lance(3);
    EXPECT_TRUE(s.done());
    // A refusal must leave the bottles and the rack's old name as they were.
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), 58);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Rng WHERE Nom = 'Main rack'").toInt(), 1);
    // The change was refused and never ended, so the mark is cleared by hand.
    gRngModif = false;
}

class FvaduXTest : public AssistantTest {};

TEST_F(FvaduXTest, StepTwoClicks)
{
    gRngEntete.Nom = "Cave";
    gRngEntete.NbLig = 3;
    gRngEntete.NbCol = 4;
    gRngEntete.NumLig = 2;
    gRngEntete.NumCol = 1;
    gRngEntete.Quinconce = 1;
    gRngEntete.Decalee = 1;
    gRngEntete.TeteBeche = "1";
    // Only the header is written, as step 1 would leave it; step 2 then makes the cells itself.
    ASSERT_TRUE(Ecrire_Rangement(false, 1));
    FvaduX f;
    f.Load();
    ASSERT_FALSE(f.illisible());
    // The picture holds the focus: Enter goes on to step 3, never back.
    EXPECT_EQ(f.focusWidget(), f.Picture1);
    EXPECT_EQ(gRngLignes[0].Decal, 150);
    EXPECT_EQ(f.Picture1->CentreCase(0, 0), QPoint(450, 285));
    // A reference into the shared layout, so each click shows here at once. It is good only as
    // long as the rows are not rebuilt.
    auto& k = gRngLignes[0].Cases[0];
    EXPECT_EQ(k.Marque, -1);
    // Left click on the inner disc removes the cell; again does nothing; a
    // right click restores it with mark 0.
    f.Picture1_MouseDown(Qt::LeftButton, QPoint(450, 285));
    EXPECT_EQ(k.Couleur, 0);
    f.Picture1_MouseDown(Qt::LeftButton, QPoint(450, 285));
    EXPECT_EQ(k.Couleur, 0);
    // A second click on a removed cell does not touch its mark; only the right click below sets it
    // to 0.
    EXPECT_EQ(k.Marque, -1);
    f.Picture1_MouseDown(Qt::RightButton, QPoint(450, 285));
    EXPECT_EQ(k.Couleur, couleur::Vert);
    EXPECT_EQ(k.Marque, 0);
    // Background and rows below the rack change nothing.
    f.Picture1_MouseDown(Qt::LeftButton, QPoint(20, 20));
    f.Picture1_MouseDown(Qt::LeftButton, QPoint(600, 5000));
    for (const auto& lg : gRngLignes)
        for (const auto& c : lg.Cases)
            EXPECT_EQ(c.Couleur, couleur::Vert);
    // The point lies on the second cell of the second row. The label follows mouse moves, so after
    // the removal the mouse has to move again before it is found empty.
    f.Picture1_MouseMove(QPoint(600, 570));
    EXPECT_EQ(f.Label2->text(), QStringLiteral("B, 2"));
    f.Picture1_MouseDown(Qt::LeftButton, QPoint(600, 570));
    f.Picture1_MouseMove(QPoint(600, 570));
    EXPECT_TRUE(f.Label2->text().isEmpty());
    f.Unload();

    // An unusable staged file closes the step after its message.
    QFile::resize(CheminRngmnt(), 20);
    ui::ModalScript s;
    s.message(ui::vbOK, QStringLiteral("cannot be read"));
    // 0 means that no step follows, so the wizard ends and does not go on with an empty grid.
    EXPECT_EQ(FvaduX::Affiche(nullptr), 0);
    EXPECT_TRUE(s.done());
}

// The wizard's unfinished work has a file of its own: rack plans, a change of
// a stored rack and the pickers stage their layouts elsewhere.
TEST_F(AssistantTest, AnUnfinishedRackOutlivesTheRackWindows)
{
    {
        ui::ModalScript s;
        // Cancelled at the last step: the rack is not stored, but its work file remains.
        s.window("FvaduW", etape1("Reprise 3x3", "3", "3"))
            .window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Annul->click(); });
        Assistant_NouveauCasier();
        EXPECT_TRUE(s.done());
    }
    EXPECT_NE(CheminAssistant(), CheminRngmnt());
    // A plan opened and closed from the chooser, then a change left at step 2.
    {
        FvaduW1* w = FvaduW1::Ouvre();
        ui::ModalScript s;
        // Queued before Rangmnt_Click, which opens the plan; the chooser itself is opened by Ouvre
        // and closed by hand below.
        s.window(QStringLiteral("FvaduZ1"), [](QWidget* z) { static_cast<FvaduZ1*>(z)->Fermer()->click(); });
        w->Rangmnt->setCurrentIndex(0);
        w->Rangmnt_Click();
        EXPECT_TRUE(s.done());
        w->Fermer_Click();
    }
    {
        ui::ModalScript s;
        s.window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Annul->click(); });
        // The rack to change is staged too. If it shared the wizard's file, the unfinished rack
        // would be lost at this point.
        Assistant_ModifieCasier(QStringLiteral("Main rack"));
        EXPECT_TRUE(s.done());
    }
    ASSERT_TRUE(QFile::exists(CheminAssistant()));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("unfinished"))
            .window("FvaduX",
                    [](QWidget* w) {
                        auto* f = static_cast<FvaduX*>(w);
                        // The name proves that the resumed layout is the unfinished one and not
                        // Main rack, which was staged last.
                        EXPECT_EQ(f->Label1->text(), QStringLiteral("Rack: Reprise 3x3"));
                        f->Suivant->click();
                    })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); });
        Assistant_NouveauCasier();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Valeur("SELECT count(*) FROM Rng WHERE Nom = 'Reprise 3x3'").toInt(), 1);
    // Once stored, the rack is no longer unfinished and must not be offered again.
    EXPECT_FALSE(QFile::exists(CheminAssistant()));
}

// An unfinished rack whose name a stored rack has taken meanwhile never
// replaces that rack: the user is sent back to change the name.
TEST_F(FvaduYTest, AResumedRackNeverReplacesAStoredOne)
{
    const QVariant idAvant = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'");
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    // Main rack's own layout is written to the wizard's file, where it passes for an unfinished
    // new rack of the same name. Its state 3 makes the wizard resume at the last step and not at
    // step 2.
    gFicRngmnt = CheminAssistant();
    ASSERT_TRUE(Ecrire_Rangement(true, 3));
    ui::ModalScript s;
    s.message(ui::vbYes, QStringLiteral("unfinished")).window("FvaduY", [](QWidget* w) {
        auto* f = static_cast<FvaduY*>(w);
        // The refusal comes while Terminer's click is running, so it has its own script here. The
        // step stays open and is then cancelled.
        ui::ModalScript refus;
        refus.message(ui::vbOK, QStringLiteral("go back to the first step"));
        f->Terminer()->click();
        EXPECT_TRUE(refus.done());
        f->Annul->click();
    });
    Assistant_NouveauCasier();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt").toInt(), 58);
    EXPECT_EQ(Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'"), idAvant);
    // Refused and cancelled, the work is still kept, so the user can come back and give it another
    // name.
    EXPECT_TRUE(QFile::exists(CheminAssistant()));
}

TEST_F(FvaduWTest, StepOneNamesOfOtherRacks)
{
    // Another owner's rack.
    {
        gFicRngmnt = CheminRngmnt();
        gRngEntete.Nom = "Cave Robert";
        gRngEntete.NbLig = 2;
        gRngEntete.NbCol = 2;
        gRngLignes = Lignes_Pleines(2, 2);
        Finaliser_Rangement(gRngEntete, gRngLignes);
        ASSERT_TRUE(Ecrire_Rangement(true, 3));
        Rec_Rng r;
        r.Nom = "Cave Robert";
        // A different owner from the current one: the first case below shows that names are
        // compared across owners.
        r.Cli_Id = 2;
        Rng_AddNew(r);
        QFile::remove(CheminRngmnt());
    }
    // Case is ignored in the comparison. A change may keep its own name, as "MAIN rack" does,
    // because the rack found is the one whose id is in gRngModifId.
    struct Cas {
        bool modif;
        const char* nom;
        bool refuse;
    } cas[] = {
        {false, "cave robert", true},
        {true, "Cave Robert", true},  // a change never takes another rack's name
        {true, "MAIN rack", false},   // its own name
        {true, "Cave neuve", false},
    };
    const int principal = Valeur("SELECT Rng_Id FROM Rng WHERE Nom = 'Main rack'").toInt();
    for (const Cas& c : cas) {
        gRngModif = c.modif;
        gRngModifId = principal;
        gRngModifNom = QStringLiteral("Main rack");
        // Clears the header that an earlier accepted case filled in, so that each case starts from
        // an empty step.
        RngEntete_Efface(gRngEntete);
        ui::ModalScript s;
        if (c.refuse)
            s.message(ui::vbOK, QStringLiteral("already exists"));
        FvaduW f;
        f.Load();
        f.Rngmnt->setText(QString::fromLatin1(c.nom));
        f.NbLig->setText(QStringLiteral("3"));
        f.NbCol->setText(QStringLiteral("4"));
        f.Suivant->click();
        EXPECT_TRUE(s.done()) << c.nom;
        EXPECT_EQ(f.suivante(), c.refuse ? 0 : 2) << c.nom;
        if (f.estCharge())
            f.Unload();
    }
}

TEST_F(FvaduWTest, StoragePlaceTypedInTheEntryWindow)
{
    // Step 1 shows the typed name and no rows; the rack is made only when the
    // wizard reaches its end.
    {
        ui::ModalScript s;
        s.window("FvaduW", [](QWidget* w) {
            auto* f = static_cast<FvaduW*>(w);
            EXPECT_EQ(f->Rngmnt->text().trimmed(), QStringLiteral("Cave Nord"));
            EXPECT_EQ(f->NbLig->text(), QStringLiteral("0"));
            f->Annul->click();
        });
        // An empty result tells the caller that no rack was made, here because step 1 was
        // cancelled.
        EXPECT_TRUE(Assistant_CasierSaisi(QStringLiteral("Cave Nord")).isEmpty());
        EXPECT_TRUE(s.done());
        // The mark of a typed place outlives the cancelled wizard and is cleared only by the
        // finished one below.
        EXPECT_TRUE(gRngSaisie);
    }
    {
        ui::ModalScript s;
        s.window("FvaduW",
                 [](QWidget* w) {
                     auto* f = static_cast<FvaduW*>(w);
                     // Only the columns are set, so the rows are still 0 and the first click is
                     // refused. The window stays open, and the same callback then goes on with
                     // valid rows.
                     f->NbCol->setText(QStringLiteral("4"));
                     {
                         // No rows yet: refused.
                         ui::ModalScript refus;
                         refus.message(ui::vbOK, QStringLiteral("number of rows"));
                         f->Suivant->click();
                         EXPECT_TRUE(refus.done());
                     }
                     f->NbLig->setText(QStringLiteral("3"));
                     f->Suivant->click();
                 })
            .window("FvaduX", [](QWidget* w) { static_cast<FvaduX*>(w)->Suivant->click(); })
            .window("FvaduY", [](QWidget* w) { static_cast<FvaduY*>(w)->Terminer()->click(); });
        // Once the wizard is finished, the name of the new rack comes back to the caller.
        EXPECT_EQ(Assistant_CasierSaisi(QStringLiteral("Cave Nord")), QStringLiteral("Cave Nord"));
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(gRngSaisie);
    // The size rule of a stored layout with 3 rows of 4 cells: 64 + 3 * (14 + 32) = 202.
    EXPECT_EQ(Valeur("SELECT length(Tab) FROM Rng WHERE Nom = 'Cave Nord'").toInt(), 64 + 3 * (14 + 8 * 4));
}

// On a full disk the layout work file stays as it was: the wizard says which
// file could not be written and why and stays on its step; the layout of a
// stored rack is not staged over it either.
TEST_F(FvaduXTest, AFullDiskKeepsTheWorkFileAndSaysSo)
{
    const QString plein = folder->file("plein");
    // A file system of 1 MiB, small enough to be filled. Where none can be mounted the test is
    // skipped, not failed.
    testsupport::DisquePlein disque(plein, 1 << 20);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    gRngEntete.Nom = "Cave";
    gRngEntete.NbLig = 3;
    gRngEntete.NbCol = 4;
    gRngEntete.NumLig = 2;
    gRngEntete.NumCol = 1;
    // The work file is moved onto the small disk and written while there is still room, so that
    // there is a good file to lose.
    gFicRngmnt = plein + "/rngmnt.tmp";
    ASSERT_TRUE(Ecrire_Rangement(false, 1));
    // A copy of the path, so the checks keep looking at this file even if gFicRngmnt is pointed
    // elsewhere.
    const QString travail = gFicRngmnt;
    // The marker makes a missing file differ from an empty one, so a failed write that deleted the
    // file would be noticed.
    auto contenu = [&] {
        QFile f(travail);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const QByteArray avant = contenu();
    disque.remplit(0);
    {
        FvaduX f;
        f.Load();
        ui::ModalScript s;
        s.message(ui::vbOK, "The file " + travail + " could not be written: Disk full");
        f.Suivant->click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(contenu(), avant);
    // No other file may be left either, such as a half-written copy.
    EXPECT_EQ(disque.restes(), QStringList{"rngmnt.tmp"});

    // Looking up a stored rack with staging writes to the same file. Here the failure arrives as
    // an exception with the file's name, not as a message.
    gRng.Nom = "Main rack";
    try {
        Rng_FindByNom(gRng, true);
        // Reached only if the lookup did not throw.
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 61);
        EXPECT_EQ(e.description, "Disk full: " + travail);
    }
    EXPECT_EQ(contenu(), avant);
    EXPECT_EQ(disque.restes(), QStringList{"rngmnt.tmp"});
    // The path is a global that outlives this test, so it must not go on naming a file on the
    // small disk.
    gFicRngmnt = CheminRngmnt();
}
