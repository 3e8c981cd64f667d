/*
 * Wraps a QPushButton and sends its clicks to OnClick through Guard.
 */
#include "button.h"

#include <QPushButton>

#include "error_reports.h"

TButton::TButton(QWidget* parent, const QString& caption) : TControl(new QPushButton(caption, parent))
{
    auto* button = static_cast<QPushButton*>(Widget());
    // Kept from becoming the default button, so Enter in an edit does not click it.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] {
        Guard([this] {
            if (OnClick)
                OnClick(this);
        });
    });
}
