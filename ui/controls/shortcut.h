#pragma once
// A key combination that runs a command wherever the focus is in the window,
// while the window is active. Commands that have no place in the window's
// fixed layout are reached this way. The shortcut belongs to the window and
// goes with it.
#include <QKeySequence>

#include "component.h"

class QWidget;

class TShortcut : public TComponent {
public:
    TShortcut(QWidget* window, const QKeySequence& keys);

    QKeySequence Keys() const { return keys_; }

    // Runs through the one guard, so an error shows in the error box.
    TNotifyEvent OnExecute;

private:
    QKeySequence keys_;
};
