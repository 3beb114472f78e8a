#pragma once
// Recipes are kept as rich text (RTF). This codec turns RTF into a
// QTextDocument and back: the writer escapes every character above 127 so
// the text survives any one-byte-per-character store; the reader knows \uN,
// the document's code page and each font's character set, keeps a table as
// one line of tab-separated cells per row (tab stops at the cells' edges),
// skips what it does not know and never fails, in bounded memory; bytes that
// are not RTF load as plain paragraphs, so a user's text is never lost.
#include <QtCore/QByteArray>

class QTextDocument;

namespace richtext {

// Twips per document pixel: paragraph indents are kept in twips in RTF.
inline constexpr double kTwipsParPixel = 15.0;

// The RTF text of a document: font and colour tables, bold, italic,
// underline, strike-through, colour, highlight, font and size of each run,
// the alignment, left indent and tab stops of each paragraph.
QByteArray DocumentVersRtf(const QTextDocument& doc);

// What a reading could not keep: pictures, objects (embedded or linked
// documents, drawings), headers and footers, and comments, which a document
// holds but the editor cannot show. Footnotes and endnotes are kept: their
// mark ("[1]", "[i]") stays in the text, a footnote's text follows its
// paragraph and an endnote's ends the document, after the same mark.
struct Omissions {
    int images = 0;
    int objets = 0;
    int entetes = 0;
    int commentaires = 0;
    bool vide() const { return images == 0 && objets == 0 && entetes == 0 && commentaires == 0; }
};

// Replaces the document's content with the text read from bytes: RTF when
// they begin with "{\rtf", else plain text (UTF-8 when valid, Windows-1252
// otherwise), a paragraph per line. Returns what was left out.
Omissions RtfVersDocument(const QByteArray& octets, QTextDocument& doc);

// The code page a document is written in: the one its RTF declared
// (\ansicpg), Windows-1252 by default. What it cannot hold is written as
// \uN with a fallback.
int CodePage(const QTextDocument& doc);
void SetCodePage(QTextDocument& doc, int cp);

// RTF held as characters (as a text column holds it) in bytes of Windows-1252,
// every character that code page lacks as \uN: nothing is lost.
QByteArray RtfEnOctets(const QString& rtf);

}  // namespace richtext
