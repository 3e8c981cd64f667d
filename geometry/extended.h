#pragma once
// The margins and the photo's figures are worked out in one binary format on
// every processor: a 64-bit significand, rounding to nearest with ties to
// even, done in software. It gives the results of x86-64's 80-bit long double
// to the last bit, which a long double elsewhere (a 128-bit quad on arm64, a
// plain double with MSVC) would not.
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cstdint>
#include <limits>
#include <type_traits>

using Extended = boost::multiprecision::cpp_bin_float_double_extended;

// Nothing may quietly stand in for the format: the build fails instead.
static_assert(!std::is_floating_point<Extended>::value, "Extended must be the software type on every processor");
static_assert(std::numeric_limits<Extended>::is_specialized && std::numeric_limits<Extended>::radix == 2 &&
                  std::numeric_limits<Extended>::digits == 64,
              "Extended must have a 64-bit binary significand");
static_assert(std::numeric_limits<Extended>::round_style == std::round_to_nearest,
              "Extended must round to nearest");

// A finite value exactly as (-1)^negative x significand x 2^exponent, with
// the significand's top bit set; zero has significand 0.
struct TExtendedParts {
    bool negative;
    uint64_t significand;
    int exponent;
};
TExtendedParts SplitExtended(const Extended& finite);

// significand x 2^exponent, exact for every value the format holds.
Extended MakeExtended(uint64_t significand, int exponent);
