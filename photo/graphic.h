#pragma once
// The reader of one kind of picture file: what the file's header says, read
// when the file is loaded, and its pixels, decoded when they are to be shown
// at the size they are shown. The reader keeps no pixels: TPicture
// (picture.h) holds the file's bytes and the copies made from them, and asks
// the reader for a new decode when the preview needs more pixels.
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <exception>

#include "decode_stop.h"
#include "photo_orientation.h"

// What one decode gave.
struct TDecodedPixels {
    // The pixels as stored (not turned upright), at least as many as were
    // asked for both ways where the picture has that many; null when there
    // is nothing to show (an empty picture, or a decode asked to stop).
    QImage image;
    // True when no decode of this picture can give more pixels: the whole
    // picture, or as much of it as the reader's limits let it decode.
    bool largest = false;
    // Set when the file proved damaged: its error (what() is the user's
    // message), and `image` holds what was decoded, the rest mid grey.
    std::exception_ptr failure;
    // True when the decode ended because it was asked to; nothing is kept.
    bool stopped = false;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // The size the file reports, in pixels, turned upright.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // How the stored pixels turn to show the photo upright.
    virtual TPhotoOrientation Orientation() const { return TPhotoOrientation::AsStored; }

    // The colour space of the pixels, when the file names one that they can
    // be converted from; otherwise invalid, and the pixels are taken as sRGB.
    virtual QColorSpace ColourSpace() const { return {}; }

    // Decodes `bytes`, the file this reader was made from, so that the
    // pixels cover at least `wanted` (as stored) both ways, or as many as
    // the picture has; asks `stop` between pieces of the work and ends when
    // it says so, as stopped or, out of processor time, as a damaged file.
    // Never throws for what the file holds: failures come in the result.
    virtual TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const = 0;

    // The processor time a decode may take before it counts as a damaged
    // file: the usual bound, or what a reader that refuses dearer files
    // before they start estimates for this one.
    virtual double DecodeProcessorSeconds() const { return kDecodeProcessorSeconds; }
};
