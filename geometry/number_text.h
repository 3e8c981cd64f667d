#pragma once
// How the window turns text into numbers and numbers into text. Plain
// functions without state; none depends on the locale, and none ever fails.
#include <cstdint>
#include <string>
#include <string_view>

#include "extended.h"

struct TParsedInt {
    int32_t value;  // what the text gives, whether accepted or not
    bool accepted;  // the whole text was a well-formed number in range
};

// Reads a size field leniently: leading blanks, an optional sign, decimal or
// "$"/"x"/"0x" hexadecimal digits; stops at the first other character.
TParsedInt ParseIntText(std::string_view text);

// Decimal digits with a leading "-" for negative values.
std::string IntToText(int32_t value);

// `decimals` digits after a full stop, a half rounded away from zero,
// padded with blanks in front to `width` (at most 255) characters, never cut.
// |x| is first rounded to 17 decimals (18 significant digits from 10 on),
// so an extended value a hair below a half counts as the half. A negative x
// keeps its "-" even when every digit shown is zero.
std::string FixedToText(Extended x, int width, int decimals);

// Nearest integer, a half going to the even neighbour. Outside the 32-bit
// range the 64-bit rounding wraps to 32 bits; NaN and values beyond the
// 64-bit range give 0.
int32_t RoundEven(Extended x);
