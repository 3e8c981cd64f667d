/*
 * Checks the mat geometry for each vertical placement: where an opening of a given size sits
 * inside a mat, how a locked opening height follows a photo's stored ratio, and how one
 * recomputation combines the two. Each placement case goes through PlaceOpening. The rounded pixel
 * top and left are compared as integers, and the three margins are compared as one-decimal
 * captions from FixedToText. The cases fix the arithmetic: the horizontal spare is split evenly,
 * and the golden section gives the top five thirteenths of the vertical spare and the bottom
 * eight. Pixel positions round halves to even, while captions keep the half.
 */
#include "mat_geometry.h"
#include "number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// One expected placement: the four sizes and the placement go in, and the integer pixel offsets
// and the three margin captions come out.
struct PlacementCase {
    int32_t matWidth, matHeight, openingWidth, openingHeight;
    TVerticalPlacement placement;
    int32_t top, left;
    std::string topCaption, bottomCaption, sideCaption;
};

// Formats a margin as the window shows it, five wide with one decimal. So 38.077 becomes " 38.1",
// and wider values such as "1000.0" are not cut.
std::string Caption(Extended value) { return FixedToText(value, 5, 1); }

void ExpectPlacement(const PlacementCase& c)
{
    const TOpeningPlacement p =
        PlaceOpening(c.matWidth, c.matHeight, c.openingWidth, c.openingHeight, c.placement);
    // Prints the inputs with any failure, because the cases run in a loop and a bare mismatch
    // would not say which row failed.
    SCOPED_TRACE(testing::Message() << c.matWidth << " x " << c.matHeight << ", opening " << c.openingWidth
                                    << " x " << c.openingHeight << ", placement " << static_cast<int>(c.placement));
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(Caption(p.topMargin), c.topCaption);
    EXPECT_EQ(Caption(p.bottomMargin), c.bottomCaption);
    EXPECT_EQ(Caption(p.sideMargin), c.sideCaption);
}

// Worked numbers for the first row: the spares are 400 - 300 = 100 and 300 - 201 = 99, so the
// sides are 50. The golden top is 99 x 5 / 13 = 38.08 and the bottom 99 x 8 / 13 = 60.92.
// Top-equals-sides puts 50 on top and leaves 49 below, and centred gives 49.5 each, pixel 50. With
// a 188 opening the spare is 212: 1060 / 13 = 81.54 rounds to 82, and 212 - 60 leaves 152.
TEST(PlaceOpening, WorkedExamples)
{
    const PlacementCase cases[] = {
        // the window's design-time texts
        {400, 300, 300, 201, TVerticalPlacement::GoldenSection, 38, 50, " 38.1", " 60.9", " 50.0"},
        {400, 300, 300, 201, TVerticalPlacement::TopEqualsSides, 50, 50, " 50.0", " 49.0", " 50.0"},
        {400, 300, 300, 201, TVerticalPlacement::Centred, 50, 50, " 49.5", " 49.5", " 50.0"},
        // the settings file's defaults
        {400, 400, 280, 280, TVerticalPlacement::GoldenSection, 46, 60, " 46.2", " 73.8", " 60.0"},
        {400, 400, 280, 280, TVerticalPlacement::TopEqualsSides, 60, 60, " 60.0", " 60.0", " 60.0"},
        {400, 400, 280, 280, TVerticalPlacement::Centred, 60, 60, " 60.0", " 60.0", " 60.0"},
        // the same with the lock on and a 600 x 402 photo
        {400, 400, 280, 188, TVerticalPlacement::GoldenSection, 82, 60, " 81.5", "130.5", " 60.0"},
        {400, 400, 280, 188, TVerticalPlacement::TopEqualsSides, 60, 60, " 60.0", "152.0", " 60.0"},
        {400, 400, 280, 188, TVerticalPlacement::Centred, 106, 60, "106.0", "106.0", " 60.0"},
    };
    for (const PlacementCase& c : cases)
        ExpectPlacement(c);
}

// A half in a side or top margin rounds to the even pixel (50.5 to 50, 51.5 to 52, 48.5 to 48,
// 49.5 to 50, 2.5 to 2), while the caption still shows the .5.
TEST(PlaceOpening, OddSparesRoundPositionsToEvenButShowTheHalf)
{
    const PlacementCase cases[] = {
        {401, 300, 300, 200, TVerticalPlacement::GoldenSection, 38, 50, " 38.5", " 61.5", " 50.5"},   // dh 101
        {403, 300, 300, 200, TVerticalPlacement::TopEqualsSides, 52, 52, " 51.5", " 48.5", " 51.5"},  // dh 103
        {400, 297, 300, 200, TVerticalPlacement::Centred, 48, 50, " 48.5", " 48.5", " 50.0"},         // dv 97
        {400, 299, 300, 200, TVerticalPlacement::Centred, 50, 50, " 49.5", " 49.5", " 50.0"},         // dv 99
        {405, 300, 400, 300, TVerticalPlacement::Centred, 0, 2, "  0.0", "  0.0", "  2.5"},           // margin 2.5, pixel 2
    };
    for (const PlacementCase& c : cases)
        ExpectPlacement(c);
}

// Negative spares pass through unclamped. A zero mat width gives dh -300 and sides of -150. With
// dv -10 the golden top is -50 / 13 = -3.85, pixel -4, and top-equals-sides puts -50 on top and 10
// - (-50)... that is, 40 below.
TEST(PlaceOpening, NegativeAndWideMarginsAreNotCut)
{
    const PlacementCase cases[] = {
        // an empty mat width field reads as 0
        {ParseIntText("").value, 300, 300, 200, TVerticalPlacement::GoldenSection, 38, -150, " 38.5", " 61.5", "-150.0"},
        // an opening larger than the mat: dh -100, dv -10
        {300, 200, 400, 210, TVerticalPlacement::GoldenSection, -4, -50, " -3.8", " -6.2", "-50.0"},
        {300, 200, 400, 210, TVerticalPlacement::TopEqualsSides, -50, -50, "-50.0", " 40.0", "-50.0"},
        {300, 200, 400, 210, TVerticalPlacement::Centred, -5, -50, " -5.0", " -5.0", "-50.0"},
        {2400, 2300, 400, 300, TVerticalPlacement::Centred, 1000, 1000, "1000.0", "1000.0", "1000.0"},
    };
    for (const PlacementCase& c : cases)
        ExpectPlacement(c);
}

// Beyond the sizes the window is made for, the 32-bit spares and products
// wrap; the results stay defined and the sanitizer build finds no overflow.
TEST(PlaceOpening, SizesBeyondTheDataModelWrap)
{
    // ParseIntText stops an over-long number at its limit, so eleven nines arrive as 999999999,
    // and the assertion pins that before the rows rely on it.
    const int32_t elevenNines = ParseIntText("99999999999").value;
    ASSERT_EQ(elevenNines, 999999999);
    // 705032699 / 13 = 54233284.54 gives the golden top, and the negative wrapped product gives a
    // negative bottom caption. The expected centred top, 70503270, equals the wrapped dv x 5
    // divided by 10, while the centred caption shows dv / 2.
    const PlacementCase cases[] = {
        // dv x 5 wraps to 705032699 and dv x 8 to -589934600
        {elevenNines, elevenNines, 0, 0, TVerticalPlacement::GoldenSection, 54233285, 500000000, "54233284.5", "-45379584.6",
         "499999999.5"},
        {elevenNines, elevenNines, 0, 0, TVerticalPlacement::TopEqualsSides, 500000000, 500000000, "499999999.5", "499999999.5",
         "499999999.5"},
        {elevenNines, elevenNines, 0, 0, TVerticalPlacement::Centred, 70503270, 500000000, "499999999.5", "499999999.5",
         "499999999.5"},
        // INT32_MIN - 1 wraps to INT32_MAX; INT32_MAX x 5 to 2147483643, x 8 to -8
        {INT32_MIN, INT32_MIN, 1, 1, TVerticalPlacement::GoldenSection, 165191049, 1073741824, "165191049.5", " -0.6",
         "1073741823.5"},
        {INT32_MIN, INT32_MIN, 1, 1, TVerticalPlacement::Centred, 214748364, 1073741824, "1073741823.5", "1073741823.5",
         "1073741823.5"},
        // INT32_MAX - (-1) wraps to INT32_MIN
        {INT32_MAX, INT32_MAX, -1, -1, TVerticalPlacement::TopEqualsSides, -1073741824, -1073741824, "-1073741824.0",
         "-1073741824.0", "-1073741824.0"},
        // INT32_MIN x 5 wraps to INT32_MIN, x 8 to 0
        {0, 0, INT32_MIN, INT32_MIN, TVerticalPlacement::GoldenSection, -165191050, -1073741824, "-165191049.8", "  0.0",
         "-1073741824.0"},
    };
    for (const PlacementCase& c : cases)
        ExpectPlacement(c);
}

// Any value outside the three enumerators, here 7, gives the golden-section result of the first
// worked row: top 38, bottom 60.9.
TEST(PlaceOpening, UnknownPlacementFallsBackToGoldenSection)
{
    const TOpeningPlacement p = PlaceOpening(400, 300, 300, 201, static_cast<TVerticalPlacement>(7));
    EXPECT_EQ(p.top, 38);
    EXPECT_EQ(Caption(p.bottomMargin), " 60.9");
}

// Indexes 0, 1 and 2 map to the placements in enumerator order. Every other index tried, negative,
// 3 and both int32 extremes, maps to GoldenSection.
TEST(PlacementAt, NamesTheChoicesItemsAndFallsBackToTheFirst)
{
    const struct {
        int index;
        TVerticalPlacement placement;
    } cases[] = {{0, TVerticalPlacement::GoldenSection},  {1, TVerticalPlacement::TopEqualsSides},
                 {2, TVerticalPlacement::Centred},        {-1, TVerticalPlacement::GoldenSection},
                 {3, TVerticalPlacement::GoldenSection},  {INT32_MIN, TVerticalPlacement::GoldenSection},
                 {INT32_MAX, TVerticalPlacement::GoldenSection}};
    for (const auto& c : cases)
        EXPECT_EQ(PlacementAt(c.index), c.placement) << c.index;
}

// The ratio the photo metrics store for a 600 x 402 photo: the extended
// quotient, rounded to double, which lies just above 600/402.
const double kPhotoRatio600x402 = static_cast<double>(Extended(600) / 402);

TEST(LockedOpeningHeight, UsesTheExtendedQuotientOfTheStoredRatio)
{
    // The trap this guards against: in double the first quotient is exactly
    // 33.5, which would round to 34.
    ASSERT_EQ(50.0 / kPhotoRatio600x402, 33.5);

    const struct {
        int32_t width;
        int32_t height;
    } cases[] = {{50, 33}, {150, 100}, {250, 167}, {280, 188}, {300, 201}, {-300, -201}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LockedOpeningHeight(c.width, kPhotoRatio600x402, 999), c.height) << c.width;
}

// 301 / 2 = 150.5 rounds down to the even 150, and 303 / 2 = 151.5 rounds up to 152. The negative
// side mirrors this.
TEST(LockedOpeningHeight, RoundsHalvesToEven)
{
    EXPECT_EQ(LockedOpeningHeight(301, 2.0, 0), 150);
    EXPECT_EQ(LockedOpeningHeight(303, 2.0, 0), 152);
    EXPECT_EQ(LockedOpeningHeight(-301, 2.0, 0), -150);
}

// A zero ratio of either sign returns the third argument unchanged, whatever the width.
TEST(LockedOpeningHeight, KeepsTheCurrentHeightWithoutARatio)
{
    EXPECT_EQ(LockedOpeningHeight(280, 0.0, 0), 0);
    EXPECT_EQ(LockedOpeningHeight(280, 0.0, 201), 201);
    EXPECT_EQ(LockedOpeningHeight(280, -0.0, -7), -7);
}

// Results keep only their low 32 bits: INT32_MAX / 0.5 = 4294967294 gives -2. A quotient past the
// 64-bit range, an infinite ratio (100 / inf = 0) and a NaN ratio all give 0, not the third
// argument.
TEST(LockedOpeningHeight, StaysDefinedForAbsurdInputs)
{
    EXPECT_EQ(LockedOpeningHeight(INT32_MAX, 0.5, 0), -2);  // 4294967294 wraps
    EXPECT_EQ(LockedOpeningHeight(INT32_MAX, 1.0 / 65536.0, 0), -65536);  // 2^47 - 2^16 wraps
    EXPECT_EQ(LockedOpeningHeight(INT32_MIN, 1e-300, 5), 0);  // beyond 64 bits
    EXPECT_EQ(LockedOpeningHeight(100, std::numeric_limits<double>::infinity(), 5), 0);
    EXPECT_EQ(LockedOpeningHeight(100, std::numeric_limits<double>::quiet_NaN(), 5), 0);
}

// One recomputation from the window's inputs: the lock decides the opening
// height, the placement the rest.
TEST(ComputeMeasures, TheLockAndThePlacementDecideTheMeasures)
{
    // The TMatInputs values are, in order: mat width and height, opening width, typed opening
    // height, the lock, the stored ratio, the height kept when locked without a ratio, and the
    // placement.
    const struct {
        const char* name;
        TMatInputs inputs;
        int32_t openingHeight, top, left;
        std::string topCaption, bottomCaption;
    } cases[] = {
        {"unlocked: the typed height", {400, 300, 300, 201, false, kPhotoRatio600x402, 7, TVerticalPlacement::GoldenSection},
         201, 38, 50, " 38.1", " 60.9"},
        {"locked: the photo's ratio", {400, 400, 280, 999, true, kPhotoRatio600x402, 7, TVerticalPlacement::GoldenSection},
         188, 82, 60, " 81.5", "130.5"},
        {"locked without a ratio: the last height", {400, 400, 280, 999, true, 0.0, 280, TVerticalPlacement::Centred},
         280, 60, 60, " 60.0", " 60.0"},
        {"unlocked without a ratio", {400, 400, 280, 150, false, 0.0, 280, TVerticalPlacement::TopEqualsSides},
         150, 60, 60, " 60.0", "190.0"},
    };
    // The three widths and heights pass through unchanged. Only the opening height depends on the
    // lock, and the placement is then computed from that height. The locked row therefore repeats
    // the 400 x 400, 188 golden result, and the unlocked 150 leaves a spare of 250, giving 60 on
    // top and 190 below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMatMeasures m = ComputeMeasures(c.inputs);
        EXPECT_EQ(m.matWidth, c.inputs.matWidth);
        EXPECT_EQ(m.matHeight, c.inputs.matHeight);
        EXPECT_EQ(m.openingWidth, c.inputs.openingWidth);
        EXPECT_EQ(m.openingHeight, c.openingHeight);
        EXPECT_EQ(m.opening.top, c.top);
        EXPECT_EQ(m.opening.left, c.left);
        EXPECT_EQ(Caption(m.opening.topMargin), c.topCaption);
        EXPECT_EQ(Caption(m.opening.bottomMargin), c.bottomCaption);
    }
}

}  // namespace
