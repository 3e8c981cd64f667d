#pragma once
// HEIF photos (phones' .heic, cameras' .hif, .heif) and AVIF photos, read
// by libheif, which brings the HEVC and AV1 decoders. At load libheif reads
// the boxes, which give the size and the colour profile; the pixels are
// decoded when they are shown.
//
// libheif turns and mirrors the decoded photo as the file's own boxes say
// (irot, imir), and gives the size turned so: the size is upright, the
// pixels come upright, and an EXIF orientation in the file is never applied
// on top.
//
// libheif cannot be asked to stop once it decodes, so it decodes on a thread
// of its own (decode_thread.h), which the caller stops waiting for when the
// program is asked to end.
#include <QByteArray>
#include <QColorSpace>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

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
// still show. A photo costs libde265 about 20 ns a pixel plus some 200 ns
// per byte of its coded data, which real photos keep to a few bits a pixel.
constexpr int64_t kMaxHeifPixels = int64_t{1} << 26;

// And at most this many coded images: a phone's photo is a grid of a few
// hundred tiles, each of which costs a decoder of its own, some 0.2 ms
// here whatever its size; a grid may name 65536.
constexpr int64_t kMaxHeifCodedImages = 1024;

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

    // Always at full size (libheif decodes no less), in 8-bit RGB, upright.
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;

private:
    THeifImage() = default;

    std::string kind_;
    int32_t width_ = 0;  // upright
    int32_t height_ = 0;
    QColorSpace colourSpace_;
    std::string refused_;  // why it is not decoded; empty when it is
    // A decode left running when the caller was asked to stop waiting, which
    // the next decode takes over instead of starting anew.
    mutable std::unique_ptr<TDecodeThread> running_;
};
