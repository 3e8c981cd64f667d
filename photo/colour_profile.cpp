/*
 * Turns an ICC profile into a colour space, giving an invalid one whenever no conversion to sRGB
 * is needed or possible.
 */
#include "colour_profile.h"

QColorSpace ProfileColourSpace(const QByteArray& iccProfile)
{
    if (iccProfile.isEmpty())
        return {};
    QColorSpace space = QColorSpace::fromIccProfile(iccProfile);
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return {};
    return space;
}
