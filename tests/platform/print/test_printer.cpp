/*
 * Drives the printer classes through the same calls a report makes: set font and position, print
 * or draw, then end or drop the document. The recorder tests read back the drawn items, in twips,
 * from the open document or the list of closed ones. The PDF tests write into a temporary folder,
 * then read the file with pdftotext or straight from its page stream. Printing opens a document by
 * itself; EndDoc and KillDoc close it. Errors arrive as vb::Error, and their numbers are what the
 * tests compare.
 */
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

#include "TestSupport.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Error.h"

using namespace print;

namespace {

// Runs f and gives the number of the vb::Error it throws, or 0 when it returns normally.
// Exceptions of other types pass through and fail the calling test.
long errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number;
    }
    return 0;
}

// Gives the program's standard output. A program that can't start, runs past 30 seconds or exits
// with a nonzero code gives a text beginning with "<", so the caller's check on the contents fails
// and can show the reason.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Recorder, PrintPlacesTextInTwipsAndMovesThePosition)
{
    RecordingPrinter p;
    p.SetFontName("Times New Roman");
    p.SetFontSize(12);
    const double h = p.TextHeight("A");
    // 12 points are 240 twips; a line is a little more.
    EXPECT_GT(h, 240);
    EXPECT_LT(h, 320);
    // Both "\r\n" and "\n" count as one break, so this text has three lines. The width below is
    // that of the widest line, not the sum.
    EXPECT_DOUBLE_EQ(p.TextHeight("a\r\nb\nc"), 3 * h);
    EXPECT_DOUBLE_EQ(p.TextWidth("ab\r\nabcd"), p.TextWidth("abcd"));
    p.SetFontSize(24);
    // Twice the font size should give twice the width, within 4 twips.
    EXPECT_NEAR(
        p.TextWidth("Cellier"),
        2 *
            [&] {
                RecordingPrinter q;
                q.SetFontName("Times New Roman");
                q.SetFontSize(12);
                return q.TextWidth("Cellier");
            }(),
        4.0);
    // Back to the size h was measured at, since the positions below are counted in h.
    p.SetFontSize(12);

    p.SetCurrentX(630);
    p.SetCurrentY(1000);
    p.SetFontBold(true);
    p.Print("Cave", End::Stay);
    // Measured while bold is still on: the width depends on the current font, and the position
    // moved by the bold width.
    const double w = p.TextWidth("Cave");
    EXPECT_DOUBLE_EQ(p.CurrentX(), 630 + w);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 1000);
    p.SetFontBold(false);
    // Without End::Stay the position goes to x 0, one line lower.
    p.Print(" du Roi");
    EXPECT_DOUBLE_EQ(p.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 1000 + h);
    p.Print("un\r\ndeux");
    // An empty Print still moves down a line. From 1000 + h, "un" and "deux" take two lines and
    // this one a third, hence 1000 + 4h.
    p.Print();
    EXPECT_DOUBLE_EQ(p.CurrentY(), 1000 + 4 * h);

    const auto& items = p.open().items;
    // The text of two lines is recorded as two items, and the empty Print as none: "Cave", " du
    // Roi", "un", "deux".
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Cave");
    EXPECT_EQ(items[0].x, 630);
    EXPECT_EQ(items[0].y, 1000);
    EXPECT_EQ(items[0].fontName, "Times New Roman");
    EXPECT_EQ(items[0].fontSize, 12);
    EXPECT_TRUE(items[0].bold);
    EXPECT_EQ(items[1].text, " du Roi");
    EXPECT_DOUBLE_EQ(items[1].x, 630 + w);
    EXPECT_FALSE(items[1].bold);
    EXPECT_EQ(items[2].x, 0);
    EXPECT_DOUBLE_EQ(items[2].y, 1000 + h);
    EXPECT_DOUBLE_EQ(items[3].y, 1000 + 2 * h);
}

TEST(Recorder, PrintZonesAndFontsOfTheOriginalNames)
{
    RecordingPrinter p;
    p.SetFontName("Courier New");
    p.SetFontSize(10);
    // Fixed pitch: 14 characters make a zone.
    const double zone = p.TextWidth("00000000000000");
    p.Print("a", End::Zone);
    EXPECT_NEAR(p.CurrentX(), zone, 1.0);
    // "b" starts at column 14 and ends at 15, so the next zone begins at column 28.
    p.Print("b", End::Zone);
    EXPECT_NEAR(p.CurrentX(), 2 * zone, 1.0);
    // The font used for drawing has a substitute family, whereas recorded items keep the name that
    // was set.
    EXPECT_EQ(p.qFont().family(), "Liberation Mono");
    p.SetFontName("Tahoma");
    EXPECT_EQ(p.qFont().family(), "Liberation Sans");
    EXPECT_EQ(errorNumber([&] { p.SetFontSize(0); }), 380);
}

TEST(Recorder, PagesDocumentsAndTheBottomOfThePage)
{
    RecordingPrinter p(QSizeF(11906, 16838), QMarginsF(300, 400, 300, 500));
    // Sizes and margins are in twips. The scale is the page less its margins: 11906 - 300 - 300 =
    // 11306 wide and 16838 - 400 - 500 = 15938 high.
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 11906 - 600);
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 16838 - 900);
    EXPECT_EQ(p.PaperSize(), vbPRPSA4);
    EXPECT_EQ(p.Page(), 1);
    EXPECT_FALSE(p.DocumentOpen());

    p.Print("page one");
    p.NewPage();
    EXPECT_EQ(p.Page(), 2);
    EXPECT_EQ(p.CurrentY(), 0);
    // A line that would cross the bottom goes to the next page, same x.
    p.SetCurrentX(500);
    // Leaves room for only half a line, so the next Print can't fit on page 2.
    p.SetCurrentY(p.ScaleHeight() - p.TextHeight("A") / 2);
    p.Print("carried over");
    EXPECT_EQ(p.Page(), 3);
    p.EndDoc();
    EXPECT_EQ(p.Page(), 1);
    EXPECT_FALSE(p.DocumentOpen());
    p.EndDoc();  // nothing open: no empty document

    ASSERT_EQ(p.documents().size(), 1u);
    const RecordedDocument& d = p.documents()[0];
    EXPECT_EQ(d.pages, 3);
    EXPECT_FALSE(d.killed);
    EXPECT_EQ(d.texts(1), QStringList{"page one"});
    // Page 2 exists but holds no text, as its only line was moved whole to page 3.
    EXPECT_EQ(d.texts(2), QStringList{});
    ASSERT_EQ(d.texts(3), QStringList{"carried over"});
    EXPECT_EQ(d.items.back().x, 500);
    EXPECT_EQ(d.items.back().y, 0);

    p.Print("dropped");
    // The recorder keeps a dropped document in its list, marked as killed, so a test can tell it
    // from one that was never begun.
    p.KillDoc();
    ASSERT_EQ(p.documents().size(), 2u);
    EXPECT_TRUE(p.documents()[1].killed);

    // Landscape exchanges the sides of the page from the next page on.
    p.SetOrientation(vbPRORLandscape);
    EXPECT_DOUBLE_EQ(p.Width(), 16838);
    EXPECT_DOUBLE_EQ(p.Height(), 11906);
    EXPECT_EQ(errorNumber([&] { p.SetOrientation(3); }), 380);
}

TEST(Recorder, LinesBoxesAndCircles)
{
    RecordingPrinter p;
    p.SetDrawWidth(3);
    p.SetForeColor(RGB(0, 0, 255));
    p.Line(100, 200, 1100, 200);
    EXPECT_EQ(p.CurrentX(), 1100);
    EXPECT_EQ(p.CurrentY(), 200);
    // LineTo starts where the last line ended, at 1100, 200. A colour passed in the call wins over
    // the fore colour.
    p.LineTo(1100, 900, RGB(255, 0, 0));
    p.SetFillStyle(0);
    p.SetFillColor(RGB(192, 192, 192));
    // The corners are given from bottom right to top left; the item must come out with x 1000 and
    // y2 800.
    p.Line(2000, 800, 1000, 300, kForeColor, Box::Outline);
    p.SetFillStyle(1);
    // Box::Filled fills with the line's own colour even though fill style 1 leaves a box empty.
    p.Line(0, 0, 50, 50, RGB(0, 255, 0), Box::Filled);
    p.Circle(5000, 5000, 900);
    p.Circle(5000, 5000, 1600, kForeColor, 0, 3.1416);
    // Negative angles are recorded without their sign, so the start -1 is kept as 1. With the
    // aspect 0.5 the radius 100 gives 100 across and 50 down.
    p.Circle(0, 0, 100, kForeColor, -1, -2, 0.5);
    EXPECT_EQ(p.CurrentX(), 0);

    const auto& it = p.open().items;
    ASSERT_EQ(it.size(), 7u);
    EXPECT_EQ(it[0].kind, Drawn::Line);
    // RGB puts red in the lowest byte, so blue reads 0xFF0000 and red 0x0000FF.
    EXPECT_EQ(it[0].color, 0xFF0000);
    EXPECT_EQ(it[0].drawWidth, 3);
    EXPECT_EQ(it[1].kind, Drawn::Line);
    EXPECT_EQ(it[1].x, 1100);
    EXPECT_EQ(it[1].y, 200);
    EXPECT_EQ(it[1].color, 0x0000FF);
    // A box is normalised; its inside follows the fill style.
    EXPECT_EQ(it[2].kind, Drawn::Box);
    EXPECT_EQ(it[2].x, 1000);
    EXPECT_EQ(it[2].y2, 800);
    EXPECT_TRUE(it[2].filled);
    EXPECT_EQ(it[2].fillColor, RGB(192, 192, 192));
    EXPECT_TRUE(it[3].filled);
    EXPECT_EQ(it[3].fillColor, RGB(0, 255, 0));
    EXPECT_FALSE(it[4].arc);
    // For a circle, x2 and y2 hold the radii, not a second corner.
    EXPECT_EQ(it[4].x2, 900);
    EXPECT_TRUE(it[5].arc);
    EXPECT_DOUBLE_EQ(it[5].end, 3.1416);
    // Aspect below 1: the radius is the horizontal one.
    EXPECT_EQ(it[6].x2, 100);
    EXPECT_EQ(it[6].y2, 50);
    EXPECT_EQ(it[6].start, 1);
}

TEST(PdfPrinter, DocumentHoldsItsTextsPagesAndPositions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("sortie.pdf");
    {
        PdfPrinter p(file);
        p.SetPaperSize(vbPRPSA4);
        p.SetFontName("Times New Roman");
        p.SetFontSize(11);
        p.SetCurrentX(1440);
        p.SetCurrentY(1440);
        p.Print("Relevé de cave", End::Stay);
        p.Print(" — Château Lafleur");
        p.Line(1440, 3000, 10000, 3000);
        p.PaintPicture(QImage(20, 10, QImage::Format_RGB32), 1440, 3200);
        p.NewPage();
        p.SetFontName("Courier New");
        p.SetCurrentX(2880);
        p.SetCurrentY(720);
        p.Print("Seconde page");
        p.EndDoc();
        EXPECT_FALSE(p.DocumentOpen());
    }
    const QString text = run("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("Relevé de cave — Château Lafleur")) << text.toStdString();
    EXPECT_TRUE(text.contains("Seconde page")) << text.toStdString();
    EXPECT_EQ(text.count(u'\f'), 2);  // one form feed per page

    // 1440 twips are 72 points, wherever the page.
    const QString boxes = run("pdftotext", {"-bbox", file, "-"});
    // Captures the left and top of the word's box, which pdftotext gives in points from the top
    // left of the page.
    const QRegularExpression word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>Seconde</word>)re");
    const auto m = word.match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    // 2880 / 20 = 144 points across and 720 / 20 = 36 down. The slack is wider for y, as the top
    // of the box depends on the font's metrics.
    EXPECT_NEAR(m.captured(1).toDouble(), 144, 1.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 36, 4);
}

TEST(PdfPrinter, DroppedDocumentWritesNothingAndAFailedWriteIsReported)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("vide.pdf");
    PdfPrinter p(file);
    p.Print("brouillon");
    p.KillDoc();
    EXPECT_FALSE(QFile::exists(file));

    PdfPrinter nowhere(dir.filePath("missing/folder/x.pdf"));
    // Printing raises nothing even though the folder doesn't exist; the path error comes from
    // EndDoc, which closes the document all the same.
    nowhere.Print("texte");
    EXPECT_EQ(errorNumber([&] { nowhere.EndDoc(); }), 76);  // path not found
    EXPECT_FALSE(nowhere.DocumentOpen());
}

// The first document replaces the file chosen with the printer; a later one
// whose file exists goes where the chooser says, or nowhere.
TEST(PdfPrinter, ALaterDocumentAsksBeforeReplacingAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("cave.pdf"), autre = dir.filePath("fiche.pdf");
    QFile ancien(file);
    ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
    ancien.write("older");
    ancien.close();
    QStringList demandes;
    QString reponse;
    // The chooser notes each path it is asked about and answers with reponse. Both are captured by
    // reference, so the test can change the answer between documents.
    PdfPrinter p(file, {}, [&](const QString& path) {
        demandes << path;
        return reponse;
    });
    auto imprime = [&p](const char* texte) {
        p.Print(texte);
        p.EndDoc();
    };
    imprime("rapport");
    EXPECT_TRUE(demandes.isEmpty());
    EXPECT_TRUE(run("pdftotext", {file, "-"}).contains("rapport"));
    // Given up: nothing written.
    imprime("abandon");
    EXPECT_EQ(demandes, QStringList{file});
    EXPECT_TRUE(run("pdftotext", {file, "-"}).contains("rapport"));
    EXPECT_FALSE(QFile::exists(autre));
    // Another file: the report stays, the printer goes on with that file.
    reponse = autre;
    imprime("fiche");
    EXPECT_TRUE(run("pdftotext", {file, "-"}).contains("rapport"));
    EXPECT_TRUE(run("pdftotext", {autre, "-"}).contains("fiche"));
    EXPECT_EQ(p.OutputFile(), autre);
    // The same file answered: replaced.
    imprime("remplace");
    // The second question still names the first file, because giving up didn't change the output.
    // The third names the other file, which the printer had taken over.
    EXPECT_EQ(demandes, (QStringList{file, file, autre}));
    EXPECT_TRUE(run("pdftotext", {autre, "-"}).contains("remplace"));
    // A file gone meanwhile is written without a question.
    QFile::remove(autre);
    imprime("seul");
    EXPECT_EQ(demandes.size(), 3);
    EXPECT_TRUE(run("pdftotext", {autre, "-"}).contains("seul"));
}

// A full disk: the document is refused whole, the file named, the one there kept.
TEST(PdfPrinter, AFullDiskKeepsTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString plein = dir.filePath("plein");
    testsupport::DisquePlein disque(plein, 1 << 20);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString file = plein + "/releve.pdf";
    {
        PdfPrinter p(file);
        p.Print("premier");
        p.EndDoc();
    }
    const QString avant = run("pdftotext", {file, "-"});
    ASSERT_TRUE(avant.contains("premier"));
    disque.remplit(0);
    // A new printer, so its first document replaces the file without a question and the write
    // itself is what fails.
    PdfPrinter p(file);
    p.Print("second");
    // Caught here rather than through errorNumber because the description, with the file's path,
    // is checked too.
    try {
        p.EndDoc();
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 61);
        EXPECT_EQ(e.description, "Disk full: " + file);
    }
    EXPECT_FALSE(p.DocumentOpen());
    EXPECT_EQ(run("pdftotext", {file, "-"}), avant);
    // Nothing but the old file may remain: a failed write must not leave a partial one beside it.
    EXPECT_EQ(disque.restes(), QStringList{"releve.pdf"});
}

// The texts of a PDF file's first page as drawn: for each, the font and size,
// the place of its first glyph, then its glyphs with the moves between them.
struct TexteDessine {
    QString police;
    double x = 0, y = 0;
    QString suite;
};
// Takes the first stream of the file as the page's content, inflates it and reads its text blocks
// in drawing order. A block laid out in another way than the pattern is skipped, so callers should
// check the count before indexing.
std::vector<TexteDessine> TextesDessines(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray pdf = f.readAll();
    const qsizetype debut = pdf.indexOf("stream\n") + 7;
    QByteArray z = pdf.mid(debut, pdf.indexOf("endstream", debut) - debut);
    z.prepend(QByteArray::fromHex("00a00000"));  // qUncompress reads the size first
    const QString page = QString::fromLatin1(qUncompress(z));
    std::vector<TexteDessine> r;
    // One block is the font and size, a matrix line that is ignored, the first position, then
    // glyph codes with optional moves between them.
    const QRegularExpression bloc(
        R"(BT\n(/F\d+ [\d.]+) Tf [^\n]*Tm\n([-\d.]+) ([-\d.]+) Td (<\w+> Tj\n(?:[-\d.]+ [-\d.]+ Td <\w+> Tj\n)*)ET)");
    for (auto it = bloc.globalMatch(page); it.hasNext();) {
        const auto m = it.next();
        r.push_back({m.captured(1), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4)});
    }
    return r;
}

// A text drawn again in a font is drawn from its glyphs shaped the first
// time: the same glyphs, the same moves, at the place the painter gives a
// text (its start on a grid of 1/64 twip, cut towards zero).
TEST(PdfPrinter, ATextDrawnAgainLiesAsItsFirstDrawing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("reprise.pdf");
    const QString vin = QStringLiteral("Château Lafleur 1982, Pomerol");
    // Fractions that fall between grid steps, so that cutting and rounding give different places.
    const double x0 = 1440.37, y0 = 1440.7;
    {
        PdfPrinter p(file);
        p.SetFontName("Times New Roman");
        struct Dessin {
            double taille, x, y;
        };
        // The two sizes alternate, so item i + 2 repeats item i 600 twips lower, with the other
        // size drawn in between.
        for (const Dessin& d : {Dessin{10, x0, y0}, Dessin{6, x0 + 3000.5, y0}, Dessin{10, x0, y0 + 600},
                                Dessin{6, x0 + 3000.5, y0 + 600}}) {
            p.SetFontSize(d.taille);
            p.SetCurrentX(d.x);
            p.SetCurrentY(d.y);
            p.Print(vin, End::Stay);
            EXPECT_EQ(p.CurrentX(), d.x + p.TextWidth(vin));
        }
        p.EndDoc();
    }
    const std::vector<TexteDessine> t = TextesDessines(file);
    ASSERT_EQ(t.size(), 4u);
    for (size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        const TexteDessine &premier = t[i], &repris = t[i + 2];
        EXPECT_EQ(repris.police, premier.police);
        EXPECT_EQ(repris.suite, premier.suite);
        EXPECT_NEAR(repris.x, premier.x, 1.0 / 128);
        // y grows upwards in the page stream and downwards for the printer, so 600 lower reads as
        // -600.
        EXPECT_NEAR(repris.y - premier.y, -600, 1.0 / 128);
    }
    EXPECT_NE(t[0].police, t[1].police);
    // 4440.87 * 64 = 284215.68, cut to 284215, gives 4440.859375. Rounding would give 4440.875, a
    // full step away and outside the half step allowed.
    EXPECT_NEAR(t[1].x, std::trunc((x0 + 3000.5) * 64) / 64, 1.0 / 128);
    EXPECT_TRUE(run("pdftotext", {file, "-"}).count(vin) == 4);
}

TEST(SystemPrinter, UnknownPrinterRaisesPrinterErrorOnUse)
{
    // Naming an unknown printer raises nothing, and its name can still be read; the error comes
    // with the first call that needs the device.
    SystemPrinter p("No such printer");
    EXPECT_EQ(p.DeviceName(), "No such printer");
    EXPECT_EQ(errorNumber([&] { p.Width(); }), ErrPrinter);
    EXPECT_EQ(errorNumber([&] { p.SetOrientation(vbPRORPortrait); }), ErrPrinter);
    EXPECT_EQ(errorNumber([&] { p.Print("x"); }), ErrPrinter);
    EXPECT_FALSE(p.DocumentOpen());
}

TEST(CurrentPrinter, IsReplaceable)
{
    auto rec = std::make_unique<RecordingPrinter>();
    // Kept because SetPrinter takes over the ownership; r may be used only until the printer is
    // replaced again.
    RecordingPrinter* r = rec.get();
    SetPrinter(std::move(rec));
    EXPECT_EQ(&CurrentPrinter(), r);
    CurrentPrinter().Print("x");
    CurrentPrinter().EndDoc();
    EXPECT_EQ(r->documents().size(), 1u);
    // Takes the recorder away so that later tests don't print into it. The check on r has to come
    // before.
    SetPrinter(nullptr);
}

}  // namespace
