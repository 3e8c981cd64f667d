#include "photo_metrics.h"

#include "number_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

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
        EXPECT_EQ(PrintWidthText(c.width, TPrintWidthRounding::Exact), c.extendedText) << c.width;
        EXPECT_EQ(PrintWidthText(c.width, TPrintWidthRounding::ThroughDouble), c.doubleText) << c.width;
    }
}

// Every width up to 65500 pixels whose printed width reads a tenth less once
// it has passed through a double. Each is an odd multiple of 75, where the
// exact width in millimetres ends in a half tenth (75 pixels: 6.35 mm).
constexpr int32_t kWidthsThatLoseATenthAsDouble[] = {
       75,   675,   825,   975,  1575,  2025,  2325,  2775,  3525,  3675,
     4275,  4425,  5025,  5175,  5775,  5925,  6225,  6675,  6975,  7425,
     7725,  8175,  8475,  8925,  9225,  9675,  9975, 10425, 10725, 11175,
    11475, 11925, 12225, 12825, 12975, 13575, 13725, 14325, 14475, 15075,
    15225, 15825, 15975, 16575, 16725, 17325, 17475, 18075, 18225, 18825,
    18975, 19575, 19725, 20325, 20475, 21075, 21225, 21825, 21975, 22575,
    22725, 23325, 23475, 24075, 24525, 24825, 25275, 25575, 26025, 26325,
    26775, 27075, 27525, 27825, 28275, 28575, 29025, 29325, 29775, 30075,
    30525, 30825, 31275, 31575, 32025, 32325, 32775, 33075, 33525, 33825,
    34275, 34575, 35025, 35325, 35775, 36075, 36525, 36825, 37275, 37575,
    38025, 38325, 38775, 39075, 39525, 39825, 40275, 40575, 41025, 41325,
    41775, 42075, 42525, 42825, 43275, 43575, 44025, 44325, 44775, 45075,
    45525, 45825, 46275, 46575, 47025, 47325, 47775, 48075, 48525, 48675,
    49275, 49425, 50025, 50175, 50775, 50925, 51525, 51675, 52275, 52425,
    53025, 53175, 53775, 53925, 54525, 54675, 55275, 55425, 56025, 56175,
    56775, 56925, 57525, 57675, 58275, 58425, 59025, 59175, 59775, 59925,
    60525, 60675, 61275, 61425, 62025, 62175, 62775, 62925, 63525, 63675,
    64275, 64425, 65025, 65175,
};

TEST(PrintWidthMm, DiffersFromTheDoubleFormAtTheListedWidthsOnly)
{
    const std::set<int32_t> listed(std::begin(kWidthsThatLoseATenthAsDouble), std::end(kWidthsThatLoseATenthAsDouble));
    for (int32_t width = 1; width <= 65500; ++width) {
        const Extended mm = PrintWidthMm(width);
        const bool differs = FixedToText(mm, 5, 1) != FixedToText(static_cast<double>(mm), 5, 1);
        EXPECT_EQ(differs, listed.count(width) == 1) << width;
    }
}

}  // namespace
