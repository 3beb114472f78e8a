// The history of a stock line on the sample cellar: its lines, columns and printouts.
#include "ConsultTest.h"

namespace {

using namespace consultation;

// Opens the history as the report window does, on a stock line.
struct HistoireSurLigne {
    // Puts the globals in place before Load: a new level on the gPile stack holding "5", and the
    // stock line in gSolIdSel. The member f is already built when this body runs, so only what
    // happens from Load on can see these values.
    explicit HistoireSurLigne(int32_t sol)
    {
        ++gNivPile;
        gPile[gNivPile] = QStringLiteral("5");
        gSolIdSel = sol;
        f.Load();
    }
    // Undoes the constructor in reverse: the window is unloaded while its stack level still
    // stands, then the level is dropped. gSolIdSel keeps the last line opened.
    ~HistoireSurLigne()
    {
        f.Unload();
        --gNivPile;
    }
    Fvadu40 f;
};

// Copies the texts in row order, so index i of the result and l->item(i) are the same line. The
// tests rely on this when they check a text and then select its item.
QStringList Lignes(const QListWidget* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

TEST_F(ConsultTest, NotesAndHistoryReopenWhereTheyWereLeft)
{
    // Both keep their place under keys of their own.
    Setting_Save(gSetting, "Fvad40Left", "300");
    // Positions are kept in twips, 15 to the pixel: 300 and 450 give the point (20, 30) expected
    // below. The notes are expected at (10, 20), so a key shared by both windows would show.
    Setting_Save(gSetting, "Fvad40Top", "450");
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduB notes;
    EXPECT_EQ(testsupport::ChargeALaPlaceGardee(notes, "Notes"), QPoint(10, 20));
    notes.Unload();
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    // Kept whole on the screen.
    EXPECT_EQ(h.f.pos(), FormBase::PlaceOuverture(QSize(vb::twipsToPx(ui::WindowWidthTw(&h.f)),
                                                        vb::twipsToPx(ui::WindowHeightTw(&h.f))),
                                                  QPoint(20, 30),
                                                  QGuiApplication::primaryScreen()->availableGeometry()));
}

TEST_F(Fvadu40Test, HistoryGroupsByMonthAndContainer)
{
    // The lines expected are a running account: 6 in, balance 6; 2 out, balance 4; balance 1 after
    // June; 1 out, balance 0. Movement lines show their own quantity, month lines the balance
    // reached. The last month has no line of its own, the closing line follows it directly.
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    Fvadu40& f = h.f;
    const QStringList l = Lignes(f.List1);
    ASSERT_EQ(l.size(), 8) << l.join(u'\n').toStdString();
    // The words padded to one width.
    const int w = Fvadu40::LargeurMot();
    // Order of the words: entry, exit, month balance, closing line. They change with the language,
    // so they are asked for and never written out here.
    const QStringList mots = Fvadu40::MotsDesLignes();
    const QString e = vb::Fixed(mots[0], w), s = vb::Fixed(mots[1], w), m = vb::Fixed(mots[2], w),
                  c = vb::Fixed(mots[3], w);
    // Layout after the word of width w: two blanks, ten characters of date, two blanks, then a
    // number set right in six, which therefore starts at w + 14. A month line fills the date with
    // three blanks and MM/yyyy.
    EXPECT_TRUE(l[0].startsWith(e + QStringLiteral("  22/04/2023       6 ")));
    EXPECT_TRUE(l[1].startsWith(m + QStringLiteral("     04/2023       6 ")));
    EXPECT_TRUE(l[2].startsWith(s + QStringLiteral("  20/05/2023       2 ")));
    EXPECT_TRUE(l[3].startsWith(m + QStringLiteral("     05/2023       4 ")));
    EXPECT_TRUE(l[5].startsWith(m + QStringLiteral("     06/2023       1 ")));
    EXPECT_TRUE(l[6].startsWith(s + QStringLiteral("  25/05/2024       1 ")));
    EXPECT_TRUE(l[7].startsWith(c));
    EXPECT_EQ(l[7].mid(w + 14, 6), QStringLiteral("     0"));
    EXPECT_TRUE(l[7].endsWith(QStringLiteral("2022")));
    EXPECT_TRUE(f.Imprimer->isEnabled());
    // The wine's lists only show what the history is about; none of them may be changed here.
    for (QComboBox* x : {f.LPays, f.LTer, f.LApp, f.LCru, f.LCat, f.LMil})
        EXPECT_FALSE(x->isEnabled());
    // The cellar book opens on the owner's line of the selected lines' vintage
    // and container, or of the vintage's container when no line is selected.
    int32_t ouvert = -1;
    // Takes the place of the real opening of FvaduM and notes the gSolId it would have started on.
    // The lambda holds ouvert by reference, hence the RetireOuvreur at the end of the test.
    EnregistreOuvreur(QStringLiteral("FvaduM"), [&ouvert](QWidget*) { ouvert = gSolId; });
    // Cleared so that the value noted can only come from the click; ouvert at -1 likewise tells a
    // click that opened nothing.
    gSolId = 0;
    f.Maj_BoutonLivre();
    ASSERT_TRUE(f.LdCCmd->isEnabled());
    f.LdCCmd->click();
    EXPECT_EQ(ouvert, Ligne("Pins Parasols", "2022", "Rosé"));
    ouvert = -1;
    gSolId = 0;
    // Second way in: the closing line is selected, and its vintage 2022 must lead to the same
    // stock line as no selection did.
    f.List1->item(7)->setSelected(true);
    f.Maj_BoutonLivre();
    ASSERT_TRUE(f.LdCCmd->isEnabled());
    f.LdCCmd->click();
    EXPECT_EQ(ouvert, Ligne("Pins Parasols", "2022", "Rosé"));
    RetireOuvreur(QStringLiteral("FvaduM"));
}

// An exit dated past 31/12/9999 by another program: shown with its date
// unknown, filed after every dated movement, the balance never below nothing.
TEST_F(Fvadu40Test, AMovementDatedPastTheRunTimesIsFiledLastWithItsDateUnknown)
{
    const int32_t ligne = Ligne("Pins Parasols", "2022", "Rosé");
    // Picks the earliest exit of the same wine, vintage, container and owner, the one of 2 from
    // 20/05/2023. Done before the window loads, since the history is read then.
    gCnx->Execute(QStringLiteral("UPDATE Sortie SET Date = 3000000 WHERE MvS_Id = (SELECT s.MvS_Id FROM Sortie s, "
                                 "Solde l WHERE l.Sol_Id = ? AND s.Cru_Id = l.Cru_Id AND s.Mil_Id = l.Mil_Id AND "
                                 "s.Cat_Id = l.Cat_Id AND s.Cli_Id = l.Cli_Id ORDER BY s.Date LIMIT 1)"),
                  {ligne});
    HistoireSurLigne h(ligne);
    const QStringList l = Lignes(h.f.List1);
    const int w = Fvadu40::LargeurMot();
    const QString s = vb::Fixed(Fvadu40::MotsDesLignes()[1], w);
    ASSERT_GE(l.size(), 3) << l.join(u'\n').toStdString();
    EXPECT_TRUE(l[l.size() - 2].startsWith(s + QStringLiteral("  ?\?/?\?/????       2 ")))
        << l.join(u'\n').toStdString();
    // Moving the exit of 2 to the end leaves 6 - 3 - 1 = 2 before it and 0 after it, so no number
    // may carry a minus sign.
    for (const QString& t : l)
        EXPECT_FALSE(t.mid(w + 14, 6).trimmed().startsWith(u'-')) << t.toStdString();
    EXPECT_EQ(l.last().mid(w + 14, 6), QStringLiteral("     0"));
}

// The lines form columns on screen and between the printed rules in every
// language; the closing line is filed under today, a blank row before it.
TEST_F(Fvadu40Test, HistoryColumnsInEveryLanguage)
{
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    for (const char* langue : {"French", "English", "Spanish"}) {
        SCOPED_TRACE(langue);
        // Set before the window loads and before LargeurMot is asked, as both the words and their
        // common width depend on the language.
        gFicLang = folder->file(QString::fromLatin1(langue) + QStringLiteral(".lang"));
        // SetPrinter takes ownership; the bare pointer is kept to read what was drawn. A new
        // recorder for each language makes the document count start again from zero.
        auto* rec = new print::RecordingPrinter;
        print::SetPrinter(std::unique_ptr<print::Printer>(rec));
        HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
        Fvadu40& f = h.f;
        EXPECT_FALSE(f.Label1->geometry().intersects(f.List1->geometry()));
        const int w = Fvadu40::LargeurMot();
        // Both forms are ten characters wide: a full date, or three blanks and a month with its
        // year.
        const QRegularExpression date(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}|   \\d\\d/\\d{4})$"));
        const QRegularExpression nombre(QStringLiteral("^ *-?\\d+$"));
        const QStringList l = Lignes(f.List1);
        ASSERT_EQ(l.size(), 8);
        for (const QString& t : l) {
            EXPECT_EQ(t.mid(w, 2), QStringLiteral("  ")) << t.toStdString();
            EXPECT_TRUE(date.match(t.mid(w + 2, 10)).hasMatch()) << t.toStdString();
            EXPECT_TRUE(nombre.match(t.mid(w + 14, 6)).hasMatch()) << t.toStdString();
        }
        // The closing line is known by its kind "C", and its month key is today's whatever the
        // date of the last movement.
        QListWidgetItem* cloture = f.List1->item(7);
        EXPECT_EQ(cloture->data(Fvadu40::Genre).toString(), QStringLiteral("C"));
        EXPECT_EQ(cloture->data(Fvadu40::AnneeMois).toString(), aujourdhui);

        f.Imprimer->click();
        ASSERT_EQ(rec->documents().size(), 1u);
        const auto& doc = rec->documents().back();
        // Upright lines starting at 1630 are the column rules; six of them bound five columns.
        // They are sorted because upper_bound below needs it.
        std::vector<double> regles;
        for (const print::Drawn& d : doc.items)
            if (d.kind == print::Drawn::Line && d.x == d.x2 && d.y == 1630)
                regles.push_back(d.x);
        std::sort(regles.begin(), regles.end());
        ASSERT_EQ(regles.size(), 6u);
        // A second recorder used only to measure, so the printed document under test is left
        // alone.
        print::RecordingPrinter mesure;
        std::vector<double> rangees;
        for (const print::Drawn& d : doc.items) {
            // Row 1720 holds the column headings; what stands higher is outside the columns and is
            // not checked.
            if (d.kind != print::Drawn::Text || d.y < 1720 || d.text.trimmed().isEmpty())
                continue;
            // Width depends on the font, so each text is measured in the one it was drawn with.
            mesure.SetFontName(d.fontName);
            mesure.SetFontSize(d.fontSize);
            mesure.SetFontBold(d.bold);
            // Finds the first rule to the right of the text's start. The first rule as answer
            // would mean a text left of the table, and the end a text right of it; otherwise the
            // text must stop before the rule found.
            const auto colonne = std::upper_bound(regles.begin(), regles.end(), d.x);
            ASSERT_TRUE(colonne != regles.begin() && colonne != regles.end()) << d.text.toStdString();
            EXPECT_LE(d.x + mesure.TextWidth(d.text), *colonne) << d.text.toStdString();
            // Courier New marks the rows of the list, as against the headings. The texts of one
            // row share their height, which is kept once.
            if (d.fontName == QStringLiteral("Courier New") && (rangees.empty() || rangees.back() != d.y))
                rangees.push_back(d.y);
        }
        // Eight lines, each month's group and the closing line after a blank row.
        ASSERT_EQ(rangees.size(), 8u);
        // The first two rows belong to the same month, so their distance is the plain step; the
        // blank row before the closing line makes the last distance twice that.
        const double pas = rangees[1] - rangees[0];
        EXPECT_NEAR(rangees[7] - rangees[6], 2 * pas, 1);
    }
}

// The wine is written as the report and every list write it: no blank after
// an article ending in an apostrophe.
TEST_F(Fvadu40Test, TheWineIsWrittenAsEverywhereElse)
{
    // The sample opened again with a wine of that article.
    OuvreExempleDe(QStringLiteral("Claire"), [](adodb::Connection& c) {
        // The doubled quote is SQL for a single one: the article stored is l'. It must be there
        // before the next statement looks it up.
        c.Execute("INSERT INTO Art (ArtLib, ArtMaj) VALUES ('l''', 'x')");
        c.Execute("UPDATE Cru SET CruLib = 'Évangile-Neuf', Art_Id = (SELECT Art_Id FROM Art WHERE ArtLib = "
                  "'l''') WHERE CruLib = 'Pins Parasols'");
    });
    HistoireSurLigne h(Ligne("Évangile-Neuf", "2022", "Rosé"));
    EXPECT_EQ(h.f.LCru->currentText(), QString::fromUtf8("Chateau l'Évangile-Neuf"));
}

TEST_F(Fvadu40Test, HistoryOfRobertsChampagneAndTheBookButton)
{
    // Comes first because the query below is bound to gCliId, the current owner.
    ProprietaireCourant(QStringLiteral("Robert"));
    const int32_t sol =
        Valeur("SELECT Sol_Id FROM Solde WHERE Cli_Id = ? AND Cat_Id = (SELECT Cat_Id FROM Categ "
               "WHERE CatLib = 'Sparkling') LIMIT 1",
               {gCliId})
            .toInt();
    // A query that finds no line gives 0 here, and a history opened on it would prove nothing.
    ASSERT_NE(sol, 0);
    HistoireSurLigne h(sol);
    const QStringList l = Lignes(h.f.List1);
    // indexOf wants the expression to match the whole line, hence the ".*" on both sides; it gives
    // -1 when no line matches.
    const int entree = l.indexOf(QRegularExpression(QStringLiteral(".*21/12/2024.*")));
    ASSERT_GE(entree, 0) << l.join(u'\n').toStdString();
    // The entry of that day comes before its exit; the closing line stands at 4.
    EXPECT_TRUE(l[entree].startsWith(Lire_Lang(QStringLiteral("Fvadu400864tit"))));
    ASSERT_LT(entree + 1, l.size());
    EXPECT_TRUE(l[entree + 1].startsWith(
        vb::Fixed(Lire_Lang(QStringLiteral("Fvadu400866tit")), Fvadu40::LargeurMot()) +
        QStringLiteral("  21/12/2024")));
    EXPECT_TRUE(l.last().startsWith(Lire_Lang(QStringLiteral("Fvadu400870tit"))));
    EXPECT_TRUE(l.last().contains(QStringLiteral("     4 ")));
    // The book button follows the vintages of the selected lines.
    EnregistreOuvreur(QStringLiteral("FvaduM"), [](QWidget*) {});
    QListWidget* L = h.f.List1;
    // Replaces the selection and then updates the button by a direct call, so the result does not
    // hang on a selection signal.
    auto choisit = [&](std::initializer_list<int> lignes) {
        L->clearSelection();
        for (int i : lignes)
            L->item(i)->setSelected(true);
        h.f.Maj_BoutonLivre();
    };
    // Even rows become 2018 and odd rows 2015. Rows 0 and 1 thus disagree and hide the button,
    // while rows 0 and 2 agree and show it for 2018.
    for (int i = 0; i < L->count(); ++i)
        L->item(i)->setData(Fvadu40::Millesime, i % 2 ? QStringLiteral("2015") : QStringLiteral("2018"));
    choisit({0, 1});
    EXPECT_TRUE(h.f.LdCCmd->isHidden());
    choisit({0, 2});
    EXPECT_FALSE(h.f.LdCCmd->isHidden());
    EXPECT_EQ(h.f.mMilLivre, QStringLiteral("2018"));
    // The selection still agrees on one vintage; only the opener is gone, and that alone must
    // disable the button.
    RetireOuvreur(QStringLiteral("FvaduM"));
    h.f.Maj_BoutonLivre();
    EXPECT_FALSE(h.f.LdCCmd->isEnabled());
}

// Adds nothing to ConsultTest; it gives the printing tests a suite name of their own.
class FvaduRTest : public ConsultTest {};

TEST_F(FvaduRTest, HistoryPrintout)
{
    auto* rec = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(rec));
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    Fvadu40& f = h.f;
    // With no line selected the click prints the whole list at once, without asking through
    // FvaduR.
    f.Imprimer->click();
    ASSERT_EQ(rec->documents().size(), 1u);
    const auto& doc = rec->documents().back();
    EXPECT_EQ(doc.pages, 1);
    // Each flag stays false if its item is never drawn. titres and ligne take the verdict of the
    // last item with that text, not of any one of them.
    bool regle = false, titres = false, ligne = false;
    for (const print::Drawn& d : doc.items) {
        if (d.kind == print::Drawn::Line && d.y == 1630 && d.y2 == 1630)
            regle = true;
        if (d.kind == print::Drawn::Text && d.text == Lire_Lang(QStringLiteral("Fvadu400881tit")))
            titres = d.y == 1720;
        if (d.kind == print::Drawn::Text && d.text == Lire_Lang(QStringLiteral("Fvadu400864tit"))) {
            ligne = d.x == 390 && d.fontName == QStringLiteral("Courier New") && d.fontSize == 10;
        }
    }
    EXPECT_TRUE(regle);
    EXPECT_TRUE(titres);
    EXPECT_TRUE(ligne);
    EXPECT_EQ(f.Label1->text(), Lire_Lang(QStringLiteral("Fvadu400874mes")));

    // Selected lines, first option: only those; cancelled: nothing.
    f.List1->item(2)->setSelected(true);
    {
        // The answer must be ready before the click, which does not return until the modal window
        // is closed. The braces end the script before the next one is set up.
        ui::ModalScript script;
        script.window(QStringLiteral("FvaduR"), [](QWidget* w) { static_cast<FvaduR*>(w)->OK->click(); });
        f.Imprimer->click();
    }
    ASSERT_EQ(rec->documents().size(), 2u);
    // Row 2 is the exit of 20/05/2023, and row 0, not selected, the entry of 22/04/2023.
    const QStringList textes = rec->documents().back().texts();
    EXPECT_TRUE(textes.contains(QStringLiteral("20/05/2023")));
    EXPECT_FALSE(textes.contains(QStringLiteral("22/04/2023")));
    {
        ui::ModalScript script;
        script.window(QStringLiteral("FvaduR"),
                      [](QWidget* w) { static_cast<FvaduR*>(w)->Abandon->click(); });
        f.Imprimer->click();
    }
    // Still the two documents from before: giving up in the window starts none.
    EXPECT_EQ(rec->documents().size(), 2u);

    // 120 lines: at most 57 rows a page and no page holding only its heading.
    f.List1->clear();
    for (int i = 0; i < 120; ++i) {
        // Given the list as parent, the item adds itself at the end and belongs to the list.
        auto* it = new QListWidgetItem(QStringLiteral("line %1").arg(i), f.List1);
        // Rows 0 to 59 get "202401" and rows 60 to 119 "202402": two months, each too long for one
        // page of 57.
        it->setData(Fvadu40::AnneeMois, QStringLiteral("2024%1").arg(1 + i / 60, 2, 10, QChar(u'0')));
    }
    f.List1->clearSelection();
    f.Imprimer->click();
    // Fetched again after the click, since the document looked at earlier is no longer the last
    // one.
    const auto& longue = rec->documents().back();
    for (int p = 1; p <= longue.pages; ++p) {
        int n = 0;
        for (const QString& t : longue.texts(p))
            n += t.startsWith(QStringLiteral("line ")) ? 1 : 0;
        EXPECT_GT(n, 0) << p;
        EXPECT_LE(n, 57) << p;
    }
    // Two pages hold at most 114 of the 120 lines, so a third is needed.
    EXPECT_EQ(longue.pages, 3);
}

TEST_F(FvaduMTest, PrintoutsToPdf)
{
    // The PDFs are read back with outside programs; where either is missing the test is skipped,
    // not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    // Runs a program for at most 20 seconds and returns what it wrote. One that cannot start gives
    // an empty text, which then fails the expectations on it.
    auto sortie = [](const QString& programme, const QStringList& args) {
        QProcess p;
        p.start(programme, args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString pdf = folder->file(QStringLiteral("fiche.pdf"));
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    gSolId = Ligne("Haut-Pradelles", "2016");
    FvaduM f;
    f.Load();
    f.Imprimer->click();
    f.Unload();
    // The last "-" sends the text to standard output, where sortie reads it.
    const QString t =
        sortie(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(t.contains(QStringLiteral("Haut-Pradelles"))) << t.toStdString();
    EXPECT_TRUE(t.contains(Lire_Lang(QStringLiteral("FvaduM0482lab"))));
    EXPECT_TRUE(t.contains(Lire_Lang(QStringLiteral("FvaduM0484lab"))));
    EXPECT_TRUE(sortie(QStringLiteral("pdfinfo"), {pdf})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));

    // A second file with its own printer, so the sheet's PDF is not written over. It is read while
    // the history is still open, so it must be complete once the click returns.
    const QString histo = folder->file(QStringLiteral("histo.pdf"));
    print::SetPrinter(std::make_unique<print::PdfPrinter>(histo));
    HistoireSurLigne h(Ligne("Pins Parasols", "2022", "Rosé"));
    h.f.Imprimer->click();
    // The word boundary after the 1 keeps 10 or 12 pages from passing as one.
    EXPECT_TRUE(sortie(QStringLiteral("pdfinfo"), {histo})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    EXPECT_TRUE(sortie(QStringLiteral("pdftotext"), {histo, QStringLiteral("-")})
                    .contains(QStringLiteral("22/04/2023")));
}

}  // namespace
