#pragma once
// A single-line edit. Its change event fires once, before the write returns,
// whenever its text changes, by the program or by the user; a write of the
// text it already holds changes nothing and fires nothing. A disabled edit
// still takes text from the program and still fires.
#include <QString>

#include "control.h"

class QLineEdit;
class QWidget;

class TEdit : public TControl {
public:
    explicit TEdit(QWidget* parent);

    const QString& Text() const { return text_; }
    void SetText(const QString& text);

    TNotifyEvent OnChange;

private:
    void Change();

    QLineEdit* edit_;
    QString text_;
};
