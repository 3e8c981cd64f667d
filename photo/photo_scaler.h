#pragma once
// Keeps a photo ready to be drawn stretched into a rectangle. Stretching a
// large bitmap on every repaint is too slow, so the scaler keeps the last
// scaled copy, and makes a new one only when the bitmap, the size or the
// look changes. New copies come from a pyramid of halved bitmaps, made once
// per bitmap, so that a bitmap many times the preview's size (a photo
// decoded for a larger opening, or whole) rescales in a few milliseconds
// and smoothly. Only that small copy is turned upright and converted to the
// screen's colours, never the full bitmap.
#include <QColorSpace>
#include <QColorTransform>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

#include "photo_orientation.h"

// How a photo's stored pixels are shown.
struct TPhotoLook {
    TPhotoOrientation orientation = TPhotoOrientation::AsStored;
    // Converted from this to sRGB when valid; taken as sRGB otherwise.
    QColorSpace colourSpace;
    // Of the screen: the copy has this many pixels per pixel of the layout.
    qreal devicePixelRatio = 1.0;

    bool operator==(const TPhotoLook& other) const
    {
        return orientation == other.orientation && colourSpace == other.colourSpace &&
               devicePixelRatio == other.devicePixelRatio;
    }
};

class TPhotoScaler {
public:
    // Scaled copies larger than this many pixels are not kept; the caller
    // then draws from Source() directly.
    static constexpr qint64 kMaxCachedPixels = 16 * 1024 * 1024;

    // `source` shown with `look`: turned upright, stretched to exactly `size`
    // (upright, in the screen's pixels; both sides at least 1 and the area at
    // most kMaxCachedPixels), converted to sRGB, and with its device pixel
    // ratio set, so that it covers size / ratio of the layout.
    const QImage& Scaled(const QImage& source, QSize size, const TPhotoLook& look = {});

    // The smallest level of the pyramid at least as large as `size` (as
    // stored) both ways.
    const QImage& Source(const QImage& source, QSize size);

    static bool CanCache(QSize size);

private:
    void Adopt(const QImage& source);

    qint64 sourceKey_ = 0;
    std::vector<QImage> levels_;  // levels_[0] is the source itself
    QImage scaled_;
    TPhotoLook scaledLook_;
    QColorSpace convertedSpace_;  // what toSrgb_ converts from
    QColorTransform toSrgb_;
};

// The most memory the preview's images of a bitmap of this size take: the
// levels of its pyramid (8-bit for a grey photo, 32-bit otherwise) and one
// scaled copy of kMaxCachedPixels. The JPEG reader keeps room for them.
int64_t PreviewImagesBytes(int64_t width, int64_t height, bool grey);

// Half the width and height (rounded down, at least 1), each pixel the mean of
// the 2 x 2 block it covers. Works on any format; gives Grayscale8 for a grey
// image (Grayscale8, or Indexed8 whose colours are all greys), so that a grey
// photo's levels take a quarter of the memory, and RGB32 for any other
// (null for null).
QImage HalveImage(const QImage& image);

// The image turned as `orientation` says, so that a photo stored that way
// shows upright.
QImage Oriented(const QImage& image, TPhotoOrientation orientation);
