#pragma once
// A captioned frame around other controls; it never takes the focus.
#include "control.h"

class QGroupBox;
class QString;
class QWidget;

class TGroupBox : public TControl {
public:
    TGroupBox(QWidget* parent, const QString& caption);

    // The parent for the controls inside the box.
    QWidget* Client() const;
};
