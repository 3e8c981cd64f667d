#include "control.h"

#include <QWidget>
#include <algorithm>

namespace {

// Qt keeps geometry in int and adds position and size; these limits keep every
// such sum far from overflow while lying far outside any screen.
constexpr int32_t kMaxQtExtent = QWIDGETSIZE_MAX;  // 2^24 - 1

int ClampPosition(int32_t value) { return std::clamp(value, -kMaxQtExtent, kMaxQtExtent); }
int ClampSize(int32_t value) { return std::clamp(value, 0, kMaxQtExtent); }

}  // namespace

TControl::TControl(QWidget* widget) : widget_(widget)
{
    const QRect r = widget->geometry();
    left_ = r.x();
    top_ = r.y();
    width_ = r.width();
    height_ = r.height();
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    widget_->setGeometry(ClampPosition(left), ClampPosition(top), ClampSize(width), ClampSize(height));
}

// Whether the control shows once its window does; Qt's own isVisible() is false
// for every control until the window is first shown.
bool TControl::Visible() const
{
    QWidget* parent = widget_->parentWidget();
    return parent ? widget_->isVisibleTo(parent) : !widget_->isHidden();
}
void TControl::SetVisible(bool visible) { widget_->setVisible(visible); }
bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
