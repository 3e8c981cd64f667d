#pragma once
// A text on the window. An auto-sized label takes the size of its text; a
// fixed one keeps its size and cuts a longer text off at its right edge.
#include <QString>

#include "control.h"

class QLabel;
class QWidget;

class TLabel : public TControl {
public:
    TLabel(QWidget* parent, bool autoSize = true);

    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);

private:
    void FitToText();

    QLabel* label_;
    QString caption_;
    bool autoSize_;
};
