#pragma once
// Where the opening sits in the mat, and the three cutting measures.
#include <cstdint>

#include "extended.h"

// The vertical placement rules, in the order of the placement choice.
enum class TVerticalPlacement {
    GoldenSection,   // vertical spare split 5 : 8 between top and bottom
    TopEqualsSides,  // top margin as wide as the sides, the rest below
    Centred,         // centred both ways
};

// The rule at an index of the placement choice; an index outside its three
// items (none selected) gives the first, the golden section.
TVerticalPlacement PlacementAt(int index);

struct TOpeningPlacement {
    int32_t top;          // the opening's offsets in the mat, in pixels
    int32_t left;
    Extended topMargin;   // the measures shown to the framer, in mm
    Extended bottomMargin;
    Extended sideMargin;
};

// Opening of openingWidth x openingHeight in a mat of matWidth x matHeight.
TOpeningPlacement PlaceOpening(int32_t matWidth, int32_t matHeight, int32_t openingWidth,
                               int32_t openingHeight, TVerticalPlacement placement);

// The opening height that the ratio lock gives: openingWidth / ratio rounded
// to even, or currentHeight when no ratio is known (ratio 0).
int32_t LockedOpeningHeight(int32_t openingWidth, double ratio, int32_t currentHeight);

// What one recomputation of the window starts from: the sizes as the fields
// give them, the lock, the photo's ratio and the placement.
struct TMatInputs {
    int32_t matWidth;
    int32_t matHeight;
    int32_t openingWidth;
    int32_t typedOpeningHeight;   // the height field's number, ignored while locked
    bool ratioLocked;
    double photoRatio;            // 0: no ratio known
    int32_t lastOpeningHeight;    // kept while locked without a ratio
    TVerticalPlacement placement;
};

// The sizes the window shows, in whole millimetres (also the preview's
// pixels), and where the opening sits with its three measures.
struct TMatMeasures {
    int32_t matWidth;
    int32_t matHeight;
    int32_t openingWidth;
    int32_t openingHeight;
    TOpeningPlacement opening;
};

// The whole recomputation in one step: the opening height the lock gives
// (or the typed one), then the placement.
TMatMeasures ComputeMeasures(const TMatInputs& inputs);
