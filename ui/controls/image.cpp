#include "image.h"

#include <QPainter>
#include <QPaintEvent>
#include <QTransform>
#include <QtMath>

#include "click_widget.h"
#include "error_reports.h"
#include "graphic.h"
#include "photo_scaler.h"

namespace {

class ImageWidget : public TClickWidget {
public:
    ImageWidget(QWidget* parent, const TImage& image) : TClickWidget(parent), image_(image)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage* bitmap = PictureBitmap();
        if (!bitmap || bitmap->isNull() || width() <= 0 || height() <= 0)
            return;
        QPainter painter(this);
        try {
            const TGraphic& picture = *image_.Picture();
            // On a scaled screen the photo is stretched straight to the
            // screen's pixels, not to the layout's and then enlarged.
            const TPhotoLook look{picture.Orientation(), picture.ColourSpace(), devicePixelRatioF()};
            const QSize pixels = look.devicePixelRatio == 1.0 ? size() : DevicePixels(size(), look.devicePixelRatio);
            if (TPhotoScaler::CanCache(pixels)) {
                painter.drawImage(QPointF(0, 0), scaler_.Scaled(*bitmap, pixels, look));
            } else {
                // Too large to keep a copy: stretch just the part being
                // painted, turned by the painter, in the file's own colours.
                const bool swapped = SwapsSides(look.orientation);
                const QSize stored = swapped ? pixels.transposed() : pixels;
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.setTransform(OrientationTransform(look.orientation, size()), true);
                painter.drawImage(QRect(QPoint(0, 0), swapped ? size().transposed() : size()),
                                  scaler_.Source(*bitmap, stored));
            }
        } catch (const std::exception& error) {
            ShowErrorLater(QString::fromLocal8Bit(error.what()));
        }
    }

private:
    // The picture's pixels, decoding them on the first paint. A decoding
    // failure is reported after the paint; what was decoded is still drawn.
    const QImage* PictureBitmap()
    {
        TGraphic* picture = image_.Picture();
        if (!picture)
            return nullptr;
        try {
            return &picture->Bitmap();
        } catch (const std::exception& error) {
            ShowErrorLater(QString::fromLocal8Bit(error.what()));
        }
        try {
            return &picture->Bitmap();
        } catch (const std::exception&) {
            return nullptr;
        }
    }

    const TImage& image_;
    TPhotoScaler scaler_;
};

}  // namespace

QSize DevicePixels(QSize size, qreal devicePixelRatio)
{
    return QSize(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio));
}

QTransform OrientationTransform(TPhotoOrientation orientation, QSize size)
{
    // Maps the stored picture's rectangle (size, or size transposed for a
    // quarter turn) onto the upright one of `size`.
    const qreal w = size.width(), h = size.height();
    switch (orientation) {
    case TPhotoOrientation::AsStored: break;
    case TPhotoOrientation::MirroredLeftRight: return QTransform(-1, 0, 0, 1, w, 0);
    case TPhotoOrientation::Turned180: return QTransform(-1, 0, 0, -1, w, h);
    case TPhotoOrientation::MirroredTopBottom: return QTransform(1, 0, 0, -1, 0, h);
    case TPhotoOrientation::Transposed: return QTransform(0, 1, 1, 0, 0, 0);
    case TPhotoOrientation::TurnedRight: return QTransform(0, 1, -1, 0, w, 0);
    case TPhotoOrientation::Transversed: return QTransform(0, -1, -1, 0, w, h);
    case TPhotoOrientation::TurnedLeft: return QTransform(0, -1, 1, 0, 0, h);
    }
    return QTransform();
}

TImage::TImage(QWidget* parent) : TControl(new ImageWidget(parent, *this))
{
    static_cast<TClickWidget*>(Widget())->OnClick = [this] {
        if (OnClick)
            OnClick(this);
    };
}

TImage::~TImage() = default;

void TImage::SetPicture(std::unique_ptr<TGraphic> picture)
{
    picture_ = std::move(picture);
    Widget()->update();
}
