#pragma once
// A JPEG photo: the compressed bytes are kept, the header is read at load for
// the size, and the pixels are decoded once, the first time they are drawn.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>

#include "graphic.h"

// The largest decoded bitmap we keep. A header may promise up to 65500 x 65500
// pixels; such a photo is decoded at a reduced scale instead of failing.
constexpr int64_t kMaxJpegBitmapBytes = int64_t{256} * 1024 * 1024;

// The bytes a QImage of that size and depth takes (scanlines padded to 4 bytes).
int64_t BitmapBytes(int64_t width, int64_t height, int bytesPerPixel);

// libjpeg's scaled size: the full size divided by `denominator`, rounded up.
int32_t ScaledJpegSide(int32_t side, int denominator);

// The least reduction 1/1, 1/2, 1/4 or 1/8 (returned as 1, 2, 4 or 8) at which
// the decoded bitmap stays within maxBytes; 8 when none does.
int JpegScaleDenominator(int32_t width, int32_t height, int bytesPerPixel,
                         int64_t maxBytes = kMaxJpegBitmapBytes);

// The format colour photos are decoded to. RGB888 decodes faster than RGB32
// and takes a quarter less memory; the preview's first scaling makes up the
// difference, so neither paints sooner.
constexpr QImage::Format kJpegColourFormat = QImage::Format_RGB888;

// Decodes the whole of `compressed` into `bitmap`: colour photos in
// colourFormat (Format_RGB888 or Format_RGB32), grayscale ones in
// Format_Indexed8 with at most 236 greys, at the scale JpegScaleDenominator
// picks. Returns 0, or libjpeg's message code when decoding failed; `bitmap`
// then holds what was decoded, the rest mid grey (null when the header failed).
int DecodeJpegBitmap(const QByteArray& compressed, QImage::Format colourFormat, QImage& bitmap);

class TJPEGImage : public TGraphic {
public:
    // Reads the header only. Empty data is an empty 0 x 0 picture; data that
    // libjpeg refuses throws EJPEG with libjpeg's message code.
    static std::unique_ptr<TJPEGImage> FromBytes(QByteArray compressed);

    // The header's size, also when the bitmap is decoded at a reduced scale.
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

    // Decoded once by DecodeJpegBitmap in kJpegColourFormat. A failure throws EJPEG once; the part decoded
    // so far (the rest mid grey) is kept and returned from then on.
    const QImage& Bitmap() override;

private:
    TJPEGImage(QByteArray compressed, int32_t width, int32_t height);
    void Decode();

    QByteArray compressed_;
    int32_t width_;
    int32_t height_;
    bool decoded_ = false;
    QImage bitmap_;
};
