#include "edit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <limits>

#include "error_reports.h"

TEdit::TEdit(QWidget* parent) : TControl(new QLineEdit(parent)), edit_(static_cast<QLineEdit*>(Widget()))
{
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit_->setAcceptDrops(false);  // a dropped file is the window's (form.h)
    // Typing, pasting, undo: every change the user makes to the text.
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        Guard([this] { Change(); });
    });
}

void TEdit::SetText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    {
        // The event is fired below, outside Qt, so that a handler's error
        // reaches whoever wrote the text.
        const QSignalBlocker quiet(edit_);
        edit_->setText(text);
    }
    Change();
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}
