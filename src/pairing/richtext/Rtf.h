#pragma once
// Recipes are kept as rich text (RTF). This codec turns RTF into a
// QTextDocument and back: the writer escapes every character above 127 so
// the text survives any one-byte-per-character store; the reader knows \uN,
// the document's code page and each font's character set, skips what it does
// not know and never fails, in bounded memory; bytes that are not RTF load as
// plain paragraphs, so a user's text is never lost.
#include <QtCore/QByteArray>

class QTextDocument;

namespace richtext {

// Twips per document pixel: paragraph indents are kept in twips in RTF.
inline constexpr double kTwipsParPixel = 15.0;

// The RTF text of a document: font and colour tables, bold, italic,
// underline, strike-through, colour, font and size of each run, the
// alignment and left indent of each paragraph.
QByteArray DocumentVersRtf(const QTextDocument& doc);

// Replaces the document's content with the text read from bytes: RTF when
// they begin with "{\rtf", else plain text (UTF-8 when valid, Windows-1252
// otherwise), a paragraph per line.
void RtfVersDocument(const QByteArray& octets, QTextDocument& doc);

// The code page a document is written in: the one its RTF declared
// (\ansicpg), Windows-1252 by default. What it cannot hold is written as
// \uN with a fallback.
int CodePage(const QTextDocument& doc);
void SetCodePage(QTextDocument& doc, int cp);

// RTF held as characters (as a text column holds it) in bytes of Windows-1252,
// every character that code page lacks as \uN: nothing is lost.
QByteArray RtfEnOctets(const QString& rtf);

}  // namespace richtext
