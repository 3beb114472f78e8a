// The movement deletion window on the sample cellar.
#include <QtGui/QKeyEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "EntreeTest.h"
#include "racks/pickers/FvaduW2.h"
#include "racks/pickers/FvaduZ4.h"
#include "reports/EtatsGlobaux.h"
#include "db/access/Solde.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Fvadu31.h"

using entree::EntreeTest;

namespace {

// Drives one Fvadu31 through its combo boxes and reads the outcome back from the database. A test
// opens the window with Ouvre31(), reaches a wine with Choisit31(), picks an entry or an exit in
// LMvt, then deletes it with Supprime() or with a script of its own when more than the plain
// confirmation is expected.
class SuppressionTest : public EntreeTest {
protected:
    void TearDown() override
    {
        // The window has to go before the base class tears down: left to the member's destructor,
        // it would outlive EntreeTest::TearDown().
        f.reset();
        EntreeTest::TearDown();
    }
    // Loads the window without showing it; tests that need focus, key presses or visibility call
    // show() themselves. A second call destroys the previous window, so references to that one
    // must no longer be used.
    Fvadu31& Ouvre31()
    {
        f = std::make_unique<Fvadu31>();
        f->Load();
        return *f;
    }
    // The choices go from the widest to the narrowest, country down to vintage, and the container
    // is left to the window. A failed ASSERT here only leaves this helper, not the calling test,
    // which is why callers check LMvt or Valider before going on.
    void Choisit31(const char* app, const char* vin, const char* mil)
    {
        Choisit(f->LPays, "France");
        Choisit(f->LTer, "Bordeaux");
        Choisit(f->LApp, QString::fromUtf8(app));
        // The wine's name is listed at its stored width.
        const int i = mvt::Cherche(f->LCru, QString::fromUtf8(vin), true);
        // A negative index means the wine is not in the list; without this stop, setCurrentIndex()
        // would just clear the choice and the failure would show up much later.
        ASSERT_GE(i, 0) << vin;
        f->LCru->setCurrentIndex(i);
        Choisit(f->LCat, "Red");
        Choisit(f->LMil, QString::fromUtf8(mil));
    }
    // Reads the stored quantity, not what the window displays. When the line itself should be
    // gone, the tests count its rows instead.
    long long Solde(int32_t ligne) { return N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}); }
    // Claire's Moulin de Peyrac red 2019, kept on a shelf.
    int32_t LigneMoulin()
    {
        // The column holds the name without the "Chateau" that the window's list shows. Colour is
        // not part of the condition, so the query names one line only while this wine has a single
        // colour in 2019.
        return static_cast<int32_t>(
            N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
              "s.Mil_Id "
              "WHERE s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND m.MilLib = '2019'"));
    }
    // sendEvent() delivers the key before returning, so a dialog opened by the key runs inside
    // this call and its ModalScript must already exist.
    static void Touche(QWidget* w, int cle)
    {
        QKeyEvent e(QEvent::KeyPress, cle, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The question naming the movement, answered Yes.
    static void Confirme(ui::ModalScript& s) { s.message(ui::vbYes, Lire_Lang("Fvadu310544mes")); }
    // For deletions that ask nothing beyond the confirmation. The script is set up before the call
    // because the question is modal, and done() proves that it was really asked.
    void Supprime()
    {
        ui::ModalScript s;
        Confirme(s);
        f->Supprimer_Mouvement();
        EXPECT_TRUE(s.done());
    }
    std::unique_ptr<Fvadu31> f;
};

class Fvadu31Test : public SuppressionTest {};

TEST_F(Fvadu31Test, MovementItems)
{
    gFmtDate = QStringLiteral("E");
    // An item reads date, quantity, lower-case word, twenty spaces, then a letter: E for an entry,
    // S for an exit. The other tests rely on that last letter to tell the two apart.
    EXPECT_EQ(Fvadu31::TexteMouvement(vb::DateSerial(2014, 3, 5), 1, true),
              "05/03/2014 1 " + Lire_Lang("Fvadu310524lst").toLower() + vb::Space(20) + u'E');
    EXPECT_TRUE(Fvadu31::TexteMouvement(vb::DateSerial(2014, 3, 5), 4, false).endsWith(u'S'));
}

// The line holds 12 - 2 - 3 - 4 = 3 bottles. Undoing the exit of 2 must bring it to 5, whereas
// undoing the entry of 12 would take it below zero and is refused.
TEST_F(Fvadu31Test, ExitGivesItsBottlesBack)
{
    Fvadu31& d = Ouvre31();
    Choisit31("Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019");
    // A single container selects itself and lists the movements: the entry of 12, the exits of 2, 3, 4.
    ASSERT_EQ(d.LMvt->count(), 4);
    EXPECT_TRUE(d.LMvt->itemText(0).endsWith(u'E'));
    const int32_t ligne = static_cast<int32_t>(
        N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
          "WHERE s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND m.MilLib = '2019'"));
    ASSERT_EQ(Solde(ligne), 3);
    {
        // The refusal comes as soon as the entry is selected, not at deletion, so the script
        // surrounds the selection. Valider then stays disabled until another movement is chosen.
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu310538mes"));
        d.LMvt->setCurrentIndex(0);
    }
    EXPECT_FALSE(d.Valider->isEnabled());
    d.LMvt->setCurrentIndex(1);
    ASSERT_TRUE(d.Valider->isEnabled());
    const long long sorties = N("SELECT count(*) FROM Sortie");
    // Lowered first so that a change would show: undoing an exit leaves the flag down, while
    // undoing an entry raises it, as EntryTakesItsBottlesOff checks.
    gRafMenu = false;
    Supprime();
    EXPECT_EQ(Solde(ligne), 5);
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties - 1);
    EXPECT_FALSE(gRafMenu);
    // A successful deletion empties the lists, so any further one needs a new Choisit31(). It also
    // sets up the next step, where no movement is chosen.
    EXPECT_EQ(d.LTer->count(), 0);

    // Nothing chosen: told, nothing changes.
    ui::ModalScript s;
    s.message(ui::vbOK, Lire_Lang("Fvadu310540mes"));
    d.Supprimer_Mouvement();
}

TEST_F(Fvadu31Test, EntryTakesItsBottlesOff)
{
    const int32_t ligne = LigneHP();
    // Eleven bottles leave room for the entry of 6 to be undone: 11 - 6 = 5, as many as the line
    // has cells, so no question about cells comes up.
    Sql("UPDATE Solde SET QtéCnt = 11 WHERE Sol_Id = ?", {ligne});
    Solde_Close();
    Fvadu31& d = Ouvre31();
    Choisit31("Pauillac", "Chateau Haut-Pradelles", "2016");
    ASSERT_EQ(d.LMvt->count(), 2);
    // A write failing inside the transaction changes nothing.
    mvt::gAvantEcriture = [](const QString& etape) {
        // Only the step of this name throws; the other writes go through, and the quantity read
        // back as 11 shows that they are undone with it.
        if (etape == QStringLiteral("Delete Entrée"))
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("locked"));
    };
    d.LMvt->setCurrentIndex(0);
    {
        ui::ModalScript s;
        Confirme(s);
        // The error window is modal too, so the script closes it.
        s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
        d.Supprimer_Mouvement();
    }
    EXPECT_EQ(Solde(ligne), 11);
    // The hook is global: left in place, it would make the deletion below fail too. The failed
    // attempt kept the movement chosen, so Supprime() needs no new selection.
    mvt::gAvantEcriture = nullptr;
    const long long entrees = N("SELECT count(*) FROM Entree");
    gRafMenu = false;
    Supprime();
    EXPECT_EQ(Solde(ligne), 5);
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees - 1);
    EXPECT_TRUE(gRafMenu);
}

TEST_F(Fvadu31Test, ADeletionIsConfirmedNamingTheMovement)
{
    const int32_t ligne = LigneMoulin();
    Fvadu31& d = Ouvre31();
    d.show();
    Choisit31("Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019");
    // The movement chosen with the keyboard, then Enter on the window: the
    // default button asks first, and No deletes nothing.
    d.LMvt->setCurrentIndex(-1);
    d.LMvt->setFocus();
    // With four items, End goes to index 3 and two Ups lead to index 1, the exit of 2. Starting
    // from -1 makes sure that the keys alone made the choice.
    Touche(d.LMvt, Qt::Key_End);
    Touche(d.LMvt, Qt::Key_Up);
    Touche(d.LMvt, Qt::Key_Up);
    ASSERT_EQ(d.LMvt->currentIndex(), 1);
    ASSERT_TRUE(d.Valider->isEnabled());
    const long long sorties = N("SELECT count(*) FROM Sortie");
    QString question;
    {
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang("Fvadu310544mes"),
                  [&question](const ui::ModalCall& c) { question = c.text; });
        // Sent to the window and not to the button, so that the default button's handling of Enter
        // is what gets tested.
        Touche(&d, Qt::Key_Return);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
    EXPECT_EQ(Solde(ligne), 3);
    // The date, quantity and word come from the movement; the wine, colour, vintage and container
    // come from the other lists.
    for (const QString& mot : {QStringLiteral("02/04/2023 2 ") + Lire_Lang("Fvadu310488lst").toLower(),
                               QStringLiteral("Chateau Moulin de Peyrac, Red, 2019, Bottle")})
        EXPECT_TRUE(question.contains(mot)) << question.toStdString();
    // Yes deletes it.
    Supprime();
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties - 1);
    EXPECT_EQ(Solde(ligne), 5);
}

TEST_F(Fvadu31Test, AnExitUndoneOffersToPlaceItsBottles)
{
    gPlan = true;
    // Haut-Pradelles: five bottles in A2-A6; its exit of one from A1 undone
    // gives six bottles for five cells.
    const int32_t hp = LigneHP();
    Fvadu31& d = Ouvre31();
    d.show();
    Choisit31("Pauillac", "Chateau Haut-Pradelles", "2016");
    ASSERT_EQ(d.LMvt->count(), 2);
    d.LMvt->setCurrentIndex(1);
    {
        ui::ModalScript s;
        Confirme(s);
        // The number in the question is the count of bottles without a cell: 6 in the line less 5
        // cells gives 1.
        s.message(ui::vbYes, Lire_Lang("Fvadu310546mes", {{QStringLiteral("|1"), QStringLiteral("1")}}));
        d.Supprimer_Mouvement();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(Solde(hp), 6);
    // Accepting the offer places nothing yet; the sixth row appears only once a cell is picked
    // below.
    EXPECT_EQ(N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {hp}), 5);
    // The rack chooser stands in the window's place, for the one bottle left.
    auto* choix = static_cast<FvaduW2*>(FormBase::Forme(QStringLiteral("FvaduW2")));
    ASSERT_NE(choix, nullptr);
    EXPECT_TRUE(choix->isVisible());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(gResteARanger, 1);
    ASSERT_EQ(choix->Rangmnt->count(), 1);
    {
        ui::ModalScript s;
        // Rangmnt_Click() opens the rack as a modal window, so the picking of one free cell is
        // scripted beforehand.
        s.window(QStringLiteral("FvaduZ3"), [](QWidget* p) { Prend(Libres(1))(p); });
        choix->Rangmnt->setCurrentIndex(0);
        choix->Rangmnt_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {hp}), 6);
    // Closing the chooser is what brings the deletion window back.
    choix->Fermer_Click();
    EXPECT_TRUE(d.isVisible());

    // A line kept on a shelf gets no question.
    const int32_t moulin = LigneMoulin();
    Choisit31("Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019");
    d.LMvt->setCurrentIndex(1);
    // Supprime() scripts the confirmation alone, so this passes only if no placement is offered.
    Supprime();
    EXPECT_EQ(Solde(moulin), 5);
    EXPECT_EQ(FormBase::Forme(QStringLiteral("FvaduW2")), nullptr);
}

TEST_F(Fvadu31Test, AnEntryUndoneFreesTheCellsItWouldLeaveOver)
{
    // Ten bottles, five of them in A2-A6: without the entry of six, four
    // bottles remain for five cells.
    const int32_t hp = LigneHP();
    Sql("UPDATE Solde SET QtéCnt = 10 WHERE Sol_Id = ?", {hp});
    Solde_Close();
    const QStringList cases = CasesLigne(hp, "Main rack");
    ASSERT_EQ(cases.size(), 5);
    Fvadu31& d = Ouvre31();
    Choisit31("Pauillac", "Chateau Haut-Pradelles", "2016");
    // One cell to free: 10 - 6 leaves 4 bottles for 5 cells.
    const QString question = Lire_Lang("Fvadu310550mes", {{QStringLiteral("|1"), QStringLiteral("1")}});
    // Each attempt selects the entry afresh, passing through -1 because a combo box signals only a
    // change of index. The confirmation always comes first, then whatever the caller's script
    // adds.
    auto essaie = [&](const std::function<void(ui::ModalScript&)>& script) {
        d.LMvt->setCurrentIndex(-1);
        d.LMvt->setCurrentIndex(0);
        ui::ModalScript s;
        Confirme(s);
        script(s);
        d.Supprimer_Mouvement();
        EXPECT_TRUE(s.done());
    };
    // No, or the picker given up: nothing is deleted.
    essaie([&](ui::ModalScript& s) { s.message(ui::vbNo, question); });
    essaie([&](ui::ModalScript& s) {
        s.message(ui::vbYes, question);
        // Giving up the picker cancels the whole deletion, and a message says so.
        s.window(QStringLiteral("FvaduZ4"), [](QWidget* p) { static_cast<FvaduZ4*>(p)->Annul->click(); });
        s.message(ui::vbOK, Lire_Lang("Fvadu310552mes", {{QStringLiteral("|1"), QStringLiteral("1")}}));
    });
    EXPECT_EQ(Solde(hp), 10);
    EXPECT_EQ(CasesLigne(hp, "Main rack"), cases);
    // The cell picked goes with the entry, in the same deletion.
    essaie([&](ui::ModalScript& s) {
        s.message(ui::vbYes, question);
        s.window(QStringLiteral("FvaduZ4"), Prend({cases[2]}));
    });
    EXPECT_EQ(Solde(hp), 4);
    QStringList restent = cases;
    // The other four cells must stay as they were, one for each remaining bottle.
    restent.removeAt(2);
    EXPECT_EQ(CasesLigne(hp, "Main rack"), restent);
}

// A write the engine refuses, at any write of the deletion: told once,
// nothing deleted, the movement still chosen.
TEST_F(Fvadu31Test, RefusedWritesDeleteNothing)
{
    const int32_t ligne = LigneHP();
    // With 6 bottles, undoing the entry of 6 empties the line, so the deletion has to write to the
    // line, its cells and the entry.
    Sql("UPDATE Solde SET QtéCnt = 6 WHERE Sol_Id = ?", {ligne});
    Solde_Close();
    Fvadu31& d = Ouvre31();
    Choisit31("Pauillac", "Chateau Haut-Pradelles", "2016");
    d.LMvt->setCurrentIndex(0);
    const int ecritures = testsupport::VerifieEcrituresRefusees(
        fichier, [](ui::ModalScript& s) { Confirme(s); }, [&d] { d.Supprimer_Mouvement(); },
        [&d] {
            // Checks that a refusal neither unloads the window nor loses the choice.
            EXPECT_TRUE(d.estCharge());
            EXPECT_EQ(d.LMvt->currentIndex(), 0);
        });
    EXPECT_GE(ecritures, 3);  // the line, its cells, the entry
    EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {ligne}), 0);
}

// At 6 - 6 = 0 the line is removed rather than kept at zero. All its cells go with it, so there is
// no question about which to free.
TEST_F(Fvadu31Test, LastBottlesTakeTheLineAndItsCells)
{
    const int32_t ligne = LigneHP();
    Sql("UPDATE Solde SET QtéCnt = 6 WHERE Sol_Id = ?", {ligne});
    Solde_Close();
    // Without cells at the start, the final count of zero would prove nothing.
    ASSERT_GT(N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {ligne}), 0);
    Fvadu31& d = Ouvre31();
    Choisit31("Pauillac", "Chateau Haut-Pradelles", "2016");
    d.LMvt->setCurrentIndex(0);
    Supprime();
    EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {ligne}), 0);
    EXPECT_EQ(N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {ligne}), 0);
}

}  // namespace

namespace {

TEST_F(Fvadu31Test, AFailureAtEitherWriteChangesNothing)
{
    const int32_t hp = LigneHP();
    // Both kinds of movement are tried, each failing once at the line's quantity and once at the
    // removal of the movement itself.
    const struct {
        const char *app, *vin, *mil;
        int mouvement;  // its index in the list
        const char* etape;
    } cas[] = {{"Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019", 1, "Solde"},
               {"Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019", 1, "Delete Sortie"},
               {"Pauillac", "Chateau Haut-Pradelles", "2016", 0, "Solde"},
               {"Pauillac", "Chateau Haut-Pradelles", "2016", 0, "Delete Entrée"}};
    // Eleven bottles: without the entry of six, the line keeps all its five cells.
    Sql("UPDATE Solde SET QtéCnt = 11 WHERE Sol_Id = ?", {hp});
    Solde_Close();
    Fvadu31& d = Ouvre31();
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.mil) + " " + c.etape);
        // One string holds the counts of entries, exits and cells and every line's quantity.
        // Listing the quantities rather than adding them up also catches two changes that cancel
        // out.
        const QString totaux = SqlValeur("SELECT (SELECT count(*) FROM Entree) || '/' || (SELECT count(*) FROM Sortie) "
                                         "|| '/' || (SELECT group_concat(QtéCnt) FROM Solde) || '/' || "
                                         "(SELECT count(*) FROM RDt)")
                                   .toString();
        Choisit31(c.app, c.vin, c.mil);
        d.LMvt->setCurrentIndex(c.mouvement);
        ASSERT_TRUE(d.Valider->isEnabled());
        mvt::gAvantEcriture = [&c](const QString& e) {
            if (e == QString::fromUtf8(c.etape))
                throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("locked"));
        };
        {
            ui::ModalScript s;
            Confirme(s);
            s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
            d.Supprimer_Mouvement();
            EXPECT_TRUE(s.done());
        }
        // Cleared before the next case, since the hook refers to this iteration's c.
        mvt::gAvantEcriture = nullptr;
        EXPECT_EQ(SqlValeur("SELECT (SELECT count(*) FROM Entree) || '/' || (SELECT count(*) FROM Sortie) || '/' || "
                            "(SELECT group_concat(QtéCnt) FROM Solde) || '/' || (SELECT count(*) FROM RDt)")
                      .toString(),
                  totaux);
        // The window keeps its choice.
        EXPECT_EQ(d.LMvt->currentIndex(), c.mouvement);
    }
}

TEST_F(Fvadu31Test, ExitsOnAnEmptyLineAndOnALineGone)
{
    const int32_t ligne = static_cast<int32_t>(
        N("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
          "WHERE s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND m.MilLib = '2019'"));
    // Undoing the exit adds to what is stored, even from nothing: 0 + 2 = 2.
    Sql("UPDATE Solde SET QtéCnt = 0 WHERE Sol_Id = ?", {ligne});
    Solde_Close();
    const long long cases = N("SELECT count(*) FROM RDt");
    Fvadu31& d = Ouvre31();
    // An exit of 2 on a line at 0: the line holds 2 again, no cell touched.
    Choisit31("Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019");
    d.LMvt->setCurrentIndex(1);
    Supprime();
    EXPECT_EQ(Solde(ligne), 2);
    EXPECT_EQ(N("SELECT count(*) FROM RDt"), cases);

    // The line gone meanwhile: the exit cannot be undone, nothing written.
    Choisit31("Bordeaux supérieur", "Chateau Moulin de Peyrac", "2019");
    // The exit of 2 went with the first deletion, so index 1 is now the exit of 3. It is chosen
    // while the line still exists; the row is deleted behind the window's back afterwards.
    d.LMvt->setCurrentIndex(1);
    Sql("DELETE FROM Solde WHERE Sol_Id = ?", {ligne});
    const long long sorties = N("SELECT count(*) FROM Sortie");
    {
        ui::ModalScript s;
        Confirme(s);
        s.message(ui::vbOK, Lire_Lang("Fvadu310542mes"));
        d.Supprimer_Mouvement();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Sortie"), sorties);
    // The line is not created again to take the bottles back.
    EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {ligne}), 0);
}

TEST_F(Fvadu31Test, OneColourOfAWineListsItsOwnMovements)
{
    // The same wine and vintage in white: a line with one entry and one exit of its own.
    const QString cle = QStringLiteral("Cli_Id, Pay_Id, Ter_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id");
    // The tail shared by the INSERT ... SELECT statements below: it finds the red line, whose key
    // columns are copied so that the new rows differ from it by colour.
    const QString rouge = QStringLiteral("FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                                         "s.Mil_Id WHERE s.Cli_Id = 1 AND c.CruLib = 'Moulin de Peyrac' AND "
                                         "m.MilLib = '2019' AND s.Cat_Id = (SELECT Cat_Id FROM Categ WHERE CatLib = 'Red')");
    const QString blanc = QStringLiteral("(SELECT Cat_Id FROM Categ WHERE CatLib = 'White')");
    Sql("INSERT INTO Solde (" + cle + ", Cat_Id, Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Apres, Avant, "
        "Empl, SolMaj) SELECT s.Cli_Id, s.Pay_Id, s.Ter_Id, s.App_Id, s.Cru_Id, s.Mil_Id, s.Cnt_Id, " + blanc +
        ", 0, 0, 4, 0, 0, 'EUR', 0, 0, 0, ' ', 'x' " + rouge);
    // The two tables share their columns except the last ones: Entree also takes a Fou_Id, and the
    // MvEMaj and MvSMaj columns differ by name. QByteArray compares the text of the table name,
    // where == on two char pointers would compare addresses.
    for (const char* table : {"Entree", "Sortie"})
        Sql(QStringLiteral("INSERT INTO %1 (").arg(QLatin1String(table)) + cle +
            ", Cat_Id, Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, " +
            (QByteArray(table) == "Entree" ? "Fou_Id, MvEMaj" : "MvSMaj") +
            ") SELECT s.Cli_Id, s.Pay_Id, s.Ter_Id, s.App_Id, s.Cru_Id, s.Mil_Id, s.Cnt_Id, " + blanc +
            ", 0, 0, 1, 0, 0, 'EUR', 0, 45000, '20230330', '202303', " +
            (QByteArray(table) == "Entree" ? "1, 'x' " : "'x' ") + rouge);
    Fvadu31& d = Ouvre31();
    Choisit(d.LPays, "France");
    Choisit(d.LTer, "Bordeaux");
    Choisit(d.LApp, QStringLiteral("Bordeaux supérieur"));
    d.LCru->setCurrentIndex(mvt::Cherche(d.LCru, QStringLiteral("Chateau Moulin de Peyrac"), true));
    EXPECT_EQ(d.LCat->count(), 2);
    Choisit(d.LCat, "Red");
    Choisit(d.LMil, "2019");
    // Four are the red's own; with the white's entry and exit mixed in there would be six.
    EXPECT_EQ(d.LMvt->count(), 4);
    // Another vintage chosen twice over lists each container once.
    for (int i = 0; i < 2; ++i) {
        Choisit(d.LMil, "2020");
        Choisit(d.LMil, "2019");
    }
    // A list filled again without being emptied first would show the same container several times.
    EXPECT_EQ(d.LCnt->count(), 1);
    // The vintage is chosen again after the colour, since the movements depend on both.
    Choisit(d.LCat, "White");
    Choisit(d.LMil, "2019");
    ASSERT_EQ(d.LMvt->count(), 2);
    EXPECT_TRUE(d.LMvt->itemText(0).endsWith(u'E'));
    EXPECT_TRUE(d.LMvt->itemText(1).endsWith(u'S'));
}

}  // namespace
