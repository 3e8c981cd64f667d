#pragma once
// What the item boxes of a HEIF or AVIF file say about the work of decoding
// its primary image, read before libheif decodes anything. libheif bounds
// each image's sides, but not how many coded images a grid or overlay
// decodes (a grid may name one tile tens of thousands of times, and grids may
// nest), nor that a grid's canvas is the size its item declares; and it
// follows derived images into whatever cycle a file makes. What the coded
// images hold, their pixels and bytes, is what their decode costs.
#include <QByteArray>
#include <cstdint>
#include <optional>

struct THeifDecodeWork {
    // The boxes could be followed to every image the decode takes: false for
    // a file without them, with boxes that do not fill their container
    // exactly (which libheif may read otherwise), with a cycle or a chain of derived images deeper
    // than kMaxHeifDerivationDepth, with a canvas that cannot be read, or
    // with an image derived from an item that is no image libheif decodes
    // (coded in HEVC or AV1, or derived itself).
    bool readable = false;
    // The coded images decoded for the primary image and the auxiliary
    // images (alpha, depth) that refer to it; counting stops once it passes
    // kMaxHeifCountedImages.
    int64_t codedImages = 0;
    // The pixels of the largest grid or overlay canvas among them.
    int64_t largestCanvasPixels = 0;
    // What the coded images hold, each counted as often as it is decoded:
    // their pixels, as their size properties (ispe) declare them, and the
    // bytes of their coded data. Both stop growing at the largest int64_t.
    int64_t codedPixels = 0;
    int64_t codedBytes = 0;
};

// Real files derive a grid from tiles, at most an overlay of grids.
constexpr int kMaxHeifDerivationDepth = 8;
constexpr int64_t kMaxHeifCountedImages = int64_t{1} << 20;

// The work of decoding `item` (a thumbnail's, say), or else the primary
// image's.
THeifDecodeWork HeifDecodeWork(const QByteArray& file, std::optional<uint32_t> item = std::nullopt);

// True when items `a` and `b` are turned and mirrored alike: the same
// properties irot and imir, in the same order. Their crops (clap) may
// differ: an encoder crops a thumbnail from whole coding blocks. False for
// a file whose boxes cannot be read.
bool HeifItemsTurnAlike(const QByteArray& file, uint32_t a, uint32_t b);
