// The keyboard's path through the window.
#include <QRadioButton>
#include <QTest>

#include "window_fixture.h"

namespace {

class KeyboardTest : public WindowTest {
protected:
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
    ShowActive();
    QWidget* const selected = window->RadioGroup1->SelectedButton();
    EXPECT_EQ(QApplication::focusWidget(), selected);

    // Locked (the default): the opening height is passed over; the hidden
    // usage text too.
    const std::vector<QWidget*> expected = {window->PpWidth->Widget(), window->PpHeight->Widget(),
                                            window->BWidth->Widget(),  window->Lock->Widget(),
                                            window->Button1->Widget(), window->Button2->Widget(),
                                            window->NyBilledfil->Widget(), selected};
    EXPECT_EQ(Visit(static_cast<int>(expected.size())), expected);
}

TEST_F(KeyboardTest, UnlockedHeightAndShownUsageTextJoinTheOrder)
{
    ShowActive();
    window->Lock->SetChecked(false);
    window->Memo1->SetVisible(true);
    window->RadioGroup1->SetItemIndex(2);
    QWidget* const selected = window->RadioGroup1->SelectedButton();
    selected->setFocus();

    const std::vector<QWidget*> expected = {
        window->PpWidth->Widget(), window->PpHeight->Widget(), window->BWidth->Widget(),
        window->BHeight->Widget(), window->Lock->Widget(),     window->Button1->Widget(),
        window->Memo1->Widget(),   window->Button2->Widget(),  window->NyBilledfil->Widget(),
        selected};
    EXPECT_EQ(Visit(static_cast<int>(expected.size())), expected);

    // Shift+Tab goes the other way.
    std::vector<QWidget*> backwards = Visit(2, Qt::ShiftModifier);
    EXPECT_EQ(backwards[0], window->NyBilledfil->Widget());
    EXPECT_EQ(backwards[1], window->Button2->Widget());
}

TEST_F(KeyboardTest, ArrowKeysMoveThePlacementAndTabFollowsTheSelection)
{
    ShowActive();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(window->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(window->LblTop->Caption(), " 60.0");
    EXPECT_EQ(QApplication::focusWidget(), window->RadioGroup1->Button(1));

    Visit(1);
    EXPECT_EQ(QApplication::focusWidget(), window->PpWidth->Widget());
    Visit(1, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->RadioGroup1->Button(1));
}
