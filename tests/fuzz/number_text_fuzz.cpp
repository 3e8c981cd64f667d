// Fuzz target: the number text rules. The input is read three ways: as a
// text for ParseIntText; its first bytes as a whole number for IntToText;
// and as a real number (a 64-bit float, or a quotient of two 64-bit integers,
// which needs the extended format's full significand) with a width and a
// count of decimals for FixedToText and RoundEven.
//
// The rules must never fail, and each must keep the promises the window
// relies on; a broken promise aborts, which the fuzzer reports. The checks
// work on Extended only through number_text.h and conversions to long
// double, so they hold whatever type Extended is.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "number_text.h"

namespace {

[[noreturn]] void Broken(const char* promise, const std::string& detail)
{
    std::fprintf(stderr, "broken promise: %s\n  %s\n", promise, detail.c_str());
    std::abort();
}

void Require(bool kept, const char* promise, const std::string& detail)
{
    if (!kept)
        Broken(promise, detail);
}

template <typename T>
T Take(const uint8_t* data, size_t size, size_t at)
{
    T value{};
    if (at + sizeof(T) <= size)
        std::memcpy(&value, data + at, sizeof(T));
    return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckParse(std::string_view text)
{
    const TParsedInt parsed = ParseIntText(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    const TParsedInt blank = ParseIntText(" " + std::string(text));
    Require(blank.value == parsed.value && blank.accepted == parsed.accepted, "leading blanks are skipped", quoted);
    Require(!ParseIntText(std::string(text) + "z").accepted, "a text with a letter after it is not accepted whole",
            quoted);
    if (parsed.accepted) {
        const TParsedInt again = ParseIntText(IntToText(parsed.value));
        Require(again.accepted && again.value == parsed.value, "an accepted value's text reads back", quoted);
    }
}

void CheckIntText(int32_t value)
{
    const std::string text = IntToText(value);
    const std::string detail = std::to_string(value) + " gave \"" + text + "\"";
    const size_t first = text[0] == '-' ? 1 : 0;
    Require((value < 0) == (first == 1), "a sign only for negative values", detail);
    Require(text.size() > first && (text[first] != '0' || text.size() == first + 1),
            "digits without leading zeros", detail);
    for (size_t i = first; i < text.size(); ++i)
        Require(IsDigit(text[i]), "only digits after the sign", detail);
    const TParsedInt parsed = ParseIntText(text);
    Require(parsed.accepted && parsed.value == value, "the text reads back", detail);
}

// FixedToText's form: blanks, a "-" for negative values, digits without
// leading zeros, and exactly `decimals` of them after a full stop; at least
// `width` characters; within half a unit of the last decimal of x (after the
// first rounding to 17 decimals or 18 significant digits).
void CheckFixed(Extended x, int width, int decimals)
{
    const long double value = static_cast<long double>(x);
    const std::string text = FixedToText(x, width, decimals);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.21Lg, %d, %d gave \"", value, width, decimals);
    const std::string detail = buffer + text + "\"";
    if (!std::isfinite(value)) {
        const size_t blanks = text.find_first_not_of(' ');
        const std::string word = blanks == std::string::npos ? std::string() : text.substr(blanks);
        Require(word == "NAN" || word == "INF" || word == "-INF", "NAN or INF beyond the reals", detail);
        return;
    }
    const int shownDecimals = decimals < 0 ? 0 : decimals > 255 ? 255 : decimals;
    Require(int(text.size()) >= (width > 255 ? 255 : width), "padded to the width", detail);
    size_t at = text.find_first_not_of(' ');
    Require(at != std::string::npos, "a number after the blanks", detail);
    const bool negative = text[at] == '-';
    Require(negative == (value < 0), "a \"-\" exactly for negative values", detail);
    at += negative ? 1 : 0;
    const size_t point = text.find('.', at);
    const size_t integerEnd = point == std::string::npos ? text.size() : point;
    Require(integerEnd > at && (text[at] != '0' || integerEnd == at + 1), "an integer part without leading zeros",
            detail);
    for (size_t i = at; i < text.size(); ++i)
        Require(IsDigit(text[i]) || i == point, "only digits and one full stop", detail);
    const size_t shown = point == std::string::npos ? 0 : text.size() - point - 1;
    Require(int(shown) == shownDecimals && (point != std::string::npos) == (shownDecimals > 0),
            "as many decimals as asked for", detail);

    // The digits within half a unit of the last one shown. The first rounding
    // and reading the text back add a little, relative to the size.
    if (shownDecimals <= 30) {
        const long double magnitude = std::fabs(value);
        const long double read = std::strtold(text.c_str() + at, nullptr);
        const long double unit = std::pow(10.0L, -shownDecimals);
        const long double slack = magnitude * 1e-17L + 1e-17L;
        Require(std::fabs(read - magnitude) <= unit / 2 + slack, "the digits are x rounded", detail);
    }
    // -x differs only by its sign.
    if (value > 0) {
        std::string mirrored = FixedToText(-x, width, decimals);
        const size_t sign = mirrored.find('-');
        Require(sign != std::string::npos, "-x has a sign", detail);
        mirrored.erase(sign, 1);
        Require(mirrored.substr(mirrored.find_first_not_of(' ')) == text.substr(text.find_first_not_of(' ')),
                "-x shows the digits of x", detail);
    }
}

// RoundEven: the nearest integer, a half going to the even one, for values
// within the 32-bit range; any value at all may be given without failing.
void CheckRoundEven(Extended x)
{
    const long double value = static_cast<long double>(x);
    const int32_t rounded = RoundEven(x);
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0L)
        return;
    char detail[64];
    std::snprintf(detail, sizeof detail, "%.21Lg gave %d", value, int(rounded));
    const long double distance = std::fabs(static_cast<long double>(rounded) - value);
    Require(distance <= 0.5L, "the nearest integer", detail);
    Require(distance < 0.5L || rounded % 2 == 0, "a half goes to the even neighbour", detail);
    Require(RoundEven(-x) == -rounded, "symmetric about zero", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckParse(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckIntText(Take<int32_t>(data, size, 0));

    const int width = Take<int8_t>(data, size, 0);
    const int decimals = Take<int8_t>(data, size, 1);
    const double real = Take<double>(data, size, 2);
    const int64_t numerator = Take<int64_t>(data, size, 2);
    const int64_t denominator = Take<int64_t>(data, size, 10);
    const Extended x(real);
    CheckFixed(x, width, decimals);
    CheckRoundEven(x);
    if (denominator != 0) {
        const Extended quotient = Extended(numerator) / Extended(denominator);
        CheckFixed(quotient, width, decimals);
        CheckRoundEven(quotient);
    }
    return 0;
}
