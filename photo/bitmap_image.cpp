#include "bitmap_image.h"

#include <utility>

#include "bitmap_rows.h"
#include "colour_table.h"
#include "little_endian.h"
#include "picture_errors.h"

namespace {

constexpr int64_t kFileHeaderSize = 14;
// Larger bitmaps are refused before any pixel buffer is made for them.
constexpr int64_t kMaxSide = 65500;
// Compressed rows say nothing about the bitmap's area, so that is capped too.
constexpr int64_t kMaxCompressedPixels = int64_t{1} << 26;

// The compression field's values.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

[[noreturn]] void Invalid()
{
    throw EInvalidGraphic("Bitmap image is not valid");
}

bool KnownInfoHeaderSize(uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Qt's reader knows the 40-, 108- and 124-byte headers but not the version 3
// ones of 52 and 56 bytes between them. Those are the start of the 108-byte
// header, so they are padded out to it, and everything after moves along.
QByteArray WithVersion4Header(const QByteArray& bytes, uint32_t infoSize, int64_t pixelOffset)
{
    constexpr uint32_t kVersion4Size = 108;
    const int64_t padding = kVersion4Size - infoSize;
    QByteArray padded = bytes;
    padded.insert(static_cast<qsizetype>(kFileHeaderSize + infoSize), static_cast<qsizetype>(padding), '\0');
    const uint32_t fields[][2] = {
        {2, static_cast<uint32_t>(padded.size())},
        {10, static_cast<uint32_t>(pixelOffset + padding)},
        {kFileHeaderSize, kVersion4Size},
    };
    for (const auto& field : fields)
        for (int i = 0; i < 4; ++i)
            padded[static_cast<qsizetype>(field[0] + i)] = static_cast<char>(field[1] >> (8 * i) & 0xFF);
    return padded;
}

bool KnownBitCount(uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool KnownCompression(uint32_t compression, uint32_t bits)
{
    switch (compression) {
    case kRgb: return true;
    case kRle8: return bits == 8;
    case kRle4: return bits == 4;
    case kBitFields:
    case kAlphaBitFields: return bits == 16 || bits == 32;
    default: return false;
    }
}

// Qt's reader, which knows the 40-, 108- and 124-byte headers; null when it
// fails.
QImage DecodedBitmap(const QByteArray& bytes)
{
    if (bytes.size() < kFileHeaderSize + 4)
        return {};
    const uint32_t infoSize = ReadU32(bytes, kFileHeaderSize);
    const bool version3 = infoSize == 52 || infoSize == 56;
    QImage bitmap;
    if (!bitmap.loadFromData(version3 ? WithVersion4Header(bytes, infoSize, ReadU32(bytes, 10)) : bytes, "BMP"))
        return {};
    return bitmap;
}

} // namespace

TBitmapImage::TBitmapImage(int32_t width, int32_t height) : width_(width), height_(height) {}

std::unique_ptr<TBitmapImage> TBitmapImage::FromBytes(const QByteArray& bytes)
{
    const int64_t size = bytes.size();
    if (size == 0)
        return std::unique_ptr<TBitmapImage>(new TBitmapImage(0, 0));
    if (size < kFileHeaderSize)
        throw EReadError("Stream read error");
    if (bytes[0] != 'B' || bytes[1] != 'M')
        Invalid();
    const int64_t pixelOffset = ReadU32(bytes, 10);

    // The info header's own size field comes first; the rest must be there.
    if (size < kFileHeaderSize + 4)
        throw EReadError("Stream read error");
    const uint32_t infoSize = ReadU32(bytes, kFileHeaderSize);
    if (!KnownInfoHeaderSize(infoSize))
        Invalid();
    if (size < kFileHeaderSize + infoSize)
        throw EReadError("Stream read error");

    const int64_t info = kFileHeaderSize;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bits = 0;
    uint32_t compression = kRgb;
    if (infoSize == 12) {
        width = ReadU16(bytes, info + 4);
        height = ReadU16(bytes, info + 6);
        planes = ReadU16(bytes, info + 8);
        bits = ReadU16(bytes, info + 10);
    } else {
        width = ReadI32(bytes, info + 4);
        height = ReadI32(bytes, info + 8);
        planes = ReadU16(bytes, info + 12);
        bits = ReadU16(bytes, info + 14);
        compression = ReadU32(bytes, info + 16);
    }
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -height : height;
    if (planes != 1 || !KnownBitCount(bits) || !KnownCompression(compression, bits))
        Invalid();
    if (width <= 0 || width > kMaxSide || rows == 0 || rows > kMaxSide)
        Invalid();
    // Compressed bitmaps are always stored bottom-up.
    if (topDown && (compression == kRle8 || compression == kRle4))
        Invalid();
    if (pixelOffset < info + infoSize || pixelOffset > size)
        Invalid();
    if (compression == kRle8 || compression == kRle4) {
        if (width * rows > kMaxCompressedPixels)
            Invalid();
    } else {
        const int64_t rowBytes = BitmapRowBytes(width, bits);
        if (rowBytes * rows > size - pixelOffset)
            Invalid();
    }

    const QImage bitmap = DecodedBitmap(bytes);
    if (bitmap.isNull() || bitmap.width() != width || bitmap.height() != rows)
        Invalid();
    return std::unique_ptr<TBitmapImage>(new TBitmapImage(static_cast<int32_t>(width), static_cast<int32_t>(rows)));
}

TDecodedPixels TBitmapImage::Decode(const QByteArray& bytes, QSize, TDecodeStop&) const
{
    TDecodedPixels decoded;
    decoded.image = DecodedBitmap(bytes);
    FillOutColourTable(decoded.image);
    decoded.largest = true;
    return decoded;
}
