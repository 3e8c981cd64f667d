#pragma once
// A widget that turns a press and release of the left button inside it into a
// click, and keeps every mouse press and release from reaching its parent.
#include <QWidget>
#include <functional>

class TClickWidget : public QWidget {
public:
    explicit TClickWidget(QWidget* parent) : QWidget(parent) {}

    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
