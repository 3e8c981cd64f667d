#pragma once
// A plain push button.
#include "control.h"

class QString;
class QWidget;

class TButton : public TControl {
public:
    TButton(QWidget* parent, const QString& caption);

    TNotifyEvent OnClick;
};
