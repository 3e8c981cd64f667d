#pragma once
// The window's two standard dialogs. Execute() runs them modally through the
// platform seams and returns whether the user confirmed.
#include <QColor>
#include <QString>

#include "object.h"

class TOpenDialog : public TObject {
public:
    // Pairs of description and pattern, "|"-separated: "jpeg|*.jpg".
    QString Filter;
    // Offered when the dialog opens; the confirmed full path afterwards.
    QString FileName;
    // Longer confirmed paths count as cancelled: the settings file could not
    // hold them whole.
    static constexpr int kMaxPathBytes = 2047;

    bool Execute();
};

class TColorDialog : public TObject {
public:
    // Invalid until a colour has been confirmed: the first time, the dialog
    // opens with no colour chosen in advance.
    QColor Color;

    bool Execute();
};
