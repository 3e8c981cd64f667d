/*
 * Wraps a Qt group box that never takes focus; the box itself parents its inner controls.
 */
#include "group_box.h"

#include <QGroupBox>

TGroupBox::TGroupBox(QWidget* parent, const QString& caption) : TControl(new QGroupBox(caption, parent))
{
    Widget()->setFocusPolicy(Qt::NoFocus);
}

QWidget* TGroupBox::Client() const { return Widget(); }
