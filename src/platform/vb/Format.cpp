#include "platform/vb/Vb.h"
#include "platform/vb/VbInternal.h"

#include <QtCore/QLocale>
#include <cmath>
#include <vector>

namespace vb {

namespace {

// Two-digit years become four digits: the program reads the year back from the text.
QString fourDigitYears(const QString& pattern)
{
    QString r;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u'y') {
            r += c;
            ++i;
            continue;
        }
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern[i + n] == u'y')
            ++n;
        r += n <= 2 ? QStringLiteral("yyyy") : QString(n, u'y');
        i += n;
    }
    return r;
}

QChar firstOr(const QString& s, QChar fallback)
{
    return s.isEmpty() ? fallback : s[0];
}

struct Settings {
    QChar decimal;
    QChar group;
    QString shortDate;
};

Settings& settings()
{
    static Settings s = [] {
        const QLocale loc = QLocale::system();
        return Settings{firstOr(loc.decimalPoint(), u'.'), firstOr(loc.groupSeparator(), u','),
                        fourDigitYears(loc.dateFormat(QLocale::ShortFormat))};
    }();
    return s;
}

// ---- numeric pictures ----------------------------------------------------

enum class Tok { Zero, Hash, Point, Comma, Percent, Literal };

struct Token {
    Tok kind;
    QString text;
};

// Splits a picture into sections at ';' outside quotes and escapes.
std::vector<QString> sections(const QString& picture)
{
    std::vector<QString> r(1);
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' && !quoted && i + 1 < picture.size()) {
            r.back() += c;
            r.back() += picture[++i];
            continue;
        } else if (c == u';' && !quoted) {
            r.emplace_back();
            continue;
        }
        r.back() += c;
    }
    return r;
}

std::vector<Token> tokenize(const QString& section)
{
    std::vector<Token> r;
    bool point = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            r.push_back({Tok::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\') {
            if (i + 1 < section.size())
                r.push_back({Tok::Literal, QString(section[++i])});
        } else if (c == u'0') {
            r.push_back({Tok::Zero, {}});
        } else if (c == u'#') {
            r.push_back({Tok::Hash, {}});
        } else if (c == u'.' && !point) {
            point = true;
            r.push_back({Tok::Point, {}});
        } else if (c == u',') {
            r.push_back({Tok::Comma, {}});
        } else if (c == u'%') {
            r.push_back({Tok::Percent, QStringLiteral("%")});
        } else {
            r.push_back({Tok::Literal, QString(c)});
        }
    }
    return r;
}

bool isDigitTok(const Token& t)
{
    return t.kind == Tok::Zero || t.kind == Tok::Hash;
}

struct Layout {
    std::vector<Token> tokens;
    size_t pointAt;  // index of the decimal point, or tokens.size()
    int intPlaces = 0;
    int decPlaces = 0;
    bool grouping = false;
    int scale = 0;  // powers of ten: +2 per '%', -3 per scaling comma
};

Layout layout(const QString& section)
{
    Layout l;
    l.tokens = tokenize(section);
    l.pointAt = l.tokens.size();
    for (size_t i = 0; i < l.tokens.size(); ++i)
        if (l.tokens[i].kind == Tok::Point) {
            l.pointAt = i;
            break;
        }
    for (size_t i = 0; i < l.tokens.size(); ++i) {
        const Token& t = l.tokens[i];
        if (isDigitTok(t))
            (i < l.pointAt ? l.intPlaces : l.decPlaces)++;
        else if (t.kind == Tok::Percent)
            l.scale += 2;
    }
    // A comma before a digit of the whole part groups thousands; one after the
    // last digit of the whole part divides by a thousand.
    int seen = 0;
    for (size_t i = 0; i < l.pointAt; ++i) {
        const Token& t = l.tokens[i];
        if (isDigitTok(t))
            ++seen;
        else if (t.kind == Tok::Comma && seen < l.intPlaces)
            l.grouping = true;
        else if (t.kind == Tok::Comma && seen > 0)
            l.scale -= 3;
    }
    return l;
}

QString render(const Layout& l, const detail::Digits& d)
{
    const QChar dec = decimalSeparator();
    const QChar grp = groupSeparator();
    const std::string ip = d.integerPart();
    const int len = static_cast<int>(ip.size());
    const int n = l.intPlaces;

    int lastSignificant = -1;  // last fraction digit that is not zero
    for (int j = 0; j < l.decPlaces; ++j)
        if (d.fractionDigit(j) != '0')
            lastSignificant = j;

    QString r;
    r.reserve(qsizetype(l.tokens.size()) + len + len / 3 + 4);
    auto putDigit = [&](int pos, char c) {  // pos: places left of the point, from 0
        r += QLatin1Char(c);
        if (l.grouping && pos > 0 && pos % 3 == 0)
            r += grp;
    };
    int k = 0;  // whole-part placeholders done
    int j = 0;  // fraction placeholders done
    for (size_t i = 0; i < l.tokens.size(); ++i) {
        const Token& t = l.tokens[i];
        if (i == l.pointAt) {
            if (n == 0)  // no whole-part placeholder: the whole part goes before the point
                r += QString::fromLatin1(ip);
            r += dec;
            continue;
        }
        if (isDigitTok(t) && i < l.pointAt) {
            if (k == 0)  // digits beyond the picture's places
                for (int p = len - 1; p >= n; --p)
                    putDigit(p, ip[len - 1 - p]);
            const int pos = n - 1 - k++;
            if (pos < len)
                putDigit(pos, ip[len - 1 - pos]);
            else if (t.kind == Tok::Zero)
                putDigit(pos, '0');
        } else if (isDigitTok(t)) {
            if (t.kind == Tok::Zero || j <= lastSignificant)
                r += QLatin1Char(d.fractionDigit(j));
            ++j;
        } else if (t.kind != Tok::Comma) {
            r += t.text;
        }
    }
    return r;
}

// A picture's sections, each laid out once: the same few pictures format
// every number of a list.
struct Picture {
    QString text;
    std::vector<QString> secs;
    std::vector<Layout> layouts;  // of each section, an empty one laid out as written
};

const Picture& pictureOf(const QString& picture)
{
    static thread_local std::vector<Picture> known;
    for (const Picture& p : known)
        if (p.text == picture)
            return p;
    if (known.size() >= 16)
        known.erase(known.begin());
    Picture p;
    p.text = picture;
    p.secs = sections(picture);
    for (const QString& sec : p.secs)
        p.layouts.push_back(layout(sec));
    known.push_back(std::move(p));
    return known.back();
}

QString formatDigits(const detail::Digits& value, const QString& picture)
{
    const Picture& pic = pictureOf(picture);
    const std::vector<QString>& secs = pic.secs;
    auto rounded = [&](const Layout& l) {
        detail::Digits d = value;
        if (!d.isZero())
            d.exponent += l.scale;
        d.roundTo(l.decPlaces);
        return d;
    };
    if (value.negative) {
        const bool own = secs.size() >= 2 && !secs[1].isEmpty();
        const Layout& l = pic.layouts[own ? 1 : 0];
        const detail::Digits d = rounded(l);
        if (!d.isZero())
            return own ? render(l, d) : u'-' + render(l, d);
        // A negative that rounds to zero shows as zero, without a minus sign.
    } else if (!value.isZero()) {
        const Layout& l = pic.layouts[0];
        return render(l, rounded(l));
    }
    const bool zeroSection = secs.size() >= 3 && !secs[2].isEmpty();
    return render(pic.layouts[zeroSection ? 2 : 0], {});
}

// ---- date pictures -------------------------------------------------------

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

struct DateParts {
    QDate date;
    int seconds = 0;
    qint64 day = 0;
};

DateParts partsOf(double v)
{
    DateParts p;
    const QDateTime dt = oleToDateTime(v);
    p.date = dt.date();
    p.seconds = dt.time().msecsSinceStartOfDay() / 1000;
    p.day = static_cast<qint64>(std::trunc(v));
    return p;
}

int weekdayOf(const QDate& d)
{
    return d.dayOfWeek() % 7 + 1;
}  // 1 = Sunday

QString generalDate(const DateParts& p)
{
    QString r;
    if (p.date != QDate(1899, 12, 30))
        r = QLocale::system().toString(p.date, shortDatePattern());
    if (p.seconds != 0 || r.isEmpty()) {
        if (!r.isEmpty())
            r += u' ';
        r += two(p.seconds / 3600) + u':' + two(p.seconds / 60 % 60) + u':' + two(p.seconds % 60);
    }
    return r;
}

// Length of the AM/PM marker starting at i ("AM/PM", "A/P", "AMPM"), 0 if none.
qsizetype ampmAt(const QString& pic, qsizetype i)
{
    for (const QString& m : {QStringLiteral("am/pm"), QStringLiteral("a/p"), QStringLiteral("ampm")})
        if (pic.mid(i, m.size()).compare(m, Qt::CaseInsensitive) == 0)
            return m.size();
    return 0;
}

}  // namespace

void setSeparators(QChar decimal, QChar group)
{
    settings().decimal = decimal;
    settings().group = group;
}

QChar decimalSeparator()
{
    return settings().decimal;
}
QChar groupSeparator()
{
    return settings().group;
}

void setShortDatePattern(const QString& qtPattern)
{
    settings().shortDate = fourDigitYears(qtPattern);
}
QString shortDatePattern()
{
    return settings().shortDate;
}

namespace {

// A number the run time cannot hold, in the shape of the picture's first
// section: its digits as question marks.
QString unknownNumber(const QString& picture)
{
    if (picture.isEmpty())
        return QStringLiteral("?");
    QString r;
    for (const Token& t : pictureOf(picture).layouts[0].tokens) {
        if (isDigitTok(t))
            r += u'?';
        else if (t.kind == Tok::Point)
            r += decimalSeparator();
        else if (t.kind != Tok::Comma)
            r += t.text;
    }
    return r;
}

}  // namespace

// No picture: the plain number, with the decimal separator in force.
QString Format(double v, const QString& picture)
{
    // One not finite (written by another program, or a product or sum past
    // the largest number) shows as unknown.
    if (!std::isfinite(v))
        return unknownNumber(picture);
    return picture.isEmpty() ? detail::generalNumber(v, decimalSeparator(), true)
                             : formatDigits(detail::digitsOf(v), picture);
}

QString Format(qint64 v, const QString& picture)
{
    return picture.isEmpty() ? QString::number(v) : formatDigits(detail::digitsOf(v), picture);
}

QString FormatShortDate(double v)
{
    return QLocale::system().toString(oleToDate(v), shortDatePattern());
}

namespace {

// A picture of the date alone in numbers (d, dd, m, mm, yy, yyyy, separators
// between them): the text made straight from the day, without the locale or
// the time of day. False for any other picture.
bool numericDate(double v, const QString& picture, QString& out)
{
    if (picture.isEmpty() || picture.size() > 32)
        return false;
    char16_t buf[64];
    qsizetype n = 0;
    QDate d;
    auto two = [&](int x) {
        buf[n++] = char16_t(u'0' + x / 10 % 10);
        buf[n++] = char16_t(u'0' + x % 10);
    };
    for (qsizetype i = 0; i < picture.size();) {
        const char16_t c = picture[i].toLower().unicode();
        if (c == u'/' || c == u'-' || c == u'.' || c == u' ' || c == u',') {
            buf[n++] = picture[i].unicode();
            ++i;
            continue;
        }
        if (c != u'd' && c != u'm' && c != u'y')
            return false;
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run].toLower().unicode() == c)
            ++run;
        if ((c != u'y' && run > 2) || (c == u'y' && run != 2 && run != 4))
            return false;
        if (!d.isValid()) {
            d = oleToDate(v);
            if (!d.isValid() || d.year() < 1 || d.year() > 9999)
                return false;
        }
        const int x = c == u'd' ? d.day() : c == u'm' ? d.month() : d.year();
        if (c == u'y' && run == 4) {
            two(x / 100);
            two(x % 100);
        } else if (c == u'y') {
            two(x % 100);
        } else if (run == 2 || x >= 10) {
            two(x);
        } else {
            buf[n++] = char16_t(u'0' + x);
        }
        i += run;
    }
    out = QString::fromUtf16(buf, n);
    return true;
}

}  // namespace

QString FormatDate(double v, const QString& picture)
{
    // A date past the run time's (written by another program) shows as unknown, in the picture's shape.
    if (!DateValide(v)) {
        if (picture.isEmpty())
            return QStringLiteral("?");
        QString r;
        bool cite = false;
        for (qsizetype i = 0; i < picture.size(); ++i) {
            const QChar c = picture[i];
            if (c == u'"')
                cite = !cite;
            else if (!cite && c == u'\\' && i + 1 < picture.size())
                r += picture[++i];
            else
                r += !cite && QStringLiteral("dmyhnswqDMYHNSWQ").contains(c) ? QChar(u'?') : c;
        }
        return r;
    }
    if (QString r; numericDate(v, picture, r))
        return r;
    const DateParts p = partsOf(v);
    if (picture.isEmpty())
        return generalDate(p);
    const QLocale loc = QLocale::system();
    const QDate& d = p.date;
    const int hour = p.seconds / 3600;
    const int minute = p.seconds / 60 % 60;

    bool twelveHours = false;
    for (qsizetype i = 0; i < picture.size(); ++i)
        if (ampmAt(picture, i))
            twelveHours = true;

    QString r;
    bool afterHour = false;  // m right after h or hh means minutes
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        const char16_t lc = c.toLower().unicode();
        if (c == u'"') {
            const qsizetype end = picture.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? picture.size() : end;
            r += picture.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < picture.size())
                r += picture[i + 1];
            i += 2;
            continue;
        }
        if (const qsizetype m = ampmAt(picture, i)) {
            const bool pm = hour >= 12;
            QString text;
            if (m == 4)
                text = pm ? loc.pmText() : loc.amText();
            else
                text = picture.mid(i, m).section(u'/', pm ? 1 : 0, pm ? 1 : 0);
            r += text;
            i += m;
            afterHour = false;
            continue;
        }
        if (!QStringView(u"dmyhnswqc").contains(QChar(lc))) {
            r += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run].toLower() == QChar(lc))
            ++run;
        const qsizetype maxRun = lc == u'd'                 ? 6
                                 : lc == u'm' || lc == u'y' ? 4
                                 : lc == u'q' || lc == u'c' ? 1
                                                            : 2;
        if (run > maxRun)
            run = maxRun;
        if (lc == u'y' && run == 3)
            run = 2;
        i += run;
        const bool wasHour = afterHour;
        afterHour = false;
        switch (lc) {
        case u'd':
            switch (run) {
            case 1:
                r += QString::number(d.day());
                break;
            case 2:
                r += two(d.day());
                break;
            case 3:
                r += loc.dayName(d.dayOfWeek(), QLocale::ShortFormat);
                break;
            case 4:
                r += loc.dayName(d.dayOfWeek(), QLocale::LongFormat);
                break;
            case 5:
                r += FormatShortDate(v);
                break;
            default:
                r += loc.toString(d, QLocale::LongFormat);
                break;
            }
            break;
        case u'm':
            if (wasHour && run <= 2)
                r += run == 1 ? QString::number(minute) : two(minute);
            else if (run == 1)
                r += QString::number(d.month());
            else if (run == 2)
                r += two(d.month());
            else
                r +=
                    loc.standaloneMonthName(d.month(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'y':
            if (run == 1)
                r += QString::number(d.dayOfYear());
            else if (run == 2)
                r += two(d.year() % 100);
            else
                r += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            break;
        case u'h': {
            int h = hour;
            if (twelveHours) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            r += run == 1 ? QString::number(h) : two(h);
            afterHour = true;
            break;
        }
        case u'n':
            r += run == 1 ? QString::number(minute) : two(minute);
            break;
        case u's':
            r += run == 1 ? QString::number(p.seconds % 60) : two(p.seconds % 60);
            break;
        case u'w':
            if (run == 1) {
                r += QString::number(weekdayOf(d));
            } else {  // week of the year, the week of 1 January being the first
                const int jan1 = weekdayOf(QDate(d.year(), 1, 1));
                r += QString::number((d.dayOfYear() + jan1 - 2) / 7 + 1);
            }
            break;
        case u'q':
            r += QString::number((d.month() - 1) / 3 + 1);
            break;
        case u'c':
            r += generalDate(p);
            break;
        }
    }
    return r;
}

}  // namespace vb
