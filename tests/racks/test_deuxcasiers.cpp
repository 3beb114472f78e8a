/*
 * Drives the two-rack window with simulated mouse events and checks its labels, the layouts in
 * memory, the database and the journal of moves. The current rack lives in gRngLignes and
 * gInfoCases, the other one in the window's own LignesNouv and InfoCasesNouv. The width returned
 * by LargeurEcran decides the mode: with 10860 twips bottles are dragged between two pictures,
 * with less they are marked on one picture and removed. Moves gather in gJournal, which Unload
 * condenses and may offer to print. A ModalScript must be queued before the action whose message
 * it answers.
 */
#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveTest.h"
#include "db/access/Setting.h"
#include "db/access/Solde.h"
#include "platform/print/PaintPrinter.h"
#include "platform/ui/Twips.h"
#include "platform/print/RecordingPrinter.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/plans/FvaduZ2.h"
#include "racks/plans/Journal.h"
#include "platform/vb/Vb.h"
#include "racks/view/CadreCasier.h"
#include "racks/view/CasierVue.h"

namespace {

using racktest::AjouteCasier;
using racktest::Glisse;

}  // namespace

// Gives each test the sample cellar plus an empty rack of 3 * 4 = 12 places, full rights, no
// printing of moves and a screen just wide enough for both racks.
class DeuxCasiersTest : public racktest::CaveTest {
protected:
    void SetUp() override
    {
        CaveTest::SetUp();
        gDroits = QStringLiteral("ALL");
        gCoupon = false;
        // A screen as wide as the window showing both racks.
        FvaduZ2::LargeurEcran = [] { return 10860; };
        AjouteCasier(QStringLiteral("Small rack"), 3, 4, 3);
        // The layout globals are emptied after the rack is added, so what a test finds in them
        // later was read by the code it runs.
        RngEntete_Efface(gRngEntete);
        gRngLignes.clear();
    }
    void TearDown() override
    {
        // LargeurEcran is static and outlives the test, so the real measure goes back here;
        // otherwise a narrow screen set by one test would decide the mode of the next. Dropping
        // the printer here also covers a test stopped early by an ASSERT.
        FvaduZ2::LargeurEcran = [] { return vb::pxToTwips(FormBase::ZoneEcran(nullptr).width()); };
        print::SetPrinter(nullptr);
        CaveTest::TearDown();
    }
    int Compte(const QString& sql, const QVariantList& p = {}) { return Valeur(sql, p).toInt(); }
    // Counts the stored bottles by rack name, whatever cell they claim to be in: a row pushed to
    // column 99 still counts.
    int NbDans(const char* rack)
    {
        return Compte("SELECT count(*) FROM RDt JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id WHERE Rng.Nom = ?",
                      {QString::fromLatin1(rack)});
    }
    // Takes a point in twips, as CentreCase gives it, and converts it to widget pixels for QTest.
    // The release follows the press so that no button or drag stays pending for the next step.
    static void Clic(CasierVue* v, QPoint tw, Qt::MouseButton b = Qt::LeftButton)
    {
        const QPoint p = v->PixelDe(tw);
        QTest::mouseMove(v, p);
        QTest::mousePress(v, b, Qt::NoModifier, p);
        QTest::mouseRelease(v, b, Qt::NoModifier, p);
    }
};

class FvaduZ2Test : public DeuxCasiersTest {};

TEST_F(FvaduZ2Test, TwoPicturesWhenTheScreenHoldsBoth)
{
    // A saved size below the smallest one is raised.
    Setting_Save(gSetting, QStringLiteral("FvaduZ2W"), QStringLiteral("5000"));
    Setting_Save(gSetting, QStringLiteral("FvaduZ2H"), QStringLiteral("100"));
    FvaduZ2 f(QStringLiteral("Main rack"), QStringLiteral("Small rack"));
    f.Load();
    EXPECT_GE(ui::WindowWidthTw(&f), 10860);
    EXPECT_GE(ui::WindowHeightTw(&f), 9000);
    ASSERT_FALSE(f.illisible());
    EXPECT_EQ(f.HelpContextID(), 1250);
    EXPECT_FALSE(f.UneImage);
    EXPECT_TRUE(f.Valider->isHidden());
    // The widths are 13 * 300 = 3900 for twelve columns and 5 * 300 = 1500 for four.
    EXPECT_EQ(f.Picture1->tailleImage().width() + f.Picture2->tailleImage().width(), 5400);
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Main rack <--> Small rack"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("58 / 94 places"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("0 / 12 places"));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Place:"));
    EXPECT_EQ(f.Label5->text(), f.Label3->text());
    // Side by side, never overlapping, even at the smallest width.
    f.resize(1, 1);
    // The request for one pixel is held at the smallest width, the same 10860 twips that decide
    // whether two pictures fit.
    EXPECT_GE(ui::WindowWidthTw(&f), 10860);
    EXPECT_LE(f.Cadre1->geometry().right(), f.Cadre2->x());
    EXPECT_LE(f.Cadre2->geometry().right(), f.width());
    EXPECT_GE(f.Cadre1->x(), 0);
    f.Unload();
    // The geometry is kept under the window's name.
    EXPECT_FALSE(Setting_Get(gSetting, QStringLiteral("FvaduZ2W"), QString()).isEmpty());
}

TEST_F(FvaduZ2Test, OnePictureWhenTheScreenIsNarrower)
{
    // One twip under the limit is enough to switch to a single picture.
    FvaduZ2::LargeurEcran = [] { return 10859; };
    ui::ModalScript s;
    s.message(ui::vbOK, QStringLiteral("side by side"), [](const ui::ModalCall& c) {
        // Four lines, one text each.
        EXPECT_EQ(c.text,
                  QStringLiteral("The two racks do not fit side by side on this screen.\r\n"
                                 "Only the current rack is shown.\r\n"
                                 "Click the bottles to take out of it (right-click to change your mind),\r\n"
                                 "then press Remove."));
    });
    FvaduZ2 f(QStringLiteral("Main rack"), QStringLiteral("Small rack"));
    f.Load();
    EXPECT_TRUE(s.done());
    EXPECT_TRUE(f.UneImage);
    EXPECT_FALSE(f.Valider->isHidden());
    EXPECT_TRUE(f.Cadre2->isHidden());

    // Valider with nothing marked keeps the window.
    s.message(ui::vbOK, QStringLiteral("No bottle is marked"));
    f.Valider->click();
    EXPECT_TRUE(f.estCharge());

    // No drag in this mode; a left click marks an occupied cell, a free one stays.
    std::vector<std::pair<int, int>> pleines;
    // Collects the occupied cells in reading order and only the first free one; absent cells,
    // colour 0, match neither branch. Four occupied cells are needed because the steps below use
    // indexes 0 to 3.
    int libreR = -1, libreC = -1;
    for (int r = 0; r < int(gRngLignes.size()); ++r)
        for (int c = 0; c < int(gRngLignes[size_t(r)].Cases.size()); ++c) {
            const int32_t k = gRngLignes[size_t(r)].Cases[size_t(c)].Couleur;
            if (k == couleur::Vert && libreR < 0)
                libreR = r, libreC = c;
            else if (k != 0 && k != couleur::Vert)
                pleines.emplace_back(r, c);
        }
    ASSERT_GE(pleines.size(), 4u);
    // A drag attempt only marks the cell pressed; a right click takes the mark back.
    const int32_t premiere = gRngLignes[size_t(pleines[0].first)].Cases[size_t(pleines[0].second)].Couleur;
    Glisse(f.Picture1, f.Picture1->CentreCase(pleines[0].first, pleines[0].second), f.Picture1,
           f.Picture1->CentreCase(libreR, libreC));
    EXPECT_FALSE(f.enGlissement());
    EXPECT_EQ(NbDans("Main rack"), 58);
    EXPECT_EQ(f.List2.size(), 1);
    Clic(f.Picture1, f.Picture1->CentreCase(pleines[0].first, pleines[0].second), Qt::RightButton);
    EXPECT_TRUE(f.List2.isEmpty());
    EXPECT_EQ(gRngLignes[size_t(pleines[0].first)].Cases[size_t(pleines[0].second)].Couleur, premiere);

    Clic(f.Picture1, f.Picture1->CentreCase(libreR, libreC));
    EXPECT_TRUE(f.List2.isEmpty());
    const int32_t avant = gRngLignes[size_t(pleines[3].first)].Cases[size_t(pleines[3].second)].Couleur;
    for (int i = 0; i < 4; ++i)
        Clic(f.Picture1, f.Picture1->CentreCase(pleines[size_t(i)].first, pleines[size_t(i)].second));
    ASSERT_EQ(f.List2.size(), 4);
    EXPECT_EQ(gRngLignes[size_t(pleines[3].first)].Cases[size_t(pleines[3].second)].Couleur, couleur::Blanc);
    // A right click on a marked cell gives it back its own colour.
    Clic(f.Picture1, f.Picture1->CentreCase(pleines[3].first, pleines[3].second), Qt::RightButton);
    EXPECT_EQ(f.List2.size(), 3);
    EXPECT_EQ(gRngLignes[size_t(pleines[3].first)].Cases[size_t(pleines[3].second)].Couleur, avant);

    // A marked bottle taken out behind the window's back: nothing deleted.
    {
        const QString p = f.List2[1];
        adodb::Connection c;
        c.Open(gFicPath);
        // Column 99 lies outside the rack, so the bottle has left its cell while its row still
        // exists. Valider must then refuse all three marks: the count stays 58 and the window
        // stays open with its list.
        c.Execute("UPDATE RDt SET Col = '99' WHERE Rng_Id = ? AND trim(Lig) = ? AND trim(Col) = ?",
                  {gRng.Rng_Id, p.section(u',', 0, 0).trimmed(), p.section(u',', 1).trimmed()});
    }
    s.message(ui::vbOK, QStringLiteral("no longer in its place"));
    f.Valider->click();
    EXPECT_TRUE(s.done());
    EXPECT_EQ(NbDans("Main rack"), 58);
    EXPECT_TRUE(f.estCharge());
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // The row kept its line letter, so restoring the column is enough to put the bottle back;
        // in a position such as A, 3 the column is the part after the comma.
        c.Execute("UPDATE RDt SET Col = ? WHERE Col = '99'", {f.List2[1].section(u',', 1).trimmed()});
    }
    // Now the three marks still listed go at once, 58 - 3 = 55, and success closes the window
    // without a message, which keeps the total shown at three.
    f.Valider->click();
    EXPECT_EQ(NbDans("Main rack"), 55);
    EXPECT_FALSE(f.estCharge());
    EXPECT_TRUE(s.shown().size() == 3u);
}

TEST_F(FvaduZ2Test, MovesBetweenAndWithinTheRacks)
{
    // The bottle is followed by its stock line, because its cell is about to change while the
    // line's place must follow the rack.
    const int solA2 = Compte("SELECT RDt.Sol_Id FROM RDt JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id "
                             "WHERE Rng.Nom = 'Main rack' AND trim(Lig) = 'A' AND trim(Col) = '2'");
    ASSERT_NE(solA2, 0);
    FvaduZ2 f(QStringLiteral("Main rack"), QStringLiteral("Small rack"));
    f.Load();
    ASSERT_FALSE(f.UneImage);
    CasierVue* g = f.Picture1;
    CasierVue* d = f.Picture2;

    // Left to right.
    const int32_t couleurA2 = gRngLignes[0].Cases[1].Couleur;
    Glisse(g, g->CentreCase(0, 1), d, d->CentreCase(0, 0));
    EXPECT_FALSE(f.enGlissement());
    EXPECT_EQ(f.Label4->text(), QStringLiteral("57 / 94 places"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("1 / 12 places"));
    EXPECT_EQ(NbDans("Small rack"), 1);
    EXPECT_EQ(Valeur("SELECT trim(Empl) FROM Solde WHERE Sol_Id = ?", {solA2}).toString(),
              QStringLiteral("Small rack"));
    // The journal holds one entry more than the moves made: two after this one, four after three
    // moves.
    ASSERT_EQ(gJournal.size(), 2u);
    EXPECT_EQ(gJournal[0].RngDe.trimmed(), QStringLiteral("Main rack"));
    EXPECT_EQ(gJournal[0].RngVers.trimmed(), QStringLiteral("Small rack"));
    EXPECT_EQ(gRngLignes[0].Cases[1].Couleur, couleur::Vert);
    EXPECT_TRUE(gInfoCases.at(0, 1).NomVin.isEmpty());
    // Coloured by the rule of the load.
    EXPECT_EQ(f.LignesNouv[0].Cases[0].Couleur, couleurA2);
    EXPECT_EQ(f.InfoCasesNouv.at(0, 0).Sol_Id, solA2);
    EXPECT_FALSE(f.InfoCasesNouv.at(0, 0).NomVin.isEmpty());

    // Within the right rack, then back to the left: the place follows the rack.
    Glisse(d, d->CentreCase(0, 0), d, d->CentreCase(2, 3));
    EXPECT_EQ(NbDans("Small rack"), 1);
    Glisse(d, d->CentreCase(2, 3), g, g->CentreCase(0, 1));
    EXPECT_EQ(NbDans("Small rack"), 0);
    EXPECT_EQ(Valeur("SELECT trim(Empl) FROM Solde WHERE Sol_Id = ?", {solA2}).toString(),
              QStringLiteral("Main rack"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("58 / 94 places"));
    EXPECT_EQ(gJournal.size(), 4u);

    // Refused: onto an occupied cell or its own cell (nothing), from a free cell (1202).
    ASSERT_NE(gRngLignes[0].Cases[2].Couleur, couleur::Vert);
    Glisse(g, g->CentreCase(0, 1), g, g->CentreCase(0, 2));
    Glisse(g, g->CentreCase(0, 1), g, g->CentreCase(0, 1));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("cannot be moved"));
        Glisse(d, d->CentreCase(1, 1), d, d->CentreCase(1, 2));
        EXPECT_TRUE(s.done());
    }
    // A cell filled behind the window's back: told, and both racks drawn again.
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // The first cell of the small rack's second row is filled straight in the database while
        // the window still shows it free. This row stays, which is why that rack counts 1 at the
        // end.
        c.Execute(
            "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, '1', ?, ?, '0000000000000000')",
            {f.LignesNouv[1].Lib.trimmed(), solA2, gRngTmp.Rng_Id});
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("changed meanwhile"));
        Glisse(g, g->CentreCase(0, 1), d, d->CentreCase(1, 0));
        EXPECT_TRUE(s.done());
        // Drawn again as stored: the cell shows its bottle.
        EXPECT_EQ(f.InfoCasesNouv.at(1, 0).Sol_Id, solA2);
    }
    // A bottle taken away behind the window's back.
    {
        adodb::Connection c;
        c.Open(gFicPath);
        c.Execute("UPDATE RDt SET Col = '99' WHERE Rng_Id = ? AND trim(Lig) = 'A' AND trim(Col) = '3'",
                  {gRng.Rng_Id});
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("changed meanwhile"));
        Glisse(g, g->CentreCase(0, 2), d, d->CentreCase(2, 2));
        EXPECT_TRUE(s.done());
        // The refusal reads the rack again, so the cell whose bottle went away now shows as free.
        EXPECT_EQ(gRngLignes[0].Cases[2].Couleur, couleur::Vert);
        c.Execute("UPDATE RDt SET Col = '3' WHERE Rng_Id = ? AND trim(Col) = '99'", {gRng.Rng_Id});
    }
    EXPECT_EQ(NbDans("Main rack"), 58);
    EXPECT_EQ(NbDans("Small rack"), 1);
    EXPECT_EQ(gJournal.size(), 4u);

    // Closing condenses the journal: there and back leaves nothing, no question.
    gCoupon = true;
    // gCoupon would allow the question about printing, but the three moves took the bottle from A2
    // of the main rack and back to it, so nothing is left to print.
    ui::ModalScript s;
    f.Unload();
    EXPECT_TRUE(s.shown().empty());
    EXPECT_FALSE(Journal_AMouvements(gJournal));
}

TEST_F(FvaduZ2Test, ReadOnlyUserOnlyLooks)
{
    // With these rights both modes open, but neither a drag nor a marking click has an effect. The
    // first window is unloaded before the second because both load into the same globals.
    gDroits = QStringLiteral("LEC");
    FvaduZ2 f(QStringLiteral("Main rack"), QStringLiteral("Small rack"));
    f.Load();
    Glisse(f.Picture1, f.Picture1->CentreCase(0, 1), f.Picture2, f.Picture2->CentreCase(0, 0));
    EXPECT_EQ(NbDans("Small rack"), 0);
    f.Unload();
    FvaduZ2::LargeurEcran = [] { return 100; };
    ui::ModalScript s;
    s.message(ui::vbOK);
    FvaduZ2 u(QStringLiteral("Main rack"), QStringLiteral("Small rack"));
    u.Load();
    Clic(u.Picture1, u.Picture1->CentreCase(0, 1));
    EXPECT_TRUE(u.List2.isEmpty());
    u.Unload();
}

TEST_F(FvaduZ2Test, UnfinishedRackClosesTheWindow)
{
    // The last argument, 1 instead of the 3 used for Small rack, makes this layout count as
    // unfinished.
    AjouteCasier(QStringLiteral("Draft rack"), 2, 2, 1);
    ui::ModalScript s;
    s.message(ui::vbOK, QStringLiteral("not finished"));
    FvaduZ2::Affiche(QStringLiteral("Main rack"), QStringLiteral("Draft rack"));
    EXPECT_TRUE(s.done());
    // Refusing must also clean up the layout file staged for the window.
    EXPECT_FALSE(QFile::exists(CheminRngmnt()));
    // The plan of that rack refuses it too; neither window, never shown, keeps a place.
    s.message(ui::vbOK, QStringLiteral("not finished"));
    EXPECT_TRUE(FvaduZ1::AfficheCasier(QStringLiteral("Draft rack")));
    EXPECT_TRUE(s.done());
    for (const char* cle : {"FvaduZ2Top", "FvaduZ2Left", "FvaduZ1Top", "FvaduZ1Left"})
        EXPECT_FALSE(Setting_Existe(QLatin1String(cle))) << cle;
}

TEST_F(FvaduZ2Test, PrintedMovesOnTwoLines)
{
    gCoupon = true;
    gFmtDate = QStringLiteral("E");
    FvaduZ2 f(QStringLiteral("Main rack"), QStringLiteral("Small rack"));
    f.Load();
    // Two drags of one bottle, from A2 to the small rack and then within it, are condensed to a
    // single ticket from the first place to the last.
    Glisse(f.Picture1, f.Picture1->CentreCase(0, 1), f.Picture2, f.Picture2->CentreCase(0, 0));
    Glisse(f.Picture2, f.Picture2->CentreCase(0, 0), f.Picture2, f.Picture2->CentreCase(1, 1));
    ASSERT_EQ(gJournal.size(), 3u);
    // SetPrinter takes ownership; the plain pointer, and doc taken from it, are valid only until
    // the printer is replaced at the end of this part.
    auto* enregistreur = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(enregistreur));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Print the list of moves"));
        f.Unload();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(enregistreur->documents().size(), 1u);
    const auto& doc = enregistreur->documents()[0];
    EXPECT_EQ(doc.pages, 1);
    // One ticket: the old rack and place struck through, the new ones below with the date.
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The date starts at -2 and the new rack at -1, so the equality below fails when neither text
    // was printed.
    double yAncien = -1, yNouveau = -1, yDate = -2;
    for (const auto& t : doc.items) {
        if (t.kind != print::Drawn::Text)
            continue;
        if (t.text.trimmed() == QLatin1String("Main rack") && t.strikethru)
            yAncien = t.y;
        if (t.text.trimmed() == QLatin1String("Small rack") && !t.strikethru)
            yNouveau = t.y;
        if (t.text == aujourdhui)
            yDate = t.y;
        if (t.text == QLatin1String("A, 2")) {
            EXPECT_TRUE(t.strikethru);
        }
    }
    EXPECT_GE(yAncien, 0);
    EXPECT_GT(yNouveau, yAncien);
    EXPECT_EQ(yDate, yNouveau);
    print::SetPrinter(nullptr);

    // The same to PDF.
    gFmtDate = QStringLiteral("U");
    const QString pdf = folder->file("moves2.pdf");
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    // The journal is global and outlives the window, so the same move can be printed again after
    // Unload.
    Imprimer_Mouvements(QStringLiteral("FvaduZ2"), true);
    print::SetPrinter(nullptr);
    QProcess p;
    // The pdftotext program must be on the path; -layout keeps the page's vertical order in the
    // text, which lets the index comparison stand for above and below.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("Main rack"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Small rack"))) << texte.toStdString();
    EXPECT_EQ(texte.count(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))), 1);
    // Main rack above Small rack.
    EXPECT_LT(texte.indexOf(QStringLiteral("Main rack")), texte.indexOf(QStringLiteral("Small rack")));
}

TEST_F(FvaduZ2Test, CellFindReadsTheDatabase)
{
    ASSERT_TRUE(Charge(QStringLiteral("Small rack")));
    const QString lig = gRngLignes[0].Lib.trimmed();
    Rec_RDt r;
    // The key is filled again before each search because the record also receives the result, such
    // as Sol_Id.
    const auto cherche = [&] {
        r.Lig = lig;
        r.Col = "1";
        r.Rng_Id = gRng.Rng_Id;
        RDt_FindByCell(r);
    };
    cherche();
    // Fin is non-zero when no row matches, both before the insert and after the delete, so the
    // search must not answer from the layout in memory.
    EXPECT_NE(gEtatRDt.Fin, 0);
    const int sol = Compte("SELECT min(Sol_Id) FROM Solde");
    adodb::Connection c;
    c.Open(gFicPath);
    c.Execute("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, '1', ?, ?, '0000000000000000')",
              {lig, sol, gRng.Rng_Id});
    cherche();
    ASSERT_EQ(gEtatRDt.Fin, 0);
    EXPECT_EQ(r.Sol_Id, sol);
    c.Execute("DELETE FROM RDt WHERE Rng_Id = ?", {gRng.Rng_Id});
    cherche();
    EXPECT_NE(gEtatRDt.Fin, 0);
}

TEST_F(FvaduZ2Test, MarkTakenBackGivesTheCellItsOwnColour)
{
    // A staggered head-to-tail rack holding a bottle in A1: its inner disc is
    // the darker shade, and a mark taken back restores the cell's own colour.
    RngEntete_Efface(gRngEntete);
    gRngEntete.Nom = "Head to tail";
    gRngEntete.NumLig = 2;
    gRngEntete.NumCol = 1;
    gRngEntete.Quinconce = 1;
    gRngEntete.TeteBeche = "1";
    gRngLignes = Lignes_Pleines(3, 4);
    Finaliser_Rangement(gRngEntete, gRngLignes);
    gFicRngmnt = CheminRngmnt();
    ASSERT_TRUE(Ecrire_Rangement(true, 3));
    Rec_Rng r;
    r.Nom = "Head to tail";
    r.Cli_Id = gClient.Cli_Id;
    Rng_AddNew(r);
    // A stock line of the Red category, so that the cell takes the colour Rouge when the rack is
    // loaded.
    const int rouge =
        Compte("SELECT min(Sol_Id) FROM Solde s JOIN Categ c ON c.Cat_Id = s.Cat_Id WHERE c.CatLib = 'Red'");
    {
        adodb::Connection c;
        c.Open(gFicPath);
        c.Execute(
            "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('A', '1', ?, ?, '0000000000000000')",
            {rouge, r.Rng_Id});
    }
    FvaduZ2::LargeurEcran = [] { return 100; };
    ui::ModalScript s;
    s.message(ui::vbOK);
    FvaduZ2 f(QStringLiteral("Head to tail"), QStringLiteral("Small rack"));
    f.Load();
    ASSERT_TRUE(f.UneImage);
    const QPoint a1 = f.Picture1->CentreCase(0, 0);
    // The pixel shows the darker shade while the cell itself holds Rouge. A restore taken from the
    // pixel would store 0x00007F; the checks below on both the cell and the picture tell the two
    // apart.
    ASSERT_EQ(f.Picture1->CouleurA(a1.x(), a1.y()), 0x00007F);
    Clic(f.Picture1, a1);
    ASSERT_EQ(f.List2, QStringList{QStringLiteral("A, 1")});
    EXPECT_EQ(gRngLignes[0].Cases[0].Couleur, couleur::Blanc);
    Clic(f.Picture1, a1, Qt::RightButton);
    EXPECT_TRUE(f.List2.isEmpty());
    EXPECT_EQ(gRngLignes[0].Cases[0].Couleur, couleur::Rouge);
    EXPECT_EQ(f.Picture1->CouleurA(a1.x(), a1.y()), 0x00007F);
    f.Unload();
    EXPECT_EQ(NbDans("Head to tail"), 1);
}
