/*
 * Finds where the next JPEG marker starts, stepping over fill bytes, stuffed zeros and, if asked,
 * restart markers.
 */
#include "jpeg_segments.h"

#include <cstring>

size_t NextJpegMarker(const uint8_t* data, size_t size, size_t from, bool passRestarts)
{
    size_t at = from;
    while (at + 1 < size) {
        // Stops one byte short of the end, since a marker needs the byte after its 0xFF; a lone
        // 0xFF at the end gives size.
        const void* found = std::memchr(data + at, 0xFF, size - at - 1);
        if (found == nullptr)
            return size;
        at = size_t(static_cast<const uint8_t*>(found) - data);
        const uint8_t next = data[at + 1];
        if (next == 0xFF)
            at += 1;
        else if (next == 0 || (passRestarts && next >= 0xD0 && next <= 0xD7))
            at += 2;
        else
            return at;
    }
    return size;
}
