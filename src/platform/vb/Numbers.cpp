/*
 * Turns text into numbers, numbers into text, and doubles into integers, by the rules of the
 * Visual Basic run time. Val scans its input by hand and hands only plain ASCII to the C++
 * library. The way back goes through Digits: a sign, a string of significant digits and an
 * exponent, the value being 0.DIGITS times ten to that exponent. digitsOf fills it, trim brings it
 * to one normal form, roundTo rounds it in decimal, and generalNumber and RoundAway turn it into
 * text or a double again.
 */
#include "platform/vb/Vb.h"
#include "platform/vb/NumericLocale.h"
#include "platform/vb/VbInternal.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vb {

namespace {

[[noreturn]] void overflow(const char* source)
{
    throw Error(ErrOverflow, QStringLiteral("Overflow"), QString::fromLatin1(source));
}

bool isValBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Gives -1 for a digit too large for the base as well as for any other character, so an "8" ends
// an octal number.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int d = -1;
    if (u >= u'0' && u <= u'9')
        d = u - u'0';
    else if (u >= u'a' && u <= u'f')
        d = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        d = u - u'A' + 10;
    return d < base ? d : -1;
}

// "&H"/"&O" numbers are 16-bit when they fit in 16 bits, else 32-bit, as literals are.
double radixValue(const QString& s, qsizetype i, int base)
{
    quint64 n = 0;
    for (; i < s.size(); ++i) {
        const int d = digitValue(s[i], base);
        if (d < 0)
            break;
        // n fits in 32 bits before each step, so this cannot wrap 64 bits before the test below
        // sees the result.
        n = n * base + d;
        if (n > 0xFFFFFFFFull)
            overflow("Val");
    }
    // Going through the unsigned type of the same width makes the top bit the sign: FFFF gives -1,
    // 8000 gives -32768, 10000 gives 65536 and FFFFFFFF gives -1 again.
    if (n <= 0xFFFF)
        return static_cast<qint16>(static_cast<quint16>(n));
    return static_cast<qint32>(static_cast<quint32>(n));
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, whose floor is -3, gives -2.
// NaN and the infinities come out unchanged, for the callers' range tests to refuse.
double roundHalfEven(double v)
{
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

}  // namespace

double Val(const QString& text)
{
    // Blanks, tabs and line feeds are ignored wherever they stand.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isValBlank(c))
            s.append(c);

    // A lone "&" skips this branch and still gives 0, since the decimal scan finds no digit in it.
    if (s.startsWith(u'&') && s.size() > 1) {
        const QChar p = s[1].toUpper();
        if (p == u'H')
            return radixValue(s, 2, 16);
        if (p == u'O')
            return radixValue(s, 2, 8);
        return 0;
    }

    // Collects what can be read and stops at the first character that does not fit: "12.5.7kg"
    // leaves "12.5" here.
    std::string num;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        num += static_cast<char>(s[i++].unicode());
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            num += static_cast<char>(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            num += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    // Exponent: E or D, optional sign, digits; dropped when no digit follows.
    if (i < s.size() && QStringLiteral("EeDd").contains(s[i])) {
        qsizetype j = i + 1;
        // Kept apart from num until a digit is seen, so "5E+" reads as 5; D is written as "e", so
        // "2D3" reads as 2000.
        std::string exp = "e";
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            exp += static_cast<char>(s[j++].unicode());
        bool expDigits = false;
        for (; j < s.size() && s[j].unicode() >= u'0' && s[j].unicode() <= u'9'; ++j) {
            exp += static_cast<char>(s[j].unicode());
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    // Read as strtod reads in the C locale; from_chars does it without the
    // locale and faster, but takes no leading "+" and gives up at the ends of the range.
    double r = 0;
    const char* debut = num.c_str() + (num[0] == '+' ? 1 : 0);
    const char* fin = num.c_str() + num.size();
    const auto lu = std::from_chars(debut, fin, r);
    if (lu.ec != std::errc() || lu.ptr != fin) {
        // strtod follows LC_NUMERIC, so the guard must live until it returns. Here 1E400 becomes
        // infinite and raises the overflow below, while 1E-400 becomes 0.
        const CNumericLocale enC;
        errno = 0;
        r = std::strtod(num.c_str(), nullptr);
    }
    if (std::isinf(r))
        overflow("Val");
    return r == 0 ? 0.0 : r;  // no negative zero
}

// The range is tested after rounding: 32767.4 passes as 32767, 32767.5 becomes 32768 and raises,
// -32768.5 becomes -32768 and passes. NaN fails both comparisons, so the negated test refuses it
// too.
int16_t CInt(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= -32768.0 && r <= 32767.0))
        overflow("CInt");
    return static_cast<int16_t>(r);
}

// Both bounds are exact as doubles, so whatever passes the test can be cast without overflow.
int32_t CLng(double v)
{
    const double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        overflow("CLng");
    return static_cast<int32_t>(r);
}

// Cuts towards zero. Adding 0.0 turns the negative zero that -0.5 would leave into a plain one.
double Fix(double v)
{
    return std::trunc(v) + 0.0;
}
// Goes down, not towards zero: -2.5 gives -3 where Fix gives -2.
double Int(double v)
{
    return std::floor(v) + 0.0;
}

namespace detail {

Digits digitsOf(double v)
{
    Digits r;
    if (!std::isfinite(v))
        overflow("Format");
    r.negative = v < 0;
    // 15 significant digits, as the run time converts doubles to text.
    char buf[40];
    // As printf's "%.14e" writes it, without its cost.
    const auto fin =
        std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    *fin.ptr = '\0';
    // The zero just written, for which a byte of buf was held back, ends both this scan and atoi.
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            r.digits += *p;
    // One more than the printed exponent, because the point stands before the first digit here:
    // 123.45 prints as 1.23450000000000e+02 and becomes digits "12345" with exponent 3.
    r.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    r.trim();
    return r;
}

}  // namespace detail

// Rounds the 15-digit decimal form, not the binary value: 1.005 to 2 decimals gives 1.01, though
// the nearest double lies just below 1.005. Negative decimals round left of the point, so 15 to -1
// gives 20.
double RoundAway(double v, int decimals)
{
    if (!std::isfinite(v))
        return v;
    detail::Digits d = detail::digitsOf(v);
    d.roundTo(decimals);
    if (d.isZero())
        return 0;
    const std::string s = (d.negative ? "-0." : "0.") + d.digits + 'e' + std::to_string(d.exponent);
    double r = 0;
    // Rounded past the largest number: kept as it was.
    if (std::from_chars(s.data(), s.data() + s.size(), r).ec != std::errc())
        return v;
    return r;
}

namespace detail {

Digits digitsOf(qint64 v)
{
    Digits r;
    r.negative = v < 0;
    // Negated as unsigned, since the smallest qint64 has no positive counterpart.
    const quint64 a = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    r.digits = std::to_string(a);
    r.exponent = static_cast<int>(r.digits.size());
    r.trim();
    return r;
}

// The normal form has no zero at either end, and zero itself is empty digits with exponent 0. Only
// leading zeros move the exponent: "0050" with exponent 4 becomes "5" with exponent 2, still 50.
void Digits::trim()
{
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        digits.clear();
        exponent = 0;
        return;
    }
    digits.erase(0, first);
    exponent -= static_cast<int>(first);
    digits.erase(digits.find_last_not_of('0') + 1);
}

void Digits::roundTo(int decimals)
{
    // Number of digits that stay. Below 0 the value is under half a unit of the last place and
    // becomes zero; at 0 the first digit still decides, so 0.5 to 0 decimals gives 1.
    const int keep = exponent + decimals;
    if (keep < 0) {
        digits.clear();
        exponent = 0;
        return;
    }
    if (keep >= static_cast<int>(digits.size()))
        return;
    const bool up = digits[keep] >= '5';  // half away from zero on the decimal digits
    digits.resize(keep);
    if (up) {
        // Carries through the nines: 9.99 to 1 decimal keeps "99", which turns to "00", gains a
        // "1" in front and one in the exponent, and is trimmed to "1" with exponent 2, that is 10.
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++exponent;
        } else {
            ++digits[i];
        }
    }
    trim();
}

// Puts back the zeros trim took off: "12" with exponent 4 gives "1200". Empty below 1, so the
// caller decides on a leading zero.
std::string Digits::integerPart() const
{
    if (exponent <= 0)
        return {};
    std::string r = digits.substr(0, exponent);
    r.resize(exponent, '0');
    return r;
}

// i counts from 0 at the first decimal. For 0.05, digits "5" with exponent -1, i = 0 falls before
// the digits and gives '0', and i = 1 gives '5'.
char Digits::fractionDigit(int i) const
{
    const int k = exponent + i;
    return k >= 0 && k < static_cast<int>(digits.size()) ? digits[k] : '0';
}

// General number text: 15 significant digits, scientific outside 1E-04..1E+15.
QString generalNumber(double v, QChar decimal, bool leadingZero)
{
    const Digits d = digitsOf(v);
    if (d.digits.empty())
        return QStringLiteral("0");
    QString r = d.negative ? QStringLiteral("-") : QString();
    const int e = d.exponent - 1;  // power of ten of the first digit
    // 0.0001 stays plain and 0.00001 becomes 1E-05; 1E+15 itself is already scientific.
    if (e < -4 || e >= 15) {
        r += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            r += decimal + QString::fromLatin1(d.digits.substr(1));
        r += (e < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
             QStringLiteral("%1").arg(std::abs(e), 2, 10, QLatin1Char('0'));
        return r;
    }
    const std::string ip = d.integerPart();
    r += ip.empty() ? (leadingZero ? QStringLiteral("0") : QString()) : QString::fromLatin1(ip);
    const int decimals = static_cast<int>(d.digits.size()) - d.exponent;
    if (decimals > 0) {
        r += decimal;
        for (int i = 0; i < decimals; ++i)
            r += QLatin1Char(d.fractionDigit(i));
    }
    return r;
}

}  // namespace detail

QString Str(double v)
{
    const QString t = detail::generalNumber(v, u'.', false);
    return t.startsWith(u'-') ? t : u' ' + t;
}

// The whole text must be a number, where Val takes what it can from the start; the separators come
// from decimalSeparator and groupSeparator, not a fixed point.
bool IsNumeric(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (s.startsWith(u'&') && s.size() > 2) {
        const QChar p = s[1].toUpper();
        const int base = p == u'H' ? 16 : p == u'O' ? 8 : 0;
        if (base == 0)
            return false;
        for (qsizetype i = 2; i < s.size(); ++i)
            if (digitValue(s[i], base) < 0)
                return false;
        // Ten characters are the prefix and eight hexadecimal digits, 32 bits.
        return s.size() <= 10 || base == 8;
    }
    const QChar dec = decimalSeparator();
    const QChar grp = groupSeparator();
    qsizetype i = 0, n = s.size();
    // The sign may lead or trail, as the run time accepts both.
    if (s[0] == u'+' || s[0] == u'-')
        ++i;
    else if (s[n - 1] == u'+' || s[n - 1] == u'-')
        --n;
    while (i < n && s[i] == u' ')
        ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        // isDigit also accepts the digits of other scripts; the bound keeps to ASCII.
        if (c.isDigit() && c.unicode() < 128)
            digits = true;
        else if (c == dec && !point)
            point = true;
        else if (c == grp && !point && digits)
            continue;
        else
            break;
    }
    // Group separators need a digit before them and no point, but their spacing is free: with
    // comma and point, "1,23,4.5" passes and "1.2,3" fails.
    if (!digits)
        return false;
    if (i < n && QStringLiteral("EeDd").contains(s[i])) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < n && s[i].unicode() >= u'0' && s[i].unicode() <= u'9')
            ++i;
        // Unlike in Val, an exponent without digits makes the text invalid.
        if (i == start)
            return false;
    }
    return i == n;
}

}  // namespace vb
