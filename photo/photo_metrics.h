#pragma once
// The photo's figures beside its pixel size.
#include <cstdint>

#include "extended.h"

// Width over height, formed in extended precision and stored as a double.
// A picture without height has no ratio: 0.
double PhotoRatio(int32_t width, int32_t height);

// 25.4 as the nearest extended value, just below it.
const Extended& MillimetresPerInch();

// The printed width in millimetres at 300 dots per inch, width x 25.4 / 300,
// each step rounded to the extended format.
Extended PrintWidthMm(int32_t width);
