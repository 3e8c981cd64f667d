#pragma once
// Where the opening sits in the mat, and the three cutting measures.
#include <cstdint>

#include "extended.h"

// The vertical placement rules, by their index in the placement choice.
enum VerticalPlacement : int {
    vpGoldenSection = 0,   // vertical spare split 5 : 8 between top and bottom
    vpTopEqualsSides = 1,  // top margin as wide as the sides, the rest below
    vpCentred = 2,         // centred both ways
};

struct OpeningPlacement {
    int32_t top;          // the opening's offsets in the mat, in pixels
    int32_t left;
    Extended topMargin;   // the measures shown to the framer, in mm
    Extended bottomMargin;
    Extended sideMargin;
};

// Opening of openingWidth x openingHeight in a mat of matWidth x matHeight.
OpeningPlacement PlaceOpening(int32_t matWidth, int32_t matHeight, int32_t openingWidth,
                              int32_t openingHeight, VerticalPlacement placement);

// The opening height that the ratio lock gives: openingWidth / ratio rounded
// to even, or currentHeight when no ratio is known (ratio 0).
int32_t LockedOpeningHeight(int32_t openingWidth, double ratio, int32_t currentHeight);
