#include "metafile_image.h"

#include <algorithm>

#include "little_endian.h"
#include "picture_errors.h"

namespace {

// The EMR_HEADER record that opens every enhanced metafile.
constexpr int64_t kEmfHeaderMinSize = 88;
constexpr uint32_t kEmrHeader = 1;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr int64_t kEmfFrameAt = 24;
constexpr int64_t kEmfSignatureAt = 40;
constexpr int64_t kEmfBytesAt = 48;
// rclFrame is in hundredths of a millimetre.
constexpr int64_t kFrameUnitsPerInch = 2540;

// The placeable header (22 bytes) in front of a Windows metafile, and the
// metafile's own 18-byte header after it.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int64_t kPlaceableSize = 22;
constexpr int64_t kWmfHeaderSize = 18;

// extent x 96 / unitsPerInch, rounded half away from zero. The callers'
// extents are differences of 32-bit values, so nothing here overflows and
// the result fits 32 bits.
int32_t ToScreenPixels(int64_t extent, int64_t unitsPerInch)
{
    const int64_t magnitude = extent < 0 ? -extent : extent;
    const int64_t pixels = (magnitude * TMetafileImage::kScreenDpi + unitsPerInch / 2) / unitsPerInch;
    return static_cast<int32_t>(extent < 0 ? -pixels : pixels);
}

bool IsEnhanced(const QByteArray& b)
{
    const int64_t size = b.size();
    if (size < kEmfHeaderMinSize || ReadU32(b, 0) != kEmrHeader)
        return false;
    const int64_t recordSize = ReadU32(b, 4);
    const int64_t totalSize = ReadU32(b, kEmfBytesAt);
    return ReadU32(b, kEmfSignatureAt) == kEmfSignature && recordSize >= kEmfHeaderMinSize
        && recordSize <= totalSize && totalSize <= size;
}

bool IsPlaceable(const QByteArray& b)
{
    if (b.size() < kPlaceableSize + kWmfHeaderSize || ReadU32(b, 0) != kPlaceableKey)
        return false;
    uint32_t checksum = 0;
    for (int64_t word = 0; word < 10; ++word)
        checksum ^= ReadU16(b, word * 2);
    if (checksum != ReadU16(b, 20) || ReadU16(b, 14) == 0)
        return false;
    // The metafile itself: held in memory or on disk, a 9-word header, and a
    // version Windows knows.
    const uint32_t type = ReadU16(b, kPlaceableSize);
    const uint32_t headerWords = ReadU16(b, kPlaceableSize + 2);
    const uint32_t version = ReadU16(b, kPlaceableSize + 4);
    return (type == 1 || type == 2) && headerWords == kWmfHeaderSize / 2
        && (version == 0x0100 || version == 0x0300);
}

} // namespace

TMetafileImage::TMetafileImage(int32_t width, int32_t height) : width_(width), height_(height) {}

std::unique_ptr<TMetafileImage> TMetafileImage::FromBytes(const QByteArray& bytes)
{
    if (IsEnhanced(bytes)) {
        const int64_t left = ReadI32(bytes, kEmfFrameAt);
        const int64_t top = ReadI32(bytes, kEmfFrameAt + 4);
        const int64_t right = ReadI32(bytes, kEmfFrameAt + 8);
        const int64_t bottom = ReadI32(bytes, kEmfFrameAt + 12);
        return std::unique_ptr<TMetafileImage>(new TMetafileImage(
            ToScreenPixels(right - left, kFrameUnitsPerInch), ToScreenPixels(bottom - top, kFrameUnitsPerInch)));
    }
    if (IsPlaceable(bytes)) {
        const int64_t left = ReadI16(bytes, 6);
        const int64_t top = ReadI16(bytes, 8);
        const int64_t right = ReadI16(bytes, 10);
        const int64_t bottom = ReadI16(bytes, 12);
        const int64_t unitsPerInch = ReadU16(bytes, 14);
        return std::unique_ptr<TMetafileImage>(
            new TMetafileImage(ToScreenPixels(right - left, unitsPerInch), ToScreenPixels(bottom - top, unitsPerInch)));
    }
    throw EInvalidGraphic("Metafile is not valid");
}

TDecodedPixels TMetafileImage::Decode(const QByteArray&, QSize, TDecodeStop&) const
{
    TDecodedPixels decoded;
    decoded.image = QImage(std::clamp(width_, 1, kMaxBitmapSide), std::clamp(height_, 1, kMaxBitmapSide),
                           QImage::Format_RGB32);
    decoded.image.fill(Qt::white);
    decoded.largest = true;
    return decoded;
}
