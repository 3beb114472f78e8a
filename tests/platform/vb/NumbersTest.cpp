#include "VbTest.h"
#include "platform/vb/Vb.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

struct ValCase {
    const char* text;
    double expected;
};

TEST(Val, ReadsTheLeadingNumber)
{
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
    EXPECT_FALSE(std::signbit(vb::Val("-0")));
}

TEST(Val, OverflowRaisesError6)
{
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
    EXPECT_FALSE(std::signbit(vb::Fix(-0.5)));
}

TEST(Str, LeadingBlankShortestForm)
{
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
