#include <cstring>
#include <functional>

#include "stored_look.h"

namespace {

// "RIFF", the size of what follows, "WEBP", then the chunks.
constexpr size_t kFileHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

uint32_t LittleEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Calls `visit` with each top-level chunk's type and data, in order, as far
// as they lie inside the file; stops when it returns false.
void ForEachChunk(const QByteArray& webp, const std::function<bool(const char*, const uint8_t*, size_t)>& visit)
{
    const auto* const bytes = reinterpret_cast<const uint8_t*>(webp.constData());
    const size_t size = size_t(webp.size());
    if (size < kFileHeaderSize || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WEBP", 4) != 0)
        return;
    for (size_t at = kFileHeaderSize; size - at >= kChunkHeaderSize;) {
        const size_t length = LittleEndian32(bytes + at + 4);
        const size_t data = at + kChunkHeaderSize;
        if (length > size - data)
            break;
        if (!visit(reinterpret_cast<const char*>(bytes + at), bytes + data, length))
            break;
        // Chunks are padded to an even size; the padding may be missing at the end.
        at = data + length + (length & 1);
        if (at > size)
            break;
    }
}

bool Is(const char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

} // namespace

TStoredLook WebPStoredLook(const QByteArray& webp)
{
    TStoredLook look;
    bool exifSeen = false, iccSeen = false;
    ForEachChunk(webp, [&](const char* type, const uint8_t* data, size_t length) {
        if (Is(type, "EXIF") && !exifSeen) {
            exifSeen = true;
            const bool withHeader = length >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0;
            look.orientation = withHeader ? ExifOrientation(data, length) : TiffOrientation(data, length);
        } else if (Is(type, "ICCP") && !iccSeen) {
            iccSeen = true;
            look.iccProfile = QByteArray(reinterpret_cast<const char*>(data), qsizetype(length));
        }
        return true;
    });
    return look;
}

bool WebPHasAlphaOrFrames(const QByteArray& webp)
{
    constexpr uint8_t kAlphaFlag = 0x10, kAnimationFlag = 0x02;
    // A lossless picture's header: a signature byte, then 14 bits each of
    // width and height less one, then whether alpha is used.
    constexpr uint32_t kLosslessAlphaBit = uint32_t{1} << 28;
    bool layered = false;
    ForEachChunk(webp, [&](const char* type, const uint8_t* data, size_t length) {
        if (Is(type, "ALPH") || Is(type, "ANMF") ||
            (Is(type, "VP8X") && length >= 1 && (data[0] & (kAlphaFlag | kAnimationFlag)) != 0) ||
            (Is(type, "VP8L") && length >= 5 && (LittleEndian32(data + 1) & kLosslessAlphaBit) != 0))
            layered = true;
        return !layered;
    });
    return layered;
}
