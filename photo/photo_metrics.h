#pragma once
// The photo's figures beside its pixel size.
#include <cstdint>
#include <string>

#include "extended.h"

// Width over height, formed in extended precision and stored as a double.
// A picture without height has no ratio: 0.
double PhotoRatio(int32_t width, int32_t height);

// 25.4 as the nearest extended value, just below it.
const Extended& MillimetresPerInch();

// The printed width in millimetres at 300 dots per inch, width x 25.4 / 300,
// each step rounded to the extended format.
Extended PrintWidthMm(int32_t width);

// The way the printed width goes to its text. Straight from the extended
// value is the exact figure, shown at start-up. After a photo is chosen the
// value passes through a double first, as earlier versions did there, so
// that the figure a user saw for a photo does not change: an odd multiple of
// 75 pixels then reads a tenth less (75 pixels: 6.3 against 6.4).
enum class TPrintWidthRounding { Exact, ThroughDouble };

// The printed width as its label shows it: millimetres with one decimal,
// five characters wide.
std::string PrintWidthText(int32_t width, TPrintWidthRounding rounding);

// The ratio as its label shows it: two decimals, four characters wide.
std::string RatioText(double ratio);
