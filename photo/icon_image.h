#pragma once
// Windows icons (.ico).
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>

#include "graphic.h"

class TIconImage : public TGraphic {
public:
    // Only the 6-byte icon header is checked at load: EReadError ("Stream
    // read error") when it is incomplete, EInvalidGraphic ("Icon image is not
    // valid") when its reserved field is not 0 or its type is neither 0 nor 1.
    static std::unique_ptr<TIconImage> FromBytes(const QByteArray& bytes);

    // An icon reports the standard icon size, whatever its own images are.
    static constexpr int32_t kStandardSize = 32;

    int32_t Width() const override { return kStandardSize; }
    int32_t Height() const override { return kStandardSize; }

    // The icon's own image as Qt's reader picks it; an icon that cannot be
    // decoded shows as a transparent square of the standard size.
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;

private:
    TIconImage() = default;
};
