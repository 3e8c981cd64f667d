/*
 * Renders and rounds long double values and places an opening on a mat, computed in long double.
 * FixedToText rounds twice: RoundToFirstDigits takes about eighteen significant digits from
 * printf, then that digit string is rounded half up to the requested decimals, leading zeros are
 * trimmed and the text is padded to the width. RoundEven rounds half to even and keeps the low 32
 * bits of the result. PlaceOpening uses RoundEven for its top and left offsets, and halves the
 * spare space or splits it 5:8.
 */
#include "x87_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "int32_wrap.h"

namespace x87 {
namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

struct DecimalDigits {
    std::string digits;
    long integerDigits;
};

// glibc's printf converts long double exactly and rounds to nearest, ties to
// even; only the digits and the exponent of its output are read.
DecimalDigits RoundToFirstDigits(long double magnitude)
{
    char buffer[64];
    const bool belowTen = magnitude < 10.0L;
    // Below ten, fixed notation gives 17 decimals. Otherwise, exponent notation gives one digit
    // before the point plus 17 after it, and the exponent follows the 'e' where the digit loop
    // stops.
    std::snprintf(buffer, sizeof buffer, belowTen ? "%.17Lf" : "%.17Le", magnitude);

    DecimalDigits result{std::string(), 0};
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p)
        if (IsDecimalDigit(*p))
            result.digits += *p;

    const long digitCount = static_cast<long>(result.digits.size());
    if (belowTen) {
        // The collected digits include the integer part, so removing the 17 decimals leaves its
        // length: "3.50000000000000000" has 18 digits, so integerDigits is 1.
        result.integerDigits = digitCount - 17;
    } else {
        long exponent = 0;
        bool negative = false;
        if (*p != '\0')
            ++p;
        if (*p == '-' || *p == '+')
            negative = *p++ == '-';
        for (; IsDecimalDigit(*p); ++p)
            exponent = exponent * 10 + (*p - '0');
        // The mantissa has one digit before the point, so "1.2e+02" means 3 integer digits.
        result.integerDigits = 1 + (negative ? -exponent : exponent);
    }
    return result;
}

}  // namespace

std::string FixedToText(long double x, int width, int decimals)
{
    const int fieldWidth = std::min(width, 255);
    const long shownDecimals = std::clamp(decimals, 0, 255);

    std::string text;
    if (std::isnan(x)) {
        text = "NAN";
    } else if (std::isinf(x)) {
        text = x < 0 ? "-INF" : "INF";
    } else {
        DecimalDigits number = RoundToFirstDigits(std::fabs(x));
        std::string& digits = number.digits;
        if (number.integerDigits < 1) {
            digits.insert(0, static_cast<std::size_t>(1 - number.integerDigits), '0');
            number.integerDigits = 1;
        }
        // One digit past the last shown decimal is kept as the digit that decides the second
        // rounding.
        const std::size_t needed = static_cast<std::size_t>(number.integerDigits + shownDecimals + 1);
        if (digits.size() < needed)
            digits.append(needed - digits.size(), '0');

        const bool roundUp = digits[needed - 1] >= '5';
        digits.resize(needed - 1);
        // The carry runs left through nines. With digits "9996", one integer digit and two
        // decimals, the kept "999" becomes "000", a '1' is prepended, and integerDigits becomes 2,
        // giving "10.00".
        if (roundUp) {
            std::size_t k = digits.size();
            while (k > 0 && digits[k - 1] == '9')
                digits[--k] = '0';
            if (k > 0) {
                ++digits[k - 1];
            } else {
                digits.insert(0, 1, '1');
                ++number.integerDigits;
            }
        }

        // Leading zeros are skipped, but the last integer digit stays, so 0.5 is shown as "0.5"
        // and not ".5".
        std::size_t firstShown = 0;
        while (firstShown + 1 < static_cast<std::size_t>(number.integerDigits) && digits[firstShown] == '0')
            ++firstShown;

        if (x < 0)
            text += '-';
        text.append(digits, firstShown, static_cast<std::size_t>(number.integerDigits) - firstShown);
        if (shownDecimals > 0) {
            text += '.';
            text.append(digits, static_cast<std::size_t>(number.integerDigits), std::string::npos);
        }
    }

    // Only short text is padded; text longer than the width is left whole.
    if (static_cast<int>(text.size()) < fieldWidth)
        text.insert(0, static_cast<std::size_t>(fieldWidth) - text.size(), ' ');
    return text;
}

int32_t RoundEven(long double x)
{
    const long double twoTo63 = 9223372036854775808.0L;
    // Non-finite and huge inputs give 0.
    if (!std::isfinite(x) || std::fabs(x) >= 2 * twoTo63)
        return 0;

    const long double magnitude = std::fabs(x);
    long double whole = std::floor(magnitude);
    const long double fraction = magnitude - whole;
    // Ties go to the even neighbour: 2.5 gives 2, and 3.5 gives 4.
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L))
        whole += 1.0L;
    const long double rounded = x < 0 ? -whole : whole;
    if (rounded < -twoTo63 || rounded >= twoTo63)
        return 0;

    const int64_t wide = static_cast<int64_t>(rounded);
    // Only the low 32 bits are kept, so 2^32 + 5 gives 5.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

TPlacement PlaceOpening(int32_t matWidth, int32_t matHeight, int32_t openingWidth, int32_t openingHeight,
                       TVerticalPlacement placement)
{
    const int32_t horizontalSpare = WrapSub(matWidth, openingWidth);
    const int32_t verticalSpare = WrapSub(matHeight, openingHeight);
    // Mat width 100 and opening 61 leave 39; the side is 19.5, so left is 20.
    const long double side = static_cast<long double>(horizontalSpare) / 2.0L;

    TPlacement result{};
    result.left = RoundEven(side);
    result.sideMargin = side;
    switch (placement) {
    case TVerticalPlacement::TopEqualsSides:
        result.top = RoundEven(side);
        result.topMargin = side;
        result.bottomMargin = static_cast<long double>(verticalSpare) - side;
        break;
    case TVerticalPlacement::Centred:
        // Multiplying by 5 and dividing by 10 uses the wrapping multiply; a spare of 7 gives 3.5,
        // which rounds to 4.
        result.top = RoundEven(static_cast<long double>(WrapMul(verticalSpare, 5)) / 10.0L);
        result.topMargin = static_cast<long double>(verticalSpare) / 2.0L;
        result.bottomMargin = result.topMargin;
        break;
    case TVerticalPlacement::GoldenSection:
    default:
        // A spare of 13 gives a top margin of 5 and a bottom margin of 8.
        result.topMargin = static_cast<long double>(WrapMul(verticalSpare, 5)) / 13.0L;
        result.bottomMargin = static_cast<long double>(WrapMul(verticalSpare, 8)) / 13.0L;
        result.top = RoundEven(result.topMargin);
        break;
    }
    return result;
}

}  // namespace x87
