#pragma once
// A captioned group of options in one column, exactly one of them selected.
// Selecting another option, by the user or the program, fires the click event
// once; selecting the selected one fires nothing.
#include <QStringList>
#include <vector>

#include "control.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QWidget;

class TRadioGroup : public TControl {
public:
    TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items, int itemIndex,
                int left, int top, int width, int height);

    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);
    // The option the keyboard enters the group at.
    QRadioButton* SelectedButton() const;
    QRadioButton* Button(int index) const { return buttons_[static_cast<size_t>(index)]; }
    int Count() const { return static_cast<int>(buttons_.size()); }

    TNotifyEvent OnClick;

private:
    void Click();
    void SelectionChanged();

    QGroupBox* box_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    int index_;
};
