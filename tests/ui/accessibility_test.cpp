// A screen reader reaches every control through Qt's accessibility interfaces:
// the measures by their text, the fields by name and value, the lock by state.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>

#include "window_fixture.h"

using AccessibilityTest = WindowTest;

TEST_F(AccessibilityTest, MeasuresFieldsAndLockAreReadable)
{
    StartUp();
    window->Show();

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window->topMeasureLabel->Widget());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(QAccessible::Name), " 81.5");

    QAccessibleInterface* width = QAccessible::queryAccessibleInterface(window->matWidthEdit->Widget());
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->role(), QAccessible::EditableText);
    EXPECT_EQ(width->text(QAccessible::Name), "Passepartout bredde mm");
    EXPECT_EQ(width->text(QAccessible::Value), "400");

    QAccessibleInterface* lock = QAccessible::queryAccessibleInterface(window->lockRatioCheck->Widget());
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->role(), QAccessible::CheckBox);
    EXPECT_TRUE(lock->state().checked);
    window->lockRatioCheck->SetChecked(false);
    EXPECT_FALSE(lock->state().checked);
}
