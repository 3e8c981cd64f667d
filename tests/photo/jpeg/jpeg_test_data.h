#pragma once
// Photos, JPEG files and damaged variants of them for the JPEG tests.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

#include "jpeg_markers.h"
#include "photo_like_image.h"

// A JPEG of PhotoLikeImage at quality 90.
QByteArray TestJpeg(int width, int height, bool progressive, bool grayscale = false);

// A JPEG with four components, stored as `jpegSpace` (JCS_CMYK or JCS_YCCK),
// of inks that show as `rgb`. With `adobe` the inks are stored inverted, as
// Adobe's writers do, and the Adobe marker says so.
QByteArray CmykJpeg(const QImage& rgb, J_COLOR_SPACE jpegSpace, bool adobe);

// One marker segment, or for a scan its header plus entropy-coded data.
struct TJpegSegment {
    int offset; // of the 0xFF before the marker
    uint8_t marker;
    int size; // bytes up to the next marker
};
std::vector<TJpegSegment> JpegSegments(const QByteArray& jpeg);
int FindSegment(const QByteArray& jpeg, uint8_t marker, int nth = 0); // its offset, -1 if absent

// Variants of a valid JPEG.
QByteArray WithFrameSize(QByteArray jpeg, int width, int height);
QByteArray WithFrameByte(QByteArray jpeg, int indexInSegment, uint8_t value);
QByteArray CutAfterScanHeader(const QByteArray& jpeg); // header only, no pixel data
QByteArray InsertedAfterFirstScan(QByteArray jpeg, const QByteArray& segment);

// Segments to insert.
QByteArray SecondFrameSegment(const QByteArray& jpeg); // a copy of the file's own SOF
QByteArray BogusHuffmanSegment(); // a DHT whose counts promise more than 256 codes

// Files of a few hundred bytes that promise far more work than they hold:
// the smallest JPEG libjpeg writes for an 8 x 8 mid-grey picture (Huffman
// tables fitted to the data, no JFIF marker), its frame then made to declare
// width x height. By default one grey component in one scan; the flags add
// to that.
constexpr int kTinyColour = 1;        // three components, without chroma subsampling (4:4:4)
constexpr int kTinyProgressive = 2;   // libjpeg's standard progressive scans
constexpr int kTinyArithmetic = 4;    // arithmetic coding instead of Huffman tables
constexpr int kTinyFirstScanOnly = 8; // a progressive file cut after its first scan
constexpr int kTinyCmyk = 16;         // four components (CMYK, with Adobe's marker), without subsampling
constexpr int kTinyRestartEachBlock = 32; // a restart marker after every block (restart interval 1)
constexpr int kTinySubsampled = 64;   // three components, chroma subsampled 2 x 2 (4:2:0); with
                                      // kTinyCmyk the first ink 2 x 2, seven blocks an MCU
constexpr int kTinyStandardTables = 128; // libjpeg's standard Huffman tables, which cameras write, in
                                         // which zero bits decode as 63 coefficients to a block
QByteArray TinyJpeg(int width, int height, int flags = 0);

// Files whose decode costs far more than their size or their picture
// suggests, as a hostile sender would make them.
//
// The tiny file of `flags` with a restart interval of one MCU and a real
// restart marker after every MCU of width x height, and no data: each marker
// makes libjpeg decode the next MCU densely from nothing (some 33 MB for a
// 4:2:0 picture of 65500 x 65500).
QByteArray RestartFloodJpeg(int width, int height, int flags = 0);

// `jpeg` with a restart interval of `mcus` in place of its own.
QByteArray WithRestartInterval(QByteArray jpeg, int mcus);

// The same file with Huffman tables whose every code is 16 bits long, the
// slowest codes there are: missing data then decodes as the longest
// codes, 63 coefficients to a block.
QByteArray WithSixteenBitCodes(const QByteArray& jpeg);

// The tiny grey baseline file of width x height with the standard tables,
// its scan `dataBytes` zero bytes: data enough to decode every block densely.
QByteArray ZeroScanJpeg(int width, int height, qsizetype dataBytes);

// `jpeg` with `count` APP1 segments of `payloadBytes` each after its start
// marker: the first EXIF segment says `orientation`, the others, EXIF too,
// say 1 and are padded with zeros to their size.
QByteArray WithExifFlood(const QByteArray& jpeg, int count, int payloadBytes, int orientation);

// A file of `components` components (2, or 3 to 10 of no known colour
// space), each 8 x 8 mid grey, its frame declaring width x height. libjpeg
// reads its header but will not turn it into colour.
QByteArray UnknownComponentsJpeg(int width, int height, int components);

// A progressive grey picture with `scans` scans in all: the standard ones,
// then DC refinement scans without data, each of which makes libjpeg walk
// every block of the picture again.
QByteArray ManyScanJpeg(int width, int height, int scans);

// Mean absolute difference of the RGB channels; the images must be the same size.
double MeanAbsDiff(const QImage& a, const QImage& b);

// A damaged file kept in fixtures/ and what loading and drawing it must give
// (0: no failure). Draw is checked only for a picture that loads.
struct TJpegFixture {
    const char* name;
    QByteArray (*make)();
    int loadCode;
    int drawCode;
    int width;
    int height;
};
const std::vector<TJpegFixture>& JpegFixtures();
