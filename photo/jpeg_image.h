#pragma once
// JPEG photos: the header is read at load for the figures, and the pixels
// are decoded when they are shown, at the scale the preview needs, from the
// compressed bytes the picture keeps (picture.h).
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "graphic.h"
#include "picture.h"

// One decode, with the images the preview makes from it, may use this much
// memory in all: the file's bytes, libjpeg's working memory (the coefficients
// of a multi-scan file above all), the decoded bitmap, and the preview's
// halved levels and drawn copy (PreviewImagesBytes in photo_scaler.h). The
// bitmap's scale is chosen first, so that all of these fit; libjpeg gets the
// rest. A header of
// a few hundred bytes can promise a picture of gigabytes: within this budget
// no file can take more, and real photos of 100 megapixels still decode.
constexpr int64_t kJpegDecodeBudget = int64_t{512} * 1024 * 1024;

// The largest decoded bitmap we keep, in bytes and in pixels. A header may
// promise up to 65500 x 65500 pixels; such a photo is decoded at a reduced
// scale instead of failing. Real photos of up to 89 megapixels in colour, or
// 134 in grey, decode at full size; larger ones at half size or less, which
// still has more pixels than any screen shows in the preview.
constexpr int64_t kMaxJpegBitmapBytes = int64_t{256} * 1024 * 1024;
constexpr int64_t kMaxJpegBitmapPixels = int64_t{1} << 27;

// What libjpeg needs besides the coefficients of a multi-scan file: its
// tables and the buffers of a few rows, a few megabytes at most.
constexpr int64_t kJpegWorkingMemory = int64_t{16} * 1024 * 1024;

// Limits on what one decode may cost. A header of a few bytes can promise
// any amount of work; these make such a file fail like a damaged one, and lie
// well above what real photos need.
//
// Progressive and multi-scan files keep the coefficients of the whole picture
// while the scans are read: 64 of 2 bytes per 8 x 8 block of each component,
// whatever the scale of the bitmap. A 100-megapixel colour photo with the
// usual chroma subsampling (4:2:0, 11648 x 8736 pixels) needs 291 MiB of
// them and decodes at half size within the budget; stored without
// subsampling (4:4:4), as some editors save at their highest qualities, it
// would need 582 MiB, more than the whole budget: such files decode up to
// some 72 megapixels. Beyond its share libjpeg fails with
// JERR_NO_BACKING_STORE as the decode starts, before it allocates the buffer
// and before the bitmap is made. Baseline files, which is what cameras
// write, need no such buffer.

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
// bitmap limit sets: at most this many blocks, with its data and restarts
// counted in with them (below). The largest picture a JPEG can declare,
// 65500 x 65500 at the usual 4:2:0, has 100.6 million and still decodes (at
// 1/8) in about a second; a few hundred bytes declaring it without
// subsampling, or with four components, would take 1.5 to 2.3 s.
constexpr int64_t kMaxJpegBlocks = 104'000'000;

// A restart marker between blocks makes libjpeg reset its decoder and look
// for the marker; with one after every block, as a hostile file may have,
// that costs as much again as the block, so each restart counts as a visit.
// Encoders that write restarts at all put one after a row of blocks or so.
constexpr int kJpegRestartVisitCost = 1;

// libjpeg's arithmetic decoder has no shortcut for missing data: a block costs
// it 30 to 60 ns even then, against some 8 for Huffman tables, so each of its
// visits counts 16 against the two limits above. Arithmetic-coded photos are
// rare (browsers do not show them); a 24-megapixel progressive one still fits.
constexpr int kJpegArithmeticVisitCost = 16;

// The visits above are what a file costs where it holds no data. Data costs
// more: libjpeg decodes every coefficient it holds. All of a decode's work,
// counted in visits, may come to at most kMaxJpegBlocks for a single scan,
// and to this much for a file of several scans, whose coefficients libjpeg
// keeps and works through again as each scan refines them: about a second
// either way. A camera's progressive photo of 100 megapixels and 10 MB
// still decodes whole.
constexpr int64_t kMaxJpegWork = 128'000'000;

// Each byte of the data of a single scan costs at most two visits (a byte of
// zero bits may hold four coefficients of libjpeg's standard tables), and
// the data of a scan at most what its blocks cost, each filled with 63
// coefficients. A camera's photo of 100 megapixels, 50 MB, costs some 0.6 s.
constexpr int kJpegByteCost = 2;
constexpr int kJpegDataBlockCost = 32;
// A byte of a file of several scans costs libjpeg eight: it decodes every
// scan's data into the coefficients it keeps, and each refinement again.
constexpr int kJpegScanByteCost = 8;

// A real restart marker resets libjpeg's note that the data has run out, so
// that it decodes the MCU after the marker from zero bits: one code for the
// DC coefficient, and as many for the others as the code of zero bits in the
// scan's tables fills the block with, up to 63. With a marker after every
// MCU, two bytes each, a file of 33 MB holds 16.8 million such MCUs. A code
// of up to 8 bits costs half a visit, a longer one about two and a half;
// in hundredths of a visit.
constexpr int kJpegFastCodeCost = 50;
constexpr int kJpegSlowCodeCost = 240;

// The bytes a QImage of that size and depth takes, its rows padded.
int64_t BitmapBytes(int64_t width, int64_t height, int bytesPerPixel);

// libjpeg's scaled size: the full size divided by `denominator`, rounded up.
int32_t ScaledJpegSide(int32_t side, int denominator);

// The least reduction 1/1, 1/2, 1/4 or 1/8 (returned as 1, 2, 4 or 8) at which
// the decoded bitmap stays within maxBytes; 8 when none does.
int JpegScaleDenominator(int32_t width, int32_t height, int bytesPerPixel,
                         int64_t maxBytes = kMaxJpegBitmapBytes);

// The largest scale a decode may use: the least reduction at which the
// bitmap stays within kMaxJpegBitmapBytes and kMaxJpegBitmapPixels and, with
// the preview's images of it, libjpeg's working memory, `coefficientBytes`
// (0 for a single-scan file) and the file's own `fileBytes`, within
// kJpegDecodeBudget; 8 when none does.
int JpegDecodeScale(int32_t width, int32_t height, bool grey, int64_t coefficientBytes, int64_t fileBytes = 0);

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
// A decode that used its processor time (decode_stop.h): the last bound on
// the work of a file that the limits above let through.
constexpr int kJpegTooSlow = -4;

// The message that names the limit behind one of the codes above.
std::string JpegLimitMessage(int code);

// What a decode for the preview asks for: `wanted` pixels (as stored),
// decoded at libjpeg's scale of `eighths` / 8, the least that gives at least
// twice `wanted` both ways (or the whole picture), so that the preview scales
// down from it as smoothly as from the full picture and may grow a little
// before it needs a new decode; at most `largestEighths`, which the limits
// allow.
int JpegPreviewEighths(int32_t width, int32_t height, QSize wanted, int largestEighths = 8);

// libjpeg's side at a scale of `eighths` / 8, rounded up.
int32_t JpegSideInEighths(int32_t side, int eighths);

// Decodes `compressed` so that the result covers `wanted` (as stored): at
// the scale JpegPreviewEighths picks within the limits, and averaged down
// as its rows arrive where that still leaves twice `wanted`. A progressive
// file wanted at an eighth or less, or beyond what libjpeg can decode within
// the limits, comes at an eighth from its DC coefficients
// (jpeg_dc_preview.h). Colour photos
// come in colourFormat (Format_RGB888 or Format_RGB32), grayscale ones in
// Format_Indexed8 with at most 236 greys. `stop` is asked as the work goes;
// a decode asked to stop keeps nothing, one out of processor time fails as
// a damaged file (kJpegTooSlow). The failure of a damaged file is an EJPEG:
// libjpeg's message code, or one of ours above with its message. The image
// is made only once libjpeg has started the decode and the work is known
// to be within the limits, so a file refused before that costs nothing: the
// image is then a single mid-grey pixel, which the preview stretches like
// any photo (null when the header failed). A failure later keeps what was
// decoded, the rest mid grey.
TDecodedPixels DecodeJpeg(const QByteArray& compressed, QSize wanted, TDecodeStop& stop,
                          QImage::Format colourFormat = kJpegColourFormat);

// Decodes the whole of `compressed` into `bitmap` through libjpeg alone, at
// the scale JpegDecodeScale picks, as DecodeJpeg does, without a bound on its
// time. Returns 0, or the failure's code.
int DecodeJpegBitmap(const QByteArray& compressed, QImage::Format colourFormat, QImage& bitmap);

class TJPEGImage : public TGraphic {
public:
    // Reads the header only, with the EXIF orientation and the colour
    // profile in front of it. Empty data is an empty 0 x 0 picture; data that
    // libjpeg refuses throws EJPEG with libjpeg's message code. A profile
    // that Qt cannot convert from is ignored, and so is a broken one.
    static std::unique_ptr<TJPEGImage> FromBytes(const QByteArray& compressed);

    // The header's size, turned upright by the orientation, whatever scale
    // the pixels are decoded at.
    int32_t Width() const override { return SwapsSides(orientation_) ? height_ : width_; }
    int32_t Height() const override { return SwapsSides(orientation_) ? width_ : height_; }
    TPhotoOrientation Orientation() const override { return orientation_; }
    QColorSpace ColourSpace() const override { return colourSpace_; }

    // DecodeJpeg in kJpegColourFormat.
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;

private:
    TJPEGImage(int32_t width, int32_t height, TPhotoOrientation orientation, QColorSpace colourSpace);

    int32_t width_;  // as stored
    int32_t height_;
    TPhotoOrientation orientation_;
    QColorSpace colourSpace_;
};

// A photo of the JPEG `compressed`: its header read (throws as
// TJPEGImage::FromBytes does), its pixels decoded when they are shown.
std::unique_ptr<TPicture> JpegPicture(QByteArray compressed);
