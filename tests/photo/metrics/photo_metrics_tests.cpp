#include "photo_metrics.h"

#include "number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PhotoRatio, IsTheExtendedQuotientStoredAsDouble)
{
    const double ratio = PhotoRatio(600, 402);
    EXPECT_EQ(ratio, static_cast<double>(Extended(600) / 402));
    // The stored double lies just above 600/402, which is what makes the
    // ratio lock give 33 for an opening 50 wide.
    EXPECT_GT(Extended(ratio) * 402, 600);
    EXPECT_EQ(FixedToText(ratio, 4, 2), "1.49");
    EXPECT_EQ(PhotoRatio(400, 200), 2.0);
}

TEST(PhotoRatio, IsZeroWithoutHeight)
{
    EXPECT_EQ(PhotoRatio(600, 0), 0.0);
    EXPECT_EQ(PhotoRatio(0, 0), 0.0);
}

// 25.4 = 127/5 is held as the one extended value nearest to it, which a single
// correctly rounded quotient also gives; a wrong bit in the constant would
// move the printed widths.
TEST(PrintWidthMm, HoldsTwentyFivePointFourAsTheNearestExtendedValue)
{
    EXPECT_EQ(MillimetresPerInch(), Extended(127) / 5);
    EXPECT_EQ(PrintWidthMm(300), Extended(300) * (Extended(127) / 5) / 300);
}

// The printed width keeps its extended value up to the text: stored as a
// double first, a width that lands a hair below a half would lose it.
TEST(PrintWidthMm, ShowsTheExtendedValueNotItsDouble)
{
    const struct {
        int32_t width;
        const char* extendedText;
        const char* doubleText;
    } cases[] = {
        {75, "  6.4", "  6.3"},   {675, " 57.2", " 57.1"}, {825, " 69.9", " 69.8"},
        {975, " 82.6", " 82.5"}, {225, " 19.1", " 19.1"}, {300, " 25.4", " 25.4"},
    };
    for (const auto& c : cases) {
        const Extended mm = PrintWidthMm(c.width);
        EXPECT_EQ(FixedToText(mm, 5, 1), c.extendedText) << c.width;
        EXPECT_EQ(FixedToText(static_cast<double>(mm), 5, 1), c.doubleText) << c.width;
    }
}

TEST(PrintWidthMm, DiffersFromTheDoubleFormForExactly174Widths)
{
    int differing = 0;
    for (int32_t width = 1; width <= 65500; ++width) {
        const Extended mm = PrintWidthMm(width);
        if (FixedToText(mm, 5, 1) != FixedToText(static_cast<double>(mm), 5, 1))
            ++differing;
    }
    EXPECT_EQ(differing, 174);
}

}  // namespace
