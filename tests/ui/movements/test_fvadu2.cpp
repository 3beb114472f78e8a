// The entry window on the sample cellar: load, preselection, cascade, input
// check, save, clearing, storage place and the dialogs it opens.
#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "ImprimanteEnPanne.h"
#include "Instructions.h"
#include "base/Nombres.h"
#include "EntreeTest.h"
#include "base/EtatRapport.h"
#include "base/Messages.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/Categ.h"
#include "db/access/App.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Cont.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/Fin.h"
#include "platform/vb/Vb.h"
#include "ui/movements/Dialogues.h"

using entree::EntreeTest;

namespace {

// Works out the day at the moment of the call, in the day-first form that the Achat box is
// expected to show, so the tests that compare against it hold on whatever day they run.
QString Aujourdhui()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Opens the window with no stock line chosen. The country list is filled but nothing is selected
// in it, so the wine list under it is still empty and the buttons that need a wine stay disabled.
// The second half opens it for another owner and looks at the preset currency alone.
TEST_F(Fvadu2Test, BlankLoadAndFirstGeometry)
{
    Fvadu2& f = Ouvre();
    // The list sizes are checked as lower bounds, so the sample data can gain countries or
    // containers without breaking the test.
    EXPECT_GT(f.LPays->count(), 5);
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_EQ(f.LCru->count(), 0);
    EXPECT_GT(f.LCnt->count(), 3);
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(f.Achat->text(), Aujourdhui());
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_FALSE(f.Notes->isEnabled());
    EXPECT_FALSE(f.Empl->isEnabled());
    EXPECT_FALSE(f.LC->isEnabled());
    EXPECT_TRUE(f.btnCns->isHidden());
    // Opening puts the window's own code "2" at level 1 of the navigation stack, and closing takes
    // it off again. A level left behind would show up in the count of 0 after close().
    EXPECT_EQ(gNivPile, 1);
    EXPECT_EQ(gPile[1], QStringLiteral("2"));
    f.close();
    EXPECT_EQ(gNivPile, 0);
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("Fvadu2W"), QString()), QStringLiteral("11670"));
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("Fvadu2H"), QString()), QStringLiteral("7920"));

    // Robert keeps his accounts in pounds.
    gClient.Cli_Id = 2;
    // The lookups work on the id already set in the record they are given, and the order matters:
    // the client has to be read first, because its Monnaie is the key of the currency read next.
    // Both must be done before Ouvre(), which presets LDev.
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    Fvadu2& g = Ouvre();
    EXPECT_EQ(g.LDev->currentText(), QStringLiteral("GBP"));
}

// The notice under the title, and the labels, take the colon as each language writes it.
TEST_F(Fvadu2Test, ColonsAsEachLanguageWritesThem)
{
    // The year is worked out rather than written down, because the notice starts with the current
    // one. In 2030 the French text would end in "2030 : chaque bouteille compte." and the Spanish
    // one in "2030: cada botella cuenta.", without the space.
    const QString annee = QString::number(QDate::currentDate().year());
    const struct {
        const char* langue;
        QString notice;
        QString pays;
    } cas[] = {{"French", annee + QStringLiteral(" : chaque bouteille compte."), QStringLiteral("Pays :")},
               {"Spanish", annee + QStringLiteral(": cada botella cuenta."), QStringLiteral("País:")},
               {"English", annee + QStringLiteral(" season: every bottle counts."), QStringLiteral("Country:")}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.langue);
        // The language name and the path of its text file are two separate globals. Both have to
        // change before the window is opened, and a new window is opened for each language so that
        // its labels are filled from the new file.
        gLangue = QString::fromLatin1(c.langue);
        gFicLang = folder->file(gLangue + QStringLiteral(".lang"));
        Fvadu2& f = Ouvre();
        // Compared by its end, so that the label may carry other text in front of the year.
        EXPECT_TRUE(f.Etiquette10->text().endsWith(c.notice)) << f.Etiquette10->text().toStdString();
        EXPECT_EQ(f.Label8->text(), c.pays);
    }
}

// Opens the window on an existing stock line by passing its id to Ouvre(). The whole cascade, from
// country to vintage, must then be filled from that line, together with its supplier, class,
// price, drinking window and balance, and the cursor must wait in the quantity box.
TEST_F(Fvadu2Test, PreselectedStockLine)
{
    // Sets the scene as if window "5" were already open at level 1 with its list inactive. The
    // checks after close() then show that this window removes its own level and no more.
    gNivPile = 1;
    gPile[1] = QStringLiteral("5");
    gLVActif = false;
    Fvadu2& f = Ouvre(LigneHP());
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(f.LApp->currentText(), QStringLiteral("Pauillac"));
    EXPECT_EQ(f.LTit->currentText(), QStringLiteral("Chateau"));
    EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
    EXPECT_EQ(f.LCou->currentText(), QStringLiteral("Red"));
    EXPECT_EQ(f.LCnt->currentText(), QStringLiteral("Bottle"));
    EXPECT_EQ(f.LMil->currentText(), QStringLiteral("2016"));
    EXPECT_EQ(f.LFou->currentText(), QStringLiteral("Les Caves du Port"));
    EXPECT_EQ(f.LCla->currentText(), QStringLiteral("Grand cru classé"));
    EXPECT_EQ(f.Solde->text(), QStringLiteral("5"));
    EXPECT_FALSE(f.btnCns->isHidden());
    EXPECT_EQ(f.PUA->text(), QStringLiteral("62.00"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.Avant->text(), QStringLiteral("12/2040"));
    EXPECT_EQ(f.Garde->text(), QStringLiteral("2030"));
    f.activateWindow();
    QApplication::processEvents();
    // With no active window, Qt reports no focus widget at all. The focus is therefore checked
    // where there is one, and the rest of the test does not depend on the platform giving the
    // window activation.
    if (QApplication::focusWidget()) {
        EXPECT_EQ(QApplication::focusWidget(), f.Qté);
    }
    f.close();
    // Closing must leave no selected line behind, or the next opening could start on it. gLVActif
    // was set to false above, so finding it true proves that the close switched it back.
    EXPECT_EQ(gSolIdSel, 0);
    EXPECT_TRUE(gLVActif);
    EXPECT_EQ(gNivPile, 1);
}

// Follows the cascade in both directions: choosing a wine down to its vintage fills in the line's
// data, and changing the country at the top empties what depended on it. The purchase date and the
// currency belong to the purchase rather than the wine, so they survive.
TEST_F(Fvadu2Test, CascadeResetsAndShowsTheLine)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    EXPECT_EQ(f.Solde->text(), QStringLiteral("5"));
    EXPECT_EQ(f.Apres->text(), QStringLiteral("01/2026"));
    EXPECT_EQ(f.Apo1->text(), QStringLiteral("2030"));
    EXPECT_EQ(f.Apo2->text(), QStringLiteral("2036"));
    EXPECT_EQ(f.Comment->text(), QStringLiteral("Fifth growth, cabernet led"));
    // setText() moves no focus, so the handler that recomputes the balance is called by hand. The
    // stock of 5 and the 6 typed give 11.
    f.Qté->setText(QStringLiteral("6"));
    f.Qté_LostFocus();
    EXPECT_EQ(f.Solde->text(), QStringLiteral("11"));
    EXPECT_TRUE(f.Notes->isEnabled());
    // Balance: stock plus the typed quantity; what is no whole number of bottles adds nothing.
    for (const auto& [q, s] : {std::pair{"3", "8"}, {"1 000", "1005"}, {"2.5", "5"}, {"4,5", "5"}, {"", "5"},
                               {"2147483647", "5"}, {"1e400", "5"}}) {
        // The typed amount is added to the stock of 5 afresh for each case and not to the previous
        // balance: "3" gives 8, then "1 000" gives 1005 and not 1008. 2147483647 is the largest
        // 32-bit integer, so adding 5 to it would overflow, and 1e400 is beyond a double; both
        // leave 5.
        f.Qté->setText(QString::fromLatin1(q));
        f.Qté_LostFocus();
        EXPECT_EQ(f.Solde->text(), QString::fromLatin1(s)) << q;
    }
    // Kept before the country changes, so that the date can be compared with what the box really
    // held.
    const QString achat = f.Achat->text();
    // Changing the country refills the regions for Italy but leaves the appellations and wines
    // empty, since no region is chosen yet. Lists that do not depend on the country lose their
    // selection too, because they described the former wine.
    Choisit(f.LPays, "Italy");
    EXPECT_EQ(f.LApp->count(), 0);
    EXPECT_EQ(f.LCru->count(), 0);
    EXPECT_GT(f.LTer->count(), 0);
    for (QComboBox* l : {f.LTer, f.LApp, f.LCru, f.LCou, f.LCnt, f.LMil, f.LCla, f.LFou})
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
    for (QLineEdit* t : {f.Comment, f.AdrFouTxt, f.Qté, f.PUA, f.Apres, f.Avant, f.Garde, f.Apo1})
        EXPECT_TRUE(t->text().isEmpty()) << t->objectName().toStdString();
    EXPECT_TRUE(f.Solde->text().isEmpty());
    EXPECT_TRUE(f.btnCns->isHidden());
    // The list type is spelled out because the members are pointers to different widget classes,
    // from which a plain braced list could not deduce one common type.
    for (QWidget* c : std::initializer_list<QWidget*>{f.Notes, f.Etiq, f.Empl, f.LC, f.Apres, f.Avant, f.Garde})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(f.Achat->text(), achat);
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    // The chosen region is also held in a global id. It has to go back to 0 with the list, or
    // later steps would still work with Bordeaux under Italy.
    EXPECT_EQ(gTerId, 0);
}

// Drives Controle_Saisie directly, without saving. It reports through a message and through
// gSaisieInvalide, 1 for refused and 0 for accepted, and it works on a set of controls, which lets
// the same check serve entries and exits.
TEST_F(Fvadu2Test, InputCheckStopsAtTheFirstGap)
{
    Fvadu2& f = Ouvre();
    {
        // The script has to exist before the call, because the message opens inside it and waits
        // for an answer. Its own block ends it there, so the next step starts with a new one.
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu11483mes"));
        Controle_Saisie(f.Controles(), true);
        EXPECT_EQ(gSaisieInvalide, 1);
    }
    ChoisitHautPradelles();
    // Two gaps are opened at once but one message is scripted, made of a general text and the
    // label of the field. That is how the test tells that the check stops at the first gap instead
    // of going through them all.
    f.LTit->setCurrentIndex(-1);
    f.LFou->setCurrentIndex(-1);
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10384mes") + "  " + Lire_Lang("MVadu10062lab"));
        Controle_Saisie(f.Controles(), true);
    }
    Choisit(f.LTit, "Chateau");
    Choisit(f.LFou, "Les Caves du Port");
    // Covers the ways a quantity can be wrong: missing, zero, negative, fractional with either
    // decimal mark, followed by text, too large for a double, or simply too many at 100000. They
    // share one message, which states the accepted form.
    for (const char* q : {"", "0", "-2", "0.4", "1,5", "1.5", "3 bottles", "1e400", "12abc", "100000"}) {
        f.Qté->setText(QString::fromLatin1(q));
        ui::ModalScript s;
        s.message(ui::vbOK, MessageBorne(QStringLiteral("MVadu10388mes"), kFormeQuantite));
        Controle_Saisie(f.Controles(), true);
        EXPECT_EQ(gSaisieInvalide, 1) << q;
    }
    // Spaces around the number are accepted, so " 3 " counts as 3. strFormTrt is set just before
    // to show that a check that passes leaves it as it was.
    f.Qté->setText(QStringLiteral(" 3 "));
    strFormTrt = QStringLiteral("Fvadu2");
    Controle_Saisie(f.Controles(), true);
    EXPECT_EQ(gSaisieInvalide, 0);
    EXPECT_EQ(strFormTrt, QStringLiteral("Fvadu2"));

    // The exit window's branch, on a stand-in carrying the same controls: stock 5, quantity 6.
    ControlesMouvement sortie = f.Controles();
    // With entree false the check compares the quantity with the stock instead of merely reading
    // it. The set is a copy, so the window's own controls stay set up for an entry.
    sortie.entree = false;
    // Local widgets take the place of the window's balance and notes, so what the check writes can
    // be read here without touching the window. Notes starts disabled, so finding it enabled at
    // the end shows that the accepted check did it.
    QLabel solde;
    QPushButton notes;
    sortie.Solde = &solde;
    sortie.Notes = &notes;
    notes.setEnabled(false);
    // The exit branch takes its stock from this global record. 6 is more than 5 and is refused,
    // with the balance put back to the stock; 5 empties the line exactly and is allowed.
    gSolde.QtéCnt = 5;
    f.Qté->setText(QStringLiteral("6"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("MVadu10390mes"));
        Controle_Saisie(sortie, true);
    }
    EXPECT_EQ(gSaisieInvalide, 1);
    EXPECT_EQ(solde.text(), QStringLiteral(" 5"));
    EXPECT_EQ(gTypeCourant, 99);
    f.Qté->setText(QStringLiteral("5"));
    Controle_Saisie(sortie, true);
    EXPECT_EQ(gSaisieInvalide, 0);
    EXPECT_TRUE(notes.isEnabled());
}

// One complete save onto a line that already exists. It checks that the purchase adds one entry
// and updates the line in place, how the typed texts are turned into stored values, and what the
// window keeps for the next purchase.
TEST_F(Fvadu2Test, SaveAddsToTheLineAndClears)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    // The id of the line and the number of entries are read before saving, so the checks compare
    // against the state of the sample data instead of fixed numbers.
    const int32_t ligne = LigneHP();
    const long long entrees = N("SELECT count(*) FROM Entree");
    f.Qté->setText(QStringLiteral("6"));
    // The comma is a decimal mark here, so 12.5 is stored. The purchase is in euros and needs no
    // conversion, which is why PrixUn and PrixUE hold the same amount.
    f.PUA->setText(QStringLiteral("12,5"));
    f.Empl->setEnabled(true);
    f.Empl->setEditText(QStringLiteral("Cellar, left"));
    f.Apres->setText(QStringLiteral("05/2025"));
    // The year boxes cut what they receive to four characters while the user types, and " 2035 "
    // has six. The flag marks the text as filled in by the program, so the spaces reach the save,
    // which has to drop them itself.
    f.RemplissageEnCours = true;
    f.Garde->setText(QStringLiteral(" 2035 "));
    f.RemplissageEnCours = false;
    // The two peak years share one decimal column, the first before the point and the second
    // behind it. With the second box empty the first year stands for both, so 2031 alone is stored
    // as 2031.2031.
    f.Apo1->setText(QStringLiteral("2031"));
    f.Apo2->clear();
    ASSERT_TRUE(f.Enre->isEnabled());
    f.Enregistrer_Entree();
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 11);
    EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 12.5);
    EXPECT_EQ(SqlValeur("SELECT PrixUE FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 12.5);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()),
              QStringLiteral("Cellar, left"));
    // Month and year are stored as one number with the year in front: 05/2025 becomes 202505. In
    // this form the values sort in calendar order.
    EXPECT_EQ(N("SELECT Apres FROM Solde WHERE Sol_Id = ?", {ligne}), 202505);
    EXPECT_EQ(N("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}), 2035);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT MntOri FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), 2031.2031);
    // The wine and vintage had their class before this save, so the count must still be 1. A
    // second row would mean that the save inserted a link instead of reusing the existing one.
    EXPECT_EQ(N("SELECT count(*) FROM ClaVin v JOIN Cru c ON c.Cru_Id = v.Cru_Id JOIN Mill m ON m.Mil_Id = "
                "v.Mil_Id WHERE c.CruLib = 'Haut-Pradelles' AND m.MilLib = '2016'"),
              1);
    // The newest entry is the one with the highest MvE_Id. The date goes in as year, month and day
    // without separators, and the text is trimmed before it is compared.
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Dat1 FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toString()),
              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(gRafMenuCar, QStringLiteral("1"));
    // Cleared for the next purchase: country, region, appellation, date and currency stay.
    EXPECT_EQ(f.LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f.LTer->currentText(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(f.LApp->currentText(), QStringLiteral("Pauillac"));
    EXPECT_EQ(f.Achat->text(), Aujourdhui());
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));
    for (QComboBox* l : {f.LCru, f.LCou, f.LCnt, f.LMil, f.LCla, f.LFou})
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
    EXPECT_TRUE(f.Qté->text().isEmpty());
    EXPECT_EQ(f.Apres->text(), QStringLiteral("__/____"));
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_TRUE(gRafraichirEtat);
    // The work file holds the cells chosen for the bottles. It must be empty after a save, or the
    // next purchase would start with the places of this one.
    EXPECT_TRUE(f.FichierTravail().Lit().empty());
}

TEST_F(Fvadu2Test, AnEntryNamingNoPlaceKeepsTheLinesOwn)
{
    // Haut-Pradelles: its place "Main rack", its bottles in A2-A6.
    const int32_t ligne = LigneHP();
    // Both rounds work on the same line, so the stock carries over: 5 and 1 give 6 without racks,
    // then 6 and 1 give 7 with them.
    for (const bool plan : {false, true}) {
        gPlan = plan;
        Fvadu2& f = Ouvre();
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("1"));
        f.PUA->setText(QStringLiteral("62"));
        // The window does not show the line's own place, so an empty box here means "nothing said"
        // and not "no place". Without this check the test could pass by writing "Main rack" back
        // from the box.
        ASSERT_TRUE(vb::Trim(f.Empl->currentText()).isEmpty());
        {
            // Racks in use: the bottle is left unplaced.
            ui::ModalScript s;
            if (plan)
                s.message(ui::vbNo, Lire_Lang("Fvadu21318mes"));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), plan ? 7 : 6);
        EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()),
                  QStringLiteral("Main rack"));
    }
}

// Bottles left unplaced are a question only to an owner with a rack to place
// them in: Robert has none (Claire's rack is no rack of his), his purchase is
// stored without a word.
TEST_F(Fvadu2Test, OnlyAnOwnerWithARackIsAskedToPlaceTheBottles)
{
    // Racks are switched on for both owners, so whether the question comes depends on the owner
    // alone.
    gPlan = true;
    const struct {
        int32_t proprio;
        bool demande;
    } cas[] = {{1, true}, {2, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.proprio);
        // Changing owner takes several steps: the id in both globals, the client's record, then
        // the currency that record names. The window is opened afterwards, so its list of places
        // is built for the new owner: one rack for owner 1, none for owner 2.
        gClient.Cli_Id = gCliId = c.proprio;
        Client_FindById(gClient);
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
        Fvadu2& f = Ouvre();
        EXPECT_EQ(f.Empl->count(), c.demande ? 1 : 0);
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("2"));
        f.PUA->setText(QStringLiteral("40"));
        const long long avant = N("SELECT count(*) FROM Entree WHERE Cli_Id = ?", {c.proprio});
        {
            ui::ModalScript s;
            if (c.demande)
                s.message(ui::vbNo, Lire_Lang("Fvadu21318mes"));
            f.Enregistrer_Entree();
            // done() tells that the scripted question was really asked. Without it, a save that
            // went through silently for owner 1 would still satisfy the count below.
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(N("SELECT count(*) FROM Entree WHERE Cli_Id = ?", {c.proprio}), avant + 1);
    }
}

// Racks in use, a place typed that is no rack: kept as the line's place when
// the user does not make it a rack, and not asked about again.
TEST_F(Fvadu2Test, APlaceThatIsNoRackIsKeptWhenNotMadeOne)
{
    gPlan = true;
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    const int32_t ligne = LigneHP();
    f.Qté->setText(QStringLiteral("1"));
    f.PUA->setText(QStringLiteral("62"));
    f.Empl->setEnabled(true);
    f.Empl->setEditText(QStringLiteral("Fridge"));
    {
        ui::ModalScript s;
        s.message(ui::vbNo, QStringLiteral("Fridge"));
        // Leaving the box is simulated by calling its handler. The name is no known rack, so the
        // window asks about it, and the answer No keeps the text as a plain place.
        f.Empl_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.Empl->currentText(), QStringLiteral("Fridge"));
    // Leaves the same box again with no script in place: the name has been answered once and must
    // not open a second question.
    f.Empl_LostFocus();
    EXPECT_EQ(f.Empl->currentText(), QStringLiteral("Fridge"));
    {
        ui::ModalScript s;
        // Naming a place does not put the bottle in a cell, so with racks in use the question
        // about unplaced bottles still comes at the save. Answering No stores the purchase with
        // "Fridge" as the line's place.
        s.message(ui::vbNo, Lire_Lang("Fvadu21318mes"));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {ligne}).toString()),
              QStringLiteral("Fridge"));
}

// Goes through Enregistrer_Entree itself, so it shows that the checks run before anything is
// written. Each case puts one wrong value into an input that is otherwise complete and names the
// message it must bring.
TEST_F(Fvadu2Test, RefusedInputWritesNothing)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    const long long entrees = N("SELECT count(*) FROM Entree");
    // Tomorrow is worked out from the clock, because a purchase date is refused as soon as it lies
    // one day ahead.
    const QString demain = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    // The dates fail in different ways: in the future, a day the month does not have, a month 13,
    // a mask half filled. Among the prices, "12,345" could be read as 12.345 or as 12345 and is
    // refused rather than guessed, while "1.234.56,7" has badly placed marks.
    const struct {
        QLineEdit* boite;
        QString texte;
        QString cle;
    } cas[] = {{f.Achat, demain, "Fvadu20270mes"},    {f.Achat, "31/04/2014", "Fvadu20270mes"},
               {f.Apres, "13/2025", "Fvadu20352mes"}, {f.Avant, "05/20__", "Fvadu20352mes"},
               {f.Garde, "98", "Fvadu22186mes"},      {f.Apo1, "abcd", "Fvadu22188mes"},
               {f.Apo2, "201", "Fvadu22190mes"},      {f.PUA, "-3", "Fvadu21996mes"},
               {f.PUA, "abc", "Fvadu21996mes"},       {f.PUA, "1e300", "Fvadu21996mes"},
               {f.PUA, "1000000", "Fvadu21996mes"},   {f.Qté, "100000", "MVadu10388mes"},
               {f.Qté, "1,5", "MVadu10388mes"},       {f.Qté, "1.5", "MVadu10388mes"},
               {f.Qté, "1e400", "MVadu10388mes"},     {f.Qté, "2 bottles", "MVadu10388mes"},
               {f.PUA, "1e400", "Fvadu21996mes"},     {f.PUA, "12abc", "Fvadu21996mes"},
               {f.PUA, "1.234.56,7", "Fvadu21996mes"}, {f.PUA, "12,345", "Fvadu21996mes"},
               {f.PUA, "34,00 €", "Fvadu21996mes"}};
    f.Qté->setText(QStringLiteral("2"));
    for (const auto& c : cas) {
        const QString avant = c.boite->text();
        c.boite->setText(c.texte);
        {
            ui::ModalScript s;
            s.message(ui::vbOK, MessageBorne(c.cle, c.boite == f.Qté ? kFormeQuantite : kFormePrix));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done()) << c.texte.toStdString();
        }
        // The former value is put back so that the next case meets its own error and not this one.
        // A box showing its bare mask goes back as empty text.
        c.boite->setText(avant == QLatin1String("__/____") ? QString() : avant);
    }
    // A drinking window or a peak that cannot be: refused, naming both ends.
    const struct {
        QLineEdit *a, *b;
        const char *ta, *tb, *cle;
    } fenetres[] = {{f.Apres, f.Avant, "01/2045", "12/2040", "MVadu12002mes"},
                    {f.Apo1, f.Apo2, "2040", "2036", "MVadu12004mes"}};
    for (const auto& c : fenetres) {
        // Both values are valid by themselves; it is their order that is wrong: January 2045 comes
        // after December 2040, and 2040 after 2036. The boxes are cleared after each pair, or the
        // first would go on blocking the save of the second.
        c.a->setText(QString::fromLatin1(c.ta));
        c.b->setText(QString::fromLatin1(c.tb));
        {
            ui::ModalScript s;
            s.message(ui::vbOK, Lire_Lang(c.cle, {{"|1", c.ta}, {"|2", c.tb}}));
            f.Enregistrer_Entree();
            EXPECT_TRUE(s.done()) << c.ta;
        }
        c.a->clear();
        c.b->clear();
    }
    // Counted once after the whole series of refusals, so a single entry slipping through any of
    // them would show.
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
}

// What the user typed is what is stored: a thousands mark counts, a gift
// records its own price and leaves the bottles already there at theirs.
TEST_F(Fvadu2Test, PricesAsTypedAndGiftsKeepTheLinePrice)
{
    // The cases run in sequence on one line and build on each other. An empty price and "0" both
    // count as a gift, and the last row expects 45.9 because that is the price the row before it
    // left on the line.
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const double prixLigne = SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble();
    // The line needs a price above 0 to begin with; otherwise a gift that wrongly overwrote it
    // with 0 would look the same as one that left it alone.
    ASSERT_GT(prixLigne, 0);
    const struct {
        const char *qte, *pua;
        double entree, ligne;
    } cas[] = {{"2", "", 0, prixLigne},
               {"1", "0", 0, prixLigne},
               {"1 000", "1.234,56", 1234.56, 1234.56},
               {"1", "1,234.5", 1234.5, 1234.5},
               {"3", "  45,9 ", 45.9, 45.9},
               {"1", "", 0, 45.9}};
    long long quantite = N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne});
    for (const auto& c : cas) {
        ChoisitHautPradelles();
        f.Qté->setText(QString::fromUtf8(c.qte));
        f.PUA->setText(QString::fromUtf8(c.pua));
        f.Enregistrer_Entree();
        // Keeps a running total with the same reading of the quantity that the program offers, so
        // "1 000" counts as 1000. From 5 bottles the line goes to 7, 8, 1008, 1009, 1012 and 1013.
        quantite += mvt::QuantiteSaisie(QString::fromUtf8(c.qte));
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), c.entree)
            << c.pua;
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), c.ligne)
            << c.pua;
        EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), quantite) << c.qte;
    }
}

// A number box entered by Tab or a click has its whole content selected, so
// typing replaces it; whatever the move wrote into it first.
TEST_F(Fvadu2Test, NumberBoxesSelectTheirContentWhenEntered)
{
    Fvadu2& f = Ouvre();
    f.activateWindow();
    ChoisitHautPradelles();
    f.PUA->setText(QStringLiteral("0.00"));
    for (const Qt::FocusReason r : {Qt::TabFocusReason, Qt::MouseFocusReason, Qt::OtherFocusReason}) {
        // The focus is first moved away to the quantity, so that PUA is really entered in each
        // round, for each of the three reasons.
        f.Qté->setFocus(r);
        QApplication::processEvents();
        f.PUA->setFocus(r);
        // Moves the cursor and drops the selection right after the entry, as a mouse click does
        // when it places the cursor. The box must still end up selected once the pending events
        // have run, so selecting during the focus event alone would not be enough.
        f.PUA->setCursorPosition(1);
        f.PUA->deselect();
        QApplication::processEvents();
        EXPECT_FALSE(f.PUA->text().isEmpty());
        EXPECT_EQ(f.PUA->selectedText(), f.PUA->text()) << r;
        // Real key events are sent instead of calling setText(), because a key replaces the
        // selected text. If "0.00" were not selected, the digits would be inserted into it and the
        // result would not be "25".
        for (const QChar c : QStringLiteral("25")) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.PUA, &e);
        }
        EXPECT_EQ(f.PUA->text(), QStringLiteral("25")) << r;
        f.PUA->setText(QStringLiteral("0.00"));
    }
}

// A price typed in another currency is converted to the owner's own before it is stored. The rate
// says how much of the currency one euro buys, so 10 USD at 1.25 become 10 / 1.25 = 8 EUR.
TEST_F(Fvadu2Test, ForeignCurrencyConvertedBeforeTheTransaction)
{
    Sql("UPDATE Devise SET Taux = 1.25 WHERE DevCod = 'USD'");
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    f.PUA->setText(QStringLiteral("10"));
    Choisit(f.LDev, "USD");
    {
        ui::ModalScript s;
        // The callback runs while the message is still open, and the text has to name both
        // currencies. Setting DevMaj to itself changes no value, but it is still a write and needs
        // the lock.
        s.message(ui::vbOK, QStringLiteral("USD"), [this](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(QStringLiteral("EUR")));
            // No write lock held while the message waits.
            Sql("UPDATE Devise SET DevMaj = DevMaj");
        });
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(SqlValeur("SELECT PrixUn FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 8);
    EXPECT_EQ(SqlValeur("SELECT PrixUE FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toDouble(), 8);
    EXPECT_EQ(vb::Trim(SqlValeur("SELECT DevOri FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toString()),
              QStringLiteral("EUR"));
    EXPECT_EQ(f.LDev->currentText(), QStringLiteral("EUR"));

    // A rate of 0: refused with nothing written.
    Sql("UPDATE Devise SET Taux = 0 WHERE DevCod = 'USD'");
    // Closes the currency table so that the new rate is read again. A rate of 0 would mean
    // dividing by zero, so the save is refused before an entry is written.
    Devise_Close();
    const long long entrees = N("SELECT count(*) FROM Entree");
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    Choisit(f.LDev, "USD");
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu21994mes"));
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
}

// Another program took the numbering of entries to the engine's end while
// the window was open: the save is told for what it is, and nothing is stored.
TEST_F(Fvadu2Test, AnEntryLeftWithoutANumberIsToldSoAndNothingIsStored)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const long long entrees = N("SELECT count(*) FROM Entree");
    const long long stock = N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne});
    // SQLite keeps the last number given to an AUTOINCREMENT table in sqlite_sequence. With the
    // largest 64-bit value there, the next insert into Entree finds no number left, and the engine
    // itself reports this as a full database or disk.
    Sql("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'Entree'");
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        // The error record is read while the error window is open. The text must speak of the
        // numbering and avoid the engine's word "full", which would send the user looking for disk
        // space.
        s.window(QStringLiteral("Fvadu20"), [](QWidget* e) {
            EXPECT_TRUE(gErreur.Description.contains(
                "no number is left for a new row of Entree (its rows are numbered up to 9223372036854775807"))
                << gErreur.Description.toStdString();
            EXPECT_FALSE(gErreur.Description.contains("full")) << gErreur.Description.toStdString();
            e->close();
        });
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), stock);
    // The purchase was not stored, so the typed quantity must still be there.
    EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
}

// A write that finds the database locked gets one more try. One failure goes unnoticed, two in a
// row are reported, and a refused permission has a message of its own.
TEST_F(Fvadu2Test, BusyWritesAreTriedOnce)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const long long entrees = N("SELECT count(*) FROM Entree");
    int pannes = 1;
    // The hook is called with the name of a step before its write. The counter goes down only when
    // that step comes up, because && stops at a name that does not match: with 1 the first attempt
    // throws and the second passes.
    mvt::gAvantEcriture = [&](const QString& etape) {
        if (etape == QStringLiteral("Update Solde") && pannes-- > 0)
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked"));
    };
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    f.Enregistrer_Entree();
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    // 5 and 2 give 7. A 9 here would mean that the first attempt had not been undone before the
    // second.
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 7);

    // Twice: reported, nothing stored, the input kept for another try.
    pannes = 2;
    // The successful save cleared the window, so the wine has to be chosen again before the next
    // try.
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 7);
    EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
    EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));

    // Permission denied: told, rolled back, the window goes on.
    mvt::gAvantEcriture = [](const QString& etape) {
        if (etape == QStringLiteral("Save Entrée"))
            throw vb::Error(vb::ErrDbPermission, QStringLiteral("denied"));
    };
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu21102mes"));
        // The error must be dealt with inside the save. If it got out of the handler, it would
        // pass through Qt's event loop in the running program.
        EXPECT_NO_THROW(f.Enregistrer_Entree());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + 1);
    EXPECT_TRUE(f.estCharge());
}

}  // namespace

namespace {

using testsupport::ImprimanteEnPanne;

TEST_F(Fvadu2Test, BlankLoadPutsTheFocusInTheCountry)
{
    Fvadu2& f = Ouvre();
    f.activateWindow();
    QApplication::processEvents();
    // Without an active window the focus checks below would say nothing, so the test stops here
    // instead of giving misleading failures.
    ASSERT_TRUE(f.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), f.LPays);
    // A year field full at 4 digits moves on; a longer paste beeps, is cut and stays.
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    // A disabled widget cannot take the focus. The last year box hands it on to the save button,
    // so this button has to be enabled before the cases run.
    ASSERT_TRUE(f.Enre->isEnabled());
    // The columns are the box, the text put in it, the widget that must then hold the focus and
    // the text that remains. "2031" is complete and moves on, "20" waits for more, and "203599" is
    // cut to "2035" with the focus left where it is.
    const struct {
        QLineEdit* boite;
        const char* texte;
        QWidget* focus;
        const char* reste;
    } cas[] = {{f.Garde, "2031", f.Apo1, "2031"},
               {f.Apo1, "2032", f.Apo2, "2032"},
               {f.Apo2, "2033", f.Enre, "2033"},
               {f.Apo1, "203599", f.Apo1, "2035"},
               {f.Garde, "20", f.Garde, "20"}};
    for (const auto& c : cas) {
        c.boite->setFocus();
        // The beep counter runs for the whole program, so the test looks at the difference across
        // one step.
        const int bips = ui::beepCount();
        c.boite->setText(QString::fromLatin1(c.texte));
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.texte;
        EXPECT_EQ(c.boite->text(), QString::fromLatin1(c.reste)) << c.texte;
        EXPECT_EQ(ui::beepCount() - bips, qstrlen(c.texte) > 4 ? 1 : 0) << c.texte;
    }
}

// Saves the same line once per row and reads back the stored forms. Since the rows share a line,
// the third one also proves that empty boxes write 0 over the 202505 and 203012 that the second
// one left.
TEST_F(Fvadu2Test, DatesAndYearsReachTheLine)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    // "E" reads dates day first and "U" month first, so 12/25/2014 is valid in the third row. The
    // leap days and the year 1800 test the edges of the calendar. For the peak, 2015 and 2020 give
    // 2015.2020, and a year in either box alone counts for both ends.
    const struct {
        const char *fmt, *achat, *apres, *avant, *garde, *apo1, *apo2;
        const char* dat1;
        int32_t Apres, Avant, QtéCnd;
        double MntOri;
    } cas[] = {
        {"E", "29/02/2016", "__/____", "__/____", "", "", "", "20160229", 0, 0, 0, 0},
        {"E", "01/01/1800", "05/2025", "12/2030", " 2020 ", "2015", "", "18000101", 202505, 203012, 2020, 2015.2015},
        {"U", "12/25/2014", "", "", "", "2015", "2020", "20141225", 0, 0, 0, 2015.202},
        {"E", "29/02/2000", "", "", "", "", "2020", "20000229", 0, 0, 0, 2020.202},
    };
    for (const auto& c : cas) {
        gFmtDate = QString::fromLatin1(c.fmt);
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("1"));
        // Keeps the year boxes from cutting " 2020 " to four characters and from moving the focus
        // while the row is filled in. It is switched off before the save, which then runs as it
        // would for a user.
        f.RemplissageEnCours = true;
        const std::pair<QLineEdit*, const char*> champs[] = {{f.Achat, c.achat}, {f.Apres, c.apres}, {f.Avant, c.avant},
                                                             {f.Garde, c.garde}, {f.Apo1, c.apo1},   {f.Apo2, c.apo2}};
        for (const auto& [b, t] : champs)
            b->setText(QString::fromLatin1(t));
        f.RemplissageEnCours = false;
        f.Enregistrer_Entree();
        EXPECT_EQ(vb::Trim(SqlValeur("SELECT Dat1 FROM Entree ORDER BY MvE_Id DESC LIMIT 1").toString()),
                  QString::fromLatin1(c.dat1));
        EXPECT_EQ(N("SELECT Apres FROM Solde WHERE Sol_Id = ?", {ligne}), c.Apres) << c.achat;
        EXPECT_EQ(N("SELECT Avant FROM Solde WHERE Sol_Id = ?", {ligne}), c.Avant) << c.achat;
        EXPECT_EQ(N("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?", {ligne}), c.QtéCnd) << c.achat;
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT MntOri FROM Solde WHERE Sol_Id = ?", {ligne}).toDouble(), c.MntOri)
            << c.achat;
    }
}

// Each write of the save failing once is tried again and stored once; failing
// twice stores nothing at all. Two bottles placed through the real picker.
TEST_F(Fvadu2Test, AWriteFailingOnceOrTwice)
{
    gPlan = true;
    // "Save Solde" and "Save ClaVin" use a different vintage for each round, because the first
    // round succeeds and leaves its row behind. For "Update ClaVin" the class differs in each
    // round for the same reason: choosing the stored one again would change nothing.
    const struct {
        const char* etape;
        const char* millesimes[2];  // by the number of failures; not 2016: no line nor classification yet
        bool commentaire;           // a changed comment updates the wine
        const char* classement[2] = {"Grand cru classé", "Grand cru classé"};  // another updates the link
    } cas[] = {{"Update Cru", {"2016", "2016"}, true},
               {"Save Entrée", {"2016", "2016"}, false},
               {"Update Solde", {"2016", "2016"}, false},
               {"Update ClaVin", {"2016", "2016"}, false, {"Grand cru", "Premier cru"}},
               {"Save RDt", {"2016", "2016"}, false},
               {"Save Solde", {"2019", "2018"}, false},
               {"Save ClaVin", {"2017", "2015"}, false}};
    // A pointer and not a reference, because the window is opened anew after a double failure and
    // the loop must go on with the new one.
    Fvadu2* f = &Ouvre();
    for (int pannes : {1, 2})
        for (const auto& c : cas) {
            SCOPED_TRACE(std::string(c.etape) + " failing " + std::to_string(pannes));
            const QString mil = QString::fromLatin1(c.millesimes[pannes - 1]);
            auto compte = [&](const char* sql) { return N(QString::fromUtf8(sql), {mil}); };
            // The sum is taken through coalesce because a vintage without a line has no rows to
            // add, and the sum would then be null instead of 0.
            const char* kLigne = "SELECT coalesce(sum(s.QtéCnt), 0) FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                                 "JOIN Mill m ON m.Mil_Id = s.Mil_Id WHERE c.CruLib = 'Haut-Pradelles' AND m.MilLib = ?";
            const char* kClaVin = "SELECT count(*) FROM ClaVin v JOIN Cru c ON c.Cru_Id = v.Cru_Id JOIN Mill m ON "
                                  "m.Mil_Id = v.Mil_Id WHERE c.CruLib = 'Haut-Pradelles' AND m.MilLib = ?";
            const long long entrees = N("SELECT count(*) FROM Entree"), cases = N("SELECT count(*) FROM RDt");
            const long long stock = compte(kLigne);
            const QString commentaire = vb::Trim(SqlValeur("SELECT CruCom FROM Cru WHERE CruLib = 'Haut-Pradelles'").toString());
            ChoisitHautPradelles();
            Choisit(f->LMil, mil);
            Choisit(f->LCla, QString::fromUtf8(c.classement[pannes - 1]));
            f->Qté->setText(QStringLiteral("2"));
            if (c.commentaire)
                f->Comment->setText(commentaire + QStringLiteral(" (") + QString::number(pannes) + u')');
            {
                ui::ModalScript s;
                // Choosing the rack opens the picker, where two free cells are taken, one for each
                // of the two bottles. This makes the save write cells too, so that "Save RDt" is
                // reached.
                s.window(QStringLiteral("FvaduZ"), [](QWidget* p) { Prend(Libres(2))(p); });
                Choisit(f->Empl, "Main rack");
            }
            ASSERT_TRUE(f->PlacementFait);
            int reste = pannes;
            mvt::gAvantEcriture = [&](const QString& etape) {
                if (etape == QString::fromUtf8(c.etape) && reste-- > 0)
                    throw vb::Error(vb::ErrDbConcurrency, QStringLiteral("row changed"));
            };
            {
                ui::ModalScript s;
                // One failure is made good by the second attempt and shows nothing. The error
                // window is therefore scripted only for two.
                if (pannes == 2)
                    s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
                f->Enregistrer_Entree();
                EXPECT_TRUE(s.done()) << c.etape;
            }
            // The hook refers to locals of this round of the loop, so it is removed before they go
            // out of scope.
            mvt::gAvantEcriture = nullptr;
            // The counter has moved only if the named step was reached. Without this check, a step
            // that did not run would pass as one that had recovered.
            EXPECT_LT(reste, pannes) << c.etape << " never reached";
            // The number of purchases that must have been stored. The checks below multiply it:
            // one entry, two bottles and two cells after a single failure, and nothing of either
            // after two.
            const int n = pannes == 1 ? 1 : 0;
            EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees + n) << c.etape << " " << pannes;
            EXPECT_EQ(compte(kLigne), stock + 2 * n) << c.etape << " " << pannes;
            EXPECT_EQ(N("SELECT count(*) FROM RDt"), cases + 2 * n) << c.etape << " " << pannes;
            // 2016 had its class link from the start and keeps exactly one. The other vintages
            // have one only if the save went through.
            EXPECT_EQ(compte(kClaVin), mil == QLatin1String("2016") ? 1 : n) << c.etape;
            EXPECT_EQ(N("SELECT count(*) FROM Solde WHERE Sol_Id = 0"), 0);
            if (c.commentaire) {
                // The comment is read again in each round. In the second it already ends in "
                // (1)", and it must stay that way without gaining " (2)".
                EXPECT_EQ(vb::Trim(SqlValeur("SELECT CruCom FROM Cru WHERE CruLib = 'Haut-Pradelles'").toString()),
                          pannes == 1 ? commentaire + QStringLiteral(" (1)") : commentaire);
            }
            if (pannes == 2) {
                // Not saved: the input kept for another try; the window opened anew.
                EXPECT_EQ(f->LCru->currentText(), QStringLiteral("Haut-Pradelles")) << c.etape;
                // The two chosen cells must survive as well, or another try would store the
                // bottles without their places.
                EXPECT_EQ(f->FichierTravail().CasesChoisies().size(), 2u) << c.etape;
                f = &Ouvre();
                continue;
            }
            // Saved: the window is cleared for the next purchase.
            EXPECT_EQ(f->LCru->currentIndex(), -1) << c.etape;
            EXPECT_TRUE(f->FichierTravail().CasesChoisies().empty());
        }
}

// The very first purchase of an empty cellar fails on the way. Besides the tables, the counts held
// in memory must return to 0, since they would otherwise announce stock that was rolled back.
TEST_F(Fvadu2Test, RolledBackFirstPurchaseLeavesNoStock)
{
    // The cells refer to the line through Sol_Id, so RDt is emptied before Solde.
    for (const char* t : {"RDt", "Sortie", "Entree", "ClaVin", "Solde"})
        Sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    Solde_Close();
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    // With ClaVin emptied, the wine has no class to fill in. It is chosen by hand so that the save
    // has a link to write and reaches the step that fails.
    Choisit(f.LCla, QStringLiteral("Grand cru classé"));
    f.Qté->setText(QStringLiteral("3"));
    // Unlike the counted failures above, this one throws each time the step comes up, so the
    // second attempt fails too and the error window opens.
    mvt::gAvantEcriture = [](const QString& etape) {
        if (etape == QStringLiteral("Save ClaVin"))
            throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("database is locked"));
    };
    {
        ui::ModalScript s;
        s.window(QStringLiteral("Fvadu20"), [](QWidget* e) { e->close(); });
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Solde"), 0);
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), 0);
    // The counts the main window enables its stock commands by.
    EXPECT_EQ(gEtatSolde.Nb, 0);
    EXPECT_EQ(gEtatEntree.Nb, 0);
}

// Goes through three purchases: one fully placed, whose tickets are printed; one left unplaced,
// for which no offer is made; and one whose printing fails after the purchase is stored.
TEST_F(Fvadu2Test, TicketsOfferedOnlyWhenEveryBottleIsPlaced)
{
    gPlan = gCoupon = true;
    auto enreg = std::make_unique<print::RecordingPrinter>();
    // SetPrinter takes over the printer, so a plain pointer is kept to read what was recorded. It
    // holds good until another printer is set further down and must not be used after that.
    print::RecordingPrinter* imp = enreg.get();
    print::SetPrinter(std::move(enreg));
    // A sample text too wide for the ticket even at 6 points: the base size is 6.
    Setting_Save(gSetting, QStringLiteral("PrinterWidth"), QStringLiteral("300"));
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [](QWidget* p) { Prend(Libres(2))(p); });
        Choisit(f.Empl, "Main rack");
    }
    {
        ui::ModalScript s;
        s.message(ui::vbYes, Lire_Lang("Fvadu21516mes"));
        f.Enregistrer_Entree();
    }
    ASSERT_EQ(imp->documents().size(), 1u);
    // Gathers the different text sizes in the order in which they first appear on the ticket, so
    // the comparison covers both the sizes and their sequence.
    QList<double> tailles;
    for (const print::Drawn& d : imp->documents()[0].items)
        if (d.kind == print::Drawn::Text && !tailles.contains(d.fontSize))
            tailles << d.fontSize;
    EXPECT_EQ(tailles, (QList<double>{11, 12, 10, 6}));
    // Not every bottle placed (answered No): no offer.
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.message(ui::vbNo, Lire_Lang("Fvadu21318mes"));
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    // Still the one document of the first purchase: answering No to the placing question brought
    // neither an offer nor a print.
    EXPECT_EQ(imp->documents().size(), 1u);

    // A printer that fails: reported; the purchase stays, the window clears, the program goes on.
    auto panne = std::make_unique<ImprimanteEnPanne>();
    ImprimanteEnPanne* p = panne.get();
    print::SetPrinter(std::move(panne));
    const int32_t ligne = LigneHP();
    const long long stock = N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne});
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [](QWidget* z) { Prend(Libres(1))(z); });
        Choisit(f.Empl, "Main rack");
    }
    {
        ui::ModalScript s;
        // Told once, and that the purchase stays saved.
        s.message(ui::vbYes, Lire_Lang("Fvadu21516mes"))
            .message(ui::vbOK, TexteProgramme(kTexteEnregistreAvantImpression), [](const ui::ModalCall& m) {
                EXPECT_TRUE(m.text.startsWith(QStringLiteral("The printer stopped"))) << m.text.toStdString();
            });
        EXPECT_NO_THROW(f.Enregistrer_Entree());
        // Both scripted messages must have come up, the offer and the report of the failed print.
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), stock + 1);
    // The broken print job was abandoned exactly once. This is read before SetPrinter(nullptr)
    // below, which lets go of the printer that p points to.
    EXPECT_EQ(p->abandons, 1);
    EXPECT_EQ(f.LCru->currentIndex(), -1);
    print::SetPrinter(nullptr);
}

// Each statement of a save will be a round trip to a server: a purchase of 2
// bottles placed in 2 cells sends no more than these inside its transaction,
// commit included (the entry, the line read and written, the wine's class
// read and written, each cell's rack, cell and layout checked and the cell
// written, the line's cells counted against its bottles, the counts of the
// families read again). The first save also reads the cell table's unique keys.
TEST_F(Fvadu2Test, APlacedPurchaseSendsFewStatements)
{
    gPlan = true;
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const long long stock = N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne});
    // The higher limit is for the first save, which also reads the keys of the cell table. The
    // second save must do without that and stay within 22.
    for (const long plafond : {26L, 22L}) {
        ChoisitHautPradelles();
        f.Qté->setText(QStringLiteral("2"));
        {
            ui::ModalScript s;
            s.window(QStringLiteral("FvaduZ"), [](QWidget* z) { Prend(Libres(2))(z); });
            Choisit(f.Empl, "Main rack");
        }
        ASSERT_TRUE(f.PlacementFait);
        // The counter is created after the bottles have been placed, so the statements of the
        // picker are not included, and the check uses the number sent inside the transaction. If
        // the limit is passed, the texts of the statements are printed.
        mesure::CompteInstructions compte(gCnx->Handle(), true);
        f.Enregistrer_Entree();
        EXPECT_LE(compte.compte().enTransaction, plafond) << compte.compte().textes.join(u'\n').toStdString();
    }
    // Two purchases of 2 bottles make 4. The line's cells must also all lie in the rack that was
    // chosen, so saving on few statements has not lost a bottle or a place.
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), stock + 4);
    EXPECT_EQ(CasesLigne(ligne, "Main rack").size(), N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {ligne}));
}

}  // namespace

namespace {

// A write the engine refuses (a constraint, a locked file, a full disk at any
// write of the save): told once, nothing stored, the window and its input kept.
TEST_F(Fvadu2Test, RefusedWritesStoreNothingAndKeepTheInput)
{
    gPlan = true;
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const long long stock = N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne});
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [](QWidget* z) { Prend(Libres(2))(z); });
        Choisit(f.Empl, "Main rack");
    }
    // The helper is handed the database file, the save to run and the checks to make after a
    // refusal, and it returns how many writes it refused. The input is prepared once, before the
    // call, so each further try relies on the window having kept it.
    const int ecritures = testsupport::VerifieEcrituresRefusees(
        fichier, [](ui::ModalScript&) {}, [&f] { f.Enregistrer_Entree(); },
        [&f] {
            EXPECT_TRUE(f.estCharge());
            EXPECT_EQ(f.LCru->currentText(), QStringLiteral("Haut-Pradelles"));
            EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
        });
    EXPECT_GE(ecritures, 4);  // the entry, its line, the wine's class, the cells
    // After the refusals the save goes through in the end, with the same input. The line gains 2
    // bottles and not 2 for each try, and the window is cleared as after an ordinary purchase.
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), stock + 2);
    EXPECT_EQ(N("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {ligne}), CasesLigne(ligne, "Main rack").size());
    EXPECT_EQ(f.LCru->currentIndex(), -1);
}

TEST_F(Fvadu2Test, AnotherUsersChangeMeanwhileCounts)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    ChoisitHautPradelles();
    // Makes sure the window has read the line while it still held 5, so that the figure on screen
    // is out of date by the time of the save.
    EXPECT_EQ(f.Solde->text(), QStringLiteral("5"));
    f.Qté->setText(QStringLiteral("2"));
    // Another user brings the line to 20 before the save: the entry adds to 20.
    Sql("UPDATE Solde SET QtéCnt = 20, SolMaj = 'changed' WHERE Sol_Id = ?", {ligne});
    f.Enregistrer_Entree();
    // 20 and 2 give 22. A save that started from the balance on screen would store 7 and wipe out
    // the other user's change, so the line has to be read again when saving.
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 22);
}

}  // namespace
