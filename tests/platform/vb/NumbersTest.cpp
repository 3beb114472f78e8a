/*
 * Checks how numbers are read from text, written as text and turned into integers. Tables of
 * chosen cases cover the public functions, and the last two tests compare digitsOf and Val with
 * the C library over thousands of generated values. Val takes the point as decimal sign, while
 * IsNumeric follows the separators in force, hence its fixture. The generators have constant
 * seeds, so one standard library gives the same values at each run.
 */
#include "VbTest.h"
#include "platform/vb/Vb.h"
#include "platform/vb/Error.h"
#include "platform/vb/VbInternal.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

struct ValCase {
    const char* text;
    double expected;
};

// Blanks, tabs and line ends are skipped, even between digits, so "1 2 3" is 123. Reading stops at
// the first character that cannot continue the number, and an exponent without digits is dropped:
// "2e+" is 2.
TEST(Val, ReadsTheLeadingNumber)
{
    // Hexadecimal values that fit 16 bits are signed 16-bit numbers, so &H8000 is -32768; longer
    // ones are signed on 32 bits, so &H10000 is 65536 and &HFFFFFFFF is -1.
    const ValCase cases[] = {
        {"  123", 123},
        {"1 2 3", 123},
        {"    1615 198th Street N.E.", 1615198},
        {"\t-1.5e2x", -150},
        {"\n+7", 7},
        {"12.5.3", 12.5},
        {"1,5", 1},
        {".5", 0.5},
        {"-.25", -0.25},
        {"2e", 2},
        {"2e+", 2},
        {"1D3", 1000},
        {"1.5E-1", 0.15},
        {"&HFF", 255},
        {"&hffff", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"&HZ", 0},
        {"", 0},
        {"-", 0},
        {"--5", 0},
        {"abc12", 0},
        {".", 0},
    };
    for (const ValCase& c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(QString::fromUtf8(c.text)), c.expected) << c.text;
    // Needs its own check, since a floating-point comparison holds -0.0 and 0.0 equal.
    EXPECT_FALSE(std::signbit(vb::Val("-0")));
}

TEST(Val, OverflowRaisesError6)
{
    // The first is beyond the largest double, the second needs 33 bits.
    for (const char* text : {"1e400", "&H100000000"}) {
        try {
            vb::Val(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, vb::ErrOverflow) << text;
        }
    }
}

TEST(CIntCLng, RoundHalfToEven)
{
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range applies after
    // rounding: -32768.5 becomes -32768 and still fits.
    const std::pair<double, int> cases[] = {
        {2.5, 2},       {3.5, 4},  {-2.5, -2},       {-3.5, -4},         {0.5, 0},     {1.5, 2},
        {2.5000001, 3}, {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768}, {1.49999, 1}, {-1.50001, -2},
    };
    for (const auto& [v, expected] : cases) {
        EXPECT_EQ(vb::CInt(v), expected) << v;
        EXPECT_EQ(vb::CLng(v), expected) << v;
    }
    EXPECT_EQ(vb::CLng(2147483647.4), 2147483647);
    EXPECT_EQ(vb::CLng(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(vb::CLng(100000.5), 100000);
}

TEST(CIntCLng, OutOfRangeRaisesOverflow)
{
    // 32767.5 is a tie whose even neighbour, 32768, no longer fits. NaN compares false with both
    // bounds, so a test for "below or above" alone would let it through.
    for (double v : {32767.5, -32768.6, 1e10, std::nan("")}) {
        try {
            vb::CInt(v);
            ADD_FAILURE() << v;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, vb::ErrOverflow);
        }
    }
    for (double v : {2147483647.5, -2147483648.6, 1e300, std::nan("")})
        EXPECT_THROW(vb::CLng(v), vb::Error) << v;
}

TEST(FixInt, TruncateAndFloor)
{
    EXPECT_EQ(vb::Fix(-2.5), -2);
    EXPECT_EQ(vb::Int(-2.5), -3);
    EXPECT_EQ(vb::Fix(2.9), 2);
    EXPECT_EQ(vb::Int(2.9), 2);
    // Cutting -0.5 must give a plain zero, not a negative one.
    EXPECT_FALSE(std::signbit(vb::Fix(-0.5)));
}

TEST(Str, LeadingBlankShortestForm)
{
    // The leading blank takes the place of the sign, and no zero precedes the point. Fifteen
    // significant digits are kept, so 0.30000000000000004 prints as .3. Fifteen whole digits still
    // print plainly, while -1.5e15 with sixteen takes an exponent.
    const std::pair<double, const char*> cases[] = {
        {5, " 5"},
        {-5, "-5"},
        {0, " 0"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {1234567.125, " 1234567.125"},
        {0.1 + 0.2, " .3"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {1e20, " 1E+20"},
        {-1.5e15, "-1.5E+15"},
        {999999999999999, " 999999999999999"},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(vb::Str(v), QString::fromLatin1(expected)) << v;
}

using IsNumeric = SeparatorsTest;

TEST_F(IsNumeric, FollowsSeparatorsInForce)
{
    // A sign may follow the number, as in "1.5-". Unlike Val, the whole text must be a number:
    // "1e" is refused below, where Val would read the 1.
    for (const char* yes : {"12", " 12 ", "-1.5", "1.5-", "+3", "1e3", "1.5E-2", "&HFF", "1,234.5", ".5"})
        EXPECT_TRUE(vb::IsNumeric(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"", "  ", "abc", "1.2.3", "12a", "-", ".", "1e", "&H", "&HFG", "1,5.5,5"})
        EXPECT_FALSE(vb::IsNumeric(QString::fromLatin1(no))) << no;
    vb::setSeparators(u',', u'.');
    EXPECT_TRUE(vb::IsNumeric("1,5"));
    EXPECT_TRUE(vb::IsNumeric("1.234,5"));
    EXPECT_FALSE(vb::IsNumeric("1,2,3"));
}

}  // namespace

// The digits of a double are its 15 significant digits as printf's "%.14e"
// rounds them, for any value.
TEST(Numbers, DigitsAreThoseOfPrintf)
{
    std::mt19937_64 aleas(42);
    // Chosen for the edges: the smallest double, values with more than 15 digits, and
    // 999999999999999.5, which rounds up to 1E+15 and so changes its exponent.
    std::vector<double> valeurs = {0.1,
                                   0.125,
                                   2.5,
                                   1e-5,
                                   5e-324,
                                   1e300,
                                   0.30000000000000004,
                                   123456789012345678.0,
                                   72.0,
                                   36.3,
                                   999999999999999.5,
                                   0.000123456789012345};
    for (int i = 0; i < 20000; ++i) {
        // The top 53 bits make a fraction from 0 up to but not including 1, which is then scaled
        // by a power of two from -100 to 99.
        const double v = std::ldexp(double(aleas() >> 11) / double(1ULL << 53), int(aleas() % 200) - 100);
        valeurs.push_back(v);
    }
    for (double v : valeurs) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", v);
        std::string chiffres;
        const char* p = buf;
        // Collects the digits without sign or point and stops on the 'e', from where the exponent
        // is read below.
        for (; *p && *p != 'e'; ++p)
            if (*p >= '0' && *p <= '9')
                chiffres += *p;
        const vb::detail::Digits d = vb::detail::digitsOf(v);
        // digitsOf gives no trailing zeros: 72 prints as 7.20000000000000e+01 and is compared as
        // "72".
        chiffres.erase(chiffres.find_last_not_of('0') + 1);
        ASSERT_EQ(d.digits, chiffres) << buf;
        // printf puts the point after the first digit, Digits before it: 7.2e+01 is 0.72 times
        // 10^2, so the exponents differ by one.
        ASSERT_EQ(d.exponent, std::atoi(p + 1) + 1) << buf;
    }
}

// Val reads a number as the C library's strtod reads it, at every precision
// and at the ends of the range.
TEST(Numbers, ValReadsAsStrtod)
{
    std::mt19937_64 aleas(7);
    std::vector<std::string> textes = {"+1.5",
                                       ".5",
                                       "5.",
                                       "-0",
                                       "1e-400",
                                       "4.9e-324",
                                       "1.7976931348623157e308",
                                       "123456789012345678901234567890",
                                       "0.1000000000000000055511151231257827"};
    for (int i = 0; i < 20000; ++i) {
        const double v = std::ldexp(double(aleas() >> 11) / double(1ULL << 53), int(aleas() % 300) - 150);
        char buf[64];
        // Between 1 and 20 significant digits, so the texts go from coarse roundings to more
        // digits than a double needs.
        std::snprintf(buf, sizeof buf, "%.*g", int(aleas() % 20) + 1, (aleas() & 1) ? -v : v);
        textes.push_back(buf);
    }
    for (const std::string& t : textes) {
        const double attendu = std::strtod(t.c_str(), nullptr);
        // strtod gives -0.0 for "-0", where Val gives a plain zero.
        EXPECT_EQ(vb::Val(QString::fromStdString(t)), attendu == 0 ? 0.0 : attendu) << t;
    }
    // Kept apart from the list because the two differ here: strtod returns infinity, Val raises an
    // error.
    EXPECT_THROW(vb::Val(QStringLiteral("1e400")), vb::Error);
}
