#pragma once
// HEIF photos (phones' .heic, cameras' .hif, .heif) and AVIF photos, read
// by libheif, which brings the HEVC and AV1 decoders. At load libheif reads
// the boxes, which give the size and the colour profile, and the cost of the
// decode is estimated; the pixels are decoded when they are shown, from an
// embedded thumbnail where it covers the size the preview needs.
//
// libheif turns and mirrors the decoded photo as the file's own boxes say
// (irot, imir), and gives the size turned so: the size is upright, the
// pixels come upright, and an EXIF orientation in the file is never applied
// on top.
//
// libheif cannot be asked to stop once it decodes, so it decodes on a thread
// of its own (decode_thread.h), which the caller stops waiting for when the
// program is asked to end or the decode runs out of processor time.
#include <QByteArray>
#include <QColorSpace>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphic.h"
#include "heif_decode_work.h"

class TDecodeThread;

// One decode, with the preview's images of it, may use this much memory in
// all, as for a JPEG: the file's bytes, libheif's planes and the bitmap it
// gives (see HeifDecodeBytes), then the bitmap and the preview's halved
// levels and drawn copy.
constexpr int64_t kHeifDecodeBudget = int64_t{512} * 1024 * 1024;

// libheif's own limit on either side of an image, at load.
constexpr int kMaxHeifSide = 32768;

// At most this many pixels, in the photo and in any grid or overlay canvas
// decoded for it: a 48-megapixel phone photo and a 45-megapixel camera's
// still show.
constexpr int64_t kMaxHeifPixels = int64_t{1} << 26;

// And at most this many coded images: a phone's photo is a grid of a few
// hundred tiles, each of which costs a decoder of its own; a grid may name
// 65536.
constexpr int64_t kMaxHeifCodedImages = 1024;

// What a decode costs in processor time, measured here (bench_photo_formats)
// on the dearest content of each kind: per pixel of the coded images, with
// the conversion to RGB, for a picture of next to no data; per byte of coded
// data, for noise at the highest quality, which is what HEVC spends most on;
// and per coded image, for a grid of many tiny tiles.
constexpr double kHeifSecondsPerPixel = 22e-9;
constexpr double kHeifSecondsPerCodedByte = 160e-9;
constexpr double kHeifSecondsPerCodedImage = 0.3e-3;

// A photo whose decode is estimated to cost more is refused before it
// starts. A phone's photo of 48 megapixels (some 15 MB) comes to about 3.5 s,
// a camera's 24 megapixels at quality 90 (12 MB) to 2.5 s; what lies beyond
// is no photo a phone or camera writes.
constexpr double kMaxHeifDecodeSeconds = 4.0;
static_assert(48e6 * kHeifSecondsPerPixel + 15e6 * kHeifSecondsPerCodedByte + 192 * kHeifSecondsPerCodedImage <
                      kMaxHeifDecodeSeconds &&
                  24e6 * kHeifSecondsPerPixel + 12.5e6 * kHeifSecondsPerCodedByte < kMaxHeifDecodeSeconds,
              "a phone's photo of 48 megapixels and a camera's of 24 at quality 90 still show");

// The processor time a decode may take is this many times its estimate, at
// least the usual bound (decode_stop.h): room for a busy machine.
constexpr double kHeifTimeOverEstimate = 2.0;

// The estimated processor time of decoding `work`, for an image of `pixels`.
double HeifDecodeSeconds(const THeifDecodeWork& work, int64_t pixels);

// The memory the decode of a width x height photo (each side at most
// kMaxHeifSide) whose largest canvas has `largestCanvasPixels` takes, at
// `bitsPerSample` (8, 10, 12), from a file of `fileBytes`.
int64_t HeifDecodeBytes(int64_t width, int64_t height, int64_t largestCanvasPixels, int bitsPerSample,
                        int64_t fileBytes);

class THeifImage : public TGraphic {
public:
    // Reads the boxes, not the coded data. `kind` names the format in
    // messages ("HEIF", "AVIF"). Throws EInvalidGraphic ("HEIF image is not
    // valid") for a file libheif does not take, and ("HEIF image is too
    // large to show (a side over 32768 pixels)") for one whose sides pass
    // libheif's limit. A photo beyond the limits above still loads, with its
    // size: its decode fails.
    static std::unique_ptr<THeifImage> FromBytes(const QByteArray& bytes, const std::string& kind);
    ~THeifImage() override;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    QColorSpace ColourSpace() const override { return colourSpace_; }

    // The estimated processor time of decoding the whole photo.
    double DecodeSeconds() const { return decodeSeconds_; }

    // In 8-bit RGB, upright: an embedded thumbnail when one covers `wanted`
    // and turns as the photo does, else the whole photo (libheif decodes no
    // other size).
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;
    // Follows the estimate.
    double DecodeProcessorSeconds() const override;

private:
    struct Thumbnail {
        uint32_t item;
        QSize size;  // upright
    };

    THeifImage() = default;

    std::string kind_;
    int32_t width_ = 0;  // upright
    int32_t height_ = 0;
    QColorSpace colourSpace_;
    std::string refused_;  // why it is not decoded; empty when it is
    double decodeSeconds_ = 0;
    std::vector<Thumbnail> thumbnails_;  // the usable ones, smallest first
    // A decode left running when the caller was asked to stop waiting, which
    // the next decode of the same pixels takes over instead of starting anew.
    mutable std::unique_ptr<TDecodeThread> running_;
    mutable uint32_t runningItem_ = 0;  // 0: the whole photo
};
