#pragma once
// A picture whose header is read at load, for the figures, and whose pixels
// are decoded in one function, when they are first drawn.
#include <QImage>
#include <QSize>

#include "decoded_pixels.h"
#include "graphic.h"

class TDeferredGraphic : public TGraphic {
public:
    // The pixels as stored, covering at least `wanted` (as stored; empty for
    // the full size) where the reader can decode at a reduced size, else at
    // full size. Gives up when `stop` says so. Never throws; memory that runs
    // out is a failure like any other.
    virtual TDecodedPixels Decode(QSize wanted, const TStopCheck& stop) const = 0;

    // Decoded in full the first time. A failure throws EInvalidGraphic with
    // its message, once; from then on the part decoded, or else one mid-grey
    // pixel, stands for the photo.
    const QImage& Bitmap() final;

private:
    bool decoded_ = false;
    QImage bitmap_;
};
