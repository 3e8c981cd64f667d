#include "photo_metrics.h"

#include "number_text.h"

double PhotoRatio(int32_t width, int32_t height)
{
    if (height == 0)
        return 0.0;
    const Extended quotient = Extended(width) / Extended(height);
    return static_cast<double>(quotient);
}

const Extended& MillimetresPerInch()
{
    // 25.4 = 127/5 has no finite binary form; the nearest value with a 64-bit
    // significand is 0xCB33333333333333 x 2^-59, just below 25.4 (127 x 2^59
    // / 5 ends in .2 and rounds down). Built from its bits, it is the same on
    // every processor.
    static const Extended value = MakeExtended(0xCB33333333333333u, -59);
    return value;
}

Extended PrintWidthMm(int32_t width)
{
    // The product and the quotient are each rounded to the extended format.
    return Extended(width) * MillimetresPerInch() / 300;
}

std::string PrintWidthText(int32_t width, TPrintWidthRounding rounding)
{
    const Extended mm = PrintWidthMm(width);
    if (rounding == TPrintWidthRounding::ThroughDouble)
        return FixedToText(static_cast<double>(mm), 5, 1);
    return FixedToText(mm, 5, 1);
}

std::string RatioText(double ratio) { return FixedToText(ratio, 4, 2); }
