#include "icon_image.h"

#include "colour_table.h"
#include "little_endian.h"
#include "picture_errors.h"

namespace {

constexpr int kHeaderSize = 6;

} // namespace

std::unique_ptr<TIconImage> TIconImage::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() < kHeaderSize)
        throw EReadError("Stream read error");
    const uint32_t reserved = ReadU16(bytes, 0);
    const uint32_t type = ReadU16(bytes, 2);
    if (reserved != 0 || (type != 0 && type != 1))
        throw EInvalidGraphic("Icon image is not valid");
    return std::unique_ptr<TIconImage>(new TIconImage());
}

TDecodedPixels TIconImage::Decode(const QByteArray& bytes, QSize, TDecodeStop&) const
{
    TDecodedPixels decoded;
    decoded.largest = true;
    // Qt's icon reader is a plugin and may be missing; a blank icon beats a
    // failure while the preview paints.
    if (!decoded.image.loadFromData(bytes, "ICO") || decoded.image.isNull()) {
        decoded.image = QImage(kStandardSize, kStandardSize, QImage::Format_ARGB32_Premultiplied);
        decoded.image.fill(Qt::transparent);
    }
    FillOutColourTable(decoded.image);
    return decoded;
}
