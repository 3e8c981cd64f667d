#pragma once
// Finding one's way through a JPEG's segments in its bytes: markers, and the
// entropy-coded data of a scan, which runs up to the next marker other than a
// restart marker, a 0xFF in it being followed by a 0.
#include <cstddef>
#include <cstdint>

// Where the next marker starts at or after `from`: its 0xFF after any fill
// bytes 0xFF, followed by a byte that is not 0 and, with `passRestarts`, no
// restart marker. `size` when there is none.
size_t NextJpegMarker(const uint8_t* data, size_t size, size_t from, bool passRestarts);
