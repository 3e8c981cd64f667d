#pragma once
// Windows bitmaps (.bmp).
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>

#include "graphic.h"

class TBitmapImage : public TGraphic {
public:
    // Checks the headers and decodes the pixels once, so that a bitmap that
    // loads can always be drawn. An empty file is an empty 0 x 0 bitmap.
    // Throws EReadError ("Stream read error") when the file ends inside its
    // headers and EInvalidGraphic ("Bitmap image is not valid") for anything
    // else that is wrong, a file too short for the rows its header claims
    // included: nothing is decoded from a truncated bitmap.
    static std::unique_ptr<TBitmapImage> FromBytes(const QByteArray& bytes);

    int32_t Width() const override { return width_; }
    // Positive for top-down bitmaps too.
    int32_t Height() const override { return height_; }
    // The whole bitmap, decoded again from the file's bytes, which the load
    // found sound.
    TDecodedPixels Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const override;

private:
    TBitmapImage(int32_t width, int32_t height);

    int32_t width_;
    int32_t height_;
};
