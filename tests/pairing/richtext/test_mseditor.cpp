/*
 * Drives real msEditor objects through their toolbar actions and public methods, then checks the
 * text, the undo store, the settings in the database and the files on disk. Dialogs are answered
 * from the script, so an answer has to be queued before the call that opens its dialog. One path
 * goes from typing through undo to SaveNow and msOpen; the other goes from ReadProperties to
 * Terminate and uses the work file named by gFicRecette. That global and gLangue are shared with
 * the editor, so the order in which a test sets them, writes the file and calls the editor
 * matters.
 */
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <cstdio>
#include <sys/resource.h>
#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>

#include "MsEditorBase.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "pairing/richtext/Rtf.h"
#include "pairing/richtext/msEditor.h"
#include "platform/ui/Modal.h"

namespace {

// Small helpers over the shared fixture. A test may build several editors, so the helpers that act
// on one take it as an argument.
class MsEditorTest : public testsupport::MsEditorBase {
protected:
    QVariant Reglage(const QString& cle)
    {
        // Asks the database directly instead of the editor, so a test sees what was really stored.
        // The value is trimmed in SQL, so padding cannot upset the comparison with a plain number.
        return gCnx->Scalar(QStringLiteral("SELECT trim(SetLib) FROM Setting WHERE SetCle = ?"), {cle});
    }
    static void Tape(msEditor& e, const QString& t)
    {
        // The cursor goes to the end first, so typing appends even after a load or an undo has
        // moved it. The characters then go in one by one, because each insertion has to count as a
        // change of its own: "abc" gives three undo steps, where a single insertText would give
        // one.
        QTextCursor c = e.msEdit->textCursor();
        c.movePosition(QTextCursor::End);
        e.msEdit->setTextCursor(c);
        for (QChar ch : t)
            e.msEdit->textCursor().insertText(QString(ch));
    }
    static bool Actif(const msEditor& e, const char* cle)
    {
        // Reads the state of the toolbar action with that key, the same state that lets a click
        // through.
        return e.Bouton(QLatin1String(cle))->isEnabled();
    }
};

// One toolbar carries the buttons of several languages, and the language decides which of them are
// visible. The same test follows the back colour from its default to a chosen value.
TEST_F(MsEditorTest, ConstructionShowsTheLanguagesVariantsAndTheBackColour)
{
    // Each row lists the variants that must be visible; the other names in variantes must be
    // hidden. Some are shared: French shows "Italic" and Spanish shows "Souligne". A language the
    // program does not know, "Klingon", gets the English set.
    const struct {
        const char* langue;
        QStringList visibles;
    } cas[] = {
        {"French", {"Gras", "Italic", "Souligne", "Fond"}},
        {"Spanish", {"Negrita", "Cursiva", "Souligne", "Fondo"}},
        {"English", {"Bold", "Italic", "Underline", "Back"}},
        {"Klingon", {"Bold", "Italic", "Underline", "Back"}},
    };
    const QStringList variantes{"Bold",      "Gras",     "Negrita", "Italic", "Cursiva",
                                "Underline", "Souligne", "Back",    "Fond",   "Fondo"};
    for (const auto& c : cas) {
        // The language has to be set before the editor is built, since the check comes right after
        // construction. It stays "Klingon" once the loop ends, which is why the rest of the test
        // can use the "Back" button.
        gLangue = QLatin1String(c.langue);
        // A marker value: building an editor must leave this global as the caller set it.
        strFormTrt = QStringLiteral("FAMV03");
        msEditor e;
        EXPECT_EQ(strFormTrt, "FAMV03");
        for (const QString& v : variantes)
            EXPECT_EQ(e.Bouton(v)->isVisible(), c.visibles.contains(v)) << c.langue << " " << v.toStdString();
        // An editor just built has no selection, no change and no history, so these actions start
        // disabled.
        for (const char* cle : {"Cut", "Copy", "Undo", "Redo", "Paste", "Save"})
            EXPECT_FALSE(Actif(e, cle)) << cle;
        for (QAction* a : e.tlbar->actions())
            EXPECT_FALSE(a->isChecked());
    }
    // The back colour's picture is the same in every language, a ground that
    // fills its button, not a word drawn too small to read.
    QImage fonds[3];
    // The pictures are taken from the icons themselves, so it does not matter that only one of the
    // three actions is visible in the current language.
    for (int i = 0; i < 3; ++i) {
        msEditor e;
        fonds[i] = e.Bouton(QLatin1String(i == 0   ? "Back"
                                          : i == 1 ? "Fond"
                                                   : "Fondo"))
                       ->icon()
                       .pixmap(16, 16)
                       .toImage();
    }
    EXPECT_EQ(fonds[0], fonds[1]);
    EXPECT_EQ(fonds[0], fonds[2]);
    // Counts the pixels that are not fully transparent. Of the 256 in a 16 by 16 icon, at least
    // 128 must be painted, which a thin drawing would not reach.
    int pleins = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pleins += qAlpha(fonds[0].pixel(x, y)) > 0;
    EXPECT_GE(pleins, 16 * 16 / 2);

    // No setting yet: the default is stored and the box is pale yellow.
    EXPECT_EQ(Reglage(QStringLiteral("EditBGC")).toString(), "12648447");
    msEditor e;
    // 12648447 is 192 x 65536 + 255 x 256 + 255, so blue is 192 and green and red are 255.
    EXPECT_EQ(e.BackColor(), QColor(255, 255, 192));
    EXPECT_EQ(e.Bouton(QStringLiteral("Cut"))->toolTip(), Lire_Lang(QStringLiteral("MSEdit1426tip")));

    // Back colour chosen: the box at once, the setting as blue x 65536 + green x 256 + red.
    script->color(QString());
    // The empty answer stands for a cancelled colour dialog: the stored value must stay at the
    // default.
    e.Bouton(QStringLiteral("Back"))->trigger();
    EXPECT_EQ(Reglage(QStringLiteral("EditBGC")).toString(), "12648447");
    script->color(QStringLiteral("#0080ff"));
    e.Bouton(QStringLiteral("Back"))->trigger();
    // #0080ff has red 0, green 128 and blue 255: 255 x 65536 + 128 x 256 + 0 = 16744448. Red sits
    // in the low byte, the reverse of the order in the hexadecimal name.
    EXPECT_EQ(Reglage(QStringLiteral("EditBGC")).toString(), "16744448");
    EXPECT_EQ(e.BackColor(), QColor(0, 128, 255));
}

// Bold, indent and alignment all act on one selection, which has to survive every command, since
// the copy at the end still expects it.
TEST_F(MsEditorTest, TogglesGoByTheSelectionAndIndentsByFiveHundredTwips)
{
    msEditor e;
    Tape(e, QStringLiteral("abcdef"));
    QTextCursor c = e.msEdit->textCursor();
    // Bolds "abc" through a cursor of the test's own, so the editor's selection and its buttons
    // are not touched yet.
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat gras;
    gras.setFontWeight(QFont::Bold);
    c.mergeCharFormat(gras);
    // A selection bold in part: the button unpressed, then the command bolds it all.
    c.setPosition(1);
    // The selection is now "bcde", where b and c are bold and d and e are not.
    c.setPosition(5, QTextCursor::KeepAnchor);
    e.msEdit->setTextCursor(c);
    // SetButtons is called by hand so that m_Bold and the button are worked out again from the
    // selection. Called after a command, it proves that the text really changed and not just the
    // flag.
    e.SetButtons();
    EXPECT_FALSE(e.m_Bold);
    EXPECT_FALSE(e.Bouton(QStringLiteral("Bold"))->isChecked());
    e.Bouton(QStringLiteral("Bold"))->trigger();
    EXPECT_TRUE(e.m_Bold);
    EXPECT_TRUE(e.Bouton(QStringLiteral("Bold"))->isChecked());
    e.SetButtons();
    EXPECT_TRUE(e.m_Bold);
    e.Bouton(QStringLiteral("Bold"))->trigger();
    e.SetButtons();
    EXPECT_FALSE(e.m_Bold);

    // Qt holds the margin in pixels; multiplying by the twips in a pixel lets the checks use the
    // unit the indent is defined in.
    const auto retrait = [&e] {
        return e.msEdit->document()->firstBlock().blockFormat().leftMargin() * richtext::kTwipsParPixel;
    };
    e.Bouton(QStringLiteral("IncreaseIndent"))->trigger();
    e.Bouton(QStringLiteral("IncreaseIndent"))->trigger();
    EXPECT_DOUBLE_EQ(retrait(), 1000);
    // One click more than was indented: 1000, 500, 0, and the third has to stay at 0.
    for (int i = 0; i < 3; ++i)
        e.Bouton(QStringLiteral("DecreaseIndent"))->trigger();
    EXPECT_DOUBLE_EQ(retrait(), 0);  // never below the margin

    // The alignments exclude each other: pressing Center must also release Left.
    e.Bouton(QStringLiteral("Center"))->trigger();
    e.SetButtons();
    EXPECT_TRUE(e.Bouton(QStringLiteral("Center"))->isChecked());
    EXPECT_FALSE(e.Bouton(QStringLiteral("Left"))->isChecked());

    // Copy and paste carry plain text.
    e.Bouton(QStringLiteral("Copy"))->setEnabled(true);
    // The action was enabled by hand just before, because a disabled QAction ignores trigger().
    // The copy then enables Paste.
    e.Bouton(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(ui::ClipboardText(), "bcde");
    EXPECT_TRUE(Actif(e, "Paste"));
}

// m_UndoIndex is the position of the shown state in m_Undo. Position 0 is the empty text the
// editor started with, so n changes put the index at n.
TEST_F(MsEditorTest, UndoKeepsTheLastThousandChangesAndFollowsItsEnds)
{
    msEditor e;
    Tape(e, QStringLiteral("abc"));
    EXPECT_EQ(e.m_UndoIndex, 3);
    EXPECT_TRUE(Actif(e, "Undo"));
    EXPECT_FALSE(Actif(e, "Redo"));
    // New is a change like any other, so it can be undone: the index goes from 3 to 4, and Undo
    // brings "abc" back.
    e.Bouton(QStringLiteral("New"))->trigger();
    EXPECT_EQ(e.m_UndoIndex, 4);
    EXPECT_TRUE(e.Text().isEmpty());
    e.Bouton(QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(e.Text(), "abc");
    EXPECT_TRUE(Actif(e, "Redo"));
    // A change after an undo drops the redo tail.
    Tape(e, QStringLiteral("d"));
    EXPECT_EQ(e.Text(), "abcd");
    EXPECT_FALSE(Actif(e, "Redo"));
    // The state New had left was dropped when "d" was typed, so Redo finds nothing after "abcd"
    // and must change nothing.
    e.Redo();
    EXPECT_EQ(e.Text(), "abcd");  // nothing newer
    // Four steps back from "abcd" reach the empty start. One more must leave the index at 0 and
    // not go below it.
    for (int i = 0; i < 4; ++i)
        e.Undo();
    EXPECT_TRUE(e.Text().isEmpty());
    EXPECT_EQ(e.m_UndoIndex, 0);
    e.Undo();
    EXPECT_EQ(e.m_UndoIndex, 0);
    e.Bouton(QStringLiteral("Redo"))->trigger();
    EXPECT_EQ(e.Text(), "a");

    // Past a thousand changes the oldest go; the editor goes on.
    msEditor f;
    // The 1005 insertions and the empty start make 1006 states, but the store keeps
    // kMaxAnnulations + 1, so the oldest are dropped and the index stops at the limit.
    Tape(f, QString(1005, u'x'));
    EXPECT_EQ(f.Text().size(), 1005);
    EXPECT_EQ(f.m_UndoIndex, msEditor::kMaxAnnulations);
    EXPECT_EQ(int(f.m_Undo.size()), msEditor::kMaxAnnulations + 1);
    for (int i = 0; i < 2000; ++i)
        f.Undo();
    // However many times Undo is called, it stops at the oldest state kept. With a thousand steps
    // available, 1005 - 1000 leaves 5 characters.
    EXPECT_EQ(f.Text().size(), 5);
    EXPECT_FALSE(Actif(f, "Undo"));
}

TEST_F(MsEditorTest, SaveNowWritesOnceOpenRefusesWhatIsNoText)
{
    msEditor e;
    Tape(e, QStringLiteral("rôti"));
    const QString copie = folder->file(QStringLiteral("copie.rtf"));
    // Answers are used in the order they are queued. The empty name is the cancelled dialog, after
    // which the text must still count as unsaved.
    script->saveFile(QString());  // cancelled: nothing
    e.SaveNow();
    EXPECT_FALSE(QFile::exists(copie));
    EXPECT_FALSE(e.m_Saved);
    script->saveFile(copie);
    e.SaveNow();
    e.SaveNow();  // nothing changed: no dialog
    // The script being used up shows that the first SaveNow took the file name, while the test
    // offers no answer for a second dialog.
    EXPECT_TRUE(script->done());
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("r\\'f4ti"));
    // A place that cannot be written: the error, still unsaved.
    Tape(e, QStringLiteral("!"));
    // The folder "nowhere" does not exist, so the write fails. The message that follows needs an
    // answer of its own.
    script->saveFile(folder->file(QStringLiteral("nowhere/x.rtf")));
    script->message(ui::vbOK);
    e.SaveNow();
    EXPECT_FALSE(e.m_Saved);

    // The length is given because the content has a zero byte in the middle; without it, the array
    // would end at "a" and the file would lack what makes it refused.
    folder->write(QStringLiteral("binaire.rtf"), QByteArray("{\\rtf1 a\0b}", 11));
    script->openFile(folder->file(QStringLiteral("binaire.rtf")));
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("MSEdit1460mes")));
    e.msOpen();
    // A refused file must leave the current text as it was, including the "!" that was not saved.
    EXPECT_EQ(e.Text(), "rôti!");
    folder->write(QStringLiteral("texte.txt"), "line 1\nline 2");
    script->openFile(folder->file(QStringLiteral("texte.txt")));
    e.msOpen();
    EXPECT_EQ(e.Text(), "line 1\nline 2");
    // After a successful opening the text equals its file, so there is nothing to save and nothing
    // is selected.
    for (const char* cle : {"Cut", "Copy", "Paste", "Save"})
        EXPECT_FALSE(Actif(e, cle)) << cle;
}

TEST_F(MsEditorTest, SavedSettingsAndTheWorkFile)
{
    // The work file has to exist before ReadProperties, which loads it along with the properties.
    folder->write(QStringLiteral("recette.rtf"), "{\\rtf1{\\b Sole} meuni\\'e8re}");
    msEditor e;
    SacProprietes sac;
    // Each entry is written with a value and its default, and the values differ from the defaults
    // here, so they have something to say when read back.
    sac.Ecrit(QStringLiteral("backcolor"), 12648447, 0);
    sac.Ecrit(QStringLiteral("enabled"), false, true);
    sac.Ecrit(QStringLiteral("font"), QFont(QStringLiteral("Tahoma"), 9), QFont());
    ASSERT_TRUE(e.ReadProperties(sac));
    EXPECT_FALSE(e.isEnabled());
    EXPECT_EQ(e.Font().pointSize(), 9);
    EXPECT_EQ(e.Text(), "Sole meunière");
    EXPECT_TRUE(e.Open_Visible());
    EXPECT_EQ(e.m_UndoIndex, 1);  // the load is a change
    EXPECT_TRUE(Actif(e, "Save"));

    int notes = 0;
    // The notifications are counted from here on, after the load, so just the two setters below
    // contribute to the expected 2.
    QObject::connect(&e, &msEditor::PropertyChanged, [&notes](const QString&) { ++notes; });
    e.SetForeColor(255);
    e.SetOpen_Visible(false);
    EXPECT_EQ(e.ForeColor(), 255);
    EXPECT_FALSE(e.Open_Visible());
    EXPECT_EQ(notes, 2);
    SacProprietes ecrit;
    e.WriteProperties(ecrit);
    EXPECT_EQ(ecrit.Lit(QStringLiteral("FORECOLOR"), 0).toInt(), 255);
    // Nothing in this test gives MaxLength a value, so the bag must hold no entry for it.
    EXPECT_FALSE(ecrit.Contient(QStringLiteral("MaxLength")));

    Tape(e, QStringLiteral(" €"));
    // Terminate writes the work file and returns the error text, empty when it succeeded. The file
    // is read back through the RTF reader, so the check is on the text and not on the exact bytes.
    EXPECT_TRUE(e.Terminate().isEmpty());
    QFile f(gFicRecette);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument lu;
    richtext::RtfVersDocument(f.readAll(), lu);
    EXPECT_EQ(lu.toPlainText(), "Sole meunière €");
    // The path is changed after the editor was built, and Terminate must use the new one; its
    // folder does not exist, so an error text is expected.
    gFicRecette = folder->file(QStringLiteral("nowhere/recette.rtf"));
    EXPECT_FALSE(e.Terminate().isEmpty());
}

// Every load from outside says what it left out, above the text, until the
// next load or New; a document that left nothing out says nothing.
TEST_F(MsEditorTest, TheNoticeSaysWhatALoadLeftOut)
{
    // The picture is given twice, as writers do for older readers, and the object carries a
    // picture of its result. The notice must still say one picture and one object.
    const QByteArray image("{\\*\\shppict{\\pict\\pngblip 89}}{\\nonshppict{\\pict\\wmetafile8 01}}");
    const QByteArray objet("{\\object\\objemb{\\*\\objdata 01}{\\result{\\pict\\wmetafile8 01}}}");
    folder->write(QStringLiteral("recette.rtf"), "{\\rtf1 a" + image + "b" + objet + "}");
    msEditor e;
    ASSERT_TRUE(e.ReadProperties(SacProprietes()));
    EXPECT_EQ(e.Text(), "ab");
    // The editor is never shown, so isVisible would be false for its children in any case;
    // isHidden tells whether the notice itself was hidden.
    EXPECT_FALSE(e.Avis->isHidden());
    EXPECT_EQ(e.Avis->text(), Lire_Lang(QStringLiteral("MSEdit1462lab"),
                                        {{QStringLiteral("|1"),
                                          Lire_Lang(QStringLiteral("MSEdit1464lab")) + QStringLiteral(", ") +
                                              Lire_Lang(QStringLiteral("MSEdit1468lab"))}}));
    EXPECT_TRUE(e.Avis->text().contains(QStringLiteral("1 picture, 1 object")))
        << e.Avis->text().toStdString();

    // The cases run in order on the same editor, so each starts with the notice of the one before.
    // The first has to clear the notice left by ReadProperties, and New the one left by the header
    // and comment.
    const struct {
        const char* comment;
        std::function<void()> charge;
        const char* dit;  // "" : no notice
    } cas[] = {
        {"a file opened without pictures",
         [&] {
             folder->write(QStringLiteral("simple.rtf"), "{\\rtf1 simple}");
             script->openFile(folder->file(QStringLiteral("simple.rtf")));
             e.msOpen();
         },
         ""},
        {"a file opened with two pictures",
         [&] {
             folder->write(QStringLiteral("deux.rtf"), "{\\rtf1 x" + image + image + "}");
             script->openFile(folder->file(QStringLiteral("deux.rtf")));
             e.msOpen();
         },
         "2 pictures"},
        {"a file opened with a header and a comment",
         [&] {
             folder->write(QStringLiteral("notes.rtf"),
                           "{\\rtf1{\\header entete\\par}texte{\\*\\annotation avis}{\\footnote note}\\par}");
             script->openFile(folder->file(QStringLiteral("notes.rtf")));
             e.msOpen();
         },
         "1 header or footer, 1 comment"},
        {"New", [&] { e.Bouton(QStringLiteral("New"))->trigger(); }, ""},
        {"the rich text set by the host", [&] { e.SetTextRTF("{\\rtf1 " + objet + objet + objet + "}"); },
         "3 objects"},
    };
    for (const auto& c : cas) {
        c.charge();
        EXPECT_EQ(e.Avis->isHidden(), *c.dit == 0) << c.comment;
        if (*c.dit) {
            EXPECT_TRUE(e.Avis->text().contains(QLatin1String(c.dit))) << c.comment;
        }
    }
    EXPECT_TRUE(script->done());
}

}  // namespace

namespace {

// Each change keeps a state of the whole recipe reachable, so a long text could make the store
// grow with every key. The limit is on bytes, while the time is printed without being checked.
TEST_F(MsEditorTest, TypingInALargeRecipeKeepsTheUndoStoreBounded)
{
    msEditor e;
    QString texte;
    for (int i = 0; texte.size() < 200000; ++i)
        texte += QStringLiteral("Étape %1 : faire revenir les échalotes, mouiller au vin blanc.\n").arg(i);
    e.SetText(texte);
    QElapsedTimer t;
    t.start();
    Tape(e, QString(100, u'x'));
    const qint64 parTouche = t.elapsed() / 100;
    std::printf("per keystroke in a %lld-character recipe: %lld ms, %lld undo slots\n",
                static_cast<long long>(texte.size()), static_cast<long long>(parTouche),
                static_cast<long long>(e.m_Undo.size()));
    // Adds up the bytes held in every undo slot; the hundred keystrokes and the states before them
    // must stay under 64 MiB together.
    qsizetype memoire = 0;
    for (const QByteArray& s : e.m_Undo)
        memoire += s.size();
    EXPECT_LT(memoire, 64 * 1024 * 1024);
}

}  // namespace

namespace {

// A recipe of thousands of formatting runs loads whole; ten megabytes of
// opening braces load in bounded memory (the times are printed only).
TEST_F(MsEditorTest, ManyRunsAndDeepNestingLoadWholeInBoundedMemory)
{
    // Runs in one paragraph, by toggles and by groups.
    auto charge = [this](int runs) {
        QByteArray rtf =
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}";
        // Each turn writes two runs, one bold by toggle and one in a group with its own font and
        // size. The space after a control word is its delimiter and not text, which is why the
        // runs join as "run 0run 1run 2".
        for (int i = 0; i < runs / 2; ++i)
            rtf += "\\b run " + QByteArray::number(2 * i) + "\\b0 {\\f1\\fs" +
                   QByteArray::number(16 + i % 8) + (i % 5 ? "\\cf1" : "") + " run " +
                   QByteArray::number(2 * i + 1) + "}";
        rtf += "\\par last}";
        folder->write(QStringLiteral("recette.rtf"), rtf);
        msEditor e;
        QElapsedTimer t;
        t.start();
        EXPECT_TRUE(e.ReadProperties(SacProprietes{}));
        const qint64 ms = t.elapsed();
        EXPECT_TRUE(e.Text().startsWith(QStringLiteral("run 0run 1run 2")));
        EXPECT_TRUE(e.Text().endsWith(QStringLiteral("run %1\nlast").arg(runs - 1)));
        std::printf("%d runs loaded in %lld ms\n", runs, static_cast<long long>(ms));
        return ms;
    };
    // With 2000 runs the last is number 1999. The second call has four times as many, so the two
    // printed times show how loading grows.
    charge(2000);
    charge(8000);

    // 10 << 20 is 10,485,760 braces, none of them closed. The word after them must still arrive.
    folder->write(QStringLiteral("recette.rtf"), "{\\rtf1 " + QByteArray(10 << 20, '{') + "deep");
    msEditor e;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(e.ReadProperties(SacProprietes{}));
    std::printf("10 MB of braces loaded in %lld ms\n", static_cast<long long>(t.elapsed()));
    EXPECT_EQ(e.Text(), QStringLiteral("deep"));
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // On Linux ru_maxrss is in kilobytes, so the bound is 300 MB. It is the peak of the whole
    // process, so tests run earlier in the same process count too.
    EXPECT_LT(u.ru_maxrss, 300 * 1024) << "peak of " << u.ru_maxrss / 1024 << " MB";
}

}  // namespace

namespace {

// Save gives a bare name the ".rtf" Open shows.
TEST_F(MsEditorTest, SaveGivesABareNameTheExtensionOpenShows)
{
    msEditor e;
    Tape(e, QStringLiteral("Łódź"));
    script->saveFile(folder->file(QStringLiteral("ma recette")));
    e.SaveNow();
    EXPECT_TRUE(e.m_Saved);
    EXPECT_FALSE(QFile::exists(folder->file(QStringLiteral("ma recette"))));
    EXPECT_TRUE(QFile::exists(folder->file(QStringLiteral("ma recette.rtf"))));
    // Emptied before the opening, so the text compared at the end can have come from nowhere but
    // the file.
    e.msEdit->clear();
    script->openFile(folder->file(QStringLiteral("ma recette.rtf")));
    e.msOpen();
    ASSERT_FALSE(script->shown().empty());
    EXPECT_TRUE(script->shown().back().filter.contains(QStringLiteral("*.rtf")));
    EXPECT_EQ(e.Text(), QStringLiteral("Łódź"));
}

// On a full disk neither Save nor the work file leave a file, and the message
// names it.
TEST_F(MsEditorTest, AFullDiskLeavesNoFileAndIsNamed)
{
    msEditor e;
    const QString plein = folder->file(QStringLiteral("plein"));
    // Needs a file system small enough to fill. Where none can be mounted the test is skipped, not
    // failed.
    testsupport::DisquePlein disque(plein, -1);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    disque.remplit(0);
    Tape(e, QStringLiteral("Łódź"));
    // The expected text is the error's description, a colon and the full path. SaveNow shows it in
    // a message, while Terminate returns it to its caller.
    const QString pleine = DescriptionErreurFichier(61) + QStringLiteral(": ") + plein;
    script->saveFile(plein + QStringLiteral("/copie.rtf"));
    script->message(ui::vbOK, pleine + QStringLiteral("/copie.rtf"));
    e.SaveNow();
    EXPECT_TRUE(script->done());
    EXPECT_FALSE(e.m_Saved);
    gFicRecette = plein + QStringLiteral("/recette.rtf");
    EXPECT_EQ(e.Terminate(), pleine + QStringLiteral("/recette.rtf"));
    // Checked after both attempts, so it covers what either of them could have left behind.
    EXPECT_EQ(disque.restes(), QStringList{});
}

}  // namespace
