#pragma once
// A photo: the bytes of its file, what the file's header says, and the two
// copies the preview draws from: the decoded copy, at the scale the preview
// needs rather than the file's full size, and the scaled copy, turned
// upright, in sRGB and at the preview's exact size. Its reader (graphic.h)
// decodes again from the kept bytes when the preview grows past the decoded
// copy; once no decode can give more, the bytes are let go.
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>

#include "graphic.h"
#include "photo_orientation.h"
#include "photo_scaler.h"

class TPicture {
public:
    // `reader` was made from `bytes`, its header read.
    TPicture(QByteArray bytes, std::unique_ptr<TGraphic> reader);
    ~TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The header's figures: the size turned upright, the orientation and the
    // colour space, whatever scale the pixels are decoded at.
    int32_t Width() const { return reader_->Width(); }
    int32_t Height() const { return reader_->Height(); }
    TPhotoOrientation Orientation() const { return reader_->Orientation(); }
    QColorSpace ColourSpace() const { return reader_->ColourSpace(); }
    // The size as stored: the header's, before it is turned upright.
    QSize StoredSize() const;
    // The bytes of the file still kept for decodes to come.
    qsizetype BytesKept() const { return bytes_.size(); }

    // A decode is asked `stopRequested` as it goes (empty: never) and ends
    // when it says so; nothing is kept of it then, and the next call decodes
    // again. A decode that fails throws its error (what() is the user's
    // message) that once: whatever was decoded, or the complete copy of an
    // earlier decode, is kept, and every later call returns it without
    // decoding again.

    // The pixels as stored, covering `wanted` (as stored) both ways, or as
    // many as the picture has or its reader's limits let it decode. Decoded
    // the first time, and again, to cover the old copy's size as well, when
    // a larger size is wanted than the decoded copy covers. Null for an
    // empty picture.
    const QImage& Decoded(QSize wanted, const std::function<bool()>& stopRequested = {});
    // The whole picture: as many pixels as it has, or as its reader's
    // limits let it decode.
    const QImage& Whole(const std::function<bool()>& stopRequested = {});

    // The decoded pixels as stored, halved as often as they still cover
    // `wanted` (as stored) both ways: what a painter stretches into a size
    // too large for the preview to keep a copy of (TPhotoScaler::CanCache).
    const QImage& Covering(QSize wanted, const std::function<bool()>& stopRequested = {});

    // The photo as the preview draws it into `pixels` (upright, the screen's
    // pixels; both sides at least 1 and TPhotoScaler::CanCache): turned
    // upright, stretched to exactly that size, converted to sRGB, and with
    // its device pixel ratio set. Made anew only when the size, the ratio or
    // the decoded copy changes. Null for an empty picture.
    const QImage& Shown(QSize pixels, qreal devicePixelRatio, const std::function<bool()>& stopRequested = {});

private:
    bool Covers(QSize wanted) const;
    void Decode(QSize wanted, const std::function<bool()>& stopRequested);

    QByteArray bytes_;
    std::unique_ptr<TGraphic> reader_;
    QImage decoded_;
    // No decode can give more: the decoded copy is the largest, or a decode
    // failed and its result is kept for good.
    bool settled_ = false;
    TPhotoScaler scaler_;
};
