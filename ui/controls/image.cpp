#include "image.h"

#include <QPainter>
#include <QPaintEvent>

#include "click_widget.h"
#include "error_reports.h"
#include "graphic.h"
#include "photo_scaler.h"

namespace {

class ImageWidget : public ClickWidget {
public:
    ImageWidget(QWidget* parent, const TImage& image) : ClickWidget(parent), image_(image)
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
            if (PhotoScaler::CanCache(size())) {
                painter.drawImage(0, 0, scaler_.Scaled(*bitmap, size()));
            } else {
                // Too large to keep a copy: stretch just the part being painted.
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(rect(), scaler_.Source(*bitmap, size()));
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
    PhotoScaler scaler_;
};

}  // namespace

TImage::TImage(QWidget* parent) : TControl(new ImageWidget(parent, *this))
{
    static_cast<ClickWidget*>(Widget())->onClick = [this] {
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
