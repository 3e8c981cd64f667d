#pragma once
// The photo control: one picture, stretched to fill the control whatever its
// proportions, and a click event.
#include <memory>

#include "control.h"

class QWidget;
class TGraphic;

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
