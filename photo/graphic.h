#pragma once
// A picture of one of the kinds Kvadrel reads.
#include <QImage>
#include <cstdint>

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // The size the file reports, in pixels.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // The pixels the preview stretches into the photo's rectangle. A JPEG is
    // decoded here the first time; if that fails, this throws EJPEG once and
    // keeps whatever was decoded, which every later call returns.
    virtual const QImage& Bitmap() = 0;
};
