/*
 * Fixes the behaviour of the number text helpers that the window uses for its fields and captions.
 * ParseIntText reads size fields leniently, returning the digits it got and a flag for a full
 * read. IntToText writes plain decimals that read back. FixedToText pads a rounded decimal to a
 * width. RoundEven converts Extended values to int32 pixels. FixedToText's cases show a first
 * rounding to about 18 significant digits before the half-away-from-zero rounding at the requested
 * decimals. RoundEven's cases show halves to even and a wrap to the low 32 bits of a 64-bit
 * result. Long double literals supply the inputs, and a fixture repeats some formatting under a
 * decimal-comma locale.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>  // std::system, setenv
#include <cstdint>
#include <limits>
#include <string>

namespace {

// One parse expectation: the value returned even on rejection, and whether every character was
// consumed as part of the number.
struct ParseCase {
    std::string text;
    int32_t value;
    bool accepted;
};

// Spaces only are skipped, and only at the start, so a tab rejects. A unit or fraction after the
// digits keeps the digits but rejects, and "-35mm" loses its sign because the sign counts only on
// success. Hex follows $, x, 0x or 0X, and "$FFFFFFFF" wraps to -1. Reading halts at the digit
// that meets the limit, so 4294967295 leaves 429496729, while 2147483648 is read whole and wraps
// to INT32_MIN.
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
        const ParsedInt parsed = ParseIntText(c.text);
        EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(parsed.accepted, c.accepted) << '"' << c.text << '"';
    }
}

// The explicit length of four keeps the NUL inside the view. Reading still ends there, giving 12
// without acceptance.
TEST(ParseIntText, StopsAtAnEmbeddedNulByte)
{
    const ParsedInt parsed = ParseIntText(std::string_view("12\0" "3", 4));
    EXPECT_EQ(parsed.value, 12);
    EXPECT_FALSE(parsed.accepted);
}

// No sign for zero or positives, no padding, and the full ten digits for INT32_MIN.
TEST(IntToText, WritesPlainDecimalDigits)
{
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(188), "188");
    EXPECT_EQ(IntToText(-201), "-201");
    EXPECT_EQ(IntToText(INT32_MAX), "2147483647");
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

// The listed values, including both extremes and INT32_MIN + 1, come back unchanged and accepted
// after a write and a read.
TEST(IntToText, ReadsBackThroughParseIntText)
{
    for (int32_t v : {0, 1, -1, 9, 10, -10, 123456789, INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
        const ParsedInt parsed = ParseIntText(IntToText(v));
        EXPECT_EQ(parsed.value, v);
        EXPECT_TRUE(parsed.accepted) << v;
    }
}

// One formatting expectation: value, minimum width, decimals and exact text.
struct FixedCase {
    Extended x;
    int width;
    int decimals;
    std::string text;
};

// 495 / 13 = 38.077 shows as " 38.1" at width 5, and 1234.5 overflows the width rather than being
// cut. Halves go away from zero and carry, as 99.95 becomes 100.0. The long double 6.35L lies
// within 1e-17 of the half, so the first rounding lifts it to 6.4, but the double 6.35 lies
// further below and gives 6.3. Width is capped at 255 and ignored when negative.
TEST(FixedToText, RoundsTwiceAndPads)
{
    const FixedCase cases[] = {
        {495.0L / 13.0L, 5, 1, " 38.1"},
        {50.0L, 5, 1, " 50.0"},
        {1696.0L / 13.0L, 5, 1, "130.5"},  // 130.4615...
        {1234.5L, 5, 1, "1234.5"},        // not cut
        {-50.0L / 13.0L, 5, 1, " -3.8"},
        {-150.0L, 5, 1, "-150.0"},
        {600.0L / 402.0L, 4, 2, "1.49"},
        {0.5L, 4, 2, "0.50"},
        // halves go away from zero, with carry
        {1.125L, 0, 2, "1.13"},
        {2.5L, 0, 0, "3"},
        {-2.25L, 0, 1, "-2.3"},
        {9.96L, 5, 1, " 10.0"},
        {99.95L, 0, 1, "100.0"},
        {2.5L, 5, 1, "  2.5"},
        {0.0L, 5, 1, "  0.0"},
        // the sign stays although every digit shown is zero
        {-0.04L, 0, 1, "-0.0"},
        {-0.4L, 0, 0, "-0"},
        // the first rounding resolves what lies within 1e-17 of a half
        {6.35L, 5, 1, "  6.4"},
        {6.35, 5, 1, "  6.3"},  // the double 6.3499999999999996447...
        {0.05L - 1e-18L, 0, 1, "0.1"},
        {0.05L - 1e-16L, 0, 1, "0.0"},
        {1000.0L, 5, 1, "1000.0"},
        {12.0L, 0, 0, "12"},
        {0.125L, 0, 25, "0.1250000000000000000000000"},
        {3.0L, 300, 0, std::string(254, ' ') + "3"},  // width counts as 255 at most
        {3.0L, -4, 0, "3"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FixedToText(c.x, c.width, c.decimals), c.text)
            << static_cast<double>(c.x) << " W=" << c.width << " D=" << c.decimals;
}

// At ten and above, digits beyond the 18th significant one are rounded away before zeros are
// added. So 10 + 3e-17 shows only zeros, and 123456789.0123456789 becomes ...012345679. 2^63,
// exact as a long double, has 19 digits, so its final 8 rounds to give ...775810.
TEST(FixedToText, KeepsEighteenSignificantDigitsFromTenOn)
{
    // 10 + 1e-17 shows as 10.0000000000000000 (18 digits), then zeros.
    EXPECT_EQ(FixedToText(10.0L + 3e-17L, 0, 19), "10.0000000000000000000");
    // 123456789.0123456789 to 18 digits is 123456789.012345679
    EXPECT_EQ(FixedToText(123456789.0123456789L, 0, 9), "123456789.012345679");
    EXPECT_EQ(FixedToText(123456789.0123456789L, 0, 8), "123456789.01234568");
    // 2^63 = 9223372036854775808 keeps 18 digits: ...77580|8 -> ...775810
    EXPECT_EQ(FixedToText(9223372036854775808.0L, 0, 0), "9223372036854775810");
    EXPECT_EQ(FixedToText(-9223372036854775808.0L, 0, 1), "-9223372036854775810.0");
}

// Huge powers of ten print every integer digit, and NaN and the infinities print as NAN and INF
// within the width. Negative zero has no sign, unlike -0.04. The largest long double has 4933
// integer digits, so with ".0" the text is 4935 long, and denorm_min rounds to zeros.
TEST(FixedToText, GivesDefinedTextsBeyondTheWindowsRange)
{
    EXPECT_EQ(FixedToText(1e36L, 0, 1), "1000000000000000000000000000000000000.0");
    EXPECT_EQ(FixedToText(-1e40L, 0, 0), "-10000000000000000000000000000000000000000");
    EXPECT_EQ(FixedToText(std::numeric_limits<Extended>::quiet_NaN(), 5, 1), "  NAN");
    EXPECT_EQ(FixedToText(std::numeric_limits<Extended>::infinity(), 5, 1), "  INF");
    EXPECT_EQ(FixedToText(-std::numeric_limits<Extended>::infinity(), 0, 1), "-INF");
    EXPECT_EQ(FixedToText(-0.0L, 5, 1), "  0.0");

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
    // Keeps a copy of the current LC_NUMERIC name, because the pointer setlocale returns may be
    // overwritten by the next call. If no listed locale is installed and no earlier build exists,
    // localedef builds da_DK into the test's temporary folder. If that also fails, the test is
    // skipped rather than failed.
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

    // Points the C library at the folder through LOCPATH for the one switch, then removes the
    // variable so it does not linger in the environment.
    static bool UseLocaleFrom(const std::string& folder)
    {
        setenv("LOCPATH", folder.c_str(), 1);
        const bool switched = std::setlocale(LC_NUMERIC, "da_DK.UTF-8") != nullptr;
        unsetenv("LOCPATH");
        return switched;
    }

    // Puts back the saved LC_NUMERIC, including after a skip, since previous_ is set first in
    // SetUp.
    void TearDown() override { std::setlocale(LC_NUMERIC, previous_.c_str()); }

private:
    std::string previous_;
};

// The assertion proves the comma locale is active. The texts must then match the default-locale
// results exactly, full stop included.
TEST_F(CommaLocale, FixedToTextStillWritesAFullStop)
{
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FixedToText(495.0L / 13.0L, 5, 1), " 38.1");
    EXPECT_EQ(FixedToText(600.0L / 402.0L, 4, 2), "1.49");
    EXPECT_EQ(FixedToText(1234.5L, 5, 1), "1234.5");
    EXPECT_EQ(FixedToText(6.35L, 5, 1), "  6.4");
    EXPECT_EQ(FixedToText(-0.04L, 0, 1), "-0.0");
}

// One rounding expectation: input and int32 result.
struct RoundCase {
    Extended x;
    int32_t rounded;
};

// 0.5, 2.5 and 50.5 go down to even and 1.5 and 51.5 go up, mirrored for negatives. 33.5 - 1e-17
// is below the half and gives 33. 2147483647.5 rounds to 2^31, which wraps to INT32_MIN.
TEST(RoundEven, SendsHalvesToTheEvenNeighbour)
{
    const RoundCase cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-2.5L, -2}, {-0.5L, 0}, {-1.5L, -2},
        {50.5L, 50}, {51.5L, 52}, {0.49L, 0}, {0.51L, 1}, {-0.51L, -1}, {187.6L, 188},
        {33.5L - 1e-17L, 33}, {0.0L, 0}, {-0.0L, 0},
        {2147483647.0L, INT32_MAX}, {-2147483648.0L, INT32_MIN},
        {2147483647.5L, INT32_MIN},  // 2^31 wraps
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(RoundEven(c.x), c.rounded) << static_cast<double>(c.x);
}

// The value is rounded to 64 bits and the low 32 bits kept: 2^32 + 5 gives 5, and INT64_MAX gives
// -1. Results at or above 2^63, such as 2^63 - 0.5 rounding up, below -2^63, NaN and infinities
// give 0. -2^63 itself is in range and gives 0 through its zero low bits, while -2^63 + 7 gives 7.
TEST(RoundEven, WrapsThe64BitResultAndGivesZeroBeyondIt)
{
    const Extended twoTo63 = 9223372036854775808.0L;
    EXPECT_EQ(RoundEven(4294967296.0L + 5.0L), 5);
    EXPECT_EQ(RoundEven(-4294967296.0L - 5.0L), -5);
    EXPECT_EQ(RoundEven(3000000000.0L), static_cast<int32_t>(3000000000u - 4294967296u));
    EXPECT_EQ(RoundEven(99999999999.0L), static_cast<int32_t>(99999999999LL % 4294967296LL));
    EXPECT_EQ(RoundEven(-twoTo63), 0);                  // INT64_MIN, low 32 bits zero
    EXPECT_EQ(RoundEven(-twoTo63 + 7.0L), 7);
    EXPECT_EQ(RoundEven(twoTo63 - 1.0L), -1);           // INT64_MAX, low 32 bits all ones
    EXPECT_EQ(RoundEven(twoTo63 - 0.5L), 0);            // a half rounding up to 2^63
    EXPECT_EQ(RoundEven(twoTo63), 0);
    EXPECT_EQ(RoundEven(-twoTo63 - 1.0L), 0);
    EXPECT_EQ(RoundEven(1e30L), 0);
    EXPECT_EQ(RoundEven(std::numeric_limits<Extended>::max()), 0);
    EXPECT_EQ(RoundEven(std::numeric_limits<Extended>::quiet_NaN()), 0);
    EXPECT_EQ(RoundEven(std::numeric_limits<Extended>::infinity()), 0);
    EXPECT_EQ(RoundEven(-std::numeric_limits<Extended>::infinity()), 0);
}

}  // namespace
