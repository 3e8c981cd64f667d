#pragma once
// The photo control: draws what its owner gives it at each paint, stretched
// to fill the control whatever its proportions, and has a click event.
#include <QImage>
#include <QSize>
#include <QTransform>
#include <functional>

#include "control.h"
#include "photo_orientation.h"

class QWidget;

// The screen's pixels that a widget of `size` covers at this device pixel
// ratio, rounded up so that the photo reaches every edge.
QSize DevicePixels(QSize size, qreal devicePixelRatio);

// The painter's transform that draws a stored picture upright into a
// rectangle of `size` at the origin.
QTransform OrientationTransform(TPhotoOrientation orientation, QSize size);

// What the control draws: `image` stretched over the whole control, turned
// upright as `orientation` says; nothing when it is null. An upright image
// of exactly the control's size in the screen's pixels, with the screen's
// device pixel ratio set, is drawn pixel for pixel.
struct TImageContent {
    QImage image;
    TPhotoOrientation orientation = TPhotoOrientation::AsStored;
};

class TImage : public TControl {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    // Asked at each paint for what to draw, with the control's size in the
    // screen's pixels (upright) and the screen's device pixel ratio. It runs
    // inside the paint: an error it throws is shown once the paint is over.
    std::function<TImageContent(QSize pixels, qreal devicePixelRatio)> OnPaint;
    TNotifyEvent OnClick;

    // Draws anew, asking OnPaint again: what it gives has changed.
    void Redraw();
};
