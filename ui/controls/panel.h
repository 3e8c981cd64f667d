#pragma once
// A bevelled panel: filled with its colour, a raised or lowered bevel along
// its edge, and a click event. Mouse clicks stop here: a click on a panel
// without a handler does nothing and does not reach the panel beneath.
#include <QColor>
#include <QPalette>

#include "control.h"

class QWidget;

enum class TBevel { Raised, Lowered };

class TPanel : public TControl {
public:
    TPanel(QWidget* parent, TBevel bevel, int bevelWidth, QPalette::ColorRole color);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    int BevelWidth() const { return bevelWidth_; }
    TBevel Bevel() const { return bevel_; }

    // The parent for controls inside the panel; they are clipped by it.
    QWidget* Client() const { return Widget(); }

    TNotifyEvent OnClick;

private:
    QColor color_;
    TBevel bevel_;
    int bevelWidth_;
};
