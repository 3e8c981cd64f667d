#pragma once
// A bevelled panel: filled with its colour, a raised or lowered bevel along
// its edge, and a click event. Mouse clicks stop here: a click on a panel
// without a handler does nothing and does not reach the panel beneath. A
// right click opens the panel's popup menu; on a panel without one it goes on
// to the panel beneath, so a menu serves the controls inside its panel too.
#include <QColor>
#include <QPalette>

#include "control.h"

class QWidget;
class TPopupMenu;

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
    // Not owned: the menu belongs to the window.
    TPopupMenu* PopupMenu = nullptr;

private:
    QColor color_;
    TBevel bevel_;
    int bevelWidth_;
};
