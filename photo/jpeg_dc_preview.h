#pragma once
// A progressive JPEG shown at an eighth of its size from the DC coefficients
// of its scans alone. At that scale a block shows as one pixel, its mean,
// which the DC coefficient is; yet libjpeg keeps all 64 coefficients of
// every block of the picture while it reads the scans (72 MB for a photo of
// 24 megapixels, 290 MB for one of 100) and decodes every scan's data into
// them, which takes more than its full decode of a baseline file. Here the
// DC scans are read and the others passed over, in a few megabytes.
//
// libjpeg still judges the file: its markers, tables and scans, given to it
// without the scans' data (JpegSkeleton), fail as they would in its own
// decode, with its own codes; the data itself never makes it fail.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include "decode_stop.h"

// The file with every scan's data left out and its frame declaring at most
// 16 x 16 pixels: what libjpeg needs to judge its markers as it would the
// whole file's, in a few hundred bytes. Empty when its segments cannot be
// followed to a scan.
QByteArray JpegSkeleton(const QByteArray& compressed);

// What a decode from the DC coefficients gave.
struct TDcPreview {
    // False for a file this does not read (libjpeg then decodes it), and for
    // one that does not fit the decode's memory.
    bool handled = false;
    // 0, or the code of one of the limits of jpeg_image.h passed (kJpegTooSlow
    // included); the image is then what DecodeJpeg leaves.
    int code = 0;
    // Asked to stop; nothing is kept.
    bool stopped = false;
    QImage image;
};

// Decodes a progressive, Huffman-coded JPEG of 8-bit grey or colour (YCbCr,
// with `ycc`, or RGB as libjpeg takes the file) samples at libjpeg's scale
// of 1/8, averaged down as DecodeJpeg
// does so that the result covers `wanted` twice where it can, in
// colourFormat (or Format_Indexed8 with 236 greys for a grey file). Chroma of
// fewer samples is spread over its pixels by linear interpolation. The
// caller has had libjpeg judge JpegSkeleton(compressed).
TDcPreview DecodeJpegDcPreview(const QByteArray& compressed, QSize wanted, TDecodeStop* stop, bool ycc,
                               QImage::Format colourFormat);
