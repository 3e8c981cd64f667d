#pragma once
// A check box. Its click event fires on every change of its state, whether the
// user clicked it or the program set it; setting the state it already has
// fires nothing.
#include "control.h"

class QCheckBox;
class QString;
class QWidget;

class TCheckBox : public TControl {
public:
    TCheckBox(QWidget* parent, const QString& caption);

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    TNotifyEvent OnClick;

private:
    void Click();

    QCheckBox* box_;
    bool checked_ = false;
};
