#include "number_text.h"

#include <algorithm>

#include <boost/multiprecision/cpp_int.hpp>

namespace {

using boost::multiprecision::cpp_int;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1 for any other byte.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A non-negative decimal number as its digits and the place of the decimal
// point: the first `integerDigits` digits lie before it.
struct DecimalDigits {
    std::string digits;
    long integerDigits;
};

// The first rounding of FixedToText: |x| to 17 decimals below 10, to 18
// significant digits from 10 on, ties to even. It is worked out on the exact
// binary value m x 2^e of the number with whole-number arithmetic, so neither
// the C library nor the locale has a say in any digit.
DecimalDigits RoundToFirstDigits(const Extended& magnitude)
{
    const TExtendedParts parts = SplitExtended(magnitude);
    // magnitude = numerator / denominator, exactly.
    cpp_int numerator = parts.significand;
    cpp_int denominator = 1;
    if (parts.exponent >= 0)
        numerator <<= parts.exponent;
    else
        denominator <<= -parts.exponent;

    // Decimals kept: 17 below ten; from ten on, as many as leave 18 digits
    // (negative from 10^18 on: the last digits kept are then tens, hundreds...).
    long kept = 17;
    if (magnitude >= 10) {
        const long integerDigits = static_cast<long>(cpp_int(numerator / denominator).str().size());
        kept = 18 - integerDigits;
    }
    if (kept >= 0)
        numerator *= pow(cpp_int(10), static_cast<unsigned>(kept));
    else
        denominator *= pow(cpp_int(10), static_cast<unsigned>(-kept));

    cpp_int rounded;
    cpp_int remainder;
    divide_qr(numerator, denominator, rounded, remainder);
    remainder <<= 1;
    if (remainder > denominator || (remainder == denominator && bit_test(rounded, 0)))
        ++rounded;

    DecimalDigits result{rounded.str(), 0};
    result.integerDigits = static_cast<long>(result.digits.size()) - kept;
    return result;
}

}  // namespace

TParsedInt ParseIntText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;

    bool negative = false;
    bool hexadecimal = false;
    if (i < text.size()) {
        const char c = text[i];
        if (c == '-' || c == '+') {
            negative = c == '-';
            ++i;
        } else if (c == '$' || c == 'x' || c == 'X') {
            hexadecimal = true;
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            hexadecimal = true;
            i += 2;
        }
    }

    // Beyond this a further digit could leave the 32 bits, so it is not taken.
    const uint32_t limit = hexadecimal ? 268435455u : 214748364u;
    const uint32_t base = hexadecimal ? 16u : 10u;
    uint32_t magnitude = 0;
    std::size_t digitCount = 0;
    bool limitMet = false;
    for (; i < text.size(); ++i) {
        const int digit = hexadecimal ? HexDigitValue(text[i]) : (IsDecimalDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            break;
        if (magnitude > limit) {
            limitMet = true;
            break;
        }
        magnitude = magnitude * base + static_cast<uint32_t>(digit);
        ++digitCount;
    }

    const bool ranToEnd = digitCount > 0 && i == text.size() && !limitMet;
    const bool inRange = hexadecimal || magnitude <= (negative ? 2147483648u : 2147483647u);
    const bool accepted = ranToEnd && inRange;
    // The sign counts only when the digits ran to the end of the text.
    if (negative && ranToEnd)
        magnitude = 0u - magnitude;
    return TParsedInt{static_cast<int32_t>(magnitude), accepted};
}

std::string IntToText(int32_t value)
{
    // The magnitude as unsigned, so that -2147483648 needs no special case.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u);
    std::string text;
    if (value < 0)
        text += '-';
    while (n > 0)
        text += digits[--n];
    return text;
}

// Texts the window never sees within its sizes, but which stay defined:
// - NaN gives "NAN" and the infinities "INF" and "-INF", padded like numbers;
// - magnitudes of 1e36 and more keep the rule for 10 and more: 18 significant
//   digits, then zeros up to the full stop (1e40 shows all 41 digits);
// - -0.0 is not negative and shows without a sign;
// - a negative width means no padding, and `decimals` is taken from 0 to 255.
std::string FixedToText(Extended x, int width, int decimals)
{
    const int fieldWidth = std::min(width, 255);
    const long shownDecimals = std::clamp(decimals, 0, 255);

    std::string text;
    if (isnan(x)) {
        text = "NAN";
    } else if (isinf(x)) {
        text = x < 0 ? "-INF" : "INF";
    } else {
        DecimalDigits number = RoundToFirstDigits(abs(x));
        std::string& digits = number.digits;
        // At least one digit before the point, and one beyond the last shown.
        if (number.integerDigits < 1) {
            digits.insert(0, static_cast<std::size_t>(1 - number.integerDigits), '0');
            number.integerDigits = 1;
        }
        const std::size_t needed = static_cast<std::size_t>(number.integerDigits + shownDecimals + 1);
        if (digits.size() < needed)
            digits.append(needed - digits.size(), '0');

        // The second rounding: a half goes up in magnitude, with carry.
        const bool roundUp = digits[needed - 1] >= '5';
        digits.resize(needed - 1);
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

    if (static_cast<int>(text.size()) < fieldWidth)
        text.insert(0, static_cast<std::size_t>(fieldWidth) - text.size(), ' ');
    return text;
}

int32_t RoundEven(Extended x)
{
    if (!isfinite(x))
        return 0;
    // |x| = m x 2^e exactly, m with its top (64th) bit set; the rounding
    // works on m's bits, so it is exact and the same on every processor.
    const TExtendedParts parts = SplitExtended(x);
    const uint64_t m = parts.significand;
    // A magnitude of 2^63 or more, or one that rounds up to it, is beyond the
    // 64-bit range: 0. -2^63 itself would give 0 as well (its low 32 bits are
    // zero), so one bound serves both signs.
    if (parts.exponent >= 0)
        return 0;  // m x 2^e with m's top bit set: 2^63 or more
    uint64_t whole = 0;
    bool roundUp = false;
    if (parts.exponent == -64) {
        roundUp = m > (uint64_t{1} << 63);  // from 0.5 to below 1: only 0.5 itself goes to 0
    } else if (parts.exponent > -64) {
        const int shift = -parts.exponent;
        const uint64_t fraction = m & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        whole = m >> shift;
        roundUp = fraction > half || (fraction == half && (whole & 1u) != 0);
    }
    // Below 2^63 the rounded magnitude is at most 2^63 and cannot overflow.
    const uint64_t magnitude = whole + (roundUp ? 1u : 0u);
    if (magnitude >= (uint64_t{1} << 63))
        return 0;
    // The 64-bit result narrowed to 32 bits keeps the low bits (two's
    // complement).
    const uint64_t wide = parts.negative ? 0u - magnitude : magnitude;
    return static_cast<int32_t>(static_cast<uint32_t>(wide));
}
