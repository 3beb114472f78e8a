#include "platform/vb/Vb.h"

#include <cmath>

namespace vb {

namespace {

constexpr qint64 MsPerDay = 86400000;

qint64 epochJulian()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Before day 0 an OLE date is the day minus the time: -1.25 is 29 December 1899, 06:00.
double fromParts(qint64 day, qint64 msOfDay)
{
    const double t = static_cast<double>(msOfDay) / MsPerDay;
    return day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
}

// Day number and seconds of the day, rounded to the second as the run time does.
void split(double v, qint64& day, int& seconds)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e7)
        throw Error(ErrOverflow, QStringLiteral("Overflow"), QStringLiteral("Date"));
    const double whole = std::trunc(v);
    day = static_cast<qint64>(whole);
    qint64 s = std::llround(std::fabs(v - whole) * 86400.0);
    if (s >= 86400) {
        s = 0;
        ++day;
    }
    seconds = static_cast<int>(s);
}

[[noreturn]] void invalidDate(const char* source)
{
    throw Error(ErrInvalidCall, QStringLiteral("Invalid procedure call or argument"),
                QString::fromLatin1(source));
}

bool inRange(const QDate& d)
{
    return d.isValid() && d.year() >= 100 && d.year() <= 9999;
}

// Two-digit years of the run time: 0-29 are 2000-2029, 30-99 are 1930-1999.
int windowYear(int y)
{
    return y < 30 ? 2000 + y : 1900 + y;
}

}  // namespace

double DateSerial(int year, int month, int day)
{
    if (year >= 0 && year <= 99)
        year = windowYear(year);
    const qint64 months = static_cast<qint64>(year) * 12 + (month - 1);
    const qint64 y = floorDiv(months, 12);
    const int m = static_cast<int>(months - y * 12) + 1;
    if (y < 100 || y > 9999)
        invalidDate("DateSerial");
    const QDate d = QDate(static_cast<int>(y), m, 1).addDays(static_cast<qint64>(day) - 1);
    if (!inRange(d))
        invalidDate("DateSerial");
    return toOle(d);
}

double TimeSerial(int hour, int minute, int second)
{
    const qint64 total = static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60 + second;
    const qint64 day = floorDiv(total, 86400);
    return fromParts(day, (total - day * 86400) * 1000);
}

double toOle(const QDate& d)
{
    return static_cast<double>(d.toJulianDay() - epochJulian());
}

double toOle(const QDateTime& dt)
{
    return fromParts(dt.date().toJulianDay() - epochJulian(), dt.time().msecsSinceStartOfDay());
}

QDate oleToDate(double v)
{
    qint64 day;
    int seconds;
    split(v, day, seconds);
    return QDate::fromJulianDay(epochJulian() + day);
}

QDateTime oleToDateTime(double v)
{
    qint64 day;
    int seconds;
    split(v, day, seconds);
    return QDateTime(QDate::fromJulianDay(epochJulian() + day), QTime(0, 0).addSecs(seconds));
}

int Year(double v)
{
    return oleToDate(v).year();
}
int Month(double v)
{
    return oleToDate(v).month();
}
int Day(double v)
{
    return oleToDate(v).day();
}

int Hour(double v)
{
    qint64 day;
    int s;
    split(v, day, s);
    return s / 3600;
}

int Minute(double v)
{
    qint64 day;
    int s;
    split(v, day, s);
    return s / 60 % 60;
}

int Second(double v)
{
    qint64 day;
    int s;
    split(v, day, s);
    return s % 60;
}

int Weekday(double v)
{
    return oleToDate(v).dayOfWeek() % 7 + 1;
}

namespace {
QDate& jourFixe()
{
    static QDate d;
    return d;
}
}  // namespace

void setToday(const QDate& jour)
{
    jourFixe() = jour;
}

double Now()
{
    QDateTime now = QDateTime::currentDateTime();
    if (jourFixe().isValid())
        now.setDate(jourFixe());
    return fromParts(now.date().toJulianDay() - epochJulian(),
                     now.time().msecsSinceStartOfDay() / 1000 * 1000);
}

double Date()
{
    return toOle(jourFixe().isValid() ? jourFixe() : QDate::currentDate());
}

bool ParseDate(const QString& text, char order, double& out)
{
    if (order != 'E' && order != 'e' && order != 'U' && order != 'u')
        return false;
    const QString s = text.trimmed();
    int parts[3] = {0, 0, 0};
    int widths[3] = {0, 0, 0};
    QChar sep;
    int k = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            if (++widths[k] > 4)
                return false;
            parts[k] = parts[k] * 10 + (c.unicode() - u'0');
        } else if (c == u'/' || c == u'-' || c == u'.') {
            // One separator throughout: "12/05-2003" is a typing slip, not a date.
            if (widths[k] == 0 || k == 2 || (!sep.isNull() && c != sep))
                return false;
            sep = c;
            ++k;
        } else {
            return false;
        }
    }
    if (k != 2 || widths[0] > 2 || widths[1] > 2 || (widths[2] != 2 && widths[2] != 4))
        return false;
    const bool dayFirst = order == 'E' || order == 'e';
    const int day = dayFirst ? parts[0] : parts[1];
    const int month = dayFirst ? parts[1] : parts[0];
    const int year = widths[2] == 2 ? windowYear(parts[2]) : parts[2];
    const QDate d(year, month, day);
    if (!inRange(d))
        return false;
    out = toOle(d);
    return true;
}

}  // namespace vb
