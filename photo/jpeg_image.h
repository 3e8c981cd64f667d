#pragma once
// A JPEG photo: the compressed bytes are kept, the header is read at load for
// the size, and the pixels are decoded once, the first time they are drawn.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "graphic.h"

// The largest decoded bitmap we keep. A header may promise up to 65500 x 65500
// pixels; such a photo is decoded at a reduced scale instead of failing.
constexpr int64_t kMaxJpegBitmapBytes = int64_t{256} * 1024 * 1024;

// Limits on what one decode may cost. A header of a few bytes can promise
// any amount of work; these make such a file fail like a damaged one, and lie
// well above what real photos need.
//
// Progressive and multi-scan files keep the coefficients of the whole picture
// while the scans are read: 64 of 2 bytes per 8 x 8 block of each component.
// The largest need of a real photo is a 100-megapixel colour one stored
// without chroma subsampling (4:4:4): 11648 x 8736 pixels give 1456 x 1092
// blocks, times 3 components, times 128 bytes = 610 MB (582 MiB). Beyond the
// limit libjpeg fails with JERR_NO_BACKING_STORE before it allocates the
// buffer. Baseline files, which is what cameras write, need no such buffer.
constexpr long kMaxJpegCoefficientMemory = 640L * 1024 * 1024;

// Every scan walks all blocks of the components it covers, also when it holds
// no data, so a small file of empty scans can keep libjpeg busy for minutes.
// Real encoders write a handful of scans (libjpeg's standard script: 10 for
// colour, 6 for grey), a few dozen at most; hundreds are only seen in hostile
// files.
constexpr int kMaxJpegScans = 100;

// And the scans of a multi-scan file together may visit at most this many
// blocks, which bounds their time whatever the picture's size. libjpeg's
// standard script visits the luminance blocks six times and each chroma block
// four: 22 million visits for the 4:4:4 photo above, 12 million were it 4:2:0,
// 3 million for a 24-megapixel one. A visit by a scan without data costs about
// 7 ns here, so such scans cost at most some 0.35 s.
constexpr int64_t kMaxJpegScanBlocks = 50'000'000;

// A single-scan file is decoded in one pass, block by block, at the scale the
// bitmap limit sets: at most this many blocks. The largest picture a JPEG can
// declare, 65500 x 65500 at the usual 4:2:0, has 100.6 million and still
// decodes (at 1/8); a few hundred bytes declaring it without subsampling, or
// with four components, would take 1.7 to 2.3 s.
constexpr int64_t kMaxJpegBlocks = 128'000'000;

// libjpeg's arithmetic decoder has no shortcut for missing data: a block costs
// it 30 to 60 ns even then, against some 8 for Huffman tables, so each of its
// visits counts 16 against the two limits above. Arithmetic-coded photos are
// rare (browsers do not show them); a 24-megapixel progressive one still fits.
constexpr int kJpegArithmeticVisitCost = 16;

// The bytes a QImage of that size and depth takes, its rows padded.
int64_t BitmapBytes(int64_t width, int64_t height, int bytesPerPixel);

// libjpeg's scaled size: the full size divided by `denominator`, rounded up.
int32_t ScaledJpegSide(int32_t side, int denominator);

// The least reduction 1/1, 1/2, 1/4 or 1/8 (returned as 1, 2, 4 or 8) at which
// the decoded bitmap stays within maxBytes; 8 when none does.
int JpegScaleDenominator(int32_t width, int32_t height, int bytesPerPixel,
                         int64_t maxBytes = kMaxJpegBitmapBytes);

// The format colour photos are decoded to. RGB888 decodes faster than RGB32
// and takes a quarter less memory; the preview's first scaling makes up the
// difference, so neither paints sooner.
constexpr QImage::Format kJpegColourFormat = QImage::Format_RGB888;

// The codes of a decode stopped by one of our limits on its work; libjpeg's
// own message codes are positive. A file of more scans than any encoder
// writes; one whose scans together would walk more blocks than any real
// photo's do; a single-scan file of more blocks than any real photo has.
constexpr int kJpegTooManyScans = -1;
constexpr int kJpegTooMuchScanWork = -2;
constexpr int kJpegTooManyBlocks = -3;

// The message that names the limit behind one of the codes above.
std::string JpegLimitMessage(int code);

// Decodes the whole of `compressed` into `bitmap`: colour photos in
// colourFormat (Format_RGB888 or Format_RGB32), grayscale ones in
// Format_Indexed8 with at most 236 greys, at the scale JpegScaleDenominator
// picks. Returns 0, or libjpeg's message code or one of ours above when
// decoding failed; `bitmap` then holds what was decoded, the rest mid grey
// (null when the header failed).
int DecodeJpegBitmap(const QByteArray& compressed, QImage::Format colourFormat, QImage& bitmap);

class TJPEGImage : public TGraphic {
public:
    // Reads the header only. Empty data is an empty 0 x 0 picture; data that
    // libjpeg refuses throws EJPEG with libjpeg's message code.
    static std::unique_ptr<TJPEGImage> FromBytes(QByteArray compressed);

    // The header's size, also when the bitmap is decoded at a reduced scale.
    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

    // Decoded once by DecodeJpegBitmap in kJpegColourFormat. A failure throws EJPEG once (for a limit of
    // ours, with its code and message); the part decoded so far (the rest mid grey) is kept and returned
    // from then on.
    const QImage& Bitmap() override;

private:
    TJPEGImage(QByteArray compressed, int32_t width, int32_t height);

    QByteArray compressed_;
    int32_t width_;
    int32_t height_;
    bool decoded_ = false;
    QImage bitmap_;
};
