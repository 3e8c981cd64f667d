#pragma once
// A picture of one of the kinds Kvadrel reads.
#include <QColorSpace>
#include <QImage>
#include <cstdint>

#include "photo_orientation.h"

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // The size the file reports, in pixels, turned upright.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // How the pixels of Bitmap() turn to show the photo upright.
    virtual TPhotoOrientation Orientation() const { return TPhotoOrientation::AsStored; }

    // The colour space of the pixels, when the file names one that they can
    // be converted from; otherwise invalid, and the pixels are taken as sRGB.
    virtual QColorSpace ColourSpace() const { return {}; }

    // The pixels the preview stretches into the photo's rectangle, as they
    // are stored. A JPEG, and a photo of the formats decoded on demand
    // (deferred_graphic.h), is decoded here the first time; if that fails,
    // this throws EInvalidGraphic (EJPEG for a JPEG) once and keeps whatever
    // was decoded, which every later call returns.
    virtual const QImage& Bitmap() = 0;
};
