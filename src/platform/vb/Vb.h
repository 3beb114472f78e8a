#pragma once
// Run-time helpers with the original run time's semantics: numbers, rounding,
// format pictures, dates as OLE day numbers, string helpers and twips.
#include "platform/vb/Error.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdint>

namespace vb {

// ---- numbers -------------------------------------------------------------
// Val: leading blanks skipped, digits, one '.', optional exponent, '&H'/'&O'
// prefixes; stops at the first character it cannot take; 0 for none.
double Val(const QString& s);
// Round half to even, as CInt/CLng do; out of range raises ErrOverflow.
int16_t CInt(double v);
int32_t CLng(double v);
double Fix(double v);  // toward zero
double Int(double v);  // toward minus infinity
// Rounded to that many decimals, halves away from zero, on the 15 significant
// digits Format shows: RoundAway(1.005, 2) is 1.01.
double RoundAway(double v, int decimals);
// Str: leading blank for non-negative numbers, shortest decimal form.
QString Str(double v);

// ---- format pictures -----------------------------------------------------
// Numeric pictures: '0', '#', '.', ',', '%', literal text, quoted text and
// "\x"; up to three sections separated by ';'. '.' and ',' print with the
// separators in force (setSeparators), as the original does with the locale.
// A number that is not finite (NaN, an infinity) is unknown: the digits of
// the picture's first section are question marks ("??.??"), "?" without one.
QString Format(double v, const QString& picture);
QString Format(qint64 v, const QString& picture);
inline QString Format(int v, const QString& picture)
{
    return Format(static_cast<qint64>(v), picture);
}
// Date pictures: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss, '/' and ':'
// literal, AM/PM. v is an OLE day number.
// A date past the run time's (NaN, before 1 January 100, after 31 December
// 9999) is unknown: its letters are question marks ("??/??/????").
QString FormatDate(double v, const QString& picture);
// The short-date form of the system (dd/mm/yyyy or mm/dd/yyyy, ...) of an OLE date.
QString FormatShortDate(double v);

// Separators used by Format; default: the system locale's.
void setSeparators(QChar decimal, QChar group);
QChar decimalSeparator();
QChar groupSeparator();
// Short-date pattern of the system, as Qt gives it ("dd/MM/yyyy"); overridable for tests.
void setShortDatePattern(const QString& qtPattern);
QString shortDatePattern();

// ---- dates ---------------------------------------------------------------
// OLE day numbers: 0 = 30 December 1899, the fraction is the time of day.
// The run time's dates go from 1 January 100 to 31 December 9999.
inline constexpr double kPremiereDate = -657434;
inline constexpr double kDerniereDate = 2958465.0 + 86399.0 / 86400.0;  // 31/12/9999 23:59:59
inline bool DateValide(double v)
{
    return v >= kPremiereDate && v <= kDerniereDate;
}
double DateSerial(int year, int month, int day);  // month and day may overflow as in the run time
double TimeSerial(int hour, int minute, int second);
double toOle(const QDate& d);
double toOle(const QDateTime& dt);
QDate oleToDate(double v);
QDateTime oleToDateTime(double v);
int Year(double v);
int Month(double v);
int Day(double v);
int Hour(double v);
int Minute(double v);
int Second(double v);
int Weekday(double v);  // 1 = Sunday
double Now();
double Date();
// Pins the day that Date and Now give (tests); an invalid date gives the system's day back.
void setToday(const QDate& jour);
// Parse a date typed as text in the order of the flag ("E" day first, "U" month
// first); false when it is not a valid date.
bool ParseDate(const QString& text, char order, double& out);

// ---- strings -------------------------------------------------------------
// Trim family removes blanks (U+0020) only, as the run time does.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
// The first n units or fewer: never half of a character (a surrogate pair, a
// letter and its marks).
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start1, int len = -1);           // 1-based start
int InStr(const QString& s, const QString& find, int start1 = 1);  // 1-based, 0 = none
int InStrRev(const QString& s, const QString& find);
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int n);
QString String(int n, QChar c);
// Fixed-length text of the run time: cut at width or padded with blanks. A
// cut falls between characters (never inside a surrogate pair or an accented
// letter written as a letter and its marks), the blanks filling the width.
QString Fixed(const QString& s, int width);
// n blanks, one text per width for the calling thread, shared by every field
// of that width not written yet; nullptr beyond kBlancsPartages.
constexpr int kBlancsPartages = 512;
const QString* BlancsPartages(int n);
// The first n units of s or fewer, cut between characters as Fixed cuts.
QString LeftChars(const QString& s, int n);
// Windows-1252, the code page of the program's older files: the character of a
// byte (the five bytes it leaves undefined stand for themselves), and the byte
// of a character, -1 when the code page has none.
inline constexpr char16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
inline QChar FromCp1252(unsigned char b)
{
    return b >= 0x80 && b < 0xA0 && kCp1252[b - 0x80] ? QChar(kCp1252[b - 0x80]) : QChar(char16_t(b));
}
inline int ToCp1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kCp1252[i] == u && u != 0)
            return 0x80 + i;
    return -1;
}
// s without the control characters U+0000 to U+001F (s itself when it has none).
QString StripControls(const QString& s);
bool IsNumeric(const QString& s);

// ---- twips ---------------------------------------------------------------
constexpr int TwipsPerPixel = 15;
constexpr int twipsToPx(int twips)
{
    return twips / TwipsPerPixel;
}
constexpr int pxToTwips(int px)
{
    return px * TwipsPerPixel;
}

}  // namespace vb
