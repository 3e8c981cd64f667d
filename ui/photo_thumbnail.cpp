/*
 * Makes a reduced, upright copy of the picture in the window's photo control. It returns a null
 * image unless there is a picture with an area and decoded pixels. It fits the longer side to the
 * asked length without enlarging, and a photo scaler turns the stored bitmap by its orientation
 * and colour space.
 */
#include "photo_thumbnail.h"

#include <algorithm>
#include <cmath>

#include "graphic.h"
#include "main_window.h"
#include "photo_scaler.h"

QImage PhotoThumbnail(TMainWindow& window, int longestSide)
{
    TGraphic* picture = window.photoImage->Picture();
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0 || longestSide <= 0)
        return QImage();
    const QImage& bitmap = picture->Bitmap();
    if (bitmap.isNull())
        return QImage();
    // Width() and Height() are the upright size.
    const double width = picture->Width(), height = picture->Height();
    // For a 4000 by 3000 photo with longestSide 200, the scale is 0.05, giving 200 by 150. For a
    // smaller photo the scale stays at 1.
    const double scale = std::min(1.0, longestSide / std::max(width, height));
    const QSize size(std::max(1, static_cast<int>(std::lround(width * scale))),
                     std::max(1, static_cast<int>(std::lround(height * scale))));
    TPhotoScaler scaler;
    return scaler.Scaled(bitmap, size, TPhotoLook{picture->Orientation(), picture->ColourSpace(), 1.0});
}
