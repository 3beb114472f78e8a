#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

#include "pairing/richtext/Rtf.h"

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
    EXPECT_TRUE(rtf.contains("\\u321?"));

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
        const QChar c = richtext::DeWindows1252(static_cast<unsigned char>(code));
        if (code >= 0x80 && code <= 0x9F && c.unicode() == code)
            continue;  // no character there
        EXPECT_EQ(richtext::CodeWindows1252(c), code);
    }
    EXPECT_EQ(richtext::CodeWindows1252(QChar(0x0141)), -1);
}

}  // namespace
