#pragma once
// The program's arithmetic as it was when it computed in x86-64's long double,
// the x87 80-bit format, with FixedToText's first rounding done by glibc's
// printf: the oracle that the software extended type is compared with. It is
// meaningful only where long double is that format.
#include <cstdint>
#include <limits>
#include <string>

#include "mat_geometry.h"

namespace x87 {

constexpr bool kLongDoubleIsX87 = std::numeric_limits<long double>::radix == 2 &&
                                  std::numeric_limits<long double>::digits == 64 &&
                                  std::numeric_limits<long double>::max_exponent == 16384;

std::string FixedToText(long double x, int width, int decimals);
int32_t RoundEven(long double x);

struct TPlacement {
    int32_t top;
    int32_t left;
    long double topMargin;
    long double bottomMargin;
    long double sideMargin;
};
TPlacement PlaceOpening(int32_t matWidth, int32_t matHeight, int32_t openingWidth, int32_t openingHeight,
                       TVerticalPlacement placement);

}  // namespace x87
