#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryFile>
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
    QString texte;
    QTextCharFormat f;
};
std::vector<Run> Runs(const QTextDocument& d)
{
    std::vector<Run> v;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            v.push_back({it.fragment().text(), it.fragment().charFormat()});
    return v;
}

QString Famille(const QTextCharFormat& f)
{
    return f.fontFamilies().toStringList().value(0);
}

TEST(Rtf, RoundTripKeepsEveryFormatTheEditorMakes)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Tahoma"), 10));
    QTextCursor c(&doc);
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
    retrait.setLeftMargin(500 / richtext::kTwipsParPixel);
    retrait.setAlignment(Qt::AlignRight);
    c.insertBlock(retrait);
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
    EXPECT_TRUE(rtf.contains("\\'e9"));
    EXPECT_TRUE(rtf.contains("\\'80"));
    EXPECT_TRUE(rtf.contains("\\u321\\'3f"));  // Ł, then ? for readers without Unicode

    QTextDocument lu;
    RtfVersDocument(rtf, lu);
    EXPECT_EQ(lu.blockCount(), 3);
    EXPECT_EQ(lu.toPlainText(), doc.toPlainText());
    const auto a = Runs(doc), b = Runs(lu);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].texte.toStdString());
        EXPECT_EQ(b[i].texte, a[i].texte);
        EXPECT_EQ(b[i].f.fontWeight() >= QFont::DemiBold, a[i].f.fontWeight() >= QFont::DemiBold);
        EXPECT_EQ(b[i].f.fontItalic(), a[i].f.fontItalic());
        EXPECT_EQ(b[i].f.fontUnderline(), a[i].f.fontUnderline());
        EXPECT_EQ(b[i].f.fontStrikeOut(), a[i].f.fontStrikeOut());
        EXPECT_EQ(b[i].f.foreground().color(), a[i].f.foreground().color());
        EXPECT_EQ(Famille(b[i].f), Famille(a[i].f).isEmpty() ? QStringLiteral("Tahoma") : Famille(a[i].f));
        EXPECT_EQ(b[i].f.fontPointSize(), a[i].f.fontPointSize() > 0 ? a[i].f.fontPointSize() : 10);
    }
    const struct {
        Qt::Alignment a;
        double twips;
    } blocs[] = {{Qt::AlignHCenter, 0}, {Qt::AlignRight, 500}, {Qt::AlignLeft, 1000}};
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
    for (const auto& c : cas) {
        QTextDocument d;
        RtfVersDocument(QByteArray(c.rtf), d);
        EXPECT_EQ(d.toPlainText(), QString::fromUtf8(c.texte)) << c.rtf;
    }
    QTextDocument d;
    RtfVersDocument("{\\rtf1 hello {\\b world", d);
    EXPECT_EQ(Runs(d).back().f.fontWeight(), QFont::Bold);
    RtfVersDocument("{\\rtf1{\\colortbl;\\red0\\green128\\blue255;}{\\cf1 bleu}}", d);
    EXPECT_EQ(Runs(d).back().f.foreground().color(), QColor(0, 128, 255));
}

// The text as another RTF reader (unrtf) shows it; nullopt when it is not installed.
std::optional<QString> UnRtf(const QByteArray& rtf)
{
    static const bool present = !QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty();
    if (!present)
        return std::nullopt;
    QTemporaryFile f;
    f.open();
    f.write(rtf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), f.fileName()});
    p.waitForFinished(10000);
    QTextDocument d;
    d.setHtml(QString::fromUtf8(p.readAllStandardOutput()));
    return d.toPlainText().trimmed();
}

// Texts of many scripts in every code page the writer may write: ASCII RTF,
// read back unchanged, by this reader and by another one (unrtf, when there).
TEST(Rtf, TextsOfEveryScriptInEveryCodePageReadBackUnchanged)
{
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
    const int pages[] = {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
    int autre = 0;
    for (const int page : pages) {
        for (const char* t : textes) {
            const QString texte = QString::fromUtf8(t);
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(page).arg(texte).toStdString());
            QTextDocument d;
            d.setPlainText(texte);
            richtext::SetCodePage(d, page);
            const QByteArray rtf = DocumentVersRtf(d);
            EXPECT_TRUE(std::all_of(rtf.cbegin(), rtf.cend(), [](char c) { return c > 0; }));
            EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg" + QByteArray::number(page) + "\\"));
            QTextDocument lu;
            RtfVersDocument(rtf, lu);
            EXPECT_EQ(lu.toPlainText(), texte);
            EXPECT_EQ(richtext::CodePage(lu), page);
            // unrtf's own tables of these two code pages drop or shift letters
            // (as it does with bytes other writers put there).
            const bool lisible = page != 1255 && page != 1258;
            if (const auto vu = lisible ? UnRtf(rtf) : std::nullopt) {
                EXPECT_EQ(*vu, texte) << rtf.constData();
                ++autre;
            }
        }
    }
    if (autre == 0)
        std::printf("unrtf is not installed: the texts were not read by another reader\n");
}

// A stored recipe holding characters Windows-1252 lacks goes through a
// Windows-1252 file as RTF escapes, and reads back whole.
TEST(Rtf, RtfHeldAsCharactersGoesThroughWindows1252Whole)
{
    const QString rtf = QString::fromUtf8("{\\rtf1\\ansi Łódź {\\b żurek} é 🍷}");
    const QByteArray octets = richtext::RtfEnOctets(rtf);
    EXPECT_TRUE(octets.contains("\\u321\\'3f"));
    EXPECT_TRUE(octets.contains("\xE9"));
    QTextDocument d;
    RtfVersDocument(octets, d);
    EXPECT_EQ(d.toPlainText(), QString::fromUtf8("Łódź żurek é 🍷"));
}

TEST(Rtf, WhatIsNotRtfLoadsAsPlainParagraphs)
{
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
        d.setPlainText(QStringLiteral("earlier text"));
        RtfVersDocument(c.octets, d);
        EXPECT_EQ(d.toPlainText(), c.texte) << c.octets.constData();
        EXPECT_EQ(d.blockCount(), c.blocs);
    }
    QTextDocument vide;
    RtfVersDocument(QByteArray(), vide);
    EXPECT_TRUE(vide.isEmpty());
}

TEST(Rtf, Windows1252BothWays)
{
    for (int code = 0; code < 256; ++code) {
        const QChar c = vb::FromCp1252(static_cast<unsigned char>(code));
        if (code >= 0x80 && code <= 0x9F && c.unicode() == code)
            continue;  // no character there
        EXPECT_EQ(vb::ToCp1252(c), code);
    }
    EXPECT_EQ(vb::ToCp1252(QChar(0x0141)), -1);
}

}  // namespace
