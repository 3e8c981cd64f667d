// The software extended type against the processor's own. Where long double
// is the x87 80-bit format (x86-64) it serves as the oracle: every operation
// by which the program forms a real value, every rounding to double and to a
// whole pixel, and the texts written from such values must agree with it bit
// for bit and character for character, over a fixed list of edge cases and
// then seeded random ones. Elsewhere there is no oracle and the tests skip.
#include "extended.h"
#include "int32_wrap.h"
#include "mat_geometry.h"
#include "number_text.h"
#include "photo_metrics.h"
#include "x87_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>

// The sanitized build runs fewer (CMake sets the count there).
#ifndef KVADREL_CASES_PER_OPERATION
#define KVADREL_CASES_PER_OPERATION 1000000
#endif

namespace {

constexpr long kCases = KVADREL_CASES_PER_OPERATION;

#define SKIP_WITHOUT_X87()                                                                                   \
    if (!x87::kLongDoubleIsX87)                                                                              \
    GTEST_SKIP() << "long double is not the x87 80-bit format on this processor, so there is nothing to " \
                    "compare the extended type with"

const int32_t kEdgeInts[] = {INT32_MIN, INT32_MIN + 1, -65536, -2, -1, 0, 1, 2, 65536, INT32_MAX - 1, INT32_MAX};

// ---- exact conversions between the two formats ----

TExtendedParts SplitX87(long double finite)
{
    if (finite == 0)
        return TExtendedParts{false, 0, 0};
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(finite), &exponent);
    return TExtendedParts{finite < 0, static_cast<uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

Extended FromX87(long double x)
{
    if (std::isnan(x))
        return std::numeric_limits<Extended>::quiet_NaN();
    if (std::isinf(x))
        return x < 0 ? -std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::infinity();
    const TExtendedParts parts = SplitX87(x);
    const Extended magnitude = MakeExtended(parts.significand, parts.exponent);
    return std::signbit(x) ? Extended(-magnitude) : magnitude;
}

std::string Describe(long double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%La", x);
    return text;
}

std::string Describe(const Extended& x)
{
    if (isnan(x))
        return "nan";
    if (isinf(x))
        return x < 0 ? "-inf" : "inf";
    const TExtendedParts parts = SplitExtended(x);
    char text[64];
    std::snprintf(text, sizeof text, "%s0x%016llxp%d", signbit(x) ? "-" : "",
                  static_cast<unsigned long long>(parts.significand), parts.exponent);
    return text;
}

std::string Describe(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

bool SameBits(const Extended& ours, long double oracle)
{
    if (std::isnan(oracle) || isnan(ours))
        return std::isnan(oracle) && isnan(ours);
    if (std::isinf(oracle) || isinf(ours))
        return std::isinf(oracle) && isinf(ours) && (oracle < 0) == (ours < 0);
    const TExtendedParts a = SplitExtended(ours);
    const TExtendedParts b = SplitX87(oracle);
    return a.significand == b.significand && a.exponent == b.exponent &&
           static_cast<bool>(signbit(ours)) == std::signbit(oracle);
}

bool SameBits(double ours, double oracle) { return std::memcmp(&ours, &oracle, sizeof ours) == 0; }

// One operation's comparisons: counts them, reports the first few
// differences in full, and prints the count at the end.
class Comparison {
public:
    explicit Comparison(std::string operation) : operation_(std::move(operation)) {}
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    template <class Ours, class Oracle>
    void Expect(const Ours& ours, const Oracle& oracle, const std::function<std::string()>& input)
    {
        Count(Same(ours, oracle), [&] { return input() + ": " + Describe(ours) + " against " + Describe(oracle); });
    }

    ~Comparison()
    {
        std::printf("[ compared ] %ld comparisons of %s, %ld differing\n", compared_, operation_.c_str(), differing_);
        EXPECT_EQ(differing_, 0) << operation_;
    }

private:
    static bool Same(const Extended& ours, long double oracle) { return SameBits(ours, oracle); }
    static bool Same(double ours, double oracle) { return SameBits(ours, oracle); }
    static bool Same(int32_t ours, int32_t oracle) { return ours == oracle; }
    static bool Same(const std::string& ours, const std::string& oracle) { return ours == oracle; }
    static std::string Describe(int32_t x) { return std::to_string(x); }
    static std::string Describe(const std::string& x) { return '"' + x + '"'; }
    static std::string Describe(const Extended& x) { return ::Describe(x); }
    static std::string Describe(long double x) { return ::Describe(x); }
    static std::string Describe(double x) { return ::Describe(x); }

    void Count(bool same, const std::function<std::string()>& difference)
    {
        ++compared_;
        if (same)
            return;
        if (++differing_ <= 5)
            ADD_FAILURE() << operation_ << ", " << difference();
    }

    std::string operation_;
    long compared_ = 0;
    long differing_ = 0;
};

// ---- seeded random inputs ----

class Inputs {
public:
    explicit Inputs(uint64_t seed) : random_(seed) {}

    uint64_t Bits() { return random_(); }
    int64_t Between(int64_t low, int64_t high) { return std::uniform_int_distribution<int64_t>(low, high)(random_); }
    bool Coin() { return (random_() & 1u) != 0; }

    // Half over the whole 32-bit range, half sizes as a framer types them.
    int32_t Int32()
    {
        return static_cast<int32_t>(Coin() ? Between(INT32_MIN, INT32_MAX) : Between(-20000, 20000));
    }
    // A photo side in pixels: half photo-like, half up to the 32-bit limit.
    int32_t PositiveInt32() { return static_cast<int32_t>(Coin() ? Between(1, 30000) : Between(1, INT32_MAX)); }
    // A 64-bit significand with its top bit set.
    uint64_t Significand() { return Bits() | (uint64_t{1} << 63); }
    // significand x 2^exponent with exponent in [low, high], exact in both formats.
    long double Scaled(int low, int high)
    {
        return std::ldexp(static_cast<long double>(Significand()), static_cast<int>(Between(low, high)));
    }

private:
    std::mt19937_64 random_;
};

std::string Ints(int32_t a) { return std::to_string(a); }
std::string Ints(int32_t a, int32_t b) { return std::to_string(a) + ", " + std::to_string(b); }

// ---- the operations ----

TEST(ExtendedAgainstX87, ConvertsInt32Exactly)
{
    SKIP_WITHOUT_X87();
    Comparison conversion("int32 to extended");
    Inputs inputs(1);
    for (long i = 0; i < kCases; ++i) {
        const int32_t n = i < static_cast<long>(std::size(kEdgeInts)) ? kEdgeInts[i] : inputs.Int32();
        conversion.Expect(Extended(n), static_cast<long double>(n), [&] { return Ints(n); });
    }
}

// The margins' quotients: of the spares and of the wrapped products dv x 5
// and dv x 8, by 13, 2 and 10.
TEST(ExtendedAgainstX87, DividesByTheConstants)
{
    SKIP_WITHOUT_X87();
    Comparison byThirteenOfFive("dv x 5 / 13"), byThirteenOfEight("dv x 8 / 13"), byTwo("int32 / 2"),
        byTen("dv x 5 / 10"), byThirteen("int32 / 13");
    Inputs inputs(2);
    for (long i = 0; i < kCases; ++i) {
        const int32_t dv = i < static_cast<long>(std::size(kEdgeInts)) ? kEdgeInts[i] : inputs.Int32();
        const int32_t n = i < static_cast<long>(std::size(kEdgeInts)) ? kEdgeInts[i] : inputs.Int32();
        const int32_t five = WrapMul(dv, 5), eight = WrapMul(dv, 8);
        const auto input = [&] { return Ints(dv, n); };
        byThirteenOfFive.Expect(Extended(five) / 13, static_cast<long double>(five) / 13.0L, input);
        byThirteenOfEight.Expect(Extended(eight) / 13, static_cast<long double>(eight) / 13.0L, input);
        byTen.Expect(Extended(five) / 10, static_cast<long double>(five) / 10.0L, input);
        byTwo.Expect(Extended(n) / 2, static_cast<long double>(n) / 2.0L, input);
        byThirteen.Expect(Extended(n) / 13, static_cast<long double>(n) / 13.0L, input);
    }
}

// The whole placement, as the recomputation calls it: positions rounded to
// even, and the three margins, the top-equals-sides bottom being dv - dh / 2.
TEST(ExtendedAgainstX87, PlacesTheOpeningAsBefore)
{
    SKIP_WITHOUT_X87();
    Comparison positions("PlaceOpening's positions"), golden("golden-section margins"),
        topEqualsSides("top-equals-sides margins (bottom dv - dh / 2)"), centred("centred margins");
    Inputs inputs(3);
    const long edges = static_cast<long>(std::size(kEdgeInts));
    for (long i = 0; i < kCases; ++i) {
        // The edge values as spares: the mat at them, the opening at 0; then at random.
        const bool edge = i < edges;
        const int32_t matWidth = edge ? kEdgeInts[i] : inputs.Int32();
        const int32_t matHeight = edge ? kEdgeInts[edges - 1 - i] : inputs.Int32();
        const int32_t openingWidth = edge ? 0 : inputs.Int32();
        const int32_t openingHeight = edge ? 0 : inputs.Int32();
        const auto input = [&] {
            return Ints(matWidth, matHeight) + ", " + Ints(openingWidth, openingHeight);
        };
        for (const TVerticalPlacement placement :
             {TVerticalPlacement::GoldenSection, TVerticalPlacement::TopEqualsSides, TVerticalPlacement::Centred}) {
            const TOpeningPlacement ours = PlaceOpening(matWidth, matHeight, openingWidth, openingHeight, placement);
            const x87::TPlacement oracle =
                x87::PlaceOpening(matWidth, matHeight, openingWidth, openingHeight, placement);
            positions.Expect(ours.top, oracle.top, input);
            positions.Expect(ours.left, oracle.left, input);
            Comparison& margins = placement == TVerticalPlacement::GoldenSection    ? golden
                                  : placement == TVerticalPlacement::TopEqualsSides ? topEqualsSides
                                                                                    : centred;
            margins.Expect(ours.topMargin, oracle.topMargin, input);
            margins.Expect(ours.bottomMargin, oracle.bottomMargin, input);
            margins.Expect(ours.sideMargin, oracle.sideMargin, input);
        }
    }
}

// The photo's ratio, formed from two positive 32-bit sizes and stored as a
// double, and the ratio lock's quotient BW / Ratio and its rounding.
TEST(ExtendedAgainstX87, FormsTheRatioAndTheLockedHeight)
{
    SKIP_WITHOUT_X87();
    Comparison ratios("width / height rounded to double"), quotients("int32 / double ratio"),
        heights("LockedOpeningHeight");
    Inputs inputs(4);
    const int32_t edgeSides[] = {1, 2, 3, 402, 600, INT32_MAX - 1, INT32_MAX};
    const long edgeCount = static_cast<long>(std::size(edgeSides));
    for (long i = 0; i < kCases; ++i) {
        const bool edge = i < edgeCount * edgeCount;
        const int32_t width = edge ? edgeSides[i / edgeCount] : inputs.PositiveInt32();
        const int32_t height = edge ? edgeSides[i % edgeCount] : inputs.PositiveInt32();
        const int32_t openingWidth =
            i < static_cast<long>(std::size(kEdgeInts)) ? kEdgeInts[i] : inputs.Int32();
        const auto input = [&] { return Ints(width, height) + ", opening " + Ints(openingWidth); };

        const double ratio = PhotoRatio(width, height);
        const long double oracleRatio = static_cast<long double>(static_cast<double>(
            static_cast<long double>(width) / static_cast<long double>(height)));
        ratios.Expect(ratio, static_cast<double>(oracleRatio), input);

        const long double oracleQuotient = static_cast<long double>(openingWidth) / oracleRatio;
        quotients.Expect(Extended(openingWidth) / Extended(ratio), oracleQuotient, input);
        heights.Expect(LockedOpeningHeight(openingWidth, ratio, 0), x87::RoundEven(oracleQuotient), input);
    }
}

// The printed width: the width times 25.4, then divided by 300, each rounded
// to the extended format; the dialog's form rounds it once more to a double.
TEST(ExtendedAgainstX87, FormsThePrintWidth)
{
    SKIP_WITHOUT_X87();
    EXPECT_TRUE(SameBits(MillimetresPerInch(), 25.4L)) << Describe(MillimetresPerInch());
    Comparison products("int32 x 25.4"), widths("int32 x 25.4 / 300"),
        doubles("int32 x 25.4 / 300 rounded to double");
    Inputs inputs(5);
    for (long i = 0; i < kCases; ++i) {
        // Every width a photo may have up to 100000 pixels, then at random.
        const int32_t width = i <= 100000 ? static_cast<int32_t>(i) : inputs.Int32();
        const auto input = [&] { return Ints(width); };
        const long double product = static_cast<long double>(width) * 25.4L;
        const long double oracle = product / 300.0L;
        products.Expect(Extended(width) * MillimetresPerInch(), product, input);
        widths.Expect(PrintWidthMm(width), oracle, input);
        doubles.Expect(static_cast<double>(PrintWidthMm(width)), static_cast<double>(oracle), input);
    }
}

// Rounding to double over the double's whole normal range, with the ties
// and near-ties of the 11 bits that go.
TEST(ExtendedAgainstX87, RoundsToDouble)
{
    SKIP_WITHOUT_X87();
    Comparison typical("extended to double, magnitudes 2^-100 to 2^100"),
        whole("extended to double, the whole normal range");
    Inputs inputs(6);
    const uint64_t lowBits[] = {0x400, 0x3FF, 0x401, 0x000, 0x7FF};
    for (long i = 0; i < kCases; ++i) {
        uint64_t significand = inputs.Significand();
        if (i % 2 == 0)  // a tie or a hair from one, at either parity
            significand = (significand & ~uint64_t{0x7FF}) | lowBits[(i / 2) % std::size(lowBits)];
        const bool negative = inputs.Coin();
        for (Comparison* comparison : {&typical, &whole}) {
            const int exponent = comparison == &typical ? static_cast<int>(inputs.Between(-163, 37))
                                                        : static_cast<int>(inputs.Between(-1022 - 63, 1023 - 63));
            long double oracle = std::ldexp(static_cast<long double>(significand), exponent);
            if (negative)
                oracle = -oracle;
            comparison->Expect(static_cast<double>(FromX87(oracle)), static_cast<double>(oracle),
                               [&] { return Describe(oracle); });
        }
    }
}

TEST(ExtendedAgainstX87, RoundsToEvenAsBefore)
{
    SKIP_WITHOUT_X87();
    Comparison rounding("RoundEven");
    Inputs inputs(7);
    const long double twoTo63 = 9223372036854775808.0L;
    const long double edges[] = {0.0L, -0.0L, 0.5L, -0.5L, 1.5L, -1.5L, 2.5L, -2.5L,
                                 2147483647.5L, -2147483648.5L, 2147483648.0L, -2147483649.0L,
                                 twoTo63, -twoTo63, twoTo63 - 0.5L, -twoTo63 + 0.5L, twoTo63 - 1.0L,
                                 -twoTo63 - 1.0L, 2 * twoTo63, -2 * twoTo63, 2 * twoTo63 - 1.0L,
                                 -2 * twoTo63 + 1.0L, std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 std::numeric_limits<long double>::max(), std::numeric_limits<long double>::min()};
    const long edgeCount = static_cast<long>(std::size(edges));
    for (long i = 0; i < kCases; ++i) {
        long double x = 0;
        if (i < edgeCount) {
            x = edges[i];
        } else {
            switch (i % 4) {
            case 0:  // an integer plus a quarter, a half or three quarters
                x = static_cast<long double>(inputs.Int32()) + static_cast<long double>(inputs.Between(0, 3)) / 4.0L;
                break;
            case 1:  // a quotient as the placements form them
                x = static_cast<long double>(inputs.Int32()) / static_cast<long double>(inputs.Between(1, 13));
                break;
            case 2:  // from 2^-2 to 2^74: fractions, the 32- and 64-bit limits and beyond
                x = inputs.Scaled(-65, 11);
                break;
            default:  // close to zero
                x = inputs.Scaled(-130, -60);
                break;
            }
            if (inputs.Coin())
                x = -x;
        }
        rounding.Expect(RoundEven(FromX87(x)), x87::RoundEven(x), [&] { return Describe(x); });
    }
}

// The texts of the margins and the photo's millimetres (width 5, 1 decimal)
// and of its ratio (width 4, 2 decimals), against printf's first rounding.
TEST(ExtendedAgainstX87, WritesTheSameTexts)
{
    SKIP_WITHOUT_X87();
    Inputs inputs(8);
    for (const int decimals : {1, 2}) {
        const int width = decimals == 1 ? 5 : 4;
        Comparison texts("FixedToText(x, " + std::to_string(width) + ", " + std::to_string(decimals) + ")");
        const long double scale = decimals == 1 ? 100.0L : 1000.0L;
        for (long i = 0; i < kCases; ++i) {
            long double x = 0;
            switch (i % 8) {
            case 0:  // a margin
                x = static_cast<long double>(inputs.Int32()) / static_cast<long double>(inputs.Between(1, 13));
                break;
            case 1: {  // a printed width, as the start-up and the dialog show it
                const long double mm = static_cast<long double>(inputs.Between(0, 100000)) * 25.4L / 300.0L;
                x = inputs.Coin() ? mm : static_cast<long double>(static_cast<double>(mm));
                break;
            }
            case 2:  // a ratio as stored
                x = static_cast<double>(static_cast<long double>(inputs.PositiveInt32()) /
                                        static_cast<long double>(inputs.PositiveInt32()));
                break;
            case 3:  // a tie of the first rounding below 10: an odd multiple of 2^-18
                x = std::ldexp(static_cast<long double>(2 * inputs.Between(0, 5 * 262144 - 1) + 1), -18);
                break;
            case 4: {  // a tie of the 18 digits from 10 on: an odd multiple of 2^-(18 - e) in [10^e, 10^(e+1))
                const int e = static_cast<int>(inputs.Between(1, 17));
                int64_t low = int64_t{1} << 18;  // 10^e x 2^(18 - e) = 5^e x 2^18
                for (int k = 0; k < e; ++k)
                    low *= 5;
                const int64_t odd = 2 * inputs.Between(low / 2, 5 * low - 1) + 1;
                x = std::ldexp(static_cast<long double>(odd), e - 18);
                break;
            }
            case 5: {  // the nearest value to a half of the last digit shown, and a few steps around it
                const long double half = static_cast<long double>(10 * inputs.Between(0, 10000000) + 5) / scale;
                x = half;
                for (int64_t steps = inputs.Between(-4, 4); steps != 0; steps += steps < 0 ? 1 : -1)
                    x = std::nextafter(x, steps < 0 ? 0.0L : 2 * half);
                break;
            }
            case 6:  // an exact half or quarter of the last digit's place in binary
                x = static_cast<long double>(inputs.Int32()) / (decimals == 1 ? 4.0L : 8.0L);
                break;
            default:  // anywhere from 2^-90 to 2^127 (above 10^38)
                x = inputs.Scaled(-153, 63);
                break;
            }
            if (inputs.Coin())
                x = -x;
            texts.Expect(FixedToText(FromX87(x), width, decimals), x87::FixedToText(x, width, decimals),
                         [&] { return Describe(x); });
        }
    }
}

}  // namespace
