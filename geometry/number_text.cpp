#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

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
// significant digits from 10 on, ties to even. glibc's printf converts long
// double exactly and rounds that way; only the digits (and the exponent) of
// its output are read, so the decimal point of the C library's current
// LC_NUMERIC never matters.
DecimalDigits RoundToFirstDigits(Extended magnitude)
{
    char buffer[64];
    const bool belowTen = magnitude < 10.0L;
    std::snprintf(buffer, sizeof buffer, belowTen ? "%.17Lf" : "%.17Le", magnitude);

    DecimalDigits result{std::string(), 0};
    const char* p = buffer;
    for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p)
        if (IsDecimalDigit(*p))
            result.digits += *p;

    const long digitCount = static_cast<long>(result.digits.size());
    if (belowTen) {
        result.integerDigits = digitCount - 17;
    } else {
        // "d.ddd...e+NN": one digit before the point, then the exponent.
        long exponent = 0;
        bool negative = false;
        if (*p != '\0')
            ++p;
        if (*p == '-' || *p == '+')
            negative = *p++ == '-';
        for (; IsDecimalDigit(*p); ++p)
            exponent = exponent * 10 + (*p - '0');
        result.integerDigits = 1 + (negative ? -exponent : exponent);
    }
    return result;
}

}  // namespace

ParsedInt ParseIntText(std::string_view text)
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
    return ParsedInt{static_cast<int32_t>(magnitude), accepted};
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
    if (std::isnan(x)) {
        text = "NAN";
    } else if (std::isinf(x)) {
        text = x < 0 ? "-INF" : "INF";
    } else {
        DecimalDigits number = RoundToFirstDigits(std::fabs(x));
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
    // 2^63 and 2^64 are exact in the extended format, and every value from
    // 2^63 on is a whole number already.
    const Extended twoTo63 = 9223372036854775808.0L;
    if (!std::isfinite(x) || std::fabs(x) >= 2 * twoTo63)
        return 0;

    // On the magnitude, so that the fraction below is exact.
    const Extended magnitude = std::fabs(x);
    Extended whole = std::floor(magnitude);
    const Extended fraction = magnitude - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0.0L))
        whole += 1.0L;
    const Extended rounded = x < 0 ? -whole : whole;
    if (rounded < -twoTo63 || rounded >= twoTo63)
        return 0;

    // Within the 64-bit range the conversion is exact; the narrowing to 32
    // bits then keeps the low bits (two's complement).
    const int64_t wide = static_cast<int64_t>(rounded);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}
