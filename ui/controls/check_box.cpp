#include "check_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QProxyStyle>
#include <QSignalBlocker>

#include "error_reports.h"

namespace {

// Qt's own styles draw a 14-pixel box with six pixels before the caption, so
// a check box 13 pixels high was cut at the bottom, reported itself 14 high,
// and lost the end of its caption ("Lås forhold" in 73 pixels). The classic
// 13-pixel box with four pixels before the caption fits the layout's sizes.
class ClassicCheckBoxStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight: return 13;
        case PM_CheckBoxLabelSpacing: return 4;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// One style for every check box, living as long as the application.
QStyle* CheckBoxStyle()
{
    static ClassicCheckBoxStyle* style = [] {
        auto* made = new ClassicCheckBoxStyle;
        made->setParent(qApp);
        return made;
    }();
    return style;
}

}  // namespace

TCheckBox::TCheckBox(QWidget* parent, const QString& caption)
    : TControl(new QCheckBox(caption, parent)), box_(static_cast<QCheckBox*>(Widget()))
{
    box_->setStyle(CheckBoxStyle());
    QObject::connect(box_, &QCheckBox::toggled, box_, [this](bool checked) {
        if (checked == checked_)
            return;
        checked_ = checked;
        Guard([this] { Click(); });
    });
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    {
        const QSignalBlocker quiet(box_);
        box_->setChecked(checked);
    }
    Click();
}

void TCheckBox::Click()
{
    if (OnClick)
        OnClick(this);
}
