/*
 * Wraps a QPlainTextEdit as a list of lines, joined and split on newline characters.
 */
#include "memo.h"

#include <QPlainTextEdit>

TMemo::TMemo(QWidget* parent) : TControl(new QPlainTextEdit(parent)), edit_(static_cast<QPlainTextEdit*>(Widget()))
{
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this, Tab would be typed into the text instead of moving the focus on.
    edit_->setTabChangesFocus(true);
    // A dropped file is the window's (form.h).
    edit_->setAcceptDrops(false);
    edit_->viewport()->setAcceptDrops(false);
}

// The split always yields at least one entry: an empty edit gives one empty line.
QStringList TMemo::Lines() const { return edit_->toPlainText().split(QLatin1Char('\n')); }

void TMemo::SetLines(const QStringList& lines) { edit_->setPlainText(lines.join(QLatin1Char('\n'))); }
