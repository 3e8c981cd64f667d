#pragma once
// A control on the window: a Qt widget plus the position and size the program
// gave it. The program's values are kept as given, negative or huge; the
// widget gets them clamped to what Qt can hold. The control belongs to its
// widget and is freed with it.
#include <cstdint>

#include "component.h"

class QWidget;

class TControl : public TComponent {
public:
    ~TControl() override = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    void SetLeft(int32_t left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int32_t top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int32_t width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int32_t height) { SetBounds(left_, top_, width_, height); }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    QWidget* Widget() const { return widget_; }

protected:
    // The widget belongs to its Qt parent, which frees it, and the control
    // with it.
    explicit TControl(QWidget* widget);

private:
    QWidget* widget_;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};
