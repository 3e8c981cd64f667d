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
    static std::unique_ptr<TIconImage> FromBytes(QByteArray bytes);

    // An icon reports the standard icon size, whatever its own images are.
    static constexpr int32_t kStandardSize = 32;

    int32_t Width() const override { return kStandardSize; }
    int32_t Height() const override { return kStandardSize; }

    // Decoded the first time; an icon that cannot be decoded shows as a
    // transparent square of the standard size. Never throws.
    const QImage& Bitmap() override;

private:
    explicit TIconImage(QByteArray bytes);

    QByteArray bytes_;
    QImage bitmap_;
    bool decoded_ = false;
};
