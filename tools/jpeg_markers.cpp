/*
 * Builds the APP1 EXIF and APP2 ICC segments that other tools splice into a finished JPEG. Each
 * goes right after the two-byte start marker, ahead of the picture's own segments. Segment frames
 * any payload with its marker and a big-endian length.
 */
#include "jpeg_markers.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

QByteArray Segment(uint8_t marker, const QByteArray& payload)
{
    // The length field counts itself but not the marker, so a 100-byte payload gives 102; payloads
    // over 65533 bytes throw.
    const int length = int(payload.size()) + 2;
    if (length > 0xFFFF)
        throw std::runtime_error("segment too long");
    QByteArray segment;
    segment += char(0xFF);
    segment += char(marker);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return segment + payload;
}

} // namespace

QByteArray ExifPayload(int orientation, bool bigEndian)
{
    QByteArray tiff;
    // u16 writes in the file's byte order; u32 writes its two 16-bit halves in that same order.
    const auto u16 = [&](int value) {
        const char high = char(value >> 8 & 0xFF), low = char(value & 0xFF);
        tiff += bigEndian ? high : low;
        tiff += bigEndian ? low : high;
    };
    const auto u32 = [&](uint32_t value) {
        u16(int(bigEndian ? value >> 16 : value & 0xFFFF));
        u16(int(bigEndian ? value & 0xFFFF : value >> 16));
    };
    tiff += bigEndian ? "MM" : "II";
    u16(42);
    u32(8); // the first directory follows the header
    u16(2);
    // Make: ASCII, 4 bytes, held in the entry itself.
    u16(0x010F);
    u16(2);
    u32(4);
    tiff += QByteArray("Kv\0\0", 4);
    // Orientation: one SHORT, in the first half of the value field.
    u16(0x0112);
    u16(3);
    u32(1);
    u16(orientation);
    u16(0);
    u32(0); // no further directory
    return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray WithExif(QByteArray jpeg, const QByteArray& payload)
{
    return jpeg.insert(2, Segment(0xE1, payload));
}

QByteArray WithIccProfile(QByteArray jpeg, const QByteArray& profile, int chunkSize)
{
    // Rounds up and keeps at least one segment: 150000 bytes at the default 65519 give 3 segments
    // numbered 1 to 3, and an empty profile still gives one.
    const int chunks = std::max(1, int((profile.size() + chunkSize - 1) / chunkSize));
    QByteArray segments;
    for (int i = 0; i < chunks; ++i) {
        QByteArray payload("ICC_PROFILE\0", 12);
        payload += char(i + 1);
        payload += char(chunks);
        segments += Segment(0xE2, payload + profile.mid(qsizetype(i) * chunkSize, chunkSize));
    }
    // All segments are inserted in one step, so they stay in numbered order.
    return jpeg.insert(2, segments);
}
