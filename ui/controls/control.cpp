#include "control.h"

#include <QWidget>

#include "qt_limits.h"

TControl::TControl(QWidget* widget) : TComponent(widget), widget_(widget)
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
