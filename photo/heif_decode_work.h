#pragma once
// What the item boxes of a HEIF or AVIF file say about the work of decoding
// its primary image, read before libheif decodes anything. libheif bounds
// each image's sides, but not how many coded images a grid or overlay
// decodes (a grid may name one tile tens of thousands of times, and grids may
// nest), nor that a grid's canvas is the size its item declares; and it
// follows derived images into whatever cycle a file makes.
#include <QByteArray>
#include <cstdint>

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
};

// Real files derive a grid from tiles, at most an overlay of grids.
constexpr int kMaxHeifDerivationDepth = 8;
constexpr int64_t kMaxHeifCountedImages = int64_t{1} << 20;

THeifDecodeWork HeifDecodeWork(const QByteArray& file);
