#pragma once
// Test inputs in the extended format, built the same on every processor: from
// whole numbers, each with at most one rounding of exact values. (A long
// double literal is not the same value everywhere: on arm64 it is a quad.)
#include <cstdint>

#include "extended.h"

// 10^n. Exact up to n = 27 (5^27 still fits 64 bits); up to 54 the product
// of two exact halves, rounded once, which is the nearest extended value.
inline Extended PowerOfTen(int n)
{
    if (n > 27)
        return PowerOfTen(n / 2) * PowerOfTen(n - n / 2);
    uint64_t fivePower = 1;
    for (int i = 0; i < n; ++i)
        fivePower *= 5;
    return MakeExtended(fivePower, n);
}

// The extended value nearest to digits / 10^places (places up to 27): one
// correctly rounded quotient of two exact values. Decimal(635, 2) is the
// nearest value to 6.35.
inline Extended Decimal(int64_t digits, int places) { return Extended(digits) / PowerOfTen(places); }
