/*
 * Checks the printed tasting sheet, mostly from the items a recording printer keeps: a window is
 * loaded and filled, printed, then a text is looked up and the boxes on its line are compared with
 * the marks. Positions and fonts are checked along with the texts, since the form has fixed
 * columns. Two tests put another printer in place, one that fails and one that writes a PDF, and
 * so judge the result by the messages or by the text read back. The last test prints in three
 * languages to reach the caption keys.
 */
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "DegustTest.h"
#include "base/Langue.h"
#include "platform/print/PaintPrinter.h"
#include "tasting/Fvadu21.h"
#include "tasting/Fvadu42.h"
#include "tasting/GrilleDegust.h"
#include "tasting/Impr_Degust.h"

namespace degusttest {
namespace {

// The crossed box stands for a chosen option, the ticked one for a check box that is on, and the
// empty one for either when off.
const QString kCoche = QStringLiteral("\u2612"), kTick = QStringLiteral("\u2611"),
              kVide = QStringLiteral("\u2610");

class ImprDegustTest : public DegustTest {
protected:
    const print::RecordedDocument& Imprime(QWidget* w)
    {
        // Print once per test through this helper: a second document would fail the count. The
        // reference returned points into the printer's own list.
        Impr_Degust(w);
        EXPECT_EQ(imprimante->documents().size(), 1u);
        EXPECT_EQ(imprimante->Orientation(), print::vbPRORPortrait);
        return imprimante->documents().back();
    }
    // The first text item equal to t, from index debut.
    static int Trouve(const print::RecordedDocument& d, const QString& t, int debut = 0)
    {
        // The match is on the whole text, trailing blanks and colon included, and the search takes
        // in the item at debut itself.
        for (int i = debut; i < int(d.items.size()); ++i)
            if (d.items[size_t(i)].kind == print::Drawn::Text && d.items[size_t(i)].text == t)
                return i;
        // ADD_FAILURE does not stop the test; returning 0 gives the caller an index it can still
        // use as long as the document has an item.
        ADD_FAILURE() << "not printed: " << t.toStdString();
        return 0;
    }
    // Width of a text in "Tahoma" 9 as the printer measures it.
    double Largeur(const QString& t, bool gras)
    {
        // Widths are measured in the printer's current font, which this changes. The items already
        // recorded carry their own font, so measure after printing.
        imprimante->SetFontName(QStringLiteral("Tahoma"));
        imprimante->SetFontSize(9);
        imprimante->SetFontBold(gras);
        return imprimante->TextWidth(t);
    }
    // The boxes printed on the line of item i.
    static std::vector<print::Drawn> Cases(const print::RecordedDocument& d, int i)
    {
        // A box is known by its symbol font, and belongs to the line when its height differs by
        // less than 1. The boxes come in the order they were printed, which is the order of the
        // marks.
        std::vector<print::Drawn> v;
        for (const print::Drawn& x : d.items)
            if (x.fontName == u"Wingdings 2" && std::abs(x.y - d.items[size_t(i)].y) < 1)
                v.push_back(x);
        return v;
    }
    static QString Lang(int n) { return Lire_Lang(QStringLiteral("FVadu21%1lab").arg(n)); }
};

// Adds nothing to its base. The suite takes the name of this class, so a filter on Fvadu21Test*
// runs these tests too.
class Fvadu21TestImprDegust : public ImprDegustTest {};

TEST_F(Fvadu21TestImprDegust, BlankWindowPrintsTheFixedPlacesAndTheBlankSheetForm)
{
    Fvadu21 w;
    w.Load();
    w.Init_Click();  // six empty values
    w.Grille->CheckN(1)->click();
    // Mark 21 is on and 22 is grey, so the two neighbours must print differently.
    qobject_cast<QCheckBox*>(w.Grille->CheckN(21))->setCheckState(Qt::Checked);
    qobject_cast<QCheckBox*>(w.Grille->CheckN(22))->setCheckState(Qt::PartiallyChecked);
    const print::RecordedDocument& d = Imprime(&w);
    EXPECT_EQ(d.pages, 1);

    // The title is centred on the landscape page, less 900.
    const print::Drawn& titre = d.items[size_t(Trouve(d, w.Label1->text()))];
    // The title must be measured in its own font for the sum to hold: a title 6000 wide would
    // start at (16838 - 6000) / 2 - 900 = 4519.
    imprimante->SetFontName(QStringLiteral("Tahoma"));
    imprimante->SetFontSize(22);
    imprimante->SetFontBold(true);
    EXPECT_NEAR(titre.x, (16838 - imprimante->TextWidth(w.Label1->text())) / 2 - 900, 1);
    EXPECT_EQ(titre.y, 150);

    // Six labels at their fixed places, one line.
    const double xs[] = {1350, 3240, 5730, 8880, 12600, 14240};
    QLabel* labels[] = {w.Label21, w.Label2, w.Label4, w.Label5, w.Label3, w.Label6};
    const int premier = Trouve(d, w.Label21->text() + QStringLiteral(": "));
    for (int i = 0; i < 6; ++i) {
        const print::Drawn& x = d.items[size_t(Trouve(d, labels[i]->text() + QStringLiteral(": ")))];
        EXPECT_DOUBLE_EQ(x.x, xs[i]) << i;
        // The first label gives the height that the other five must share.
        EXPECT_DOUBLE_EQ(x.y, d.items[size_t(premier)].y);
        EXPECT_EQ(x.fontSize, 11);
    }

    // Row labels end at 3300; row 1 has four boxes with the marks as they stand.
    const int l8 = Trouve(d, w.Grille->LabelN(8)->text() + QStringLiteral("  "));
    // The label is aligned on its right without its two trailing blanks: one 1000 wide starts at
    // 2300, and the blanks run past 3300.
    EXPECT_NEAR(d.items[size_t(l8)].x, 3300 - Largeur(w.Grille->LabelN(8)->text(), true), 0.01);
    EXPECT_TRUE(d.items[size_t(l8)].bold);
    const auto rang1 = Cases(d, l8);
    // Row 1 also has a fifth mark, which is hidden in the window and gets no box. The size is
    // asserted because the checks below index into the list.
    ASSERT_EQ(rang1.size(), 4u);
    EXPECT_EQ(rang1[0].text, kCoche);
    EXPECT_EQ(rang1[1].text, kVide);
    EXPECT_EQ(rang1[1].x, 5250);
    EXPECT_EQ(rang1[3].x, 9480);
    const auto arome = Cases(d, Trouve(d, w.Grille->LabelN(13)->text() + QStringLiteral("  ")));
    ASSERT_EQ(arome.size(), 5u);
    EXPECT_EQ(arome[0].text, kTick);
    EXPECT_EQ(arome[1].text, kVide);  // grey prints empty

    // Blank sheet: the nuance lines by family 1276, 1278, 1280, not bold.
    const int n1 = Trouve(d, Lang(1276) + QStringLiteral(":  "));
    // Starting from the previous hit makes the order of the three lines part of the check.
    const int n2 = Trouve(d, Lang(1278) + QStringLiteral(":  "), n1);
    const int n3 = Trouve(d, Lang(1280) + QStringLiteral(":  "), n2);
    EXPECT_FALSE(d.items[size_t(n1)].bold);
    EXPECT_NEAR(d.items[size_t(n2)].x, 3300 - Largeur(Lang(1278) + QStringLiteral(":"), false), 0.01);
    // Two items further on, because the first box is drawn between the heading and its caption.
    EXPECT_EQ(d.items[size_t(n1 + 2)].text, Lang(1834));
    EXPECT_EQ(d.items[size_t(n3 + 2)].text, Lang(1824));
    for (int i : {n1, n2, n3})
        for (const print::Drawn& c : Cases(d, i))
            EXPECT_EQ(c.text, kVide);
    // ... and the row 9 lines 1276/1796, 1278/1798, 1954/1800, family in brackets at 1350.
    const int t1 = Trouve(d, u'(' + Lang(1276) + u')', n3);
    const int t2 = Trouve(d, u'(' + Lang(1278) + u')', t1);
    const int t3 = Trouve(d, u'(' + Lang(1954) + u')', t2);
    EXPECT_EQ(d.items[size_t(t1)].x, 1350);
    EXPECT_EQ(d.items[size_t(t1 + 1)].text, Lang(1796) + QStringLiteral("  "));
    EXPECT_EQ(d.items[size_t(t2 + 1)].text, Lang(1798) + QStringLiteral("  "));
    EXPECT_EQ(d.items[size_t(t3 + 1)].text, Lang(1800) + QStringLiteral("  "));
    // Here the bracketed family and the row label both come before the first box, so the first
    // caption is three items on.
    EXPECT_EQ(d.items[size_t(t3 + 3)].text, Lang(1904));
    EXPECT_EQ(Cases(d, t2).size(), 5u);

    // Row 10 at 1350 in bold; row 11 starts at 5250, in bold.
    const int p = Trouve(d, w.Grille->LabelN(19)->text());
    EXPECT_EQ(d.items[size_t(p)].x, 1350);
    const int h = Trouve(d, w.Grille->LabelN(20)->text());
    EXPECT_TRUE(d.items[size_t(h)].underline);
    const auto rang11 = Cases(d, h);
    ASSERT_EQ(rang11.size(), 4u);
    EXPECT_EQ(rang11[0].x, 5250);
    EXPECT_EQ(rang11[3].x, 11610);
    EXPECT_TRUE(rang11[0].bold);
    EXPECT_TRUE(d.items.back().bold);
    // The caption of mark 64 is the last item, so nothing is printed after row 11.
    EXPECT_EQ(d.items.back().text, w.Grille->CheckN(64)->text());
    w.Unload();
}

TEST_F(Fvadu21TestImprDegust, ColourChosenPrintsTheWindowsRowsWithoutPlaceholders)
{
    // A colour of no family: row 2 and row 9 keep their placeholder captions.
    Sql("UPDATE Solde SET Cat_Id = ?", {kBlue});
    // The stock line was changed before this window loads, so the cascade finds Blue as the colour
    // to choose.
    Fvadu21 w;
    w.Load();
    ASSERT_EQ(w.LCou->currentText(), "Blue");
    w.Grille->CheckN(8)->click();
    const print::RecordedDocument& d = Imprime(&w);
    // An uncaptioned mark prints its box alone, without the design name that the window still
    // holds.
    for (const QString& t : d.texts())
        EXPECT_FALSE(t.startsWith(u"Check")) << t.toStdString();
    // Selection values in bold, trimmed, three blanks after.
    const print::Drawn& vin = d.items[size_t(Trouve(d, QStringLiteral("Latour   ")))];
    EXPECT_TRUE(vin.bold);
    // The nuance row: five boxes, the third crossed; the line still ends after Check10.
    const int l9 = Trouve(d, w.Grille->LabelN(9)->text() + QStringLiteral("  "));
    // The row holds marks 6 to 10, so index 2 is mark 8, clicked above.
    const auto nuances = Cases(d, l9);
    ASSERT_EQ(nuances.size(), 5u);
    EXPECT_EQ(nuances[2].text, kCoche);
    const int l10 = Trouve(d, w.Grille->LabelN(10)->text());
    // If the line did not end after the last nuance, this label would land beside the boxes.
    EXPECT_GT(d.items[size_t(l10)].y, nuances[0].y + 360);
    // Row 9 prints the design caption of its label, with five bare boxes.
    const int l18 = Trouve(d, w.Grille->LabelN(18)->text() + QStringLiteral("  "));
    EXPECT_EQ(Cases(d, l18).size(), 5u);
    w.Unload();
}

TEST_F(Fvadu21TestImprDegust, FailingPrinterGivesAMessageAndDropsTheDocument)
{
    // This takes the place of the recording printer, so the outcome shows in the dialogs and not
    // in recorded items.
    print::SetPrinter(std::make_unique<print::SystemPrinter>(QStringLiteral("No such printer")));
    Fvadu21 w;
    w.Load();
    // The printer choice is offered, as every printout does; cancelled, nothing prints.
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("Mvadu10058mes")))
        .window(QStringLiteral("PrintDialog"), [](QWidget* d) { d->hide(); });
    // A known value is set first, to check that the failed printing leaves it unchanged.
    strFormTrt = QStringLiteral("Fvadu21");
    w.Imprim->click();
    EXPECT_TRUE(script->done());
    EXPECT_EQ(strFormTrt, "Fvadu21");
    w.Unload();
}

TEST_F(Fvadu21TestImprDegust, PdfOfASampleSheetReadsBack)
{
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (outil.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = folder->file(QStringLiteral("fiche.pdf"));
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    Fvadu21 w;
    w.Load();
    w.Grille->CheckN(18)->click();
    w.Imprim->click();
    QProcess p;
    // The dash sends the extracted text to standard output, where it is read below.
    p.start(outil, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    // Marks 6 and 51 were not clicked: the sheet prints the captions of unmarked boxes as well.
    for (const QString& t : {w.Label1->text(), QStringLiteral("Latour"), w.Grille->CheckN(18)->text(),
                             w.Grille->CheckN(6)->text(), w.Grille->CheckN(51)->text()})
        EXPECT_TRUE(texte.contains(t)) << t.toStdString();
    w.Unload();
}

TEST_F(ImprDegustTest, EveryKeyReadIsInTheThreeLanguageFiles)
{
    // A missing key is reported as a message, which the script refuses.
    for (const char* langue : {"French", "English", "Spanish"}) {
        // The language is changed before the window is built, so that its captions are read from
        // the new file.
        gFicLang = folder->file(QLatin1String(langue) + QStringLiteral(".lang"));
        {
            Fvadu21 w;
            w.Load();
            w.Init_Click();
            w.Imprim->click();  // the blank-sheet keys
            // Choosing the country runs the cascade down to the colour, which reads the keys of
            // the coloured form; the effervescence captions need a call of their own.
            w.Choisit(w.LPays, 0);
            w.Grille->Effervescence();
            w.Unload();
        }
        {
            // With no stock line selected, the window opens without a preselection.
            gSolIdSel = 0;
            Fvadu42 w;
            w.Load();
            w.Grille->Effervescence();
            w.Unload();
        }
        // At least one, not exactly one, since the same printer collects the documents of the
        // three passes.
        EXPECT_GE(imprimante->documents().size(), 1u);
    }
}

}  // namespace
}  // namespace degusttest
