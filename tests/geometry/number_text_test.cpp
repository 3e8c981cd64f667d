/*
 * Pins the number text routines: ParseIntText reading size fields, IntToText writing them,
 * FixedToText formatting margins and ratios, and RoundEven turning Extended values into pixel
 * integers. For ParseIntText, a partial parse keeps the digits read but is not accepted. For
 * FixedToText, values are rounded first to about 18 significant digits, then half away from zero,
 * and padded on the left. For RoundEven, halves go to even, the low 32 bits of a 64-bit result are
 * kept, and anything beyond that range gives zero. A fixture repeats some formatting under a
 * locale whose decimal point is a comma. Inputs are built with Decimal, MakeExtended and
 * PowerOfTen from extended_inputs.h.
 */
#include "number_text.h"

#include "extended_inputs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>  // std::system, setenv
#include <cstdint>
#include <limits>
#include <string>

namespace {

// One parse expectation: the value returned even when the text is rejected, and whether the whole
// text was accepted.
struct ParseCase {
    std::string text;
    int32_t value;
    bool accepted;
};

// Only leading spaces are skipped. Trailing characters keep the digits read so far but reject the
// text, and a leading minus applies only to an accepted result, so "-35mm" yields 35. Hex is read
// after $, x, 0x or 0X. Ten decimal digits can wrap, as 2147483648 becomes INT32_MIN, but reading
// stops at a digit that meets the limit, leaving 429496729 for 4294967295.
TEST(ParseIntText, ReadsSizeFieldsLeniently)
{
    const ParseCase cases[] = {
        {"", 0, false},
        {"  120", 120, true},
        {"120 ", 120, false},
        {"120 mm", 120, false},
        {"-35", -35, true},
        {"+35", 35, true},
        {"-35mm", 35, false},  // the sign counts only when the digits run to the end
        {"12.7", 12, false},
        {"12,7", 12, false},
        {"1e3", 1, false},
        {"abc", 0, false},
        {"-", 0, false},
        {"- 3", 0, false},
        {"-$10", 0, false},
        {"$", 0, false},
        {"0x", 0, false},
        {"   ", 0, false},
        {"\t5", 0, false},  // only the space character is skipped
        {"0", 0, true},
        {"-0", 0, true},
        {"007", 7, true},
        {"$1F", 31, true},
        {"0x1f", 31, true},
        {"x1F", 31, true},
        {"0X1f", 31, true},
        {"$FFFFFFFF", -1, true},
        {"$100000000", 268435456, false},  // the ninth digit met the limit
        {"$1G", 1, false},
        {"2147483647", 2147483647, true},
        {"2147483648", INT32_MIN, false},
        {"-2147483648", INT32_MIN, true},
        {"-2147483649", INT32_MAX, false},
        {"2147483649", -2147483647, false},
        {"4294967295", 429496729, false},  // the tenth digit met the limit
        {"99999999999", 999999999, false},  // eleven nines: the tenth digit met the limit
        {"-99999999999", 999999999, false},
        {"1\xC3\xA6", 1, false},  // a non-ASCII byte is just another non-digit
        {"\xC3\xA6", 0, false},
    };
    for (const ParseCase& c : cases) {
        const TParsedInt parsed = ParseIntText(c.text);
        EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(parsed.accepted, c.accepted) << '"' << c.text << '"';
    }
}

// Reading ends at the NUL byte although the view is four bytes long, so the result is 12 and the
// text is not accepted.
TEST(ParseIntText, StopsAtAnEmbeddedNulByte)
{
    const TParsedInt parsed = ParseIntText(std::string_view("12\0" "3", 4));
    EXPECT_EQ(parsed.value, 12);
    EXPECT_FALSE(parsed.accepted);
}

// Writes a minus only for negatives, with no padding or grouping, and writes INT32_MIN in full.
TEST(IntToText, WritesPlainDecimalDigits)
{
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(188), "188");
    EXPECT_EQ(IntToText(-201), "-201");
    EXPECT_EQ(IntToText(INT32_MAX), "2147483647");
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

// Each listed value, both extremes and INT32_MIN + 1 included, survives writing and reading back,
// and the text is accepted.
TEST(IntToText, ReadsBackThroughParseIntText)
{
    for (int32_t v : {0, 1, -1, 9, 10, -10, 123456789, INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
        const TParsedInt parsed = ParseIntText(IntToText(v));
        EXPECT_EQ(parsed.value, v);
        EXPECT_TRUE(parsed.accepted) << v;
    }
}

// One formatting expectation: the value, the minimum width, the number of decimals and the exact
// text.
struct FixedCase {
    Extended x;
    int width;
    int decimals;
    std::string text;
};

// 1696 / 13 = 130.4615 shows as 130.5. A half such as 1.125 goes away from zero to 1.13, and the
// carry runs on, turning 9.96 into 10.0 and 99.95 into 100.0. The first rounding lifts
// Decimal(635, 2) and 0.05 - 1e-18 to a half, but not the double 6.35 or 0.05 - 1e-16. Width pads
// on the left, never cuts, is capped at 255, and a negative width adds nothing.
TEST(FixedToText, RoundsTwiceAndPads)
{
    const FixedCase cases[] = {
        {Extended(495) / 13, 5, 1, " 38.1"},
        {Extended(50), 5, 1, " 50.0"},
        {Extended(1696) / 13, 5, 1, "130.5"},  // 130.4615...
        {Decimal(12345, 1), 5, 1, "1234.5"},  // not cut
        {Extended(-50) / 13, 5, 1, " -3.8"},
        {Extended(-150), 5, 1, "-150.0"},
        {Extended(600) / 402, 4, 2, "1.49"},
        {Decimal(5, 1), 4, 2, "0.50"},
        // halves go away from zero, with carry
        {Decimal(1125, 3), 0, 2, "1.13"},
        {Decimal(25, 1), 0, 0, "3"},
        {Decimal(-225, 2), 0, 1, "-2.3"},
        {Decimal(996, 2), 5, 1, " 10.0"},
        {Decimal(9995, 2), 0, 1, "100.0"},
        {Decimal(25, 1), 5, 1, "  2.5"},
        {Extended(0), 5, 1, "  0.0"},
        // the sign stays although every digit shown is zero
        {Decimal(-4, 2), 0, 1, "-0.0"},
        {Decimal(-4, 1), 0, 0, "-0"},
        // the first rounding resolves what lies within 1e-17 of a half
        {Decimal(635, 2), 5, 1, "  6.4"},
        {6.35, 5, 1, "  6.3"},  // the double 6.3499999999999996447...
        {Decimal(5, 2) - Decimal(1, 18), 0, 1, "0.1"},
        {Decimal(5, 2) - Decimal(1, 16), 0, 1, "0.0"},
        {Extended(1000), 5, 1, "1000.0"},
        {Extended(12), 0, 0, "12"},
        {Decimal(125, 3), 0, 25, "0.1250000000000000000000000"},
        {Extended(3), 300, 0, std::string(254, ' ') + "3"},  // width counts as 255 at most
        {Extended(3), -4, 0, "3"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FixedToText(c.x, c.width, c.decimals), c.text)
            << static_cast<double>(c.x) << " W=" << c.width << " D=" << c.decimals;
}

// From ten upward, only 18 significant digits are kept before zeros pad the requested decimals. So
// 10 + 3e-17 loses its tail, and 123456789.0123456789 ends in ...679 at nine decimals and ...68 at
// eight. The 19-digit 2^63 rounds its final 8 up to ...810.
TEST(FixedToText, KeepsEighteenSignificantDigitsFromTenOn)
{
    // 10 + 1e-17 shows as 10.0000000000000000 (18 digits), then zeros.
    EXPECT_EQ(FixedToText(Extended(10) + Decimal(3, 17), 0, 19), "10.0000000000000000000");
    // 123456789.0123456789 to 18 digits is 123456789.012345679
    EXPECT_EQ(FixedToText(Decimal(1234567890123456789, 10), 0, 9), "123456789.012345679");
    EXPECT_EQ(FixedToText(Decimal(1234567890123456789, 10), 0, 8), "123456789.01234568");
    // 2^63 = 9223372036854775808 keeps 18 digits: ...77580|8 -> ...775810
    EXPECT_EQ(FixedToText(MakeExtended(1, 63), 0, 0), "9223372036854775810");
    EXPECT_EQ(FixedToText(-MakeExtended(1, 63), 0, 1), "-9223372036854775810.0");
}

// Values far outside the window's sizes still format. 1e36 and -1e40 print in full, and NaN and
// the infinities print as NAN and INF, padded like numbers. Negative zero loses its sign, the
// largest Extended prints its 4933 integer digits plus ".0", and the smallest denormal shows as
// zeros.
TEST(FixedToText, GivesDefinedTextsBeyondTheWindowsRange)
{
    EXPECT_EQ(FixedToText(PowerOfTen(36), 0, 1), "1000000000000000000000000000000000000.0");
    EXPECT_EQ(FixedToText(-PowerOfTen(40), 0, 0), "-10000000000000000000000000000000000000000");
    EXPECT_EQ(FixedToText(std::numeric_limits<Extended>::quiet_NaN(), 5, 1), "  NAN");
    EXPECT_EQ(FixedToText(std::numeric_limits<Extended>::infinity(), 5, 1), "  INF");
    EXPECT_EQ(FixedToText(-std::numeric_limits<Extended>::infinity(), 0, 1), "-INF");
    EXPECT_EQ(FixedToText(-Extended(0), 5, 1), "  0.0");

    const std::string largest = FixedToText(std::numeric_limits<Extended>::max(), 0, 1);
    EXPECT_EQ(largest.size(), 4933u + 2u);
    EXPECT_EQ(largest.substr(0, 6), "118973");
    EXPECT_EQ(FixedToText(std::numeric_limits<Extended>::denorm_min(), 0, 2), "0.00");
}

// Switches LC_NUMERIC to a locale whose decimal point is a comma, as the
// window may run under a Danish locale; if none is installed, one is built
// from the system's locale sources into the test's temporary folder.
class CommaLocale : public ::testing::Test {
protected:
    // Stores the current LC_NUMERIC name in a string, since later setlocale calls may overwrite
    // the text it returns. It then tries the installed comma locales, then a copy already built in
    // the temporary folder, then builds one with localedef. A failed command or switch skips the
    // test.
    void SetUp() override
    {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"da_DK.UTF-8", "da_DK.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_NUMERIC, name) != nullptr)
                return;
        const std::string folder = ::testing::TempDir() + "kvadrel_locale";
        if (UseLocaleFrom(folder))
            return;
        const std::string command = "mkdir -p '" + folder + "' && localedef -i da_DK -f UTF-8 '" + folder +
                                    "/da_DK.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0 && UseLocaleFrom(folder))
            return;
        GTEST_SKIP() << "no locale with a decimal comma available";
    }

    // LOCPATH is set only around the single setlocale call and removed straight after, so later
    // locale lookups search the default places.
    static bool UseLocaleFrom(const std::string& folder)
    {
        setenv("LOCPATH", folder.c_str(), 1);
        const bool switched = std::setlocale(LC_NUMERIC, "da_DK.UTF-8") != nullptr;
        unsetenv("LOCPATH");
        return switched;
    }

    // Restores only LC_NUMERIC, to the saved name. This also runs after a skip in SetUp, where the
    // name was already saved.
    void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

private:
    std::string previous_;
};

// Confirms the comma is really in effect, then checks that the separator stays a full stop and
// that padding, double rounding and the negative-zero sign are unchanged.
TEST_F(CommaLocale, FixedToTextStillWritesAFullStop)
{
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FixedToText(Extended(495) / 13, 5, 1), " 38.1");
    EXPECT_EQ(FixedToText(Extended(600) / 402, 4, 2), "1.49");
    EXPECT_EQ(FixedToText(Decimal(12345, 1), 5, 1), "1234.5");
    EXPECT_EQ(FixedToText(Decimal(635, 2), 5, 1), "  6.4");
    EXPECT_EQ(FixedToText(Decimal(-4, 2), 0, 1), "-0.0");
}

// One rounding expectation: the Extended input and the int32 result.
struct RoundCase {
    Extended x;
    int32_t rounded;
};

// Halves go to the even neighbour on both sides of zero, and values just off a half, such as 0.49,
// 0.51 or 33.5 - 1e-17, go to the nearest integer. 2147483647.5 rounds to the even 2^31, which
// wraps to INT32_MIN.
TEST(RoundEven, SendsHalvesToTheEvenNeighbour)
{
    const RoundCase cases[] = {
        {Decimal(5, 1), 0}, {Decimal(15, 1), 2}, {Decimal(25, 1), 2}, {Decimal(-25, 1), -2},
        {Decimal(-5, 1), 0}, {Decimal(-15, 1), -2}, {Decimal(505, 1), 50}, {Decimal(515, 1), 52},
        {Decimal(49, 2), 0}, {Decimal(51, 2), 1}, {Decimal(-51, 2), -1}, {Decimal(1876, 1), 188},
        {Decimal(335, 1) - Decimal(1, 17), 33}, {Extended(0), 0}, {-Extended(0), 0},
        {Extended(2147483647), INT32_MAX}, {Extended(-2147483648LL), INT32_MIN},
        {Decimal(21474836475, 1), INT32_MIN},  // 2^31 wraps
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(RoundEven(c.x), c.rounded) << static_cast<double>(c.x);
}

// The value is rounded to 64 bits and the low 32 kept, so 2^32 + 5 gives 5 and 3000000000 gives
// 3000000000 - 2^32. -2^63 is in range, with low bits zero. 2^63 - 0.5 rounds up out of range, and
// that, anything at or above 2^63 or below -2^63, NaN and the infinities all give 0.
TEST(RoundEven, WrapsThe64BitResultAndGivesZeroBeyondIt)
{
    const Extended twoTo63 = MakeExtended(1, 63);
    EXPECT_EQ(RoundEven(Extended(4294967296) + 5), 5);
    EXPECT_EQ(RoundEven(Extended(-4294967296) - 5), -5);
    EXPECT_EQ(RoundEven(Extended(3000000000)), static_cast<int32_t>(3000000000u - 4294967296u));
    EXPECT_EQ(RoundEven(Extended(99999999999)), static_cast<int32_t>(99999999999LL % 4294967296LL));
    EXPECT_EQ(RoundEven(-twoTo63), 0);                  // INT64_MIN, low 32 bits zero
    EXPECT_EQ(RoundEven(-twoTo63 + 7), 7);
    EXPECT_EQ(RoundEven(twoTo63 - 1), -1);           // INT64_MAX, low 32 bits all ones
    EXPECT_EQ(RoundEven(twoTo63 - Decimal(5, 1)), 0);            // a half rounding up to 2^63
    EXPECT_EQ(RoundEven(twoTo63), 0);
    EXPECT_EQ(RoundEven(-twoTo63 - 1), 0);
    EXPECT_EQ(RoundEven(PowerOfTen(30)), 0);
    EXPECT_EQ(RoundEven(std::numeric_limits<Extended>::max()), 0);
    EXPECT_EQ(RoundEven(std::numeric_limits<Extended>::quiet_NaN()), 0);
    EXPECT_EQ(RoundEven(std::numeric_limits<Extended>::infinity()), 0);
    EXPECT_EQ(RoundEven(-std::numeric_limits<Extended>::infinity()), 0);
}

}  // namespace
