/*
 * Draws a TPanel as a filled rectangle with a bevel, forwards clicks to TPanel::OnClick, and opens
 * the panel's popup menu on a right click. The widget reads the colour, bevel and bevel width from
 * the TPanel at each paint, so SetColor only has to store the colour and ask for a repaint.
 */
#include "panel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "bevel_painting.h"
#include "click_widget.h"
#include "error_reports.h"
#include "popup_menu.h"

namespace {

class PanelWidget : public TClickWidget {
public:
    PanelWidget(QWidget* parent, const TPanel& panel) : TClickWidget(parent), panel_(panel)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), panel_.Color());
        const QPalette& colors = palette();
        const QColor light = colors.color(QPalette::Light);
        const QColor shadow = colors.color(QPalette::Dark);
        // Raised passes light before shadow; Lowered swaps the two, so the same frame looks
        // pressed in.
        if (panel_.Bevel() == TBevel::Raised)
            DrawFrame3D(painter, size(), light, shadow, panel_.BevelWidth());
        else
            DrawFrame3D(painter, size(), shadow, light, panel_.BevelWidth());
    }

    // Qt hands an ignored context menu event on to the parent widget.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        TPopupMenu* menu = panel_.PopupMenu;
        if (!menu) {
            event->ignore();
            return;
        }
        // Accepting stops the event here, so the parent panel opens no second menu.
        event->accept();
        const QPoint at = event->globalPos();
        Guard([menu, at] { menu->Popup(at); });
    }

private:
    const TPanel& panel_;
};

}  // namespace

TPanel::TPanel(QWidget* parent, TBevel bevel, int bevelWidth, QPalette::ColorRole color)
    : TControl(new PanelWidget(parent, *this)), bevel_(bevel), bevelWidth_(bevelWidth)
{
    // The colour role is resolved once, against the widget's palette at construction; a later
    // palette change does not alter color_.
    color_ = Widget()->palette().color(color);
    static_cast<TClickWidget*>(Widget())->OnClick = [this] {
        if (OnClick)
            OnClick(this);
    };
}

void TPanel::SetColor(const QColor& color)
{
    color_ = color;
    Widget()->update();
}
