#include "photo_metrics.h"

double PhotoRatio(int32_t width, int32_t height)
{
    if (height == 0)
        return 0.0;
    const Extended quotient = static_cast<Extended>(width) / static_cast<Extended>(height);
    return static_cast<double>(quotient);
}

Extended PrintWidthMm(int32_t width)
{
    // 25.4L is the extended value nearest to 25.4, just below it; the product
    // and the quotient are each rounded to the extended format.
    return static_cast<Extended>(width) * 25.4L / 300.0L;
}
