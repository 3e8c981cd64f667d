#include "check_box.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include "application.h"

TCheckBox::TCheckBox(QWidget* parent, const QString& caption)
    : TControl(new QCheckBox(caption, parent)), box_(static_cast<QCheckBox*>(Widget()))
{
    QObject::connect(box_, &QCheckBox::toggled, box_, [this](bool checked) {
        if (checked == checked_)
            return;
        checked_ = checked;
        Application->Guard([this] { Click(); });
    });
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    {
        const QSignalBlocker quiet(box_);
        box_->setChecked(checked);
    }
    Click();
}

void TCheckBox::Click()
{
    if (OnClick)
        OnClick(this);
}
