/*
 * Exercises the windows that pick cells on a rack picture, over the sample cellar of 58 bottles in
 * 94 places. FvaduZ and FvaduZ4 only fill the caller's list, while FvaduZ3 and FvaduZ5 write
 * placements and removals to the database. A test typically sets the stock line and the count in
 * globals, stages the rack with Charge, loads the window, clicks cells and presses Valider. The
 * layout in gRngLignes is shared by window and test, so free cells are read from it after loading.
 * Count words, tickets and unusable layouts are tested as well.
 */
#include <QtCore/QProcess>
#include <functional>
#include <memory>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveTest.h"
#include "base/Langue.h"
#include "app/MiseEnPage.h"
#include "base/Selection.h"
#include "db/access/Cont.h"
#include "db/access/Solde.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/ListSink.h"
#include "racks/pickers/FvaduW2.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/pickers/FvaduZ4.h"
#include "racks/pickers/FvaduZ5.h"
#include "racks/pickers/Ticket.h"
#include "racks/layout/Rangement.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/view/CasierVue.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

class PickerTest : public racktest::CaveTest {
protected:
    void SetUp() override
    {
        CaveTest::SetUp();
        // These globals outlive a test and change how the windows behave: gModeEtat and
        // gResteARanger decide, for one, how many bottles FvaduZ5 asks for. Each test therefore
        // starts from the same values.
        gModeEtat = QStringLiteral("0");
        gResteARanger = 0;
        gRafraichirEtat = 0;
        gCoupon = false;
    }
    int NbRDt() { return Valeur("SELECT count(*) FROM RDt").toInt(); }
    // The placing window over Main rack for Moulin de Peyrac 2020, 7 bottles
    // to place, two free cells clicked.
    void PlaceDeuxCases(FvaduZ3& f)
    {
        // The stock line and the count must be in place before the window loads. An ASSERT in here
        // only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The free cells
        // are listed once, before the clicks recolour them.
        gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
        Solde_FindById(gSolde);
        gResteARanger = 7;
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        f.Load();
        const auto libres = Libres();
        Clic(f, Qt::LeftButton, libres[0].first, libres[0].second);
        Clic(f, Qt::LeftButton, libres[1].first, libres[1].second);
    }
    int32_t LigneVin(const char* cru, const char* millesime)
    {
        // Finds the line by its labels, so the tests do not depend on ids; the wine name may hold
        // accents and is read as UTF-8.
        return Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON "
                      "m.Mil_Id = s.Mil_Id WHERE c.CruLib = ? AND m.MilLib = ?",
                      {QString::fromUtf8(cru), QString::fromLatin1(millesime)})
            .toInt();
    }
    // The line with the most cells in the rack, and its cells.
    QStringList LigneAvecCases(int nb)
    {
        // Takes a line holding exactly nb cells. Its id goes both to gSolId and to gSolde, because
        // ListeRDtSolRng gets no line as an argument and works from the globals.
        gSolId = Valeur("SELECT Sol_Id FROM RDt GROUP BY Sol_Id HAVING count(*) = ? LIMIT 1", {nb}).toInt();
        gSolde.Sol_Id = gSolId;
        Solde_FindById(gSolde);
        ui::StringListSink cellules;
        ListeRDtSolRng(cellules);
        return cellules.texts;
    }
    // Free cells of the layout read, top to bottom.
    static std::vector<std::pair<int, int>> Libres()
    {
        // The list is a snapshot, row by row and then left to right: cells recoloured by later
        // clicks stay in it, so indexes keep their meaning through a test.
        std::vector<std::pair<int, int>> v;
        for (size_t r = 0; r < gRngLignes.size(); ++r)
            for (size_t c = 0; c < gRngLignes[r].Cases.size(); ++c)
                if (gRngLignes[r].Cases[c].Couleur == couleur::Vert)
                    v.emplace_back(int(r), int(c));
        return v;
    }
    static void Clic(FenetreCasier& f, Qt::MouseButton b, int r, int c)
    {
        // Calls the handler itself with the centre of the cell in picture coordinates; no mouse
        // event or pixel conversion takes part.
        f.Picture1_MouseDown(b, f.Picture1->CentreCase(r, c));
    }
    static void Clic(FenetreCasier& f, Qt::MouseButton b, const QString& position)
    {
        int r = 0, c = 0;
        // The position text is turned into indexes in the loaded layout, so this works only after
        // the rack has been staged and read. An unknown position stops the helper before it
        // clicks.
        ASSERT_TRUE(TrouvePosition(gRngLignes, position, r, c)) << position.toStdString();
        Clic(f, b, r, c);
    }
};

class FvaduZTest : public PickerTest {};

TEST_F(FvaduZTest, EntryPickerChoosesFreeCells)
{
    gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
    Solde_FindById(gSolde);
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    QStringList lc;
    QString premiere;
    {
        // Asks for 6 cells with none chosen. The window writes its choice straight into lc, and
        // the block ends its life before the rack is staged again.
        FvaduZ f(lc, 6, 0, 1);
        f.Load();
        ASSERT_FALSE(f.illisible());
        // Enter belongs to Valider, not to Annuler holding the focus.
        EXPECT_EQ(f.focusWidget(), f.Picture1);
        EXPECT_EQ(f.Label4->text(), QStringLiteral("6 Bottles to place"));
        EXPECT_FALSE(f.Valider->isEnabled());
        const auto libres = Libres();
        ASSERT_EQ(libres.size(), 94u - 58u);
        premiere = PositionCase(gRngLignes[size_t(libres[0].first)], libres[0].second);
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QStringLiteral("No place has been chosen"));
            Clic(f, Qt::RightButton, libres[0].first, libres[0].second);
            EXPECT_TRUE(s.done());
        }
        for (int i = 0; i < 6; ++i) {
            // Valider opens only with the sixth click, when nothing is left to place.
            EXPECT_FALSE(f.Valider->isEnabled()) << i;
            Clic(f, Qt::LeftButton, libres[size_t(i)].first, libres[size_t(i)].second);
        }
        EXPECT_TRUE(f.Valider->isEnabled());
        EXPECT_TRUE(f.Label4->text().isEmpty());
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QStringLiteral("has its place already"));
            Clic(f, Qt::LeftButton, libres[6].first, libres[6].second);
            EXPECT_TRUE(s.done());
        }
        // Given back, then chosen again.
        Clic(f, Qt::RightButton, libres[2].first, libres[2].second);
        EXPECT_EQ(f.reste(), 1);
        EXPECT_FALSE(f.Valider->isEnabled());
        EXPECT_EQ(f.Label4->text(), QStringLiteral("1 Bottle to place"));
        Clic(f, Qt::LeftButton, libres[2].first, libres[2].second);
        f.Valider->click();
        EXPECT_FALSE(f.estCharge());
    }
    EXPECT_EQ(lc.size(), 6);
    EXPECT_EQ(lc.first(), premiere);
    // The entry picker only hands back positions; no bottle is stored here.
    EXPECT_EQ(NbRDt(), 58);

    // Reopened: the cells chosen show as being handled; Annuler drops them.
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    // Six wanted and six chosen already, so Valider is open from the start. Giving one back
    // shortens the caller's list at once to 5, and Annuler then empties it, including the cells of
    // the earlier visit.
    FvaduZ f(lc, 6, 6, 2);
    f.Load();
    EXPECT_TRUE(f.Valider->isEnabled());
    int r = 0, c = 0;
    ASSERT_TRUE(TrouvePosition(gRngLignes, lc.first(), r, c));
    EXPECT_EQ(gRngLignes[size_t(r)].Cases[size_t(c)].Couleur, couleur::Bleu);
    Clic(f, Qt::RightButton, r, c);
    EXPECT_EQ(f.reste(), 1);
    EXPECT_EQ(lc.size(), 5);
    f.Annul->click();
    EXPECT_TRUE(lc.isEmpty());
}

// The picker with the keyboard alone: the arrow keys walk the present cells
// (never an absent one), Space chooses the focus cell, Backspace gives it
// back, Enter still confirms; the focus cell is drawn only while the picture
// holds the focus.
TEST_F(FvaduZTest, KeyboardChoosesCellsWithArrowsSpaceAndBackspace)
{
    gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
    Solde_FindById(gSolde);
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    QStringList lc;
    FvaduZ f(lc, 2, 0, 1);
    f.Load();
    // The window is really shown and its events processed, because keyboard focus and the drawn
    // focus cell depend on it.
    f.show();
    QApplication::processEvents();
    ASSERT_EQ(f.focusWidget(), f.Picture1);
    CasierVue* v = f.Picture1;
    const QImage avecFocus = v->grab().toImage();
    const auto libres = Libres();
    ASSERT_GE(libres.size(), 2u);
    // To a cell by arrow keys: down the rows, then along the row.
    auto va = [v](std::pair<int, int> cible) {
        // Rows first, then the column. The limit of 64 keys ends the loop when a key no longer
        // moves the focus, and the ASSERT then reports it.
        for (int n = 0; n < 64 && v->ligneFocus() != cible.first; ++n)
            QTest::keyClick(v, v->ligneFocus() < cible.first ? Qt::Key_Down : Qt::Key_Up);
        for (int n = 0; n < 64 && v->caseFocus() != cible.second; ++n)
            QTest::keyClick(v, v->caseFocus() < cible.second ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(std::pair(v->ligneFocus(), v->caseFocus()), cible);
    };
    // Presses 200 keys, two right and one down in turn, and checks before each press that the
    // focus stands on a present cell.
    for (int n = 0; n < 200; ++n) {
        const int32_t c = gRngLignes[size_t(v->ligneFocus())].Cases[size_t(v->caseFocus())].Couleur;
        ASSERT_NE(c, 0) << "the focus went onto an absent cell";
        QTest::keyClick(v, n % 3 == 2 ? Qt::Key_Down : Qt::Key_Right);
    }
    va(libres[0]);
    QTest::keyClick(v, Qt::Key_Space);
    va(libres[1]);
    QTest::keyClick(v, Qt::Key_Space);
    EXPECT_EQ(f.reste(), 0);
    EXPECT_TRUE(f.Valider->isEnabled());
    // Backspace acts on the focus cell, still the second one chosen, so the count goes from 0 to 1
    // and Space can take the same cell again.
    QTest::keyClick(v, Qt::Key_Backspace);
    EXPECT_EQ(f.reste(), 1);
    EXPECT_FALSE(f.Valider->isEnabled());
    QTest::keyClick(v, Qt::Key_Space);
    const QString premiere = PositionCase(gRngLignes[size_t(libres[0].first)], libres[0].second);
    const QString seconde = PositionCase(gRngLignes[size_t(libres[1].first)], libres[1].second);
    // Return reaches Valider although the picture holds the focus; the list keeps the order of
    // choice.
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_FALSE(f.estCharge());
    EXPECT_EQ(lc, (QStringList{premiere, seconde}));
    // The focus ring: what the picture shows with the focus differs from it without.
    v->clearFocus();
    EXPECT_NE(v->grab().toImage(), avecFocus);
}

TEST_F(PickerTest, UnusableLayoutClosesThePicker)
{
    // A header alone at stage 3: no rows to show.
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    // Writes the 60-byte header without rows; two bytes at offset 40 are patched below. The length
    // 2 passed to QByteArray matters: without it the string would stop at its zero byte.
    ASSERT_TRUE(Ecrire_Rangement(false, 1));
    QFile f(CheminRngmnt());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(40);
    f.write(QByteArray("\x03\x00", 2));
    f.close();
    ASSERT_EQ(QFile(CheminRngmnt()).size(), 60);
    QStringList lc{QStringLiteral("A, 1")};
    int32_t sorties = 3;
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("cannot be read"));
        // The two pickers differ on failure: here the caller's list comes back untouched, whereas
        // FvaduZ4 empties the candidates it was given and leaves only the count as it was.
        FvaduZ::Choisit(lc, 2, 0, 1);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(lc, QStringList{QStringLiteral("A, 1")});
    {
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        // Ten bytes past the 60-byte header, the file now ends inside the rows.
        QFile::resize(CheminRngmnt(), 70);
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("cannot be read"));
        FvaduZ4::Choisit(lc, 2, sorties, 1);
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(lc.isEmpty());
    EXPECT_EQ(sorties, 3);
}

// The entry window counts the bottles in the container it chose, though the
// stock line known holds another (a wine without a line yet); the picker
// leaves the current container as it was.
TEST_F(FvaduZTest, BottlesAreCountedInTheContainerGiven)
{
    gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
    Solde_FindById(gSolde);
    // A container other than the one on the stock line, so its label can appear only when the
    // picker is told about it. The id 9999 put in gCont below is a marker that would reveal any
    // overwriting.
    const int32_t autre = Valeur("SELECT Cnt_Id FROM Cont WHERE Cnt_Id <> ? ORDER BY Cnt_Id LIMIT 1",
                                 {gSolde.Cnt_Id}).toInt();
    const QString libelle = Valeur("SELECT CntLib FROM Cont WHERE Cnt_Id = ?", {autre}).toString().trimmed();
    gCont = {};
    gCont.Cnt_Id = 9999;
    for (const bool donne : {false, true}) {
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        QStringList lc;
        QString compte;
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [&](QWidget* w) { compte = static_cast<FvaduZ*>(w)->Label4->text(); });
        if (donne)
            FvaduZ::Choisit(lc, 1, 0, 1, nullptr, autre);
        else
            FvaduZ::Choisit(lc, 1, 0, 1);
        EXPECT_TRUE(s.done());
        EXPECT_EQ(compte.contains(libelle), donne) << compte.toStdString();
        EXPECT_EQ(gCont.Cnt_Id, 9999);
    }
}

class FvaduZ3Test : public PickerTest {};

class FvaduW2Test : public PickerTest {};

TEST_F(FvaduW2Test, PlacingAStockLineThroughTheChooser)
{
    const int32_t sol = LigneVin("Moulin de Peyrac", "2020");
    ASSERT_NE(sol, 0);
    gSolde.Sol_Id = gSolId = sol;
    Solde_FindById(gSolde);
    const QString emplAvant = gSolde.Empl.str();
    // Bottles in stock less the cells already held by the line: 7 remain.
    const int unplaced = gSolde.QtéCnt - Valeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {sol}).toInt();
    ASSERT_EQ(unplaced, 7);

    // Three placed: four left, the place text unchanged, the chooser open.
    gResteARanger = unplaced;
    FvaduW2* w = FvaduW2::Ouvre();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Rangmnt->count(), 1);
    {
        ui::ModalScript s;
        s.window("FvaduZ3", [](QWidget* z) {
            auto* f = static_cast<FvaduZ3*>(z);
            // Its caption in the language of the program.
            EXPECT_TRUE(f->windowTitle().startsWith(Lire_Lang(QStringLiteral("FvaduZ30153tit"))))
                << f->windowTitle().toStdString();
            // Libres is read inside the callback, when the window has loaded the rack, so the
            // second visit no longer sees the three cells filled by the first.
            const auto libres = Libres();
            for (int i = 0; i < 3; ++i)
                Clic(*f, Qt::LeftButton, libres[size_t(i)].first, libres[size_t(i)].second);
            f->Valider->click();
        });
        w->Rangmnt->setCurrentIndex(0);
        w->Rangmnt_Click();
        EXPECT_TRUE(s.done());
    }
    // 7 - 3 = 4 left, and 58 + 3 = 61 rows. The line's place text waits until the last bottle has
    // a cell.
    EXPECT_EQ(gResteARanger, 4);
    EXPECT_TRUE(gRafraichirEtat);
    EXPECT_EQ(NbRDt(), 61);
    Solde_FindById(gSolde);
    EXPECT_EQ(gSolde.Empl.str(), emplAvant);

    // The other four: the line's place becomes the rack's name.
    {
        ui::ModalScript s;
        s.window("FvaduZ3", [](QWidget* z) {
            auto* f = static_cast<FvaduZ3*>(z);
            EXPECT_EQ(f->Label4->text(), QStringLiteral("4 Bottles to place"));
            const auto libres = Libres();
            for (int i = 0; i < 4; ++i)
                Clic(*f, Qt::LeftButton, libres[size_t(i)].first, libres[size_t(i)].second);
            f->Valider->click();
        });
        w->Rangmnt_Click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(gResteARanger, 0);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {sol}).toInt(), gSolde.QtéCnt);
    Solde_FindById(gSolde);
    // Empl is compared as a fixed-width text, so the name is padded to 64 characters.
    EXPECT_EQ(gSolde.Empl.str(), QStringLiteral("Main rack").leftJustified(64));
    EXPECT_FALSE(QFile::exists(CheminRngmnt()));
    // The chooser may have closed by itself once nothing remained, so it is closed only if still
    // loaded; the pointer from Ouvre is deleted here either way.
    if (w->estCharge())
        w->Fermer_Click();
    delete w;
}

TEST_F(FvaduZ3Test, PlacingWritesNothingWhenACellWasTakenMeanwhile)
{
    FvaduZ3 f;
    ASSERT_NO_FATAL_FAILURE(PlaceDeuxCases(f));
    ASSERT_EQ(f.LC.size(), 2);
    // Another user fills the second cell.
    Rec_RDt autre;
    // In a position such as A, 3 the comma is at index 1: the row is what stands before it, and
    // the column starts two characters later, past the space.
    const int virgule = f.LC[1].indexOf(u',');
    autre.Lig = f.LC[1].left(virgule);
    autre.Col = f.LC[1].mid(virgule + 2);
    autre.Rng_Id = gRng.Rng_Id;
    autre.Sol_Id = gSolde.Sol_Id;
    RDt_AddNew(autre);
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("taken already"));
        f.Valider->click();
        EXPECT_TRUE(s.done());
    }
    EXPECT_TRUE(f.estCharge());
    // 58 + 1 from the other user: the first cell, still free, is not written either, so Valider is
    // all or nothing. The staged file stays because the window is still open.
    EXPECT_EQ(NbRDt(), 59);
    EXPECT_EQ(gResteARanger, 7);
    EXPECT_TRUE(QFile::exists(CheminRngmnt()));
    EXPECT_EQ(f.LC.size(), 2);
    f.Unload();
}

// Another copy takes a cell chosen here out of the rack before Valider: the
// picker tells the user and draws the rack again as stored, the cell given
// back; nothing is placed there and the changed layout is not put back.
TEST_F(PickerTest, PickersRefuseACellTheRackNoLongerHas)
{
    const auto pasStockee = [](const QString& position) {
        const int virgule = position.indexOf(u',');
        return !CasePresenteStockee(gRng.Rng_Id, position.left(virgule), position.mid(virgule + 2));
    };
    // The entry picker and the placing window run through the same steps; they differ in where the
    // choice is kept, the caller's lc or the window's own LC, and in whether Valider stores the
    // bottles.
    for (const bool entree : {true, false}) {
        SCOPED_TRACE(entree ? "entry picker" : "placing");
        gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
        Solde_FindById(gSolde);
        gResteARanger = 2;
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        QStringList lc;
        std::unique_ptr<FenetreCasier> f;
        if (entree)
            f = std::make_unique<FvaduZ>(lc, 2, 0, 1);
        else
            f = std::make_unique<FvaduZ3>();
        f->Load();
        const auto libres = Libres();
        Clic(*f, Qt::LeftButton, libres[0].first, libres[0].second);
        Clic(*f, Qt::LeftButton, libres[1].first, libres[1].second);
        const QString retiree = PositionCase(gRngLignes[size_t(libres[0].first)], libres[0].second);
        ASSERT_NO_FATAL_FAILURE(
            racktest::AutreCopieRetireCase(gFicPath, gRng.Rng_Id, libres[0].first, libres[0].second));
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QStringLiteral("changed meanwhile"));
            f->Valider->click();
            EXPECT_TRUE(s.done());
        }
        EXPECT_TRUE(f->estCharge());
        EXPECT_EQ(NbRDt(), 58);
        EXPECT_EQ(gRngLignes[size_t(libres[0].first)].Cases[size_t(libres[0].second)].Couleur, 0);
        const QStringList choisies = entree ? lc : static_cast<FvaduZ3&>(*f).LC;
        EXPECT_FALSE(choisies.contains(retiree));
        // The entry keeps its cell still free; the placing picks again.
        EXPECT_EQ(choisies.size(), entree ? 1 : 0);
        EXPECT_EQ(entree ? static_cast<FvaduZ&>(*f).reste() : static_cast<FvaduZ3&>(*f).reste(),
                  entree ? 1 : 2);
        EXPECT_FALSE(f->Valider->isEnabled());
        EXPECT_TRUE(pasStockee(retiree));
        // Chosen on the rack as it is, the cells go.
        const auto libresMaintenant = Libres();
        // i runs over the free cells and n counts the clicks, so a cell the entry picker still
        // holds is passed over without using up a click.
        for (size_t i = 0, n = 0; n < (entree ? 1u : 2u); ++i) {
            const QString p =
                PositionCase(gRngLignes[size_t(libresMaintenant[i].first)], libresMaintenant[i].second);
            if (choisies.contains(p))
                continue;
            Clic(*f, Qt::LeftButton, libresMaintenant[i].first, libresMaintenant[i].second);
            ++n;
        }
        f->Valider->click();
        EXPECT_FALSE(f->estCharge());
        EXPECT_TRUE(pasStockee(retiree));
        // The entry picker still stores nothing; the placing window adds its two rows, 58 + 2 =
        // 60.
        if (entree) {
            EXPECT_EQ(lc.size(), 2);
        } else {
            EXPECT_EQ(NbRDt(), 60);
        }
        EXPECT_EQ(
            Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) || ', ' || trim(Col) = ?", {retiree}).toInt(),
            0);
        // The next turn starts from the sample's rack again.
        CaveTest::TearDown();
        CaveTest::SetUp();
    }
}

// Placing under refused writes: told once, nothing written, the cells still
// chosen, what remains to place unchanged.
TEST_F(FvaduZ3Test, RefusedWritesPlaceNothing)
{
    FvaduZ3 f;
    ASSERT_NO_FATAL_FAILURE(PlaceDeuxCases(f));
    // The helper runs the click while writes are refused, and the last callback checks the window
    // in that state. The totals after it, 7 - 2 = 5 and 58 + 2 = 60, need the click to succeed
    // once writes are allowed again.
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&f] { f.Valider->click(); },
        [&f] {
            EXPECT_TRUE(f.estCharge());
            EXPECT_EQ(f.LC.size(), 2);
            EXPECT_EQ(gResteARanger, 7);
        });
    EXPECT_EQ(gResteARanger, 5);
    EXPECT_EQ(NbRDt(), 60);
}

class FvaduZ5Test : public PickerTest {};

// Taking out under refused writes: the same, the cells still marked.
TEST_F(FvaduZ5Test, RefusedWritesTakeOutNothing)
{
    const QStringList cases = LigneAvecCases(5);
    gModeEtat = QStringLiteral("9");
    // A negative count asks for bottles to be taken out: -2 means two, so two marks bring reste to
    // 0 and open Valider.
    gResteARanger = -2;
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ5 f(cases);
    f.Load();
    Clic(f, Qt::LeftButton, cases[3]);
    Clic(f, Qt::LeftButton, cases[1]);
    ASSERT_TRUE(f.Valider->isEnabled());
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&f] { f.Valider->click(); },
        [&f] {
            EXPECT_TRUE(f.estCharge());
            EXPECT_EQ(f.reste(), 0);
        });
    EXPECT_EQ(NbRDt(), 56);
}

TEST_F(FvaduZ5Test, RemovalTakesOutWhatIsAsked)
{
    const QStringList cases = LigneAvecCases(5);
    ASSERT_EQ(cases.size(), 5);
    gModeEtat = QStringLiteral("9");
    gResteARanger = -2;
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ5 f(cases);
    f.Load();
    EXPECT_EQ(f.nbCasesLigne(), 5);
    EXPECT_TRUE(f.Label4->text().startsWith(QStringLiteral("2 ")));
    EXPECT_FALSE(f.Valider->isEnabled());
    Clic(f, Qt::LeftButton, cases[0]);
    Clic(f, Qt::RightButton, cases[0]);
    EXPECT_EQ(f.reste(), 2);
    Clic(f, Qt::LeftButton, cases[3]);
    Clic(f, Qt::LeftButton, cases[1]);
    EXPECT_TRUE(f.Valider->isEnabled());
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("every bottle to take out already"));
        Clic(f, Qt::LeftButton, cases[2]);
        EXPECT_TRUE(s.done());
    }
    f.Valider->click();
    EXPECT_FALSE(f.estCharge());
    EXPECT_EQ(NbRDt(), 56);
    EXPECT_EQ(gResteARanger, 0);
    ui::StringListSink restantes;
    ListeRDtSolRng(restantes);
    // Only the two marked cells are gone, whatever the order of marking; the others keep their
    // order in the list.
    EXPECT_EQ(restantes.texts, QStringList({cases[0], cases[2], cases[4]}));
}

TEST_F(FvaduZ5Test, RemovalOfAVanishedCellDeletesNothing)
{
    const QStringList cases = LigneAvecCases(5);
    gModeEtat = QStringLiteral("0");
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ5 f(cases);
    f.Load();
    // With mode 0 and a zero count the window asks for the whole line, all five cells.
    EXPECT_EQ(f.reste(), 5);
    for (const QString& p : cases)
        Clic(f, Qt::LeftButton, p);
    EXPECT_TRUE(f.Valider->isEnabled());
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // Another connection removes the fifth marked bottle. One missing cell stops the whole
        // removal, so the count ends at 58 - 1 = 57 and not at 53.
        const int virgule = cases[4].indexOf(u',');
        c.Execute("DELETE FROM RDt WHERE trim(Lig) = ? AND trim(Col) = ?",
                  {cases[4].left(virgule), cases[4].mid(virgule + 2)});
    }
    ui::ModalScript s;
    s.message(ui::vbOK, QStringLiteral("holds no bottle any more"));
    f.Valider->click();
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(f.estCharge());
    EXPECT_EQ(NbRDt(), 57);
    f.Unload();
}

class FvaduZ4Test : public PickerTest {};

TEST_F(FvaduZ4Test, ExitPickerHandsBackTheCellsChosen)
{
    const QStringList cases = LigneAvecCases(5);
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    QStringList lc = cases;
    int32_t sorties = 1;
    {
        // lc goes in as the candidate cells and comes out as the chosen ones. Three bottles are to
        // leave and sorties says that one already has, so 3 - 1 = 2 remain to pick.
        FvaduZ4 f(lc, 3, sorties, 1);
        f.Load();
        EXPECT_EQ(f.reste(), 2);
        // Candidates are drawn blue over their own colour.
        int r = 0, c = 0;
        ASSERT_TRUE(TrouvePosition(gRngLignes, cases[1], r, c));
        const QPoint centre = f.Picture1->CentreCase(r, c);
        EXPECT_EQ(f.Picture1->CouleurA(centre.x(), centre.y()), couleur::Bleu);
        EXPECT_NE(gRngLignes[size_t(r)].Cases[size_t(c)].Couleur, couleur::Bleu);
        Clic(f, Qt::LeftButton, cases[4]);
        // The caller's count moves with the click itself, before Valider.
        EXPECT_EQ(sorties, 2);
        EXPECT_FALSE(f.Valider->isEnabled());
        Clic(f, Qt::LeftButton, cases[1]);
        EXPECT_TRUE(f.Valider->isEnabled());
        {
            ui::ModalScript s;
            s.message(ui::vbOK, QStringLiteral("every bottle to take out already"));
            Clic(f, Qt::LeftButton, cases[0]);
            EXPECT_TRUE(s.done());
        }
        f.Valider->click();
    }
    // The chosen cells come back in click order, and the database is left alone.
    EXPECT_EQ(lc, QStringList({cases[4], cases[1]}));
    EXPECT_EQ(sorties, 3);
    EXPECT_EQ(NbRDt(), 58);

    // Fewer cells than bottles in the only rack: all of them chosen, the choice can be made.
    {
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        lc = cases.mid(0, 2);
        int32_t n = 0;
        // Four wanted but only two candidates: Valider waits until both are marked, then accepts
        // the shortage, and n ends at 2.
        FvaduZ4 f(lc, 4, n, 1);
        f.Load();
        Clic(f, Qt::LeftButton, cases[0]);
        EXPECT_FALSE(f.Valider->isEnabled());
        Clic(f, Qt::LeftButton, cases[1]);
        EXPECT_TRUE(f.Valider->isEnabled());
        f.Valider->click();
        EXPECT_EQ(lc, cases.mid(0, 2));
        EXPECT_EQ(n, 2);
    }

    // Cancelled, or closed by its box: no cell, the count as it was.
    for (bool parBoite : {false, true}) {
        lc = cases;
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        // sorties enters at 3, a click makes it 4, and cancelling has to undo that click.
        FvaduZ4 f(lc, 5, sorties, 2);
        f.Load();
        Clic(f, Qt::LeftButton, cases[0]);
        EXPECT_EQ(sorties, 4);
        if (parBoite)
            f.close();
        else
            f.Annul->click();
        EXPECT_TRUE(lc.isEmpty());
        EXPECT_EQ(sorties, 3);
    }
}

TEST_F(PickerTest, CountWords)
{
    // One and zero both take the singular and 2 takes the plural; Magnum stays as it is.
    struct Cas {
        const char* langue;
        const char* mot;
        int n;
        const char* attendu;
    } cas[] = {
        {"Italian", "Bottiglie", 1, "Bottiglia"}, {"Italian", "Litri", 1, "Litro"},
        {"Catalan", "Ampolles", 1, "Ampolla"},    {"Catalan", "Ampolles", 0, "Ampolla"},
        {"Italian", "Magnum", 1, "Magnum"},       {"English", "Magnum", 1, "Magnum"},
        {"English", "Bottle", 2, "Bottles"},
    };
    for (const Cas& c : cas) {
        gLangue = QString::fromLatin1(c.langue);
        EXPECT_EQ(MotCompte(QString::fromUtf8(c.mot), c.n), QString::fromUtf8(c.attendu)) << c.langue << c.mot;
    }
    // gLangue is global, and other tests compare English messages.
    gLangue = QStringLiteral("English");
}

TEST_F(PickerTest, PlacementTickets)
{
    // A lone dot stands for an empty title or vintage. An article ending in an apostrophe joins
    // the name without a space, and takes a capital when it opens the line; the blank before a
    // missing vintage remains, as in the last case.
    struct Cas {
        const char *titre, *article, *cru, *millesime, *attendu;
    } cas[] = {
        {"Chateau", "la", "Tour des Aubiers", "2014", "Chateau la Tour des Aubiers 2014"},
        {".", "", "Cascina Montaldo", "2019", "Cascina Montaldo 2019"},
        {"Chateau", "", "Haut-Pradelles", "2016", "Chateau Haut-Pradelles 2016"},
        {"", "l'", "Aria", ".", "L'Aria "},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(LigneVinTicket(QString::fromLatin1(c.titre), QString::fromLatin1(c.article),
                                 QString::fromLatin1(c.cru), QString::fromLatin1(c.millesime)),
                  QString::fromLatin1(c.attendu));

    gSolde.Sol_Id = LigneVin("Tour des Aubiers", "2014");
    Solde_FindById(gSolde);
    gRng.Nom = "Main rack";
    auto* enregistreur = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(enregistreur));
    Imprimer_Placements({"A, 1", "A, 2", "B, 3", "C, 4"});
    ASSERT_EQ(enregistreur->documents().size(), 1u);
    const auto& doc = enregistreur->documents()[0];
    EXPECT_EQ(doc.pages, 2);
    const int haut = gMiseEnPage.Haut;
    std::vector<double> debuts;
    std::vector<double> pointilles;
    for (const auto& d : doc.items) {
        // Adding 100000 per further page turns page and height into one figure: the tickets on
        // page 1 start at 0, 5655 and 11310 below the top margin, and the fourth starts at the
        // margin of page 2.
        if (d.kind == print::Drawn::Text && d.text == QStringLiteral("Chateau la Tour des Aubiers 2014"))
            debuts.push_back(d.y + (d.page - 1) * 100000);
        if (d.kind == print::Drawn::Line && d.drawStyle == 2)
            pointilles.push_back(d.y);
    }
    EXPECT_EQ(debuts, std::vector<double>({double(haut), 5655.0 + haut, 11310.0 + haut, 100000.0 + haut}));
    // Dotted lines are drawn between tickets: two for a page of three, none below the third and
    // none on page 2.
    EXPECT_EQ(pointilles, std::vector<double>({5655, 11310}));
    const QStringList textes = doc.texts(2);
    EXPECT_TRUE(textes.contains(QStringLiteral("C, 4")));
    EXPECT_TRUE(textes.contains(QStringLiteral("Main rack").leftJustified(32)));

    // The same on paper, read back from a PDF.
    const QString pdf = folder->file("tickets.pdf");
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    Imprimer_Placements({"A, 1", "A, 2", "B, 3", "C, 4"});
    // The printer is dropped before the file is read, so that the PDF is complete.
    print::SetPrinter(nullptr);
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(texte.count(QStringLiteral("Chateau la Tour des Aubiers 2014")), 4) << texte.toStdString();
    // pdftotext ends each page with a form feed, so two stand for two pages.
    EXPECT_EQ(texte.count(QChar(u'\f')), 2);
    EXPECT_TRUE(texte.contains(QStringLiteral("C, 4")));
}

TEST_F(PickerTest, NothingLeftToPickAndNothingPickedYet)
{
    // Every picker opened with nothing left: a right press asks for a pick
    // first, a left press says that every bottle has its place.
    gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
    Solde_FindById(gSolde);
    gModeEtat = QStringLiteral("9");
    gResteARanger = 0;
    QStringList lc;
    int32_t sorties = 0;
    struct Cas {
        const char* fenetre;
        // The constructors take different arguments, so each row of the table carries a function
        // that builds its window. On a left press FvaduZ and FvaduZ3 speak of places, FvaduZ4 and
        // FvaduZ5 of bottles to take out.
        std::function<FenetreCasier*()> ouvre;
        const char* aucune;
        const char* epuise;
    } cas[] = {
        {"FvaduZ", [&] { return new FvaduZ(lc, 0, 0, 1); }, "No place has been chosen",
         "Every bottle has its place already"},
        {"FvaduZ3", [] { return new FvaduZ3; }, "No place has been chosen", "Every bottle has its place already"},
        {"FvaduZ4", [&] { return new FvaduZ4(lc, 0, sorties, 1); }, "No place has been chosen",
         "every bottle to take out already"},
        {"FvaduZ5", [] { return new FvaduZ5({}); }, "No place has been chosen", "every bottle to take out already"},
    };
    for (const Cas& c : cas) {
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        std::unique_ptr<FenetreCasier> f(c.ouvre());
        f->Load();
        ASSERT_FALSE(f->illisible()) << c.fenetre;
        ui::ModalScript s;
        // The script expects the two messages in this order: the right press brings the first, the
        // left press the second.
        s.message(ui::vbOK, QString::fromLatin1(c.aucune)).message(ui::vbOK, QString::fromLatin1(c.epuise));
        Clic(*f, Qt::RightButton, 0, 0);
        const int bips = ui::beepCount();
        Clic(*f, Qt::LeftButton, 0, 0);
        EXPECT_TRUE(s.done()) << c.fenetre;
        // The window's beep, then the message box's own.
        EXPECT_EQ(ui::beepCount(), bips + 2) << c.fenetre;
        // Nothing picked: the free cell stays free.
        EXPECT_EQ(gRngLignes[0].Cases[0].Couleur, couleur::Vert) << c.fenetre;
        f->Unload();
    }
    EXPECT_TRUE(lc.isEmpty());
    EXPECT_EQ(sorties, 0);
    EXPECT_EQ(NbRDt(), 58);
}

TEST_F(PickerTest, EveryRackWindowClosesOnAnUnusableLayout)
{
    // A staged layout cut inside its rows: each window shows its message and
    // closes, and the program goes on.
    gSolde.Sol_Id = LigneVin("Moulin de Peyrac", "2020");
    Solde_FindById(gSolde);
    gResteARanger = 3;
    struct Cas {
        const char* fenetre;
        // The windows are opened through their static functions, so the call itself has to return
        // after the message; FvaduX and FvaduY must then give 0.
        std::function<void()> ouvre;
    } cas[] = {
        {"FvaduZ3", [] { FvaduZ3::Place(); }},
        {"FvaduZ5", [] { FvaduZ5::Retire({QStringLiteral("A, 2")}); }},
        {"FvaduZ1", [] { FvaduZ1::Affiche(); }},
        {"FvaduX", [] { EXPECT_EQ(FvaduX::Affiche(nullptr), 0); }},
        {"FvaduY", [] { EXPECT_EQ(FvaduY::Affiche(nullptr), 0); }},
    };
    for (const Cas& c : cas) {
        // Staged anew for each window, because the file of the turn before was cut to 200 bytes.
        // With a 60-byte header that leaves 140 bytes of rows.
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        QFile::resize(CheminRngmnt(), 200);
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("cannot be read"));
        c.ouvre();
        EXPECT_TRUE(s.done()) << c.fenetre;
        EXPECT_EQ(s.shown().size(), 1u) << c.fenetre;
    }
    EXPECT_EQ(gResteARanger, 3);
    EXPECT_EQ(NbRDt(), 58);
}
