#pragma once
// Recipes are kept as rich text (RTF). This codec turns RTF into a
// QTextDocument and back: the writer escapes every character above 127 so
// the text survives any one-byte-per-character store; the reader skips what
// it does not know and never fails; bytes that are not RTF load as plain
// paragraphs, so a user's text is never lost.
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

// The Windows-1252 code of a character, or -1 when that code page has none.
int CodeWindows1252(QChar c);
// The character of a Windows-1252 code (0 to 255).
QChar DeWindows1252(unsigned char code);

}  // namespace richtext
