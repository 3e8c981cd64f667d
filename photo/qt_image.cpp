#include "qt_image.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "bitmap_rows.h"
#include "colour_profile.h"
#include "colour_table.h"
#include "decode_failure.h"
#include "gif_canvas.h"
#include "photo_scaler.h"
#include "picture_errors.h"
#include "stored_look.h"

namespace {

constexpr int64_t kMiB = 1024 * 1024;

const char* FormatName(TQtImageFormat format)
{
    switch (format) {
    case TQtImageFormat::Png: return "png";
    case TQtImageFormat::Gif: return "gif";
    case TQtImageFormat::WebP: return "webp";
    case TQtImageFormat::Tiff: return "tiff";
    }
    return "";
}

std::string KindName(TQtImageFormat format)
{
    switch (format) {
    case TQtImageFormat::Png: return "PNG";
    case TQtImageFormat::Gif: return "GIF";
    case TQtImageFormat::WebP: return "WebP";
    case TQtImageFormat::Tiff: return "TIFF";
    }
    return "";
}

std::string NotValid(TQtImageFormat format) { return KindName(format) + " image is not valid"; }

std::string TooSlow(TQtImageFormat format) { return KindName(format) + " image takes too long to decode"; }

std::string TooLarge(TQtImageFormat format, int32_t width, int32_t height)
{
    return KindName(format) + " image is too large to show (" + std::to_string(width) + " x " +
           std::to_string(height) + " pixels)";
}

// The formats the preview's scaler reads as they are; the readers give
// others for 16-bit samples, one-bit pictures and premultiplied alpha.
bool PreviewReads(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8: return true;
    default: return false;
    }
}

// What a format the preview does not read becomes: its colour map stays,
// greys stay grey, anything else is 8-bit RGB.
QImage::Format PreviewFormat(QImage::Format format)
{
    if (PreviewReads(format))
        return format;
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return QImage::Format_Indexed8;
    case QImage::Format_Grayscale16: return QImage::Format_Grayscale8;
    default: return QImage::Format_RGB32;
    }
}

int64_t ImageBytes(int64_t width, int64_t height, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : int(QImage::toPixelFormat(format).bitsPerPixel());
    return BitmapRowBytes(width, bits) * height;
}

// A buffer over the file's bytes that fails every read once the decode is
// no longer wanted, which ends the reader's work early.
class StoppableBuffer : public QBuffer {
public:
    StoppableBuffer(const QByteArray& bytes, TDecodeStop* stop) : stop_(stop)
    {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }

    bool Stopped() const { return stopped_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (stopped_ || (stop_ != nullptr && stop_->Now())) {
            stopped_ = true;
            return -1;
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    TDecodeStop* stop_;  // none: the header's read
    bool stopped_ = false;
};

// A reader of exactly this format: the extension picks the reader, so a
// file of another kind is not read by another reader. No image it makes may
// be larger than `maxImageBytes`; Qt keeps that limit for the whole
// process, so it is set before every read.
void Prepare(QImageReader& reader, int64_t maxImageBytes)
{
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // the preview turns the photo, as it does a JPEG
    QImageReader::setAllocationLimit(int(std::min<int64_t>((maxImageBytes + kMiB - 1) / kMiB, kQtDecodeBudget / kMiB)));
}

} // namespace

int64_t QtDecodeBytes(int64_t width, int64_t height, QImage::Format readFormat, int64_t fileBytes)
{
    // Beyond any memory (eight bytes a pixel, twice, and the file), the sum is not made.
    if (width > 0 && height > (std::numeric_limits<int64_t>::max() / 32 - fileBytes / 32) / width)
        return std::numeric_limits<int64_t>::max();
    const QImage::Format shown = readFormat == QImage::Format_Invalid ? QImage::Format_ARGB32 : PreviewFormat(readFormat);
    const int64_t read = ImageBytes(width, height, readFormat);
    const int64_t converted = shown == readFormat ? 0 : ImageBytes(width, height, shown);
    const bool grey = shown == QImage::Format_Grayscale8 || shown == QImage::Format_Indexed8;
    const int64_t drawn = ImageBytes(width, height, shown) + PreviewImagesBytes(width, height, grey);
    return fileBytes + std::max(read + converted, drawn);
}

TQtImage::TQtImage(TQtImageFormat format, int32_t width, int32_t height, QImage::Format readFormat)
    : format_(format), width_(width), height_(height), readFormat_(readFormat)
{
}

std::unique_ptr<TQtImage> TQtImage::FromBytes(const QByteArray& bytes, TQtImageFormat format)
{
    const QByteArray name = FormatName(format);
    if (!QImageReader::supportedImageFormats().contains(name))
        throw EInvalidGraphic(KindName(format) + " images cannot be read: Qt's " + KindName(format) +
                              " reader is missing (the package qt6-image-formats-plugins has it)");
    // Without its signature, Qt's GIF reader would decode the first frame
    // just to see whether the data is a GIF; and the picture it makes may be
    // larger than the header's size.
    std::optional<QSize> gifCanvas;
    if (format == TQtImageFormat::Gif && !(gifCanvas = GifCanvas(bytes)))
        throw EInvalidGraphic(NotValid(format));
    QSize size;
    QImage::Format readFormat = QImage::Format_Invalid;
    {
        StoppableBuffer buffer(bytes, nullptr);
        QImageReader reader(&buffer, name);
        Prepare(reader, kQtDecodeBudget / 2);
        if (!reader.canRead())
            throw EInvalidGraphic(NotValid(format));
        size = gifCanvas ? *gifCanvas : reader.size();
        readFormat = reader.imageFormat();
    }
    if (!size.isValid() || size.isEmpty())
        throw EInvalidGraphic(NotValid(format));

    std::unique_ptr<TQtImage> image(new TQtImage(format, size.width(), size.height(), readFormat));
    TStoredLook look;
    switch (format) {
    case TQtImageFormat::Png: look = PngStoredLook(bytes); break;
    case TQtImageFormat::WebP: look = WebPStoredLook(bytes); break;
    case TQtImageFormat::Tiff: look = TiffStoredLook(bytes); break;
    case TQtImageFormat::Gif: break; // GIF has neither
    }
    image->orientation_ = look.orientation;
    image->colourSpace_ = ProfileColourSpace(look.iccProfile);

    const QPixelFormat pixel = QImage::toPixelFormat(readFormat);
    const bool costly = (readFormat != QImage::Format_Invalid &&
                         (pixel.alphaUsage() == QPixelFormat::UsesAlpha || pixel.bitsPerPixel() > 32)) ||
                        (format == TQtImageFormat::WebP && WebPHasAlphaOrFrames(bytes));
    const int64_t pixels = int64_t{size.width()} * size.height();
    if (pixels > (costly ? kMaxQtCostlyPixels : kMaxQtPixels) ||
        QtDecodeBytes(size.width(), size.height(), readFormat, bytes.size()) > kQtDecodeBudget)
        image->tooLarge_ = TooLarge(format, size.width(), size.height());
    return image;
}

TDecodedPixels TQtImage::Decode(const QByteArray& bytes, QSize, TDecodeStop& stop) const
{
    if (stop.Now())
        return stop.Requested() ? DecodeStopped() : DecodeFailure(TooSlow(format_));
    if (!tooLarge_.empty())
        return DecodeFailure(tooLarge_);
    try {
        StoppableBuffer buffer(bytes, &stop);
        QImageReader reader(&buffer, FormatName(format_));
        // No image the reader makes may take more than the size the header
        // gave holds: of 16-bit RGBA samples for PNG and TIFF, which may
        // have them, of 8-bit ones for GIF and WebP, whose readers make
        // 32-bit pictures (and a GIF's one of a size of their own rules).
        const int64_t bytesPerPixel = format_ == TQtImageFormat::Png || format_ == TQtImageFormat::Tiff ? 8 : 4;
        Prepare(reader, int64_t{width_} * height_ * bytesPerPixel + kMiB);
        QImage image = reader.read();
        if (buffer.Stopped())
            return stop.Requested() ? DecodeStopped() : DecodeFailure(TooSlow(format_));
        if (image.isNull())
            return DecodeFailure(NotValid(format_));
        // The colours are the ones the file's own chunks or tags named at load.
        image.setColorSpace(QColorSpace());
        const QImage::Format shown = PreviewFormat(image.format());
        if (shown != image.format()) {
            image = image.convertToFormat(shown);
            if (image.isNull())
                return DecodeFailure(TooLarge(format_, width_, height_));
        }
        FillOutColourTable(image);
        TDecodedPixels decoded;
        decoded.image = std::move(image);
        decoded.largest = true;
        return decoded;
    } catch (const std::bad_alloc&) {
        return DecodeFailure(TooLarge(format_, width_, height_));
    }
}
