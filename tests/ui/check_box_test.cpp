// The lock as it stands on screen: the layout's 73 x 13 at 24, 48 in its box,
// as the window system and assistive tools see it, with its box and its whole
// caption inside that rectangle.
#include <QAccessible>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include "window_fixture.h"

using CheckBoxTest = WindowTest;

TEST_F(CheckBoxTest, TheLockIs73By13WithItsWholeCaption)
{
    StartUp();
    window->Show();
    ProcessEvents();
    auto* lock = qobject_cast<QCheckBox*>(window->lockRatioCheck->Widget());
    ASSERT_NE(lock, nullptr);

    EXPECT_EQ(lock->geometry(), QRect(24, 48, 73, 13));
    const QRect onScreen(lock->mapToGlobal(QPoint(0, 0)), QSize(73, 13));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(lock);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->rect(), onScreen);

    QStyleOptionButton option;
    option.initFrom(lock);
    option.text = lock->text();
    const QStyle* style = lock->style();
    const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, lock);
    const QRect caption = style->subElementRect(QStyle::SE_CheckBoxContents, &option, lock);
    EXPECT_TRUE(lock->rect().contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_TRUE(lock->rect().contains(caption));
    EXPECT_GE(caption.width(), lock->fontMetrics().horizontalAdvance(lock->text()))
        << "the caption is cut: " << caption.width() << " pixels for its text";
    EXPECT_EQ(style->subElementRect(QStyle::SE_CheckBoxClickRect, &option, lock), lock->rect());
}
