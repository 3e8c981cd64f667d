#pragma once
// A multi-line edit that wraps long lines and has no scroll bars. Tab moves on
// to the next control instead of typing a tab.
#include <QStringList>

#include "control.h"

class QPlainTextEdit;
class QWidget;

class TMemo : public TControl {
public:
    explicit TMemo(QWidget* parent);

    QStringList Lines() const;
    void SetLines(const QStringList& lines);

private:
    QPlainTextEdit* edit_;
};
