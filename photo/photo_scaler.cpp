/*
 * Builds the copy of a photo that the preview draws. RowReader turns one row of any bitmap into
 * 0xffRRGGBB values, and HalveImage uses it to average 2 x 2 blocks into the next, smaller level
 * of a pyramid. TPhotoScaler holds that pyramid in levels_ together with the last scaled copy.
 * Adopt drops both whenever the source image changes. Scaled then asks Source for the smallest
 * level that still covers the stored size, stretches it, turns it upright with Oriented, converts
 * its colours and sets its device pixel ratio. The colour transform is kept and rebuilt only when
 * the colour space changes.
 */
#include "photo_scaler.h"

#include <QTransform>
#include <algorithm>
#include <cstring>

namespace {

// Reads one row of any bitmap as 0xffRRGGBB values.
class RowReader {
public:
    // Read handles only the five formats named here; any other format is converted once to RGB32
    // and kept in converted_, so Read never meets a sixth format.
    explicit RowReader(const QImage& image) : image_(image), table_(image.colorTable())
    {
        switch (image.format()) {
        case QImage::Format_RGB888:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            break;
        default:
            converted_ = image.convertToFormat(QImage::Format_RGB32);
            image_ = converted_;
        }
        // With 256 entries, table_[row[x]] is in range for every byte value.
        if (image_.format() == QImage::Format_Indexed8)
            table_.resize(256, qRgb(0, 0, 0));  // indices past the table read as black
    }

    // y must be a row of the image, and out must have room for width values.
    void Read(int y, QRgb* out) const
    {
        const uchar* row = image_.constScanLine(y);
        const int width = image_.width();
        switch (image_.format()) {
        case QImage::Format_RGB888:
            for (int x = 0; x < width; ++x, row += 3)
                out[x] = qRgb(row[0], row[1], row[2]);
            break;
        case QImage::Format_Indexed8:
            for (int x = 0; x < width; ++x)
                out[x] = table_[row[x]];
            break;
        case QImage::Format_Grayscale8:
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[x], row[x], row[x]);
            break;
        default:  // RGB32 and ARGB32 (alpha is dropped: photos are opaque)
            // RGB32 and ARGB32 hold one QRgb per pixel, so the row is copied as it is.
            std::memcpy(out, row, static_cast<size_t>(width) * sizeof(QRgb));
            break;
        }
    }

private:
    QImage image_;
    QImage converted_;
    QList<QRgb> table_;
};

}  // namespace

namespace {

// An Indexed8 image with an empty colour table counts as not grey.
bool IsGrey(const QImage& image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return true;
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() == 0)
        return false;
    for (QRgb colour : image.colorTable())
        if (qRed(colour) != qGreen(colour) || qGreen(colour) != qBlue(colour))
            return false;
    return true;
}

}  // namespace

QImage HalveImage(const QImage& image)
{
    if (image.isNull())
        return QImage();
    // Odd sides drop their last column or row: a 5 x 3 image gives 2 x 1.
    const int width = std::max(1, image.width() / 2);
    const int height = std::max(1, image.height() / 2);
    const bool grey = IsGrey(image);
    QImage result(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (result.isNull())
        return result;

    const RowReader reader(image);
    // The buffers span the whole source row, so the largest index read, 2 x (width - 1) + 1,
    // always fits.
    std::vector<QRgb> upper(static_cast<size_t>(image.width()));
    std::vector<QRgb> lower(upper.size());
    // A side of 1 pixel stays 1 pixel: its single row or column is used twice.
    const int stepX = image.width() > 1 ? 1 : 0;
    const int stepY = image.height() > 1 ? 1 : 0;
    for (int y = 0; y < height; ++y) {
        // For y = 1 this reads rows 2 and 3; a source 1 pixel high reads row 0 twice.
        reader.Read(2 * y * stepY, upper.data());
        reader.Read(2 * y * stepY + stepY, lower.data());
        uchar* const out = result.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int x0 = 2 * x * stepX;
            const QRgb a = upper[x0], b = upper[x0 + stepX], c = lower[x0], d = lower[x0 + stepX];
            if (grey) {
                // For a grey image the reader gives equal red, green and blue, so red alone is
                // enough. Adding 2 rounds the mean up from a half: 1, 2, 2, 2 gives (7 + 2) / 4 =
                // 2.
                out[x] = uchar((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4);
                continue;
            }
            reinterpret_cast<QRgb*>(out)[x] = qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                                                   (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                                                   (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4);
        }
    }
    return result;
}

// Starts with a 4-byte-per-pixel scaled copy, then adds each halved level with its rows padded to
// 4 bytes. The source itself is not counted. Example, grey 6 x 4: 3 x 2 adds 4 x 2 = 8, then 1 x 1
// adds 4, in all kMaxCachedPixels x 4 + 12.
int64_t PreviewImagesBytes(int64_t width, int64_t height, bool grey)
{
    int64_t bytes = TPhotoScaler::kMaxCachedPixels * 4;
    const int64_t bytesPerPixel = grey ? 1 : 4;
    while (width >= 2 && height >= 2) {
        width /= 2;
        height /= 2;
        bytes += (width * bytesPerPixel + 3) / 4 * 4 * height;
    }
    return bytes;
}

// AsStored returns the image unchanged; every other case returns a new image.
QImage Oriented(const QImage& image, TPhotoOrientation orientation)
{
    // Qt turns by quarter turns exactly, pixel for pixel.
    const QTransform quarterRight = QTransform().rotate(90);
    switch (orientation) {
    case TPhotoOrientation::AsStored: break;
    case TPhotoOrientation::MirroredLeftRight: return image.mirrored(true, false);
    case TPhotoOrientation::Turned180: return image.mirrored(true, true);
    case TPhotoOrientation::MirroredTopBottom: return image.mirrored(false, true);
    case TPhotoOrientation::Transposed: return image.mirrored(false, true).transformed(quarterRight);
    case TPhotoOrientation::TurnedRight: return image.transformed(quarterRight);
    case TPhotoOrientation::Transversed: return image.mirrored(true, false).transformed(quarterRight);
    case TPhotoOrientation::TurnedLeft: return image.transformed(QTransform().rotate(270));
    }
    return image;
}

// The area is formed in 64 bits, so large sides cannot overflow int.
bool TPhotoScaler::CanCache(QSize size)
{
    return size.width() > 0 && size.height() > 0 &&
           static_cast<qint64>(size.width()) * size.height() <= kMaxCachedPixels;
}

void TPhotoScaler::Adopt(const QImage& source)
{
    // An equal cache key keeps the pyramid and the scaled copy; a new image starts over from level
    // 0 alone.
    if (!levels_.empty() && source.cacheKey() == sourceKey_)
        return;
    sourceKey_ = source.cacheKey();
    levels_.assign(1, source);
    scaled_ = QImage();
}

const QImage& TPhotoScaler::Source(const QImage& source, QSize size)
{
    Adopt(source);
    // Go down while the next level still covers the size both ways.
    for (size_t level = 0;; ++level) {
        const QImage& current = levels_[level];
        const bool nextCovers = current.width() >= 2 && current.height() >= 2 &&
                                current.width() / 2 >= size.width() && current.height() / 2 >= size.height();
        if (!nextCovers)
            return levels_[level];
        // Levels are made only as deep as a request has needed. current is not used after
        // push_back, which may move the levels.
        if (level + 1 == levels_.size()) {
            QImage half = HalveImage(current);
            levels_.push_back(std::move(half));
        }
    }
}

const QImage& TPhotoScaler::Scaled(const QImage& source, QSize size, const TPhotoLook& look)
{
    Adopt(source);
    // Adopt has already cleared scaled_ if the source changed.
    if (scaled_.size() == size && !scaled_.isNull() && scaledLook_ == look)
        return scaled_;
    // The pyramid holds stored pixels, so a quarter-turned photo looks up the transposed size:
    // shown at 600 x 800 with TurnedRight, it needs 800 x 600 as stored.
    const QSize stored = SwapsSides(look.orientation) ? size.transposed() : size;
    const QImage& base = Source(source, stored);
    // The level is stretched smoothly only when it differs from the wanted size; a smaller source
    // is stretched up.
    QImage shown = base.size() == stored ? base : base.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown = Oriented(shown, look.orientation);
    if (look.colourSpace.isValid()) {
        // The transform is built only when the space differs from the one last converted.
        if (!(convertedSpace_ == look.colourSpace)) {
            toSrgb_ = look.colourSpace.transformationToColorSpace(QColorSpace::SRgb);
            convertedSpace_ = look.colourSpace;
        }
        shown.applyColorTransform(toSrgb_);
    }
    // With the ratio set, the copy covers size / ratio of the layout.
    shown.setDevicePixelRatio(look.devicePixelRatio);
    scaled_ = std::move(shown);
    scaledLook_ = look;
    return scaled_;
}
