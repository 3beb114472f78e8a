/*
 * Offers the Visual Basic text functions on QString, turning positions that count from 1 into
 * Qt's, which count from 0. Lengths are UTF-16 units. Left and Fixed cut through LeftChars, which
 * steps back rather than split a character and may thus return less than asked; Right and Mid cut
 * exactly where told.
 */
#include "platform/vb/Vb.h"

#include <QtCore/QTextBoundaryFinder>
#include <algorithm>
#include <array>

namespace vb {

// Only the space goes, here as in RTrim and Trim; tabs and line feeds stay, unlike with
// QString::trimmed.
QString LTrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

QString Trim(const QString& s)
{
    qsizetype debut = 0, fin = s.size();
    while (fin > 0 && s[fin - 1] == u' ')
        --fin;
    // The bound on fin ends this at once for a text of blanks alone, where fin is already 0.
    while (debut < fin && s[debut] == u' ')
        ++debut;
    return debut == 0 && fin == s.size() ? s : s.mid(debut, fin - debut);
}

QString Left(const QString& s, int n)
{
    if (n < 0)
        throw Error(ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("Left"));
    return LeftChars(s, n);
}

QString Right(const QString& s, int n)
{
    if (n < 0)
        throw Error(ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("Right"));
    return s.right(n);
}

QString Mid(const QString& s, int start1, int len)
{
    if (start1 < 1)
        throw Error(ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("Mid"));
    if (start1 > s.size())
        return {};
    // A negative len means the rest of the text. Mid("abcdef", 3, 2) gives "cd".
    return len < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, len);
}

int InStr(const QString& s, const QString& find, int start1)
{
    if (start1 < 1)
        throw Error(ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("InStr"));
    // One past the end is still a valid start: an empty find in "abc" from 4 gives 4, from 5 gives
    // 0.
    if (start1 > s.size() + 1)
        return 0;
    if (find.isEmpty())
        return start1;
    const qsizetype i = s.indexOf(find, start1 - 1);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

int InStrRev(const QString& s, const QString& find)
{
    const qsizetype i = s.lastIndexOf(find);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

QString UCase(const QString& s)
{
    return s.toUpper();
}
QString LCase(const QString& s)
{
    return s.toLower();
}
QString Space(int n)
{
    return QString(qMax(0, n), u' ');
}
QString String(int n, QChar c)
{
    return QString(qMax(0, n), c);
}

// For a positive width the result has exactly that many units. Where LeftChars comes back short,
// as for "a" and a surrogate pair cut at 2, a blank fills the gap.
QString Fixed(const QString& s, int width)
{
    if (width <= 0)  // QString::left would keep the whole text for a negative width
        return {};
    if (s.size() == width)
        return s;
    const QString t = s.size() > width ? LeftChars(s, width) : s;
    if (t.size() == width)
        return t;
    // One allocation: the text, then the blanks.
    QString r(width, Qt::Uninitialized);
    std::copy(t.cbegin(), t.cend(), r.begin());
    std::fill(r.begin() + t.size(), r.end(), QChar(u' '));
    return r;
}

// The pointer leads into a table of the calling thread, so it must not outlive that thread; it is
// null outside 0 to kBlancsPartages.
const QString* BlancsPartages(int n)
{
    if (n < 0 || n > kBlancsPartages)
        return nullptr;
    thread_local std::array<QString, kBlancsPartages + 1> blancs;
    QString& b = blancs[size_t(n)];
    // An entry not yet filled is a null QString of size 0, which would pass for n = 0 without the
    // second test.
    if (b.size() != n || (n == 0 && b.isNull()))
        b = QString(n, u' ');
    return &b;
}

QString LeftChars(const QString& s, int n)
{
    if (n <= 0)
        return {};
    if (s.size() <= n)
        return s;
    // Most cuts fall before a plain character: no need to look for its start.
    const QChar c = s[n];
    // True when the cut may fall inside a character: before a low surrogate, a combining mark, a
    // joiner or a variation selector, or just after a joiner.
    const bool suite = c.isLowSurrogate() || c.category() == QChar::Mark_NonSpacing ||
                       c.category() == QChar::Mark_SpacingCombining || c.category() == QChar::Mark_Enclosing ||
                       c.unicode() == 0x200D || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F) ||
                       s[n - 1].unicode() == 0x200D;
    if (!suite)
        return s.left(n);
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, s);
    limites.setPosition(n);
    // Moves back only, so the result can be empty: "e" with a combining accent, cut at 1, gives
    // nothing. A return of -1 is raised to 0.
    if (!limites.isAtBoundary())
        n = int(std::max<qsizetype>(0, limites.toPreviousBoundary()));
    return s.left(n);
}

// Tabs and line feeds go too, being below 0x20; 0x7F stays.
QString StripControls(const QString& s)
{
    auto controle = [](QChar c) { return c.unicode() < 0x20; };
    if (std::none_of(s.cbegin(), s.cend(), controle))
        return s;
    QString t = s;
    t.removeIf(controle);
    return t;
}

}  // namespace vb
