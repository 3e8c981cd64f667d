#pragma once
// PNG, GIF (its first frame), WebP and TIFF photos, read by Qt's image
// readers; WebP and TIFF come with Qt's image format plugins. At load the
// header gives the size, and the chunks or tags beside the pixels the
// orientation and the colour profile; the pixels are decoded when they are
// shown.
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "graphic.h"

enum class TQtImageFormat { Png, Gif, WebP, Tiff };

// One decode, with the preview's images of it, may use this much memory in
// all: the file's bytes, the bitmap as Qt's reader writes it and its
// conversion to a format the preview reads (16-bit samples to 8), and the
// preview's halved levels and drawn copy (PreviewImagesBytes), as for a JPEG.
constexpr int64_t kQtDecodeBudget = int64_t{512} * 1024 * 1024;

// And at most this many pixels, which bounds its time: Qt's readers decode
// every pixel, whatever size they give. Measured here with noise, the dearest content there is,
// an 8-bit PNG or TIFF without alpha or a lossless WebP costs 6 to 19 ns a
// pixel (0.6 s at the limit), a lossy WebP some 30 to 40 (1.3 s; a photo
// far less); one with alpha, or a PNG or TIFF of 16-bit samples, 35 to 60
// ns, so those may have half as many pixels (1 s). Photos of 32 and 16
// megapixels still show.
constexpr int64_t kMaxQtPixels = int64_t{1} << 25;
constexpr int64_t kMaxQtCostlyPixels = int64_t{1} << 24;

// The memory a decode takes (see kQtDecodeBudget) of a picture of this size
// (each side below 2^31, as a QSize holds it) that Qt's reader writes in
// `readFormat` (Format_Invalid when the header does not say: then 32 bits a
// pixel).
int64_t QtDecodeBytes(int64_t width, int64_t height, QImage::Format readFormat, int64_t fileBytes);

class TQtImage : public TGraphic {
public:
    // Reads the header. Throws EInvalidGraphic ("PNG image is not valid",
    // and so on) when Qt's reader of that format does not take it, or when
    // Qt lacks the reader. A photo too large to decode within the limits
    // above still loads, with its size: its decode fails. A GIF's size is
    // that of the picture Qt's reader makes of it (gif_canvas.h).
    static std::unique_ptr<TQtImage> FromBytes(const QByteArray& bytes, TQtImageFormat format);

    // The header's size, turned upright by the orientation.
    int32_t Width() const override { return SwapsSides(orientation_) ? height_ : width_; }
    int32_t Height() const override { return SwapsSides(orientation_) ? width_ : height_; }
    TPhotoOrientation Orientation() const override { return orientation_; }
    QColorSpace ColourSpace() const override { return colourSpace_; }

    // Always at full size, which covers any size wanted. The stop is asked
    // before the decode and whenever the reader takes more of the file (a
    // WebP's reader takes all of it at once). The pixels come in a format
    // the preview reads as it is: 16-bit samples become 8-bit. A file that Qt
    // cannot decode fails with "PNG image is not valid", one beyond the
    // limits with "PNG image is too large to show (W x H pixels)".
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;

private:
    TQtImage(TQtImageFormat format, int32_t width, int32_t height, QImage::Format readFormat);

    TQtImageFormat format_;
    int32_t width_;  // as stored
    int32_t height_;
    QImage::Format readFormat_;
    TPhotoOrientation orientation_ = TPhotoOrientation::AsStored;
    QColorSpace colourSpace_;
    std::string tooLarge_;  // why it is not decoded; empty when it is
};
