/*
 * Tests the error window with its report, the message box and the check for an existing file.
 * Rapport_Erreur and AffMessage wait for the user, so a ModalScript is filled first with what to
 * do in the window or which answer to give, and the call under test comes after it. The checks on
 * the window run inside that callback, while those on the globals and the collected text run once
 * the call has returned. The last tests send the same report to a recording printer and to a PDF
 * file.
 */
#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <sys/stat.h>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/Fvadu20.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using testsupport::FrameTest;

namespace {

// Gives the tests English texts, a known title and the section "Caller", whose return shows that a
// window has restored its caller's section.
class ErreurTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        gFicLang = folder->file("English.lang");
        // The blank at the end matters: window and message titles are expected without it.
        gTitreAppli = "Vadu V08.03 ";
        strFormTrt = "Caller";
    }
};

// The error window's own tests (the message box and the file check are of no window).
class Fvadu20Test : public ErreurTest {};

TEST_F(Fvadu20Test, ReportShowsTheWindowWithItsDetails)
{
    vb::Error err(-2147467259, "Disk full", "Engine");
    // Has to be filled before Rapport_Erreur is called, because its callback presses OK and so
    // lets that call return.
    ui::ModalScript script;
    // Filled inside the callback, as the window's text is to be compared after the window has
    // closed.
    QStringList lignes;
    script.window("Fvadu20", [&](QWidget* w) {
        auto* f = static_cast<Fvadu20*>(w);
        EXPECT_EQ(f->windowTitle(), "Severe error - Vadu V08.03");
        // The -1 passed to Rapport_Erreur makes the error a severe one, which selects this picture
        // and the title; with 0 the other picture shows.
        EXPECT_FALSE(f->imgError->isHidden());
        EXPECT_TRUE(f->ImgErrEx->isHidden());
        EXPECT_EQ(f->Label1->text(), "An error occurred (no. -2147467259): Disk full");
        EXPECT_EQ(strFormTrt, "Fvadu20");
        // Opened with the details shown: printing and copying enabled.
        EXPECT_EQ(f->cmdDetails->text(), "<< &Details");
        EXPECT_TRUE(f->CmdClipBrd->isEnabled());
        EXPECT_EQ(ui::WindowHeightTw(f), 3975);
        lignes = f->Text1->toPlainText().split('\n');
        f->CmdClipBrd_Click();
        EXPECT_EQ(ui::ClipboardText(), f->Text1->toPlainText());
        f->cmdDetails_Click();
        EXPECT_EQ(f->cmdDetails->text(), "&Details >>");
        EXPECT_FALSE(f->CmdPrint->isEnabled());
        // Folding the details takes the height from 3975 to 3300 twips, and unlike the copy
        // button's first state, printing is now disabled.
        EXPECT_EQ(ui::WindowHeightTw(f), 1320 + 1980);
        f->cmdOK_Click();
    });
    Rapport_Erreur(err, "mdbvadu", "CompacteDB", "/data/cave.mdb", "", "TrtErr", -1, "step 2");
    EXPECT_EQ(strFormTrt, "Caller");  // restored when the window closes

    // Empty values keep their line and the blank after the colon, so the report has the same
    // fourteen lines whatever is known about the error.
    const QStringList attendu = {
        QStringLiteral("Error Details: Vadu V08.03.%1").arg(kRevision, 4, 10, QChar('0')),
        "",
        "Number       : -2147467259",
        "Description  : Disk full",
        "Source       : Engine",
        "HelpContext  : 0",
        "HelpFile     : ",
        "LastDllError : 0",
        "Module       : mdbvadu",
        "Procedure    : CompacteDB",
        "File         : /data/cave.mdb",
        "Table        : ",
        "Label        : TrtErr",
        "Comment      : step 2",
    };
    EXPECT_EQ(lignes, attendu);
    // The same lines are built again after the window has closed, this time parted by CR LF, so
    // they come from the stored error and not from the text box.
    EXPECT_EQ(Fvadu20::TexteDetails().split("\r\n"), attendu);
}

// A message longer than the lines the window gives it (who holds the cellar,
// its path) is shown whole: the buttons and the details move down under it.
TEST_F(Fvadu20Test, ALongMessageIsShownWholeAboveItsButtons)
{
    const QString longue = QStringLiteral(
        "The changes were not saved: the cellar is in use by another user or another copy of the program. "
        "Try again once it is closed there.\r\nIt is held now by marc (sqlite3), lea (vadu).\r\n"
        "/home/shared/cellars/the family cellar of the house by the river/cave.mdb");
    // The short message goes through the same checks, so the moved layout must not disturb the
    // ordinary one.
    for (const QString& message : {QStringLiteral("Disk full"), longue}) {
        SCOPED_TRACE(message.toStdString());
        ui::ModalScript script;
        script.window("Fvadu20", [&](QWidget* w) {
            auto* f = static_cast<Fvadu20*>(w);
            // heightForWidth is the height the wrapped text needs at the label's present width; a
            // smaller label would cut off lines.
            EXPECT_GE(f->Label1->height(), f->Label1->heightForWidth(f->Label1->width()));
            // From top to bottom the order must be message, buttons, details, with the details
            // ending inside the window.
            EXPECT_GE(f->cmdOK->y(), f->Label1->geometry().bottom());
            EXPECT_GT(f->Text1->y(), f->cmdOK->geometry().bottom());
            EXPECT_LE(f->Text1->geometry().bottom(), f->height());
            f->cmdDetails_Click();
            // With the details folded the window is lower, yet it must still hold the button that
            // closes it.
            EXPECT_LE(f->cmdOK->geometry().bottom(), f->height());
            f->cmdOK_Click();
        });
        Rapport_Erreur(vb::Error(-2147467259, message, "Engine"), "mdbvadu", "CompacteDB", "", "", "TrtErr",
                       0, "");
    }
}

TEST_F(Fvadu20Test, OrdinaryErrorAndEqualDetailTexts)
{
    // Both texts of the details button are "Details", so the button's text can't tell whether the
    // details are shown or hidden.
    folder->write("Same.lang", "[Fvadu20]\n0562tit=Error\n0236btn=Details\n0238btn=Details\n0396lab=|1\n");
    gFicLang = folder->file("Same.lang");
    gRapportCleManquante = false;
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget* w) {
        auto* f = static_cast<Fvadu20*>(w);
        EXPECT_TRUE(f->imgError->isHidden());
        EXPECT_FALSE(f->ImgErrEx->isHidden());
        EXPECT_TRUE(f->windowTitle().startsWith("Error - ")) << f->windowTitle().toStdString();
        // Equal texts: every click takes the hiding branch.
        EXPECT_FALSE(f->CmdClipBrd->isEnabled());
        f->cmdDetails_Click();
        EXPECT_FALSE(f->CmdClipBrd->isEnabled());
        // 3300 is the folded height, the same 1320 + 1980 as in the first test, and a second click
        // has not opened the window again.
        EXPECT_EQ(ui::WindowHeightTw(f), 3300);
        f->cmdOK_Click();
    });
    Rapport_Erreur(vb::Error(0, "", ""), "Vadu1", "Main", "", "", "", 0, "");
    EXPECT_EQ(gErreur.Number, 0);
}

TEST_F(ErreurTest, AffMessageDefaultsAndBeep)
{
    // The counter runs on through the whole process, so only the difference counts: one beep for
    // each of the two messages.
    const int beeps = ui::beepCount();
    ui::ModalScript script;
    script.message(ui::vbOK, "Saved", [](const ui::ModalCall& c) {
        // No style or title is given in the first call, so these are the defaults, the title being
        // gTitreAppli without its last blank.
        EXPECT_EQ(c.style, 64);
        EXPECT_EQ(c.title, "Vadu V08.03");
    });
    script.message(ui::vbCancel, "Careful", [](const ui::ModalCall& c) {
        EXPECT_EQ(c.style, 48);
        EXPECT_EQ(c.title, "Other");
    });
    EXPECT_EQ(AffMessage("Saved"), ui::vbOK);
    EXPECT_EQ(AffMessage("Careful", 48, "Other"), ui::vbCancel);
    EXPECT_EQ(ui::beepCount(), beeps + 2);
    // The three globals describe the latest message only; nothing of "Saved" remains.
    EXPECT_EQ(gMsgTexte, "Careful");
    EXPECT_EQ(gMsgBoutons, 48);
    EXPECT_EQ(gMsgTitre, "Other");
}

TEST_F(ErreurTest, FichierExisteTakesTheNameAsItIs)
{
    folder->write("a.mdb", "x");
    folder->write(".cave.mdb", "x");
    // A question mark is an ordinary character in this file name, so the name must be found
    // exactly as written.
    folder->write("cave?.mdb", "x");
    QDir(folder->path()).mkdir("x.mdb");
    // The pipe has to exist, or its case below would pass merely because there is no such name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder->file("fifo.mdb")).constData(), 0600), 0);
    // Only a regular file with exactly this name counts. "*.mdb" would match a.mdb if it were
    // taken as a pattern, and the folder x.mdb and the pipe show that existing is not enough.
    const std::pair<QString, bool> cas[] = {
        {folder->file("a.mdb"), true},
        {folder->file(".cave.mdb"), true},  // a leading dot hides nothing
        {folder->file("cave?.mdb"), true},
        {folder->file("*.mdb"), false},  // no wildcards
        {folder->file("cav?.mdb"), false},
        {folder->file("b.mdb"), false},
        {folder->file("x.mdb"), false},  // a folder
        {folder->file("fifo.mdb"), false},
        {folder->path(), false},
        {"", false},
    };
    for (const auto& [chemin, attendu] : cas)
        EXPECT_EQ(FichierExiste(chemin), attendu) << chemin.toStdString();
}

}  // namespace

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"

namespace {

// Prints the details through the window's print button on the given printer.
void ImprimeRapport(std::unique_ptr<print::Printer> imprimante)
{
    // The printer is handed over for good and stays the current one after this function returns,
    // so the tests set it back to null themselves.
    print::SetPrinter(std::move(imprimante));
    ui::ModalScript script;
    script.window("Fvadu20", [](QWidget* w) {
        auto* f = static_cast<Fvadu20*>(w);
        f->CmdPrint_Click();
        f->cmdOK_Click();
    });
    Rapport_Erreur(vb::Error(53, "File not found", "vadu"), "mdbvadu", "Ouvrir_Base", "/x/cave.mdb", "",
                   "TrtErr", 0, "open");
}

TEST_F(Fvadu20Test, PrintoutStartsWithTheDateLine)
{
    // "E" puts the day first in the printed date, which the comparison with "dd/mm" below relies
    // on.
    gFmtDate = "E";
    auto enregistreur = std::make_unique<print::RecordingPrinter>();
    // Taken before the move, which empties enregistreur; it may be used only as long as the
    // printer remains set.
    auto* rec = enregistreur.get();
    ImprimeRapport(std::move(enregistreur));
    ASSERT_EQ(rec->documents().size(), 1u);
    const QStringList textes = rec->documents()[0].texts();
    ASSERT_GE(textes.size(), 2);
    // The first text must be a date and time alone, such as 05/11/2020 09:30, with leading zeros
    // and nothing after the minutes.
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(textes[0]).hasMatch())
        << textes[0].toStdString();
    EXPECT_EQ(textes[0].left(5), vb::FormatDate(vb::Now(), "dd/mm"));
    const QString corps = textes.mid(1).join('\n');
    EXPECT_TRUE(corps.contains("Procedure    : Ouvrir_Base"));
    EXPECT_TRUE(corps.contains("Description  : File not found"));
    // Comes last, since rec points into the printer that is given up here.
    print::SetPrinter(nullptr);
}

TEST_F(Fvadu20Test, PrintoutToPdfHoldsTheDetails)
{
    const QString pdf = folder->file("erreur.pdf");
    ImprimeRapport(std::make_unique<print::PdfPrinter>(pdf));
    // The printer is given up before another program opens the file it wrote.
    print::SetPrinter(nullptr);
    QProcess p;
    // Needs the pdftotext tool on the search path. The "-" sends the text to standard output, and
    // -layout keeps the runs of blanks that the aligned labels below depend on.
    p.start("pdftotext", {"-layout", pdf, "-"});
    // Also false when the tool could not be started, so the test stops here instead of searching
    // an empty text.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains("Error Details:")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Module       : mdbvadu"));
    EXPECT_TRUE(texte.contains("Comment      : open"));
}

}  // namespace
