/*
 * Paints a TImage through its OnPaint handler, which is asked for content sized in device pixels;
 * that content is drawn pixel for pixel or stretched through an orientation transform. Clicks on
 * the widget reach TImage::OnClick with the image as sender.
 */
#include "image.h"

#include <QPainter>
#include <QPaintEvent>
#include <QtMath>

#include "click_widget.h"
#include "error_reports.h"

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
        // A zero-sized widget has no pixels to ask for, so OnPaint is not called.
        if (!image_.OnPaint || width() <= 0 || height() <= 0)
            return;
        try {
            // On a scaled screen the photo is stretched straight to the
            // screen's pixels, not to the layout's and then enlarged.
            const qreal ratio = devicePixelRatioF();
            // At ratio 1.0 the logical size already is the pixel size; otherwise 100 x 50 at 1.5
            // gives 150 x 75.
            const QSize pixels = ratio == 1.0 ? size() : DevicePixels(size(), ratio);
            const TImageContent content = image_.OnPaint(pixels, ratio);
            if (content.image.isNull())
                return;
            QPainter painter(this);
            // Only an upright image that matches the pixel size and the ratio is drawn unscaled.
            if (content.orientation == TPhotoOrientation::AsStored && content.image.size() == pixels &&
                content.image.devicePixelRatio() == ratio) {
                painter.drawImage(QPointF(0, 0), content.image);
                return;
            }
            // A quarter-turn orientation stores the picture with its sides swapped, so the target
            // rectangle is transposed before the transform turns it upright.
            const bool swapped = SwapsSides(content.orientation);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(OrientationTransform(content.orientation, size()), true);
            painter.drawImage(QRect(QPoint(0, 0), swapped ? size().transposed() : size()), content.image);
        } catch (const std::exception& error) {
            // The exception is caught rather than left to leave the paint; the error is shown
            // afterwards.
            ShowErrorLater(QString::fromLocal8Bit(error.what()));
        }
    }

private:
    const TImage& image_;
};

}  // namespace

QSize DevicePixels(QSize size, qreal devicePixelRatio)
{
    // Each side is rounded up: 101 at 1.25 is 126.25, so 127 pixels.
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

void TImage::Redraw() { Widget()->update(); }
