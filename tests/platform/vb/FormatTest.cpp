/*
 * Checks the text that vb::Format gives for numbers and vb::FormatDate for dates, mostly through
 * tables pairing a value and a picture with the expected result. The number tests use the
 * SeparatorsTest fixture, and their output depends on the decimal and thousands separators in
 * force, which some of them change. The date tests also hold the short road for numeric pictures
 * against the general one. The short date pattern is shared state too, so the ShortDate fixture
 * saves it and puts it back.
 */
#include "VbTest.h"
#include "platform/vb/Vb.h"

#include <QtCore/QLocale>
#include <limits>
#include <gtest/gtest.h>

namespace {

struct FormatCase {
    double value;
    const char* picture;
    const char* expected;
};

using Format = SeparatorsTest;

// Halves round away from zero on the decimal digits, not on the binary value: 2.675 is stored
// slightly below itself and still prints 2.68, and -2.5 gives -3. A result that rounds to zero
// loses its minus sign, as -0.001 does. Zeros in the picture force digits, while # prints nothing
// for a missing one, so 0.5 in "#.##" is ".5".
TEST_F(Format, NumberPictures)
{
    // Sections stand for positive, negative and zero. The choice follows the rounded value, so
    // -0.2 takes the zero section, and an empty negative section falls back on the first with a
    // minus sign. A comma after the last digit place divides by 1000 (1234567 gives 1,235) and %
    // multiplies by 100. Text between digit places stays put while the digits fill in from the
    // right: 1234 in "00-00" is 12-34.
    const FormatCase cases[] = {
        {1234.5, "#,##0.00", "1,234.50"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {0, "#,##0.00", "0.00"},
        {0.5, "#,##0.00", "0.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {999.995, "#,##0.00", "1,000.00"},
        {12.5 / 1.3, "000000.00", "000009.62"},
        {-12.5, "000000.00", "-000012.50"},
        {1234567.5, "000000.00", "1234567.50"},
        {2.675, "0.00", "2.68"},
        {1.005, "00.00", "01.01"},
        {0.125, "0.00", "0.13"},
        {-0.125, "0.00", "-0.13"},
        {5, "#0.00", "5.00"},
        {0.25, "#0.00", "0.25"},
        {2.5, "###0", "3"},
        {-2.5, "###0", "-3"},
        {0.4, "###0", "0"},
        {12345, "###0", "12345"},
        {7, "00", "07"},
        {123, "00", "123"},
        {120, "0000", "0120"},
        {-12, "00000", "-00012"},
        {12345678, "00000000", "12345678"},
        {4.5, "000", "005"},
        {3.14159, "0.0", "3.1"},
        {0.05, "0.0", "0.1"},
        {-0.001, "0.00", "0.00"},
        {5, "#.##", "5."},
        {0.5, "#.##", ".5"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {5, "0,000", "0,005"},
        {1234567, "#,##0,", "1,235"},
        {0.256, "0.0%", "25.6%"},
        {1234, "\\$#,##0", "$1,234"},
        {12, "\"EUR \"0.00", "EUR 12.00"},
        {1234, "00-00", "12-34"},
        {5, "+00000", "+00005"},
        {5, "0;(0);\\z\\e\\r\\o", "5"},
        {-5, "0;(0);\\z\\e\\r\\o", "(5)"},
        {0, "0;(0);\\z\\e\\r\\o", "zero"},
        {-0.2, "0;(0);\"zero\"", "zero"},
        {-5, "0;;z", "-5"},
        {0, "0.0;-0.0;", "0.0"},
        {1.5, "", "1.5"},
        {-1e20, "", "-1E+20"},
        {0.5, "", "0.5"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(vb::Format(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " " << c.picture;
}

TEST_F(Format, WholeNumbersKeepAllDigits)
{
    // This is 2^53 + 1, which a double cannot hold, so whole numbers must not pass through one.
    EXPECT_EQ(vb::Format(qint64(9007199254740993), "0"), "9007199254740993");
    // The lowest qint64 has no positive counterpart, so its digits cannot be had by simply
    // negating it. It is written as a subtraction because its magnitude does not fit the type
    // either.
    EXPECT_EQ(vb::Format(qint64(-9223372036854775807 - 1), "#,##0"), "-9,223,372,036,854,775,808");
    EXPECT_EQ(vb::Format(42, "00000000"), "00000042");
    EXPECT_EQ(vb::Format(42, "0.00"), "42.00");
}

TEST_F(Format, PrintsTheSeparatorsInForce)
{
    // The decimal separator comes first, then the thousands one. Pictures keep the point and comma
    // as their own symbols whatever is in force.
    vb::setSeparators(u',', u'.');
    EXPECT_EQ(vb::Format(1234.5, "#,##0.00"), "1.234,50");
    EXPECT_EQ(vb::Format(12.5 / 1.3, "000000.00"), "000009,62");
    EXPECT_EQ(vb::Format(1.5, ""), "1,5");
    // Without a decimal point the picture has two whole places: 1.5 rounds to 2, fills them as 02,
    // and the text point falls between.
    EXPECT_EQ(vb::Format(1.5, "0\\.0"), "0.2");  // an escaped point is text
    vb::setSeparators(u',', QChar(0x202F));
    EXPECT_EQ(vb::Format(1234567.0, "#,##0"), QString::fromUtf8("1\u202F234\u202F567"));
}

// A number that is not finite is unknown, in the shape of the picture's first
// section; the largest finite one keeps its digits.
TEST_F(Format, ANumberNotFiniteIsUnknownInThePicturesShape)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each digit place becomes a question mark, grouping commas vanish and literal text stays:
    // nine places before the point give nine marks. Minus infinity uses the first section too, not
    // the negative one.
    const FormatCase cases[] = {
        {inf, "###,###,##0.00", "?????????.??"},
        {-inf, "0;(0);\\z", "?"},
        {std::numeric_limits<double>::quiet_NaN(), "\"EUR \"#0.00;;\\ ", "EUR ??.??"},
        {inf, "0.0%", "?.?%"},
        {inf, "", "?"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(vb::Format(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " " << c.picture;
    vb::setSeparators(u',', u'.');
    EXPECT_EQ(vb::Format(inf, "#,##0.00"), "????,??");
    // The largest double, about 1.797E+308, has 309 digits before the point. The start compared
    // below is its first 15 digits, rounded: 1.7976931348623157 gives 179769313486232.
    const QString plusGrand = vb::Format(std::numeric_limits<double>::max(), "0");
    EXPECT_EQ(plusGrand.size(), 309);
    EXPECT_TRUE(plusGrand.startsWith("179769313486232")) << plusGrand.toStdString();
}

TEST(FormatDate, Pictures)
{
    const double v = vb::DateSerial(2024, 3, 5) + vb::TimeSerial(14, 7, 9);
    // The letter m means the month, but minutes after an hour, as in "hh:mm"; n means minutes.
    // AM/PM or a/p turns the hour to the twelve-hour clock. The day of the year is 31 + 29 + 5 =
    // 65, and the weekday is 3 because Sunday counts as 1.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyymmdd", "20240305"},
        {"dd/mm/yyyy", "05/03/2024"},
        {"mm/dd/yyyy", "03/05/2024"},
        {"DD/MM/YYYY", "05/03/2024"},
        {"hh:mm:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"yyyymm", "202403"},
        {"dd/mm/yyyy hh:mm", "05/03/2024 14:07"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"hh-mm-ss", "14-07-09"},
        {"d/m/yy", "5/3/24"},
        {"h:n:s", "14:7:9"},
        {"h:nn AM/PM", "2:07 PM"},
        {"hh:nn a/p", "02:07 p"},
        {"\\d\\a\\y d, \"week\" ww, w", "day 5, week 10, 3"},
        {"q", "1"},
        {"y", "65"},
    };
    for (const auto& [picture, expected] : cases)
        EXPECT_EQ(vb::FormatDate(v, QString::fromLatin1(picture)), QString::fromLatin1(expected)) << picture;

    // A date the run time cannot hold is unknown, in the picture's shape.
    for (const double hors : {3000000.0, -700000.0, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(vb::FormatDate(hors, "dd/mm/yyyy"), "?\?/?\?/????") << hors;
        EXPECT_EQ(vb::FormatDate(hors, "yyyymm"), "??????") << hors;
    }
    EXPECT_EQ(vb::FormatDate(vb::DateSerial(9999, 12, 31) + vb::TimeSerial(23, 59, 59), "dd/mm/yyyy"), "31/12/9999");

    // Month and day names come from the system's locale, so the expected texts are taken from it
    // as well.
    const QLocale loc = QLocale::system();
    EXPECT_EQ(vb::FormatDate(v, "mmmm yyyy"), loc.standaloneMonthName(3) + " 2024");
    EXPECT_EQ(vb::FormatDate(v, "mmm"), loc.standaloneMonthName(3, QLocale::ShortFormat));
    // Qt counts Monday as 1, so Tuesday is 2 here although vb::Weekday gives 3.
    EXPECT_EQ(vb::FormatDate(v, "dddd d"), loc.dayName(2) + " 5");
    EXPECT_EQ(vb::FormatDate(v, "ddd"), loc.dayName(2, QLocale::ShortFormat));
}

// Pictures of the date in numbers alone take a shorter road: the same texts
// as the general one (reached here through an empty quoted text), for dates
// before 1900, at the edges of months and years, and times carried into the
// next day.
TEST(FormatDate, NumericPicturesAsTheGeneralRoad)
{
    const char* const pictures[] = {"dd/mm/yyyy", "mm/dd/yyyy", "mm/yyyy",    "yyyymmdd", "yyyymm",
                                    "d/m/yy",     "DD.MM.YYYY", "yyyy-mm-dd", "m-d-yyyy", "dd mm, yy"};
    // Days 60 and 61 are 28 February and 1 March 1900, a year without a leap day. The first value
    // lies before the range, so both roads must also agree on an unknown date.
    std::vector<double> dates = {-700000.5, -1.25, -1, 0, 0.5, 1, 59, 60, 61, 2958465.99};
    for (int annee : {100, 999, 1899, 1900, 1999, 2000, 2024, 2100, 9999})
        for (int mois : {1, 2, 3, 12})
            for (int jour : {1, 9, 10, 28, 29, 31}) {
                // Days that a month lacks carry into the next one. The last offset is 0.4 s short
                // of a day and rounds up to midnight. Before the origin the sum moves towards
                // zero: -29 + 0.999 is -28.001, just after midnight on the following day.
                const double d = vb::DateSerial(annee, mois, jour);
                dates.insert(dates.end(), {d, d + 0.999, d + (86400 - 0.4) / 86400});
            }
    for (const char* p : pictures) {
        const QString picture = QString::fromLatin1(p);
        for (double v : dates)
            EXPECT_EQ(vb::FormatDate(v, picture), vb::FormatDate(v, picture + "\"\"")) << p << " " << v;
    }
    // The loop shows only that the two roads agree; these fixed texts show that they are right.
    EXPECT_EQ(vb::FormatDate(vb::DateSerial(2024, 3, 5), "dd/mm/yyyy"), "05/03/2024");
    EXPECT_EQ(vb::FormatDate(vb::DateSerial(987, 11, 25), "d/m/yyyy"), "25/11/0987");
}

TEST(FormatDate, HoursAndRounding)
{
    EXPECT_EQ(vb::FormatDate(vb::TimeSerial(0, 30, 0), "h:nn AM/PM"), "12:30 AM");
    EXPECT_EQ(vb::FormatDate(vb::TimeSerial(12, 0, 0), "h AM/PM"), "12 PM");
    // Times round to the nearest second, carrying into the next day.
    const double v = vb::DateSerial(2024, 12, 31) + (86400 - 0.4) / 86400;
    // The nearest second is midnight, so the day, month and year have to move along with the time.
    EXPECT_EQ(vb::FormatDate(v, "yyyymmdd hh:nn:ss"), "20250101 00:00:00");
    // Before 30 December 1899 the fraction is still the time of day.
    EXPECT_EQ(vb::FormatDate(-1.25, "dd/mm/yyyy hh:mm"), "29/12/1899 06:00");
}

// Puts back the pattern found before the test, even when an assertion ends the test early.
class ShortDate : public ::testing::Test {
protected:
    void SetUp() override { saved = vb::shortDatePattern(); }
    void TearDown() override { vb::setShortDatePattern(saved); }
    QString saved;
};

TEST_F(ShortDate, PatternDecidesTheMonthFirstTest)
{
    EXPECT_TRUE(saved.contains("yyyy"));
    const double d = vb::DateSerial(1999, 12, 31);
    // A two-digit year is widened when the pattern is set, so 1999 shows in full.
    vb::setShortDatePattern("M/d/yy");
    EXPECT_EQ(vb::shortDatePattern(), "M/d/yyyy");
    EXPECT_EQ(vb::FormatShortDate(d), "12/31/1999");
    vb::setShortDatePattern("dd.MM.yy");
    EXPECT_EQ(vb::FormatShortDate(d), "31.12.1999");
    vb::setShortDatePattern("yyyy-MM-dd");
    EXPECT_EQ(vb::FormatShortDate(d), "1999-12-31");
    // The picture "ddddd" means the short date pattern in force.
    EXPECT_EQ(vb::FormatDate(d, "ddddd"), "1999-12-31");
}

}  // namespace
