#include "click_widget.h"

#include <QMouseEvent>

#include "error_reports.h"

void TClickWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
}

// A double click arrives as press, release, double-click, release: the second
// release is a second click.
void TClickWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TClickWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint()) && OnClick)
        Guard(OnClick);
}
