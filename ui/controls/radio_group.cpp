/*
 * Builds a captioned box holding one radio button per item in a single column, with a QButtonGroup
 * that keeps them exclusive and numbers them by their position. The selected index lives in
 * index_; both the toggle handler and SetItemIndex update it before they call SelectionChanged, so
 * keyboard focus follows the selection. The handler is connected only after every button is
 * checked as it starts, so the starting selection fires no click. SetItemIndex blocks the group's
 * signals and calls Click itself, so a program change also fires once.
 */
#include "radio_group.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include "error_reports.h"

TRadioGroup::TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int itemIndex,
                         int left, int top, int width, int height)
    : TControl(new QGroupBox(caption, parent)),
      box_(static_cast<QGroupBox*>(Widget())),
      group_(new QButtonGroup(box_)),
      index_(itemIndex)
{
    SetBounds(left, top, width, height);
    group_->setExclusive(true);

    // The options share the space below the caption evenly.
    const int captionHeight = QFontMetrics(box_->font()).height() + 4;
    const int count = static_cast<int>(items.size());
    // With a font 13 pixels high the caption takes 17; a height of 100 and three items then give
    // rows of (100 - 17 - 4) / 3 = 26 pixels. An empty item list gives rows of 0 and no buttons.
    const int rowHeight = count > 0 ? (height - captionHeight - 4) / count : 0;
    for (int i = 0; i < count; ++i) {
        auto* button = new QRadioButton(items[i], box_);
        const int buttonHeight = button->sizeHint().height();
        button->setGeometry(8, captionHeight + i * rowHeight + (rowHeight - buttonHeight) / 2, width - 16,
                            buttonHeight);
        button->setChecked(i == itemIndex);
        group_->addButton(button, i);
        buttons_.push_back(button);
    }

    SelectionChanged();

    QObject::connect(group_, &QButtonGroup::idToggled, box_, [this](int id, bool checked) {
        // idToggled fires for the option being unchecked as well as the one being checked; only
        // the checked one, when it differs from index_, counts as a change.
        if (!checked || id == index_)
            return;
        index_ = id;
        SelectionChanged();
        Guard([this] { Click(); });
    });
}

// Tab enters the group at its selected option only; the arrow keys move
// between the options.
void TRadioGroup::SelectionChanged()
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(static_cast<int>(i) == index_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index == index_ || index < 0 || index >= static_cast<int>(buttons_.size()))
        return;
    index_ = index;
    {
        const QSignalBlocker quiet(group_);
        buttons_[static_cast<size_t>(index)]->setChecked(true);
    }
    SelectionChanged();
    Click();
}

QRadioButton* TRadioGroup::SelectedButton() const
{
    return index_ >= 0 ? buttons_[static_cast<size_t>(index_)] : nullptr;
}

void TRadioGroup::Click()
{
    if (OnClick)
        OnClick(this);
}
