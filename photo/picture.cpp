#include "picture.h"

#include <algorithm>
#include <utility>

TPicture::TPicture(QByteArray bytes, std::unique_ptr<TGraphic> reader)
    : bytes_(std::move(bytes)), reader_(std::move(reader))
{
}

TPicture::~TPicture() = default;

QSize TPicture::StoredSize() const
{
    const QSize upright(Width(), Height());
    return SwapsSides(Orientation()) ? upright.transposed() : upright;
}

bool TPicture::Covers(QSize wanted) const
{
    const QSize stored = StoredSize();
    return !decoded_.isNull() && decoded_.width() >= std::min(wanted.width(), stored.width()) &&
           decoded_.height() >= std::min(wanted.height(), stored.height());
}

void TPicture::Decode(QSize wanted, const std::function<bool()>& stopRequested)
{
    TDecodeStop stop(stopRequested, reader_->DecodeProcessorSeconds());
    TDecodedPixels result = reader_->Decode(bytes_, wanted, stop);
    if (result.stopped)
        return;
    if (!result.failure) {
        decoded_ = std::move(result.image);
        settled_ = result.largest;
    } else {
        // A larger decode that fails part-way would show less of the photo
        // than the complete copy before it.
        settled_ = true;
        if (decoded_.isNull())
            decoded_ = std::move(result.image);
    }
    // No decode needs the file's bytes any more.
    if (settled_)
        bytes_ = QByteArray();
    if (result.failure)
        std::rethrow_exception(result.failure);
}

const QImage& TPicture::Decoded(QSize wanted, const std::function<bool()>& stopRequested)
{
    // A new copy covers what the old one did as well, so that a preview
    // that changes its shape back and forth is not decoded each time.
    if (!settled_ && !Covers(wanted))
        Decode(decoded_.isNull() ? wanted : wanted.expandedTo(decoded_.size()), stopRequested);
    return decoded_;
}

const QImage& TPicture::Whole(const std::function<bool()>& stopRequested)
{
    return Decoded(StoredSize(), stopRequested);
}

const QImage& TPicture::Covering(QSize wanted, const std::function<bool()>& stopRequested)
{
    const QImage& source = Decoded(wanted, stopRequested);
    if (source.isNull())
        return source;
    return scaler_.Source(source, wanted);
}

const QImage& TPicture::Shown(QSize pixels, qreal devicePixelRatio, const std::function<bool()>& stopRequested)
{
    const TPhotoOrientation orientation = Orientation();
    const QImage& source = Decoded(SwapsSides(orientation) ? pixels.transposed() : pixels, stopRequested);
    if (source.isNull())
        return source;
    return scaler_.Scaled(source, pixels, TPhotoLook{orientation, ColourSpace(), devicePixelRatio});
}
