#include "deferred_graphic.h"


#include "picture_errors.h"

namespace {

// What is not decoded shows as mid grey, as for a JPEG.
QImage NeutralPixel()
{
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(qRgb(128, 128, 128));
    return pixel;
}

} // namespace

const QImage& TDeferredGraphic::Bitmap()
{
    if (decoded_)
        return bitmap_;
    decoded_ = true;
    TDecodedPixels decoded = Decode(QSize(), {});
    bitmap_ = decoded.pixels.isNull() ? NeutralPixel() : std::move(decoded.pixels);
    if (!decoded.failure.empty())
        throw EInvalidGraphic(decoded.failure);
    return bitmap_;
}
