#pragma once
// The window's two standard dialogs. Execute() runs them modally through the
// platform seams and returns whether the user confirmed. A dialog has no
// widget of its own between uses; it belongs to its owner, the window, and
// goes with it.
#include <QColor>
#include <QString>

#include "component.h"

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(QObject* owner) : TComponent(owner) {}

    // Pairs of description and pattern, "|"-separated: "jpeg|*.jpg".
    QString Filter;
    // Offered when the dialog opens; the confirmed full path afterwards.
    QString FileName;
    // Longer confirmed paths count as cancelled: the settings file could not
    // hold them whole.
    static constexpr int kMaxPathBytes = 2047;

    bool Execute();
};

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(QObject* owner) : TComponent(owner) {}

    // Invalid until a colour has been confirmed: the first time, the dialog
    // opens with no colour chosen in advance.
    QColor Color;

    bool Execute();
};
