#pragma once
// Keeps a photo ready to be drawn stretched into a rectangle. Stretching a
// large bitmap on every repaint is too slow, so the scaler keeps the last
// scaled copy, and makes a new one only when the bitmap or the size changes.
// New copies come from a pyramid of halved bitmaps, made once per bitmap, so
// that even a 24-megapixel photo rescales in a few milliseconds and smoothly.
#include <QImage>
#include <QSize>
#include <vector>

class PhotoScaler {
public:
    // Scaled copies larger than this many pixels are not kept; the caller
    // then draws from Source() directly.
    static constexpr qint64 kMaxCachedPixels = 16 * 1024 * 1024;

    // `source` stretched to exactly `size` (both sides at least 1 and the
    // area at most kMaxCachedPixels).
    const QImage& Scaled(const QImage& source, QSize size);

    // The smallest level of the pyramid at least as large as `size` both ways.
    const QImage& Source(const QImage& source, QSize size);

    static bool CanCache(QSize size);

private:
    void Adopt(const QImage& source);

    qint64 sourceKey_ = 0;
    std::vector<QImage> levels_;  // levels_[0] is the source itself
    QImage scaled_;
};

// Half the width and height (rounded down, at least 1), each pixel the mean of
// the 2 x 2 block it covers. Works on any format; gives RGB32 (null for null).
QImage HalveImage(const QImage& image);
