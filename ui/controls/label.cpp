/*
 * A plain-text QLabel that, when auto-sized, takes its size hint whenever the caption changes.
 */
#include "label.h"

#include <QLabel>

TLabel::TLabel(QWidget* parent, bool autoSize)
    : TControl(new QLabel(parent)), label_(static_cast<QLabel*>(Widget())), autoSize_(autoSize)
{
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(false);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString& caption)
{
    // An unchanged caption skips both setText and the refit.
    if (caption == caption_)
        return;
    caption_ = caption;
    label_->setText(caption);
    if (autoSize_)
        FitToText();
}

void TLabel::FitToText()
{
    // The position is kept; only the width and height follow the text.
    const QSize size = label_->sizeHint();
    SetBounds(Left(), Top(), size.width(), size.height());
}
