/*
 * Checks the RTF reader and writer against documents built here, RTF written by hand, and files
 * from LibreOffice. The usual path is RtfVersDocument into a QTextDocument, a comparison of text,
 * runs or block formats, then DocumentVersRtf and a second reading that must give the same. The
 * reader also returns an Omissions count of what it left out. Where unrtf or LibreOffice is
 * installed, other programs read the output too; without them those checks are skipped and the
 * rest still run.
 */
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "pairing/richtext/Rtf.h"
#include "platform/vb/Vb.h"

namespace {

using richtext::DocumentVersRtf;
using richtext::RtfVersDocument;

// The runs of a document: text and format, paragraph by paragraph.
struct Run {
    // A stretch of text within one paragraph that shares a single character format.
    QString texte;
    QTextCharFormat f;
};
std::vector<Run> Runs(const QTextDocument& d)
{
    // Walks the blocks, then the fragments in each. An empty paragraph adds no entry, so a caller
    // using back() needs a document with some text.
    std::vector<Run> v;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            v.push_back({it.fragment().text(), it.fragment().charFormat()});
    return v;
}

QString Famille(const QTextCharFormat& f)
{
    // value(0) gives an empty string when the format names no family, so callers can tell "not
    // set" from a real name.
    return f.fontFamilies().toStringList().value(0);
}

// Formats are set one at a time, so each run leaves the others unset. The written RTF must be pure
// ASCII, and reading it must restore both what was set and the defaults of the document.
TEST(Rtf, RoundTripKeepsEveryFormatTheEditorMakes)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    QTextCursor c(&doc);
    // Starts from an empty format for each run, so bold from one cannot leak into the next.
    auto run = [&c](const QString& t, auto reglage) {
        QTextCharFormat f;
        reglage(f);
        c.insertText(t, f);
    };
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    run(QStringLiteral("Gras "), [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
    run(QStringLiteral("italique "), [](QTextCharFormat& f) { f.setFontItalic(true); });
    run(QStringLiteral("souligné "), [](QTextCharFormat& f) { f.setFontUnderline(true); });
    run(QStringLiteral("barré"), [](QTextCharFormat& f) { f.setFontStrikeOut(true); });
    QTextBlockFormat retrait;
    // Block margins are in pixels in Qt; the division turns 500 twips into that unit, and the
    // check below turns it back.
    retrait.setLeftMargin(500 / richtext::kTwipsParPixel);
    retrait.setAlignment(Qt::AlignRight);
    c.insertBlock(retrait);
    // The braces in the text are characters here, but they open and close groups in RTF, so the
    // writer has to escape them. The backslash in the last run needs the same.
    run(QStringLiteral("rouge {Arial} 14"), [](QTextCharFormat& f) {
        f.setForeground(QColor(255, 0, 0));
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(14);
    });
    retrait.setLeftMargin(1000 / richtext::kTwipsParPixel);
    retrait.setAlignment(Qt::AlignLeft);
    c.insertBlock(retrait);
    run(QStringLiteral("é €Ł\\ ’\t"), [](QTextCharFormat& f) {
        f.setForeground(QColor(0, 128, 255));
        f.setFontFamilies({QStringLiteral("Times New Roman")});
    });

    const QByteArray rtf = DocumentVersRtf(doc);
    for (char b : rtf)
        ASSERT_LT(static_cast<unsigned char>(b), 128) << rtf.constData();
    // é and € have a place in Windows-1252, as bytes E9 and 80, and are written as hex escapes. Ł
    // has none and needs its Unicode number, 321.
    EXPECT_TRUE(rtf.contains("\\'e9"));
    EXPECT_TRUE(rtf.contains("\\'80"));
    EXPECT_TRUE(rtf.contains("\\u321\\'3f"));  // Ł, then ? for readers without Unicode

    QTextDocument lu;
    RtfVersDocument(rtf, lu);
    EXPECT_EQ(lu.blockCount(), 3);
    EXPECT_EQ(lu.toPlainText(), doc.toPlainText());
    const auto a = Runs(doc), b = Runs(lu);
    // Stops the test when the counts differ, because the loop below indexes both lists with the
    // same number.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].texte.toStdString());
        EXPECT_EQ(b[i].texte, a[i].texte);
        // Only bold or not bold is compared: RTF has a switch for it and not a scale of weights.
        EXPECT_EQ(b[i].f.fontWeight() >= QFont::DemiBold, a[i].f.fontWeight() >= QFont::DemiBold);
        EXPECT_EQ(b[i].f.fontItalic(), a[i].f.fontItalic());
        EXPECT_EQ(b[i].f.fontUnderline(), a[i].f.fontUnderline());
        EXPECT_EQ(b[i].f.fontStrikeOut(), a[i].f.fontStrikeOut());
        EXPECT_EQ(b[i].f.foreground().color(), a[i].f.foreground().color());
        // A run that named no family or size comes back with the document's defaults written out,
        // Tahoma and 10, so those are expected in place of "not set".
        EXPECT_EQ(Famille(b[i].f), Famille(a[i].f).isEmpty() ? QStringLiteral("Tahoma") : Famille(a[i].f));
        EXPECT_EQ(b[i].f.fontPointSize(), a[i].f.fontPointSize() > 0 ? a[i].f.fontPointSize() : 10);
    }
    const struct {
        Qt::Alignment a;
        double twips;
    } blocs[] = {{Qt::AlignHCenter, 0}, {Qt::AlignRight, 500}, {Qt::AlignLeft, 1000}};
    // The paragraphs are followed in step with the table: centred, right with 500 twips, left with
    // 1000.
    QTextBlock bl = lu.begin();
    for (const auto& x : blocs) {
        EXPECT_EQ(bl.blockFormat().alignment() & Qt::AlignHorizontal_Mask, x.a);
        EXPECT_DOUBLE_EQ(bl.blockFormat().leftMargin() * richtext::kTwipsParPixel, x.twips);
        bl = bl.next();
    }
    // Written again from an editor of the same default font, the same bytes.
    lu.setDefaultFont(doc.defaultFont());
    EXPECT_EQ(DocumentVersRtf(lu).toStdString(), rtf.toStdString());
}

TEST(Rtf, OutsideFilesKeepTheirText)
{
    const struct {
        const char* rtf;
        const char* texte;
    } cas[] = {
        {"{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
         "{\\stylesheet{\\s0 Normal;}{\\s1 Heading;}}{\\*\\generator Writer 1.0;}"
         "{\\info{\\author Ann}}\\viewkind4\\uc1\\pard\\f0\\fs20 Caf\\'e9 \\u8217? ok"
         "{\\pict\\pngblip\\picw10 89504e470d0a}\\par\r\nsecond\\line line\\tab end\\par}",
         "Café ’ ok\nsecond\nline\tend\n"},
        {"{\\rtf1 hello {\\b world", "hello world"},  // unbalanced: ends with the file
        {"{\\rtf1 a}}}} b", "a b"},                   // too many closing braces
        {"{\\rtf1\\uc2 x\\u-3913\\'3f\\'3fy\\uc0\\u233 z}", "x\uf0b7y\u00e9z"},  // \uc counts
        {"{\\rtf1 {\\*\\unknowndest skipped}{\\unknownword kept} \\\\ \\{\\}}", "kept \\ {}"},
        {"{\\rtf1\\ansicpg1250 \\'a3\\'b9}", "Łą"},  // another code page
        // Each font's character set, a document's code page for the others.
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}{\\f2\\fcharset204 "
         "Arial "
         "Cyr;}{\\f3\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f4\\cpg1253 Greek;}}"
         "\\f1 \\'a3\\'f3d\\'9f \\f2 \\'c1\\'ee\\'f0\\'f9 {\\f3 \\'93\\'fa\\'96\\'7b}{\\f4 \\'e6}\\f0  "
         "caf\\'e9}",
         "Łódź Борщ 日本ζ café"},
        // A code point beyond 16 bits, as some writers put it.
        {"{\\rtf1 a\\u127863?b\\u1114112?c}", "a\U0001F377b\uFFFDc"},
        // A double-byte character cut by a \\uN fallback of two bytes.
        {"{\\rtf1\\ansicpg932\\uc2 a\\u26085\\'93\\'fab}", "a日b"},
        {"{\\rtf1\\", ""},
    };
    // A new document for each row, so nothing can be carried over from the one before.
    for (const auto& c : cas) {
        QTextDocument d;
        RtfVersDocument(QByteArray(c.rtf), d);
        EXPECT_EQ(d.toPlainText(), QString::fromUtf8(c.texte)) << c.rtf;
    }
    QTextDocument d;
    RtfVersDocument("{\\rtf1 hello {\\b world", d);
    // The group that set bold was never closed, and its text must keep the format all the same.
    EXPECT_EQ(Runs(d).back().f.fontWeight(), QFont::Bold);
    // The lone semicolon that opens the colour table is entry 0, the automatic colour, so \cf1
    // means the first colour written out. The document is reused, which also shows that a load
    // replaces the earlier content.
    RtfVersDocument("{\\rtf1{\\colortbl;\\red0\\green128\\blue255;}{\\cf1 bleu}}", d);
    EXPECT_EQ(Runs(d).back().f.foreground().color(), QColor(0, 128, 255));
}

// The text as another RTF reader (unrtf) shows it; nullopt when it is not installed.
std::optional<QString> UnRtf(const QByteArray& rtf)
{
    // Looked up once for the whole run, since this function is called for many texts.
    static const bool present = !QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty();
    if (!present)
        return std::nullopt;
    QTemporaryFile f;
    f.open();
    f.write(rtf);
    // Closing flushes the bytes so that the other program sees the whole file. The file itself
    // lasts until f goes out of scope, after the process has ended.
    f.close();
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), f.fileName()});
    p.waitForFinished(10000);
    // unrtf answers in HTML; letting Qt parse it gives plain text comparable with ours. The ends
    // are trimmed because the HTML may add blank lines there.
    QTextDocument d;
    d.setHtml(QString::fromUtf8(p.readAllStandardOutput()));
    return d.toPlainText().trimmed();
}

// Texts of many scripts in every code page the writer may write: ASCII RTF,
// read back unchanged, by this reader and by another one (unrtf, when there).
TEST(Rtf, TextsOfEveryScriptInEveryCodePageReadBackUnchanged)
{
    // Most of these texts do not fit most of the pages below, so the writer has to mix bytes of
    // the page with Unicode escapes.
    const char* const textes[] = {
        "Łódź, żurek i pierogi",
        "Χωριάτικη σαλάτα με φέτα",
        "Борщ со сметаной",
        "天ぷらと味噌汁",
        "宫保鸡丁",
        "김치찌개",
        "Crème brûlée 🍷🧀, œuf",
        "ไก่ผัดเม็ดมะม่วง",
        "Phở bò, bánh mì",
        "Türk kahvesi, ğış",
        "שקשוקה",
        "كبسة",
        "Šaltibarščiai ir cepelinai",
    };
    // Every text is tried in every page: 13 texts by 14 pages make 182 round trips.
    const int pages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    int autre = 0;
    for (const int page : pages) {
        for (const char* t : textes) {
            const QString texte = QString::fromUtf8(t);
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(page).arg(texte).toStdString());
            QTextDocument d;
            d.setPlainText(texte);
            // The page is a property of the document: the writer takes it from there, and the
            // reader puts it back on the document it fills.
            richtext::SetCodePage(d, page);
            const QByteArray rtf = DocumentVersRtf(d);
            // The test c > 0 refuses a zero byte too, not just those above 127, which are negative
            // where char is signed.
            EXPECT_TRUE(std::all_of(rtf.cbegin(), rtf.cend(), [](char c) { return c > 0; }));
            EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg" + QByteArray::number(page) + "\\"));
            QTextDocument lu;
            RtfVersDocument(rtf, lu);
            EXPECT_EQ(lu.toPlainText(), texte);
            EXPECT_EQ(richtext::CodePage(lu), page);
            // unrtf's own tables of these two code pages drop or shift letters
            // (as it does with bytes other writers put there).
            const bool lisible = page != 1255 && page != 1258;
            // Without unrtf, or for the two pages set aside, there is no value and the second
            // comparison is skipped. The count tells whether another reader took part at all.
            if (const auto vu = lisible ? UnRtf(rtf) : std::nullopt) {
                EXPECT_EQ(*vu, texte) << rtf.constData();
                ++autre;
            }
        }
    }
    if (autre == 0)
        std::printf("unrtf is not installed: the texts were not read by another reader\n");
}

// LibreOffice, when installed: converts a file into format in the file's
// folder, with a profile of its own there; the path of the result, empty when
// LibreOffice is not there or failed.
QString LibreOffice(const QString& fichier, const QString& format, const QStringList& options = {})
{
    // Looked up once. An empty path makes every call return an empty result, which the callers
    // turn into a skip or a failure.
    static const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    const QFileInfo source(fichier);
    const QString dossier = source.absolutePath();
    QProcess p;
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // already open. The extra options, such as the input filter, go before --convert-to.
    p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=") +
                                     QUrl::fromLocalFile(dossier + QStringLiteral("/profil")).toString(),
                                 QStringLiteral("--headless")} +
                         options +
                         QStringList{QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                                     dossier + QStringLiteral("/sortie"), fichier});
    // Up to five minutes, since a first start also has to create the profile.
    p.waitForFinished(300000);
    // The format may carry a filter after a colon, and just the part before it is the extension:
    // "txt:Text (encoded):UTF8" for sauve.rtf gives sortie/sauve.txt.
    const QString resultat =
        dossier + QStringLiteral("/sortie/") + source.completeBaseName() + u'.' + format.section(u':', 0, 0);
    // Success is judged by the file being there, so a caller needs a fresh folder: an older result
    // of the same name would pass for a new one.
    return QFileInfo::exists(resultat) ? resultat : QString();
}

QString Blancs(const QString& t)
{
    // Trims the ends and turns each stretch of spaces, tabs and line ends into one space, for
    // comparisons where layout does not matter.
    return t.simplified();
}

// A recipe written as LibreOffice Writer users write them (a table, nested
// lists, colours, a highlight, a picture drawn here, Polish, Greek and
// Russian), saved by LibreOffice as RTF: it opens with its cells in order and
// the picture counted as left out; saved again, it reads back with the same
// text here, in LibreOffice and in unrtf.
TEST(Rtf, ARecipeFromLibreOfficeOpensSavesAndReadsBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed: no file of its own to read";
    // Holds the source, the profile and every result, and removes them all at the end of the test.
    QTemporaryDir dossier;
    QImage verre(48, 64, QImage::Format_RGB32);
    verre.fill(QColor(250, 245, 230));
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter p(&verre);
        p.setBrush(QColor(128, 0, 40));
        p.drawEllipse(8, 4, 32, 26);
        p.fillRect(22, 30, 4, 24, Qt::gray);
        p.fillRect(10, 54, 28, 4, Qt::gray);
    }
    // The PNG is made in memory and goes into the page as base64, so the HTML needs no second file
    // beside it.
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    verre.save(&tampon, "PNG");
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bigos</title></head><body>"
                       "<h1>Bigos – kapuśniak myśliwski</h1>"
                       "<p>Przepis babci: <b>gruba</b> kiełbasa, <i>suszone</i> grzyby, "
                       "<span style=\"color:#c00000\">czerwone wino</span> i "
                       "<span style=\"background-color:#ffff00\">dużo czasu</span>.</p>"
                       "<table border=\"1\"><tr><td>Ingredient</td><td>Quantity</td></tr>"
                       "<tr><td>Onions</td><td>3</td></tr><tr><td>Lardons</td><td>200 g</td></tr></table>"
                       "<p>Ελληνικά: μουσακάς με μελιτζάνες. Русский: борщ со сметаной.</p>"
                       "<ul><li>Kapusta kiszona<ol><li>odcisnąć</li><li>pokroić</li></ol></li><li>Śliwki "
                       "wędzone</li></ul>"
                       "<p><img src=\"data:image/png;base64,%1\" width=\"48\" height=\"64\" alt=\"verre\"> "
                       "Podawać z lampką wina.</p>"
                       "<p>Smacznego!</p></body></html>")
            .arg(QString::fromLatin1(png.toBase64()));
    const QString source = dossier.filePath(QStringLiteral("recette.html"));
    {
        // The block closes the file, so the whole text is on disk before LibreOffice opens it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
    }
    // The filter is named so that the HTML is opened as a Writer document, the kind that can be
    // saved as RTF.
    const QString rtf =
        LibreOffice(source, QStringLiteral("rtf"), {QStringLiteral("--infilter=HTML (StarWriter)")});
    ASSERT_FALSE(rtf.isEmpty()) << "LibreOffice wrote no RTF";
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    // Makes sure the file really holds a table and a picture; without them the checks below would
    // say nothing about either.
    ASSERT_TRUE(octets.contains("\\cell") && octets.contains("\\pict")) << "not the file expected";

    QTextDocument d;
    const richtext::Omissions omis = RtfVersDocument(octets, d);
    // Writers may store a picture more than once for different readers; it must be counted as one.
    EXPECT_EQ(omis.images, 1);
    EXPECT_EQ(omis.objets, 0);
    const QStringList lignes = d.toPlainText().split(u'\n');
    // Every piece of text, in the order written; the table's rows as lines of cells.
    const char* const attendues[] = {
        "Bigos – kapuśniak myśliwski",
        "Przepis babci: gruba kiełbasa, suszone grzyby, czerwone wino i dużo czasu.",
        "Ingredient\tQuantity",
        "Onions\t3",
        "Lardons\t200 g",
        "Ελληνικά: μουσακάς με μελιτζάνες. Русский: борщ со сметаной.",
        "Kapusta kiszona",
        "odcisnąć",
        "pokroić",
        "Śliwki wędzone",
        "Podawać z lampką wina.",
        "Smacznego!",
    };
    // The search goes forward only: a piece that is found moves the start past its line, so a
    // piece in the wrong order is reported. A piece that is missing leaves the start alone, and
    // the next ones can still be found.
    qsizetype depuis = 0;
    for (const char* a : attendues) {
        const QString t = QString::fromUtf8(a);
        qsizetype i = depuis;
        // contains() is used because a line may hold more than the piece, such as the mark of a
        // list item.
        while (i < lignes.size() && !lignes[i].contains(t))
            ++i;
        EXPECT_LT(i, lignes.size()) << a << "\n" << d.toPlainText().toStdString();
        if (i < lignes.size())
            depuis = i + 1;
    }
    // The highlight has to sit on the run holding "czasu", with the exact yellow of the HTML.
    bool surligne = false;
    for (const auto& r : Runs(d))
        surligne = surligne || (r.texte.contains(QStringLiteral("czasu")) &&
                                r.f.background().color() == QColor(255, 255, 0));
    EXPECT_TRUE(surligne);

    // Saved as it is shown, and read back.
    const QByteArray ecrit = DocumentVersRtf(d);
    QTextDocument lu;
    // The picture was already gone from the document, so reading the saved file must report
    // nothing left out.
    EXPECT_TRUE(RtfVersDocument(ecrit, lu).vide());
    EXPECT_EQ(lu.toPlainText(), d.toPlainText());
    const QString sauve = dossier.filePath(QStringLiteral("sauve.rtf"));
    {
        QFile s(sauve);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(ecrit);
    }
    const QString texte = LibreOffice(sauve, QStringLiteral("txt:Text (encoded):UTF8"));
    ASSERT_FALSE(texte.isEmpty()) << "LibreOffice did not read the saved file";
    QFile t(texte);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // LibreOffice may start its text with a byte order mark and end lines with CR LF. Both are
    // taken away so that only the content is compared.
    QString vuLibreOffice = QString::fromUtf8(t.readAll());
    if (vuLibreOffice.startsWith(QChar(0xFEFF)))
        vuLibreOffice.remove(0, 1);
    vuLibreOffice.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(vuLibreOffice.trimmed(), d.toPlainText().trimmed());
    if (const auto vu = UnRtf(ecrit)) {
        // Compared with whitespace folded, because a table row or a list may be laid out
        // differently by unrtf.
        EXPECT_EQ(Blancs(*vu), Blancs(d.toPlainText()));
    }
}

// A stored recipe holding characters Windows-1252 lacks goes through a
// Windows-1252 file as RTF escapes, and reads back whole.
// The paragraphs of a document as they hold their text (line separators kept).
QStringList Paragraphes(const QTextDocument& d)
{
    // Taken block by block because toPlainText turns a line separator into a newline, which would
    // make one paragraph with a line break look like two.
    QStringList l;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        l << b.text();
    return l;
}

// Footnotes and endnotes, as word processors write them (a note inside the
// group of its superscript mark, or after it; an endnote marked \ftnalt): each
// keeps its mark in the text and its text, a footnote's after its paragraph,
// an endnote's at the end; saved and read again, they stay. Headers, footers
// and comments are counted as left out.
TEST(Rtf, NotesKeepTheirTextAndWhatIsLeftOutIsCounted)
{
    // The macro holds the path of the sample file as a string literal, given when the tests are
    // compiled.
    QFile f(QStringLiteral(VADU_RTF_NOTES));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument d;
    const richtext::Omissions omis = RtfVersDocument(f.readAll(), d);
    // Footnotes are numbered [1] and [2] and the endnote [i]. The second note has two paragraphs,
    // which a line separator joins so that the note stays one paragraph of the document.
    const QStringList attendus{
        QStringLiteral("Sauce au vin[1] puis réduire de moitié."),
        QStringLiteral("[1] Un vin de Bourgogne, pas trop vieux."),
        QStringLiteral("Ajouter le beurre[2] et servir[i]."),
        QStringLiteral("[2] Doux, bien froid.") + QChar(QChar::LineSeparator) +
            QStringLiteral("Ou de la crème."),
        QStringLiteral("Bon appétit."),
        QStringLiteral("[i] Ou tiède."),
    };
    EXPECT_EQ(Paragraphes(d), attendus);
    EXPECT_EQ(omis.entetes, 2);
    EXPECT_EQ(omis.commentaires, 1);
    // The sum being 0 means both are, since neither count goes below zero.
    EXPECT_EQ(omis.images + omis.objets, 0);
    QTextDocument relu;
    // The headers and the comment were dropped in the first reading, so the saved copy has none to
    // count. The notes must come back exactly where they were.
    EXPECT_TRUE(RtfVersDocument(DocumentVersRtf(d), relu).vide());
    EXPECT_EQ(Paragraphes(relu), attendus);
}

// A note written in LibreOffice Writer, saved by it as RTF: opened with its text.
TEST(Rtf, NotesFromLibreOfficeKeepTheirText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed: no file of its own to read";
    QTemporaryDir dossier;
    const QString source = dossier.filePath(QStringLiteral("sauce.html"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The notes as Writer's own HTML gives them, which it reads back as notes.
        f.write(QStringLiteral(
                    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sauce</title></head><body>"
                    "<p>Sauce au vin<a class=\"sdfootnoteanc\" name=\"sdfootnote1anc\" "
                    "href=\"#sdfootnote1sym\"><sup>1</sup></a> puis réduire de moitié.</p>"
                    "<p>Servir chaud<a class=\"sdendnoteanc\" name=\"sdendnote1anc\" "
                    "href=\"#sdendnote1sym\"><sup>i</sup></a>.</p>"
                    "<div id=\"sdfootnote1\"><p><a class=\"sdfootnotesym\" name=\"sdfootnote1sym\" "
                    "href=\"#sdfootnote1anc\">1</a>Un vin de Bourgogne, pas trop vieux.</p></div>"
                    "<div id=\"sdendnote1\"><p><a class=\"sdendnotesym\" name=\"sdendnote1sym\" "
                    "href=\"#sdendnote1anc\">i</a>Ou tiède.</p></div></body></html>")
                    .toUtf8());
    }
    const QString rtf =
        LibreOffice(source, QStringLiteral("rtf"), {QStringLiteral("--infilter=HTML (StarWriter)")});
    ASSERT_FALSE(rtf.isEmpty()) << "LibreOffice wrote no RTF";
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument d;
    RtfVersDocument(f.readAll(), d);
    // Writer may put blank paragraphs around the notes and vary the spacing; both are evened out
    // before the search.
    QStringList l = Paragraphes(d);
    l.removeAll(QString());
    for (QString& p : l)
        p = Blancs(p);
    EXPECT_TRUE(l.contains(QStringLiteral("Sauce au vin[1] puis réduire de moitié.")))
        << l.join(u'|').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("[1] Un vin de Bourgogne, pas trop vieux.")))
        << l.join(u'|').toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("Servir chaud[i]."))) << l.join(u'|').toStdString();
    // The endnote must be the last paragraph with text. value() gives an empty string for an empty
    // list, so the check fails without reading out of range.
    EXPECT_EQ(l.value(l.size() - 1), QStringLiteral("[i] Ou tiède.")) << l.join(u'|').toStdString();
}

// Some RTF is held as a string of characters, not bytes. Turning it into bytes must not lose what
// Windows-1252 cannot hold.
TEST(Rtf, RtfHeldAsCharactersGoesThroughWindows1252Whole)
{
    const QString rtf = QString::fromUtf8("{\\rtf1\\ansi Łódź {\\b żurek} é 🍷}");
    const QByteArray octets = richtext::RtfEnOctets(rtf);
    // Ł becomes an escape with ? as its fallback, while é fits the page and stays the single byte
    // E9. The RTF names no code page, so the reader has to take that byte as Windows-1252.
    EXPECT_TRUE(octets.contains("\\u321\\'3f"));
    EXPECT_TRUE(octets.contains("\xE9"));
    QTextDocument d;
    RtfVersDocument(octets, d);
    EXPECT_EQ(d.toPlainText(), QString::fromUtf8("Łódź żurek é 🍷"));
}

TEST(Rtf, WhatIsNotRtfLoadsAsPlainParagraphs)
{
    // CR LF, CR and LF each end a paragraph, and a final one leaves an empty paragraph after it:
    // three lines make four blocks. In the third row the byte order mark is dropped, and {\b}
    // stays as text because the content does not begin as RTF.
    const struct {
        QByteArray octets;
        QString texte;
        int blocs;
    } cas[] = {
        {"", "", 1},
        {"ligne 1\r\nligne 2\rligne 3\n", "ligne 1\nligne 2\nligne 3\n", 4},
        {"\xEF\xBB\xBFr\xC3\xB4ti {\\b}", QStringLiteral("rôti {\\b}"), 1},
        {"caf\xE9 \x80", QStringLiteral("café €"), 1},  // not UTF-8: Windows-1252
    };
    for (const auto& c : cas) {
        QTextDocument d;
        // Text already there must be replaced, even when the input is empty.
        d.setPlainText(QStringLiteral("earlier text"));
        RtfVersDocument(c.octets, d);
        EXPECT_EQ(d.toPlainText(), c.texte) << c.octets.constData();
        EXPECT_EQ(d.blockCount(), c.blocs);
    }
    // The empty input is also tried on a new document, which must still count as empty afterwards.
    QTextDocument vide;
    RtfVersDocument(QByteArray(), vide);
    EXPECT_TRUE(vide.isEmpty());
}

// The row definition LibreOffice writes before a table's row: two cells, their right edges.
const char* const kRangee =
    "\\trowd\\trql\\ltrrow\\trpaddl0\\clpadl28\\clvertalc\\cellx1081\\clpadl28\\cellx2057";

// Rows of a table become lines of tab-separated cells, in order, whatever
// writer made them and whatever their cells hold.
TEST(Rtf, TablesReadAsLinesOfTabSeparatedCells)
{
    const QByteArray rangee(kRangee);
    // One cell's paragraph in LibreOffice's style. The \cell that ends it is left to the caller,
    // as some cases put something else there.
    auto intbl = [](const char* texte) {
        return QByteArray("\\pard\\plain \\s22\\intbl\\ql{\\loch ") + texte + "}";
    };
    // A tab stands between cells and none follows the last; the row's end makes the new line.
    // Inside a row \par becomes a space, so a cell of two paragraphs gives "un deux". In the
    // nested table the inner cells are also parted by tabs and the inner rows by a space: "Étape
    // Feu\tdoux Durée\t3 h", then the outer tab and "Fin".
    const struct {
        const char* comment;
        QByteArray corps;
        const char* texte;
    } cas[] = {
        {"a table between two paragraphs, as LibreOffice writes it",
         "Avant\\par " + rangee + intbl("Ingredient") + "\\cell" + intbl("Quantity") + "\\cell\\row\\pard" +
             rangee + intbl("Onions") + "\\cell" + intbl("3") + "\\cell\\row\\pard" + rangee +
             intbl("Lardons") + "\\cell" + intbl("200 g") + "\\cell\\row\\pard\\pard\\plain Apr\\'e8s\\par",
         "Avant\nIngredient\tQuantity\nOnions\t3\nLardons\t200 g\nAprès\n"},
        {"the row defined after its cells, as Word also writes it",
         "\\pard\\intbl a\\cell b\\cell\\pard\\intbl\\trowd\\cellx2000\\cellx4000\\row\\pard fin",
         "a\tb\nfin"},
        {"empty cells keep their place",
         "\\trowd\\cellx1\\cellx2\\cellx3\\pard\\intbl a\\cell\\cell c\\cell\\row", "a\t\tc\n"},
        {"a cell of two paragraphs stays on its row's line",
         "\\trowd\\cellx1\\cellx2\\pard\\intbl un\\par deux\\cell x\\cell\\row", "un deux\tx\n"},
        {"a bookmark between cells takes no separator with it",
         "\\pard\\intbl a\\cell{\\*\\bkmkstart m}b{\\*\\bkmkend m}\\cell\\row", "a\tb\n"},
        {"a table nested in a cell: its rows in order, in the outer cell",
         "\\trowd\\cellx1\\cellx2\\pard\\intbl \\'c9tape\\par\\pard\\intbl\\itap2 Feu\\nestcell "
         "doux\\nestcell"
         "{\\*\\nesttableprops\\trowd\\cellx7\\cellx8\\nestrow}\\pard\\intbl\\itap2 Dur\\'e9e\\nestcell 3 h"
         "\\nestcell{\\*\\nesttableprops\\trowd\\cellx7\\cellx8\\nestrow}\\cell\\pard\\intbl Fin\\cell\\row",
         "Étape Feu\tdoux Durée\t3 h\tFin\n"},
        {"a cell without its row's end: the text after it", "\\pard\\intbl a\\cell b\\par\\pard c", "a\tb c"},
    };
    for (const auto& c : cas) {
        QTextDocument d;
        RtfVersDocument("{\\rtf1\\ansi " + c.corps + "}", d);
        EXPECT_EQ(d.toPlainText(), QString::fromUtf8(c.texte)) << c.comment;
    }

    // A row's cells start at tab stops on their left edges; saved and read
    // again, the lines keep them, and another reader sees the same cells.
    QTextDocument d;
    RtfVersDocument("{\\rtf1\\ansi " + rangee + intbl("Onions") + "\\cell" + intbl("3") + "\\cell\\row}", d);
    const QList<QTextOption::Tab> tabs = d.begin().blockFormat().tabPositions();
    // There are two cells but one tab stop: the edge at 1081 is where the second cell starts, and
    // no cell starts at 2057.
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_DOUBLE_EQ(tabs[0].position * richtext::kTwipsParPixel, 1081);
    const QByteArray rtf = DocumentVersRtf(d);
    // The space in the searched text ends the number, so \tx10810 would not pass for it.
    EXPECT_TRUE(rtf.contains("\\tx1081 ")) << rtf.constData();
    QTextDocument lu;
    RtfVersDocument(rtf, lu);
    EXPECT_EQ(lu.toPlainText(), d.toPlainText());
    EXPECT_EQ(lu.begin().blockFormat().tabPositions(), tabs);
}

// Highlights survive a reading and a saving; pictures and objects are left
// out and counted once each, whatever copies for simpler readers they carry.
TEST(Rtf, HighlightsSurvivePicturesAndObjectsAreCounted)
{
    // Entry 0 is the automatic colour, so yellow is 1 and green is 2.
    const char* const tables = "{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}";
    // An invalid colour in the last column means that no background is expected: \highlight0 takes
    // the highlight off again.
    const struct {
        const char* rtf;
        QColor fond;
    } surlignes[] = {
        {"{\\highlight1 jaune}", QColor(255, 255, 0)},  // Word's character highlight
        {"{\\chcbpat2 vert}", QColor(0, 255, 0)},       // LibreOffice's character shading
        {"{\\highlight1\\highlight0 rien}", QColor()},
    };
    for (const auto& c : surlignes) {
        QTextDocument d;
        RtfVersDocument(QByteArray("{\\rtf1 ") + tables + c.rtf + "}", d);
        const QTextCharFormat f = Runs(d).back().f;
        // Looks for the property itself, because background() gives a default brush when none is
        // set and its colour would tell nothing.
        EXPECT_EQ(f.hasProperty(QTextFormat::BackgroundBrush), c.fond.isValid()) << c.rtf;
        if (c.fond.isValid()) {
            EXPECT_EQ(f.background().color(), c.fond) << c.rtf;
            QTextDocument lu;
            RtfVersDocument(DocumentVersRtf(d), lu);
            EXPECT_EQ(Runs(lu).back().f.background().color(), c.fond) << c.rtf;
            // The number refers to the colour table of the written file. Green was entry 2 in the
            // source and becomes entry 1 here, being the first colour that file needs.
            EXPECT_TRUE(DocumentVersRtf(d).contains("\\highlight1 "));
        }
    }

    // What counts is the outermost thing left out. An object with a picture of its result is one
    // object and no picture. A drawing that frames a picture is one picture and no object; without
    // a picture it is one object, and a group of drawings is one object as a whole.
    const struct {
        const char* comment;
        const char* corps;
        int images, objets;
        const char* texte;
    } cas[] = {
        {"nothing left out", "texte", 0, 0, "texte"},
        {"a picture and its copy for readers without pictures",
         "a{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}}b", 1, 0, "ab"},
        {"two pictures", "{\\pict\\jpegblip ffd8}x{\\pict\\pngblip 89}", 2, 0, "x"},
        {"an embedded object and the picture of its result",
         "{\\object\\objemb{\\*\\objclass Excel.Sheet}{\\*\\objdata 01}{\\result{\\pict\\wmetafile8 01}}}ok",
         0, 1, "ok"},
        {"a picture framed as a drawing",
         "{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv{\\pict\\pngblip 89}}}}{\\shprslt{\\pict\\wmetafile8 01}}}",
         1, 0, ""},
        {"a drawing without a picture", "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}}t", 0, 1, "t"},
        {"a group of drawings", "{\\shpgrp{\\shp{\\*\\shpinst}}{\\shp{\\*\\shpinst}}}", 0, 1, ""},
    };
    for (const auto& c : cas) {
        QTextDocument d;
        const richtext::Omissions omis = RtfVersDocument(QByteArray("{\\rtf1 ") + c.corps + "}", d);
        EXPECT_EQ(omis.images, c.images) << c.comment;
        EXPECT_EQ(omis.objets, c.objets) << c.comment;
        // vide() must agree with the two counts: true exactly when both are zero.
        EXPECT_EQ(omis.vide(), c.images + c.objets == 0) << c.comment;
        EXPECT_EQ(d.toPlainText(), QString::fromUtf8(c.texte)) << c.comment;
    }
    QTextDocument d;
    // This does not begin as RTF, so \pict is plain text and there is no picture to count.
    EXPECT_TRUE(RtfVersDocument("{\\pict not rtf}", d).vide());
}

TEST(Rtf, Windows1252BothWays)
{
    // Each byte is turned into a character and back. Bytes 80 to 9F that come out unchanged have
    // no character in the page and are passed over; 80 itself gives €, U+20AC, so it is checked.
    for (int code = 0; code < 256; ++code) {
        const QChar c = vb::FromCp1252(static_cast<unsigned char>(code));
        if (code >= 0x80 && code <= 0x9F && c.unicode() == code)
            continue;  // no character there
        EXPECT_EQ(vb::ToCp1252(c), code);
    }
    // Ł is not in the page. The answer is -1, which cannot be mistaken for a byte, so callers can
    // tell that an escape is needed.
    EXPECT_EQ(vb::ToCp1252(QChar(0x0141)), -1);
}

}  // namespace
