// The cellar book on the sample cellar: its rows, what it shows and its printouts.
#include "ConsultTest.h"

namespace {

using namespace consultation;

// The cellar book's rows are the movements as stored, whatever the price's
// width: bottles, price and value to the cent.
TEST_F(FvaduMTest, CellarBookRowsAreTheMovementsForEveryPrice)
{
    // Ligne gives the Sol_Id of the Solde row for this wine and vintage. The window takes its line
    // from gSolId, so it has to be set before Load.
    gSolId = Ligne("Haut-Pradelles", "2016");
    EnregistreOuvreur(QStringLiteral("FvaduZ1"), [](QWidget*) {});
    // The prices run from four characters, "0.50", to nine, "999999.99". With six bottles the
    // values run from 3.00 to 5999999.94, so a column that cut or rounded a wide number would show
    // here.
    for (const double prix : {0.5, 62.0, 9999.99, 123456.78, 999999.99}) {
        SCOPED_TRACE(prix);
        {
            // The price is written through a connection of its own, and the block ends that
            // connection before the window reads the file.
            adodb::Connection c;
            c.Open(gFicPath);
            // An Entree row carries the wine and the vintage, not the Sol_Id, so both keys are
            // looked up through the Solde line.
            c.Execute(QStringLiteral("UPDATE Entree SET PrixUn = ? WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE "
                                     "Sol_Id = ?) AND Mil_Id = (SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)"),
                      {prix, gSolId, gSolId});
        }
        // Exactly one entry must now hold this price. Otherwise the cells compared below could
        // belong to a row the update never reached.
        ASSERT_EQ(Valeur("SELECT count(*) FROM Entree WHERE PrixUn = ?", {prix}).toInt(), 1);
        // The program's own Entree table is closed after the outside write, so that the window
        // starts from what the file now holds.
        Entree_Close();
        FvaduM f;
        f.Load();
        // Row 0 is the total, row 1 a blank line and row 2 the exit of 2024, so the entry of 2023
        // comes at row 3.
        QTreeWidgetItem* entree = f.ListView1->topLevelItem(3);
        ASSERT_NE(entree, nullptr);
        EXPECT_EQ(entree->text(1).trimmed(), QStringLiteral("6"));
        EXPECT_EQ(entree->text(3).trimmed(), vb::Format(prix, QStringLiteral("0.00")));
        EXPECT_EQ(entree->text(4).trimmed(), vb::Format(6 * prix, QStringLiteral("0.00")));
        // The entry is the oldest movement, so the running value after it equals its own value: at
        // 123456.78, six bottles make 740740.68 in both columns.
        EXPECT_EQ(entree->text(6).trimmed(), vb::Format(6 * prix, QStringLiteral("0.00")));
        f.Unload();
    }
    RetireOuvreur(QStringLiteral("FvaduZ1"));
}

// A price another writer stored past what a value can reach: the values it
// makes show as unknown, on screen and on paper, and everything else as it is.
TEST_F(FvaduMTest, CellarBookOverAPricePastTheLargestNumber)
{
    gSolId = Ligne("Haut-Pradelles", "2016");
    {
        adodb::Connection c;
        c.Open(gFicPath);
        // 1e308 still fits in a double, but five or six times that passes the limit of about
        // 1.8e308 and becomes infinite. The price can therefore be shown while the values made
        // from it cannot. It is stored in both Solde and Entree because the total line and the
        // entry line both show it.
        c.Execute(QStringLiteral("UPDATE Solde SET PrixUn = 1e308 WHERE Sol_Id = ?"), {gSolId});
        c.Execute(QStringLiteral(
                      "UPDATE Entree SET PrixUn = 1e308 WHERE Cli_Id = ? AND Cru_Id = (SELECT Cru_Id FROM "
                      "Solde WHERE Sol_Id = ?) AND Mil_Id = (SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)"),
                  {gCliId, gSolId, gSolId});
    }
    Solde_Close();
    Entree_Close();
    // The unique_ptr handed to SetPrinter owns the printer. rec only looks at what was recorded,
    // must not be deleted here, and is good until another printer takes its place.
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    FvaduM f;
    f.Load();
    QTreeWidget* L = f.ListView1;
    ASSERT_EQ(L->topLevelItemCount(), 4);
    auto ligne = [L](int i) { return Cellules(L, i); };
    // Written out, this price has 309 digits before the decimals, so the expected text is computed
    // rather than typed.
    const QString prix = vb::Format(1e308, QStringLiteral("0.00"));
    EXPECT_EQ(ligne(0), QStringList({"TOTAL", "6", "1", prix, "", "5", "?????.??"}));
    // The exit keeps its own stored price of 62.00, which neither update touched, so its value and
    // the 5 x 62.00 = 310.00 after it stay known.
    EXPECT_EQ(ligne(2), QStringList({"24/12/2024", "", "1", "62.00", "-62.00", "5", "310.00"}));
    EXPECT_EQ(ligne(3), QStringList({"14/01/2023", "6", "", prix, "?????.??", "6", "????????.??"}));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Bordeaux"));

    f.Imprimer->click();
    ASSERT_EQ(rec->documents().size(), 1u);
    const QStringList t = rec->documents().back().texts();
    for (const QString& v : {QStringLiteral("????.??"), QStringLiteral("??????.??"), QStringLiteral("62.00"),
                             vb::Format(1e308, QStringLiteral("0.00"))})
        EXPECT_TRUE(t.contains(v)) << v.toStdString() << ": " << t.join(u'|').toStdString();
    f.Unload();
}

TEST_F(FvaduMTest, CellarBookShowsTheLine)
{
    gLangue = QStringLiteral("English");
    gSolId = Ligne("Haut-Pradelles", "2016");
    // Runs when PlVad is clicked further down, and receives the cellar book itself as a plain
    // QWidget. The list must hold one cell for each bottle left: six came in and one went out,
    // hence the five cells from A, 2 to A, 6.
    EnregistreOuvreur(QStringLiteral("FvaduZ1"), [](QWidget* w) {
        auto* m = static_cast<FvaduM*>(w);
        ASSERT_EQ(m->LC->count(), 5);
        EXPECT_EQ(m->LC->item(0)->text(), QStringLiteral("A, 2"));
        EXPECT_EQ(m->LC->item(4)->text(), QStringLiteral("A, 6"));
    });
    FvaduM f;
    f.Load();
    QTreeWidget* L = f.ListView1;
    ASSERT_EQ(L->topLevelItemCount(), 4);
    auto ligne = [L](int i) { return Cellules(L, i); };
    // The total line gives 6 in, 1 out and 5 left, worth 5 x 62.00 = 310.00. Its movement value
    // stays blank.
    EXPECT_EQ(ligne(0), QStringList({"TOTAL", "6", "1", "62.00", "", "5", "310.00"}));
    EXPECT_EQ(ligne(1).join(QString()), QString());
    // Movements are listed newest first, but the running stock is counted from the oldest: 6
    // bottles at 372.00 after the entry, then 5 at 310.00 after the exit, whose own value is
    // negative.
    EXPECT_EQ(ligne(2), QStringList({"24/12/2024", "", "1", "62.00", "-62.00", "5", "310.00"}));
    EXPECT_EQ(ligne(3), QStringList({"14/01/2023", "6", "", "62.00", "372.00", "6", "372.00"}));
    EXPECT_EQ(f.Label3->text(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(f.Label6->text(), QStringLiteral("France"));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("Grand cru classé"));
    // The blanks around the 5 keep a number such as 15 or 50 from passing.
    EXPECT_TRUE(f.Solde->text().contains(QStringLiteral(" 5 ") + Pluriel(QStringLiteral("Bottle")) + u' '))
        << f.Solde->text().toStdString();
    EXPECT_FALSE(f.Txt->toPlainText().trimmed().isEmpty());
    // Enre stays off while the notes are as loaded. Changing the text turns it on, which the
    // clicks below depend on.
    EXPECT_FALSE(f.Enre->isEnabled());
    EXPECT_TRUE(f.PlVad->isEnabled());
    f.PlVad->click();
    RetireOuvreur(QStringLiteral("FvaduZ1"));

    // Notes: "abandon" never stored, empty stored as a blank, only this wine's row written.
    const QString autres = Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString();
    // The shared record is pointed at a wine that is not the one shown. Saving must go by the
    // window's line, which the query below checks by reading the note under that line's wine and
    // vintage.
    gCmnt.Cru_Id = 12345;
    // Blanks around the word and mixed capitals must not get it past the check. The box then goes
    // back to gComLib, the text it had before.
    f.Txt->setPlainText(QStringLiteral(" AbAnDon "));
    f.Enre->click();
    EXPECT_EQ(Valeur("SELECT group_concat(comlib, '|') FROM Cmnt").toString(), autres);
    EXPECT_EQ(f.Txt->toPlainText(), gComLib);
    f.Txt->clear();
    EXPECT_TRUE(f.Enre->isEnabled());
    f.Enre->click();
    EXPECT_EQ(
        Valeur(
            "SELECT comlib FROM Cmnt WHERE Cru_Id = (SELECT Cru_Id FROM Solde WHERE Sol_Id = ?) AND Mil_Id = "
            "(SELECT Mil_Id FROM Solde WHERE Sol_Id = ?)",
            {gSolId, gSolId})
            .toString(),
        QStringLiteral(" "));
    f.Unload();
    // With the level "LEC" a window loaded afterwards has its notes read-only. QPlainTextEdit
    // still accepts setPlainText from code in that state, so this proves that a change of text
    // does not turn Enre on either.
    gDroits = QStringLiteral("LEC");
    FvaduM g;
    g.Load();
    EXPECT_TRUE(g.Txt->isReadOnly());
    g.Txt->setPlainText(QStringLiteral("x"));
    EXPECT_FALSE(g.Enre->isEnabled());
    g.Unload();
}

TEST_F(FvaduMTest, CellarBookPrintout)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduM f;
    f.Load();
    // The pointer starts from a known value, so the check after the click shows that printing put
    // it back.
    ui::SetMousePointer(0);
    f.Imprimer->click();
    EXPECT_EQ(ui::MousePointer(), 0);
    ASSERT_EQ(rec->documents().size(), 1u);
    const auto& doc = rec->documents().back();
    EXPECT_EQ(doc.pages, 1);
    // The result points into the recorded document, so it is used before the next print adds
    // another one. It is null when no text starts as asked, blanks in front not counted.
    auto texte = [&doc](const QString& debut) -> const print::Drawn* {
        for (const print::Drawn& d : doc.items)
            if (d.kind == print::Drawn::Text && d.text.trimmed().startsWith(debut))
                return &d;
        return nullptr;
    };
    // Title, wine and vintage: one blank where the article is empty.
    const print::Drawn* nom = texte(QStringLiteral("Chateau Haut-Pradelles 2016"));
    ASSERT_NE(nom, nullptr) << doc.texts().join(u'|').toStdString();
    EXPECT_EQ(nom->fontSize, 17);  // the reference text fits at 11
    EXPECT_NE(texte(Lire_Lang(QStringLiteral("FvaduM0482lab"))), nullptr);
    const QStringList t = doc.texts();
    for (const char* v : {"372.00", "62.00", "310.00"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(v))) << v;
    EXPECT_TRUE(t.contains(QStringLiteral("     A, 2     A, 3     A, 4     A, 5     A, 6")));
    // A line has two ends and either may be the lower one, so the larger of y and y2 is held
    // against the page height.
    for (const print::Drawn& d : doc.items)
        EXPECT_LE(d.kind == print::Drawn::Line ? std::max(d.y, d.y2) : d.y, rec->ScaleHeight())
            << d.text.toStdString();

    // 80 more movements: page 2 opens with the date, the short title, its number and the heading.
    Rec_Entree e;
    // The lowest key picks the stored entry of this client and wine as the model for the copies.
    // gSolde was filled when the window loaded.
    e.MvE_Id =
        Valeur("SELECT min(MvE_Id) FROM Entree WHERE Cli_Id = ? AND Cru_Id = ?", {gCliId, gSolde.Cru_Id})
            .toInt();
    Entree_FindById(e);
    for (int i = 0; i < 80; ++i) {
        Rec_Entree n = e;
        // The copies are dated 1 to 80 days after the model, which makes their printed lines
        // differ from one another.
        n.Date = e.Date + 1 + i;
        Entree_AddNew(n);
    }
    f.Imprimer->click();
    const auto& longue = rec->documents().back();
    ASSERT_GE(longue.pages, 2);
    const QStringList p2 = longue.texts(2);
    ASSERT_GE(p2.size(), 4);
    EXPECT_EQ(p2[0], consult::DateCourte(vb::Date()));
    EXPECT_EQ(p2[1], QStringLiteral("Chateau Haut-Pradelles"));
    EXPECT_EQ(p2[2], Lire_Lang(QStringLiteral("FvaduM0402tit")) + QStringLiteral(" 2"));
    EXPECT_EQ(p2[3], Lire_Lang(QStringLiteral("FvaduM0486tit")));
    QStringList lignes;
    for (const print::Drawn& d : longue.items)
        if (d.kind == print::Drawn::Text && d.text.startsWith(Lire_Lang(QStringLiteral("FvaduM0478lab"))))
            lignes << d.text;
    // 80 copies and the original entry make 81 lines. A line lost at a page break would lower the
    // count, and one printed twice would be found as a duplicate below.
    EXPECT_EQ(lignes.size(), 81);
    EXPECT_EQ(lignes.removeDuplicates(), 0);
    for (const print::Drawn& d : longue.items)
        EXPECT_LE(d.kind == print::Drawn::Line ? std::max(d.y, d.y2) : d.y, rec->ScaleHeight());

    // Landscape: margins exchanged, columns kept.
    Setting_Save(gSetting, QStringLiteral("PrinterTop"), QStringLiteral("700"));
    rec->SetOrientation(print::vbPRORLandscape);
    f.Imprimer->click();
    EXPECT_EQ(gMiseEnPage.Gauche, 700);
    EXPECT_EQ(gMiseEnPage.Haut, 630);
    f.Unload();
}

// The titles of the movement table stay within their columns, currency code included.
TEST_F(FvaduMTest, CellarBookTableTitlesInTheirColumns)
{
    gSolId = Ligne("Haut-Pradelles", "2016");
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        // Every language gets a fresh printer, so its document count starts at zero. Setting the
        // next one ends the life of this one.
        auto* rec = new print::RecordingPrinter;
        print::SetPrinter(std::unique_ptr<print::Printer>(rec));
        FvaduM f;
        f.Load();
        f.Imprimer->click();
        f.Unload();
        ASSERT_EQ(rec->documents().size(), 1u);
        // Read after the print, when the column positions are those the document was drawn with.
        // Each title is paired with the left edge of its column and that of the next.
        const Rec_MiseEnPage& m = gMiseEnPage;
        const std::pair<QString, std::pair<int, int>> titres[] = {
            {Lire_Lang(QStringLiteral("FvaduM0490tit")), {m.PosFiche3, m.PosFiche4}},
            {Lire_Lang(QStringLiteral("FvaduM0492tit")), {m.PosFiche4, m.PosFiche5}}};
        // Widths depend on the font, and the printer that made the document has moved on to
        // others. A second one is given the title's own recorded font before it measures.
        print::RecordingPrinter mesure;
        for (const auto& [titre, colonne] : titres) {
            const print::Drawn* t = nullptr;
            for (const print::Drawn& d : rec->documents().back().items)
                if (d.kind == print::Drawn::Text && d.text == titre + QStringLiteral(" EUR"))
                    t = &d;
            ASSERT_NE(t, nullptr) << titre.toStdString();
            mesure.SetFontName(t->fontName);
            mesure.SetFontSize(t->fontSize);
            mesure.SetFontBold(t->bold);
            EXPECT_GT(t->x, colonne.first) << titre.toStdString();
            EXPECT_LT(t->x + mesure.TextWidth(t->text), colonne.second) << titre.toStdString();
        }
    }
}

TEST_F(FvaduMTest, CellarBookPrintoutOfExitsOnlyAndOfNoMovement)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    gSolId = Ligne("Haut-Pradelles", "2016");
    gDeviseCli.Decim = false;
    FvaduM f;
    f.Load();
    const QVariantList cle{gSolde.Cru_Id, gSolde.Mil_Id, gCliId};
    // The entry is deleted after Load, so the printout has to read the movements again at the
    // click rather than reuse the rows on screen.
    famille::Requete("DELETE FROM Entree WHERE Cru_Id = ? AND Mil_Id = ? AND Cli_Id = ?", cle);
    f.Imprimer->click();
    QStringList t = rec->documents().back().texts();
    // QStringList::indexOf wants the expression to match a whole item, hence the ".*" after the
    // label. The three items that follow are the bottles, the price and the value: 0 - 1 = -1 and
    // -1 x 62 = -62.
    const int solde = t.indexOf(QRegularExpression("^" + Lire_Lang(QStringLiteral("FvaduM0484lab")) + ".*"));
    ASSERT_GE(solde, 0);
    EXPECT_EQ(t[solde + 1], QStringLiteral("-1"));
    EXPECT_EQ(t[solde + 2], QStringLiteral("62"));  // whole numbers without decimals
    EXPECT_EQ(t[solde + 3], QStringLiteral("-62"));

    famille::Requete("DELETE FROM Sortie WHERE Cru_Id = ? AND Mil_Id = ? AND Cli_Id = ?", cle);
    f.Imprimer->click();
    const auto& doc = rec->documents().back();
    t = doc.texts();
    // The heading is there, so the frame starts below the wine block and encloses the totals.
    EXPECT_TRUE(t.contains(Lire_Lang(QStringLiteral("FvaduM0486tit"))));
    for (const print::Drawn& d : doc.items) {
        if (d.kind == print::Drawn::Line) {
            // The smaller y is the upper end of the line.
            EXPECT_GT(std::min(d.y, d.y2), 3000);
        }
    }
    f.Unload();
}

TEST_F(Fvadu41Test, ClosingTheTwinReturnsToItsCaller)
{
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    for (const char* appelant : {"5", "2", "9"}) {
        // The caller's code is pushed as the program would do it. The twin must leave it on top
        // when it unloads, and the test takes it off again so that each turn starts at the same
        // depth.
        ++gNivPile;
        gPile[gNivPile] = QString::fromLatin1(appelant);
        gSolIdSel = sol;
        gSolde.Sol_Id = sol;
        Solde_FindById(gSolde);
        Fvadu4 f(true);
        f.Load();
        f.Unload();
        EXPECT_EQ(gPile[gNivPile], QString::fromLatin1(appelant));
        // Only the caller "5" finds the selection emptied; for "2" and "9" it must still be the
        // line chosen before.
        EXPECT_EQ(gSolIdSel, QLatin1String(appelant) == QLatin1String("5") ? 0 : sol) << appelant;
        --gNivPile;
    }
}

TEST_F(FvaduMTest, CellarBookWithoutLineTakesTheChosenWine)
{
    // The records another window left must not decide what is shown.
    const int32_t sol = Ligne("Haut-Pradelles", "2016");
    // A local record is used for the lookup, so that gSolde is not filled with the right line in
    // passing.
    Rec_Solde l;
    l.Sol_Id = sol;
    Solde_FindById(l);
    // No line is given, so the window has to find the wine through the ids of the choice set
    // below.
    gSolId = 0;
    gPayId = l.Pay_Id;
    gTerId = l.Ter_Id;
    gCatId = l.Cat_Id;
    gAppId = l.App_Id;
    gCruId = l.Cru_Id;
    gMilId = l.Mil_Id;
    gCntId = l.Cnt_Id;
    gCru.Cru_Id = 0;
    gCru.CruLib = QStringLiteral("Stale");
    FvaduM f;
    f.Load();
    EXPECT_TRUE(f.Titre2->text().contains(QStringLiteral("Haut-Pradelles  2016")));
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 4);
    EXPECT_FALSE(f.Txt->toPlainText().trimmed().isEmpty());
    f.Unload();
}

TEST_F(FvaduMTest, CellarBookPrintoutWrapsNotesAndSurvivesAFailingPrinter)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduM f;
    f.Load();
    // With no blank among the 400 characters, the text can only be wrapped inside the word.
    f.Txt->setPlainText(QString(400, u'x'));
    f.Imprimer->click();
    // The pieces start 500 after the left margin, and the width leaves another 100 free at the
    // right.
    const double largeur = gMiseEnPage.DroiteImpr - gMiseEnPage.Gauche - 600;
    QStringList morceaux;
    for (const print::Drawn& d : rec->documents().back().items)
        if (d.kind == print::Drawn::Text && d.text.startsWith(u'x')) {
            morceaux << d.text;
            EXPECT_EQ(d.x, gMiseEnPage.Gauche + 500);
        }
    ASSERT_GE(morceaux.size(), 2);
    EXPECT_EQ(morceaux.join(QString()).size(), 400);
    // The printer's font is still the notes' one: every wrapped line but the
    // last reaches the width, one character less does not.
    for (int i = 0; i + 1 < morceaux.size(); ++i) {
        EXPECT_GE(rec->TextWidth(morceaux[i]), largeur);
        EXPECT_LT(rec->TextWidth(morceaux[i].chopped(1)), largeur);
    }

    // 25 cells of the line in its rack: lines of 12, 12 and 1 cells.
    Rec_RDt c;
    c.Sol_Id = gSolId;
    // DISTINCT gives one row when the stored cells of the line share one rack; the new cells are
    // put in it with them.
    c.Rng_Id = Valeur("SELECT DISTINCT Rng_Id FROM RDt WHERE Sol_Id = ?", {gSolId}).toInt();
    for (int i = 1; i <= 20; ++i) {
        Rec_RDt n = c;
        n.Lig = QStringLiteral("Z");
        n.Col = QString::number(i);
        RDt_AddNew(n);
    }
    f.Imprimer->click();
    int cellules = 0;
    QList<int> parLigne;
    // A line of cells starts with five blanks, and the same five blanks stand before each further
    // cell, so counting them counts the cells. The 5 stored and 20 added ones make 25 = 12 + 12 +
    // 1.
    for (const QString& t : rec->documents().back().texts())
        if (t.startsWith(QStringLiteral("     "))) {
            parLigne << static_cast<int>(t.count(QStringLiteral("     ")));
            cellules += parLigne.last();
        }
    EXPECT_EQ(cellules, 25);
    EXPECT_EQ(parLigne, QList<int>({12, 12, 1}));

    auto* panne = new testsupport::ImprimanteEnPanne(5);
    print::SetPrinter(std::unique_ptr<print::Printer>(panne));
    ui::SetMousePointer(0);
    {
        ui::ModalScript script;
        // The failure is reported in Fvadu20, a modal window: the script closes it so that the
        // click can return.
        script.window(QStringLiteral("Fvadu20"), [](QWidget* w) { w->close(); });
        f.Imprimer->click();
        EXPECT_TRUE(script.done());
    }
    // The broken document is abandoned once and never ended, while the cellar book stays open with
    // its pointer restored.
    EXPECT_EQ(panne->abandons, 1);
    EXPECT_FALSE(panne->termine);
    EXPECT_EQ(ui::MousePointer(), 0);
    EXPECT_TRUE(f.estCharge());
    f.Unload();
}

}  // namespace
