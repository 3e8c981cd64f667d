#pragma once
// The photo control: one picture, stretched to fill the control whatever its
// proportions, and a click event.
#include <QSize>
#include <QTransform>
#include <memory>

#include "control.h"
#include "photo_orientation.h"

class QWidget;
class TGraphic;

// The screen's pixels that a widget of `size` covers at this device pixel
// ratio, rounded up so that the photo reaches every edge.
QSize DevicePixels(QSize size, qreal devicePixelRatio);

// The painter's transform that draws a stored picture upright into a
// rectangle of `size` at the origin.
QTransform OrientationTransform(TPhotoOrientation orientation, QSize size);

class TImage : public TControl {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    TGraphic* Picture() const { return picture_.get(); }
    // Replaces the picture (the old one is freed) and redraws.
    void SetPicture(std::unique_ptr<TGraphic> picture);

    TNotifyEvent OnClick;

private:
    std::unique_ptr<TGraphic> picture_;
};
