#pragma once
// The colour space of an ICC profile, for the preview's conversion to sRGB.
#include <QByteArray>
#include <QColorSpace>

// The profile's colour space when Qt can convert from it to sRGB; invalid
// for none, a broken one, one of another kind (a CMYK or grey profile, or
// one of lookup tables), and for sRGB itself, whose pixels need no
// conversion.
QColorSpace ProfileColourSpace(const QByteArray& iccProfile);
