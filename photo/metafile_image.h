#pragma once
// Windows metafiles (.wmf, .emf), enhanced or placeable, told apart by
// content rather than by extension.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>

#include "graphic.h"

class TMetafileImage : public TGraphic {
public:
    // The frame of an enhanced metafile, or the bounding box of a placeable
    // one, converted to pixels at 96 dots per inch and rounded half away from
    // zero. A frame drawn right to left or bottom to top keeps its sign, so
    // the size may be 0 or negative. Throws EInvalidGraphic ("Metafile is not
    // valid") for content that is neither kind.
    static std::unique_ptr<TMetafileImage> FromBytes(const QByteArray& bytes);

    // Pixels per inch of the screen the size is given for.
    static constexpr int32_t kScreenDpi = 96;
    // Largest side of the blank stand-in: it is only ever stretched, and a
    // huge frame must not exhaust memory.
    static constexpr int32_t kMaxBitmapSide = 1024;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

    // Metafile records are not drawn: a white page of the reported size,
    // each side kept between 1 and kMaxBitmapSide.
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;

private:
    TMetafileImage(int32_t width, int32_t height);

    int32_t width_;
    int32_t height_;
};
