#include "icon_image.h"

#include <utility>

#include "little_endian.h"
#include "picture_errors.h"

namespace {

constexpr int kHeaderSize = 6;

} // namespace

TIconImage::TIconImage(QByteArray bytes) : bytes_(std::move(bytes)) {}

std::unique_ptr<TIconImage> TIconImage::FromBytes(QByteArray bytes)
{
    if (bytes.size() < kHeaderSize)
        throw EReadError("Stream read error");
    const uint32_t reserved = ReadU16(bytes, 0);
    const uint32_t type = ReadU16(bytes, 2);
    if (reserved != 0 || (type != 0 && type != 1))
        throw EInvalidGraphic("Icon image is not valid");
    return std::unique_ptr<TIconImage>(new TIconImage(std::move(bytes)));
}

const QImage& TIconImage::Bitmap()
{
    if (decoded_)
        return bitmap_;
    decoded_ = true;
    // Qt's icon reader is a plugin and may be missing; a blank icon beats a
    // failure while the preview paints.
    if (!bitmap_.loadFromData(bytes_, "ICO") || bitmap_.isNull()) {
        bitmap_ = QImage(kStandardSize, kStandardSize, QImage::Format_ARGB32_Premultiplied);
        bitmap_.fill(Qt::transparent);
    }
    // Once decoded the raw file is no longer needed.
    bytes_ = QByteArray();
    return bitmap_;
}
