#pragma once
// A menu that pops up at the mouse, as a right click on a control opens it.
// Each item has a caption, the key that runs the same command elsewhere
// (shown beside it, not taken by the menu), and a click event. The menu runs
// modally through the platform seams; it belongs to its owner, the window.
#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <vector>

#include "component.h"

struct TMenuItem {
    QString caption;
    QKeySequence shortCut;
    TNotifyEvent OnClick;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(QObject* owner) : TComponent(owner) {}

    std::vector<TMenuItem> Items;

    // Shows the menu at a point of the screen and runs the chosen item's
    // command, with the menu as the sender; nothing when it is dismissed.
    void Popup(QPoint screenPosition);
};
