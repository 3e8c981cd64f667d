#pragma once
// A JPEG's header as the program reads it when the file is loaded: the
// frame's size and colour, and of the application segments in front of the
// picture only what the program uses, the first EXIF segment (for the
// orientation) and the chunks of an ICC colour profile. A file may hold
// thousands of other segments; they are passed over, never kept.
#include <QByteArray>
#include <cstdint>

// A profile larger than this is not kept, as if there were none. Real ones
// take a few kilobytes, those of printers' lookup tables up to a megabyte or
// two.
constexpr qsizetype kMaxIccProfileBytes = qsizetype{4} * 1024 * 1024;

struct TJpegHeader {
    int code = 0;  // 0, or libjpeg's message code for a header it refused
    int32_t width = 0;  // as stored
    int32_t height = 0;
    bool colour = false;  // held as YCbCr or RGB, which the profile then describes
    // The payload of the first APP1 segment that holds EXIF, from its
    // "Exif\0\0" on; empty when none does.
    QByteArray exif;
    // The profile put together from its chunks, in their order; empty when
    // there is none, its chunks do not fit together, or it is too large.
    QByteArray iccProfile;
};

// Reads the markers up to the first scan.
TJpegHeader ReadJpegHeader(const QByteArray& compressed);
