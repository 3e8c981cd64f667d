#pragma once
// The margins and the photo's figures are worked out in the 80-bit extended
// format (64-bit significand, round to nearest, ties to even). On x86-64 that
// is long double; anywhere else the results would quietly differ.
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "Kvadrel needs long double to be the 80-bit extended format");

using Extended = long double;
