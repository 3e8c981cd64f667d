// The keyboard's path through the window.
#include <QRadioButton>
#include <QTest>

#include "window_fixture.h"

namespace {

// Adds a shown, active window and stepping with Tab to the window fixture.
class KeyboardTest : public WindowTest {
protected:
    // StartUp must come before Show. Waiting until the window is active matters because the key
    // clicks are sent to QApplication::focusWidget().
    void ShowActive()
    {
        StartUp();
        window->Show();
        window->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Window()));
    }

    // The controls that the focus visits with `key`, starting where it is.
    std::vector<QWidget*> Visit(int steps, Qt::KeyboardModifiers modifiers = {})
    {
        std::vector<QWidget*> visited;
        // Each step sends Tab, or Shift+Tab with the modifier, to whatever has the focus now. It
        // then records where the focus went.
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            visited.push_back(QApplication::focusWidget());
        }
        return visited;
    }
};

}  // namespace

TEST_F(KeyboardTest, TabRunsDownTheFieldsThenTheButtonsAndRoundAgain)
{
    // After start-up the focus is on the selected placement button, so one full round of eight
    // steps ends back on that button.
    ShowActive();
    QWidget* const selected = window->placementChoice->SelectedButton();
    EXPECT_EQ(QApplication::focusWidget(), selected);

    // Locked (the default): the opening height is passed over; the hidden
    // usage text too.
    const std::vector<QWidget*> expected = {window->matWidthEdit->Widget(), window->matHeightEdit->Widget(),
                                            window->openingWidthEdit->Widget(),  window->lockRatioCheck->Widget(),
                                            Captioned("Om brug"), Captioned("Bloggen"),
                                            Captioned("Nyt billede"), selected};
    EXPECT_EQ(Visit(static_cast<int>(expected.size())), expected);
}

TEST_F(KeyboardTest, UnlockedHeightAndShownUsageTextJoinTheOrder)
{
    ShowActive();
    // Unlocking enables the opening height and showing the usage memo makes it visible. Each of
    // them joins the order in its place, giving a round of ten.
    window->lockRatioCheck->SetChecked(false);
    window->usageMemo->SetVisible(true);
    window->placementChoice->SetItemIndex(2);
    QWidget* const selected = window->placementChoice->SelectedButton();
    // The focus is put on the newly selected button so that the round starts and ends there.
    selected->setFocus();

    const std::vector<QWidget*> expected = {
        window->matWidthEdit->Widget(), window->matHeightEdit->Widget(), window->openingWidthEdit->Widget(),
        window->openingHeightEdit->Widget(), window->lockRatioCheck->Widget(),     Captioned("Om brug"),
        window->usageMemo->Widget(),   Captioned("Bloggen"),  Captioned("Nyt billede"),
        selected};
    EXPECT_EQ(Visit(static_cast<int>(expected.size())), expected);

    // Shift+Tab goes the other way.
    std::vector<QWidget*> backwards = Visit(2, Qt::ShiftModifier);
    // Going back from the selected button, the focus reaches the buttons in reverse order.
    EXPECT_EQ(backwards[0], Captioned("Nyt billede"));
    EXPECT_EQ(backwards[1], Captioned("Bloggen"));
}

TEST_F(KeyboardTest, ArrowKeysMoveThePlacementAndTabFollowsTheSelection)
{
    ShowActive();
    // Down moves both the selection and the focus to button 1, and the recomputation changes the
    // top measure.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(window->placementChoice->ItemIndex(), 1);
    EXPECT_EQ(window->topMeasureLabel->Caption(), " 60.0");
    EXPECT_EQ(QApplication::focusWidget(), window->placementChoice->Button(1));

    // Tab leaves the group for the first field. Shift+Tab comes back to the selected button, not
    // to the group's first button.
    Visit(1);
    EXPECT_EQ(QApplication::focusWidget(), window->matWidthEdit->Widget());
    Visit(1, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->placementChoice->Button(1));
}
