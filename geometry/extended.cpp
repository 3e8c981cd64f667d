#include "extended.h"

TExtendedParts SplitExtended(const Extended& finite)
{
    if (finite == 0)
        return TExtendedParts{false, 0, 0};
    const bool negative = finite < 0;
    int exponent = 0;
    // frexp gives a fraction in [0.5, 1); scaled by 2^64 it is the 64-bit
    // significand as a whole number. Both steps only move the exponent.
    const Extended fraction = frexp(negative ? Extended(-finite) : finite, &exponent);
    const uint64_t significand = ldexp(fraction, 64).convert_to<uint64_t>();
    return TExtendedParts{negative, significand, exponent - 64};
}

Extended MakeExtended(uint64_t significand, int exponent) { return ldexp(Extended(significand), exponent); }
