#include <zlib.h>

#include <cstring>

#include "stored_look.h"

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t kSignatureSize = 8;
// Length, type, then the data and a CRC.
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kCrcSize = 4;

uint32_t BigEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// The zlib stream of an iCCP chunk inflated, or nothing when it is broken
// or inflates beyond kMaxIccProfileBytes.
QByteArray Inflated(const uint8_t* data, size_t size)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    QByteArray out;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    int status = Z_OK;
    while (status == Z_OK) {
        const qsizetype done = out.size();
        if (done >= kMaxIccProfileBytes) {
            status = Z_MEM_ERROR;
            break;
        }
        const qsizetype step = qsizetype(std::min<int64_t>(64 * 1024, kMaxIccProfileBytes - done));
        out.resize(done + step);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        stream.avail_out = uInt(step);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(done + step - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in > 0 && stream.avail_out == 0)
            status = Z_OK; // the output was full: go on
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// iCCP: a name of 1 to 79 bytes, a zero, the compression method (0), the profile.
QByteArray IccProfile(const uint8_t* data, size_t size)
{
    const void* end = std::memchr(data, 0, std::min<size_t>(size, 80));
    if (end == nullptr)
        return {};
    const size_t nameSize = size_t(static_cast<const uint8_t*>(end) - data);
    if (nameSize == 0 || nameSize + 2 > size || data[nameSize + 1] != 0)
        return {};
    return Inflated(data + nameSize + 2, size - nameSize - 2);
}

} // namespace

TStoredLook PngStoredLook(const QByteArray& png)
{
    TStoredLook look;
    const auto* const bytes = reinterpret_cast<const uint8_t*>(png.constData());
    const size_t size = size_t(png.size());
    if (size < kSignatureSize || std::memcmp(bytes, kSignature, kSignatureSize) != 0)
        return look;
    bool srgb = false;
    bool exifSeen = false, iccSeen = false;
    // eXIf may follow the pixels, so every chunk up to IEND is looked at.
    for (size_t at = kSignatureSize; at <= size && size - at >= kChunkHeaderSize + kCrcSize;) {
        const size_t length = BigEndian32(bytes + at);
        const size_t data = at + kChunkHeaderSize;
        if (length > size - data - kCrcSize)
            break;
        const char* const type = reinterpret_cast<const char*>(bytes + at + 4);
        if (std::memcmp(type, "eXIf", 4) == 0 && !exifSeen) {
            exifSeen = true;
            // The TIFF structure alone, as the chunk should hold it, or with
            // the header a JPEG's segment has, as some writers leave it.
            const bool withHeader = length >= 6 && std::memcmp(bytes + data, "Exif\0\0", 6) == 0;
            look.orientation = withHeader ? ExifOrientation(bytes + data, length)
                                          : TiffOrientation(bytes + data, length);
        } else if (std::memcmp(type, "iCCP", 4) == 0 && !iccSeen) {
            iccSeen = true;
            look.iccProfile = IccProfile(bytes + data, length);
        } else if (std::memcmp(type, "sRGB", 4) == 0) {
            srgb = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at = data + length + kCrcSize;
    }
    if (srgb)
        look.iccProfile.clear();
    return look;
}
