/*
 * Checks the conversions between calendar dates and the OLE date number, whose whole part counts
 * days from 30 December 1899 and whose fraction is the time of day. Expected moments are built
 * with at() and compared with what the serial, conversion and part-reading functions return. Dates
 * out of range make DateSerial raise vb::Error, whereas ParseDate refuses a text by returning
 * false and leaves its output alone.
 */
#include "VbTest.h"
#include "platform/vb/Vb.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(DateSerial, DayNumbers)
{
    EXPECT_EQ(vb::DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(vb::DateSerial(1899, 12, 29), -1);
    EXPECT_EQ(vb::DateSerial(1900, 1, 1), 2);
    EXPECT_EQ(vb::DateSerial(2000, 1, 1), 36526);
    EXPECT_EQ(vb::DateSerial(1800, 1, 1), -36522);
    // The ends of the range: one day before the first or after the last is refused in the next
    // test.
    EXPECT_EQ(vb::DateSerial(100, 1, 1), -657434);
    EXPECT_EQ(vb::DateSerial(9999, 12, 31), 2958465);
}

TEST(DateSerial, NormalisesOverflowingMonthsAndDays)
{
    struct Case {
        int y, m, d;
        int ey, em, ed;
    };
    // Month 0 is December of the year before and day 0 the last day of the month before, so {2024,
    // 25, 0} is the day before 1 January 2026. Years 0 to 29 fall in the 2000s and 30 to 99 in the
    // 1900s. That comes before the carry: {99, 13, 1} is 1999 first, then January 2000.
    const Case cases[] = {
        {2023, 13, 1, 2024, 1, 1},   {2024, 3, 0, 2024, 2, 29},    {2023, 3, 0, 2023, 2, 28},
        {2024, 1, -1, 2023, 12, 30}, {2024, 0, 1, 2023, 12, 1},    {2024, -13, 1, 2022, 11, 1},
        {2024, 2, 30, 2024, 3, 1},   {2024, 1, 366, 2024, 12, 31}, {2024, 25, 0, 2025, 12, 31},
        {99, 1, 1, 1999, 1, 1},      {29, 1, 1, 2029, 1, 1},       {30, 1, 1, 1930, 1, 1},
        {0, 1, 1, 2000, 1, 1},       {99, 13, 1, 2000, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vb::oleToDate(vb::DateSerial(c.y, c.m, c.d)), QDate(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d;
    // The range applies to the date after the carry: {100, 1, 0} falls in the year 99 and {9999,
    // 13, 1} in the year 10000.
    for (auto [y, m, d] : {std::tuple{10000, 1, 1}, {100, 1, 0}, {9999, 13, 1}, {-5, 1, 1}}) {
        try {
            vb::DateSerial(y, m, d);
            ADD_FAILURE() << y << "-" << m << "-" << d;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, vb::ErrInvalidCall);
        }
    }
}

TEST(TimeSerial, CarriesIntoDays)
{
    EXPECT_DOUBLE_EQ(vb::TimeSerial(12, 0, 0), 0.5);
    EXPECT_DOUBLE_EQ(vb::TimeSerial(6, -15, 0), vb::TimeSerial(5, 45, 0));
    EXPECT_DOUBLE_EQ(vb::TimeSerial(25, 0, 0), 1 + 1.0 / 24);
    // A plain -1/1440 would read back as 00:01 on the 30th. The number has to be about -1.9993:
    // day -1, with 23:59 as its fraction.
    EXPECT_EQ(vb::oleToDateTime(vb::TimeSerial(0, -1, 0)), at(1899, 12, 29, 23, 59));
}

TEST(OleDates, NegativeDatesKeepTheTimeAsFraction)
{
    // The fraction is added to the day even when the number is negative: -1.25 is day -1 at 6:00,
    // not a day and a quarter before the origin. So -0.5 and 0.5 are the same noon.
    EXPECT_DOUBLE_EQ(vb::toOle(at(1899, 12, 29, 6)), -1.25);
    EXPECT_EQ(vb::oleToDateTime(-1.25), at(1899, 12, 29, 6));
    EXPECT_EQ(vb::oleToDateTime(-0.5), at(1899, 12, 30, 12));
    EXPECT_EQ(vb::oleToDateTime(2.75), at(1900, 1, 1, 18));
    EXPECT_EQ(vb::Day(-1.25), 29);
    EXPECT_EQ(vb::Hour(-1.25), 6);
}

TEST(OleDates, RoundTrip)
{
    for (const QDateTime& dt :
         {at(100, 1, 1), at(1753, 1, 1, 23, 59, 59), at(1899, 12, 28, 0, 0, 1), at(1899, 12, 30, 13, 14, 15),
          at(2024, 2, 29, 8, 30), at(9999, 12, 31, 23, 59, 59)}) {
        const double v = vb::toOle(dt);
        EXPECT_EQ(vb::oleToDateTime(v), dt) << dt.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(vb::oleToDate(v), dt.date());
        // Fix and not Int: one second into 28 December 1899 is about -2.00001, whose day is -2,
        // while Int would give -3.
        EXPECT_EQ(vb::toOle(dt.date()), vb::Fix(v));
        EXPECT_EQ(vb::Year(v), dt.date().year());
        EXPECT_EQ(vb::Month(v), dt.date().month());
        EXPECT_EQ(vb::Day(v), dt.date().day());
        EXPECT_EQ(vb::Hour(v), dt.time().hour());
        EXPECT_EQ(vb::Minute(v), dt.time().minute());
        EXPECT_EQ(vb::Second(v), dt.time().second());
    }
}

TEST(OleDates, WeekdayAndToday)
{
    EXPECT_EQ(vb::Weekday(vb::DateSerial(2024, 3, 5)), 3);  // Tuesday
    EXPECT_EQ(vb::Weekday(vb::DateSerial(2024, 3, 3)), 1);  // Sunday
    EXPECT_EQ(vb::Weekday(0), 7);                           // a Saturday
    EXPECT_EQ(vb::Weekday(-1.5), 6);
    const double now = vb::Now();
    const double today = vb::Date();
    EXPECT_EQ(today, vb::Fix(today));
    EXPECT_GE(now - today, 0);
    EXPECT_LT(now - today, 1);
}

TEST(ParseDate, DayOrMonthFirst)
{
    struct Case {
        const char* text;
        char order;
        QDate expected;
    };
    // 'E' reads the day first and 'U' the month first. Two-digit years split between 29 and 30 as
    // in DateSerial; four-digit ones are taken as written.
    const Case cases[] = {
        {"05/03/2024", 'E', QDate(2024, 3, 5)}, {"05/03/2024", 'U', QDate(2024, 5, 3)},
        {"5-3-24", 'E', QDate(2024, 3, 5)},     {"31.12.1999", 'E', QDate(1999, 12, 31)},
        {"12/31/99", 'U', QDate(1999, 12, 31)}, {"1/1/29", 'E', QDate(2029, 1, 1)},
        {"1/1/30", 'E', QDate(1930, 1, 1)},     {" 29/02/2024 ", 'E', QDate(2024, 2, 29)},
        {"1/1/1850", 'E', QDate(1850, 1, 1)},
    };
    for (const Case& c : cases) {
        double v = -999999;
        ASSERT_TRUE(vb::ParseDate(QString::fromLatin1(c.text), c.order, v)) << c.text;
        EXPECT_EQ(vb::oleToDate(v), c.expected) << c.text;
    }
    for (const char* bad : {"31/02/2024", "29/02/2023", "13/13/2024", "05/03", "05/03/2024x", "5/3/024",
                            "05/03-2024", "", "05//2024", "0/1/2024", "1/1/0099", "1/1/12345", "a/b/c"}) {
        // A marker value: a refused text must leave the output untouched.
        double v = 42;
        EXPECT_FALSE(vb::ParseDate(QString::fromLatin1(bad), 'E', v)) << bad;
        EXPECT_EQ(v, 42) << bad;
    }
    double v = 0;
    EXPECT_FALSE(vb::ParseDate("05/03/2024", 'X', v));
    // Month 13 is refused, not read again with the day first.
    EXPECT_FALSE(vb::ParseDate("13/12/2024", 'U', v));
}

}  // namespace
