#include "mat_geometry.h"

#include "int32_wrap.h"
#include "number_text.h"

// The spares and their multiples are 32-bit sums and products that wrap when
// the sizes are absurd; every quotient is formed in the extended format from
// the exactly converted integer, and the positions are those quotients
// rounded to even. The captions get the quotients unrounded.
TVerticalPlacement PlacementAt(int index)
{
    switch (index) {
    case 1: return TVerticalPlacement::TopEqualsSides;
    case 2: return TVerticalPlacement::Centred;
    default: return TVerticalPlacement::GoldenSection;
    }
}

TOpeningPlacement PlaceOpening(int32_t matWidth, int32_t matHeight, int32_t openingWidth,
                               int32_t openingHeight, TVerticalPlacement placement)
{
    const int32_t horizontalSpare = WrapSub(matWidth, openingWidth);
    const int32_t verticalSpare = WrapSub(matHeight, openingHeight);
    const Extended side = Extended(horizontalSpare) / 2;

    TOpeningPlacement result{};
    result.left = RoundEven(side);
    result.sideMargin = side;
    switch (placement) {
    case TVerticalPlacement::TopEqualsSides:
        result.top = RoundEven(side);
        result.topMargin = side;
        result.bottomMargin = Extended(verticalSpare) - side;
        break;
    case TVerticalPlacement::Centred:
        // dv x 5 / 10 is dv / 2, the captions' value, as long as dv x 5 fits.
        result.top = RoundEven(Extended(WrapMul(verticalSpare, 5)) / 10);
        result.topMargin = Extended(verticalSpare) / 2;
        result.bottomMargin = result.topMargin;
        break;
    case TVerticalPlacement::GoldenSection:
    default:  // a value outside the three rules, cast from elsewhere: the first
        result.topMargin = Extended(WrapMul(verticalSpare, 5)) / 13;
        result.bottomMargin = Extended(WrapMul(verticalSpare, 8)) / 13;
        result.top = RoundEven(result.topMargin);
        break;
    }
    return result;
}

int32_t LockedOpeningHeight(int32_t openingWidth, double ratio, int32_t currentHeight)
{
    if (ratio == 0.0)
        return currentHeight;
    // The quotient in the extended format, not in double: for 50 / (600/402)
    // double gives exactly 33.5 (and 34), extended a hair below it (33).
    return RoundEven(Extended(openingWidth) / Extended(ratio));
}

TMatMeasures ComputeMeasures(const TMatInputs& inputs)
{
    TMatMeasures result{};
    result.matWidth = inputs.matWidth;
    result.matHeight = inputs.matHeight;
    result.openingWidth = inputs.openingWidth;
    result.openingHeight = inputs.ratioLocked
                               ? LockedOpeningHeight(inputs.openingWidth, inputs.photoRatio, inputs.lastOpeningHeight)
                               : inputs.typedOpeningHeight;
    result.opening = PlaceOpening(result.matWidth, result.matHeight, result.openingWidth, result.openingHeight,
                                  inputs.placement);
    return result;
}
