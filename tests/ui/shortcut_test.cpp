// Window-wide shortcuts: they reach their command from whichever control has
// the focus, and a command's error shows in the box like a button's.
#include <QRadioButton>
#include <QTest>
#include <stdexcept>

#include "controls/shortcut.h"
#include "window_fixture.h"

namespace {

class ShortcutTest : public WindowTest {
protected:
    void ShowActive()
    {
        StartUp();
        window->Show();
        window->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Window()));
    }
};

}  // namespace

TEST_F(ShortcutTest, RunsItsCommandWhereverTheFocusIs)
{
    ShowActive();
    auto* shortcut = new TShortcut(window->Window(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    std::vector<TObject*> senders;
    shortcut->OnExecute = [&senders](TObject* sender) { senders.push_back(sender); };

    for (TControl* control : {static_cast<TControl*>(window->matWidthEdit), static_cast<TControl*>(window->lockRatioCheck)}) {
        control->Widget()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QTest::keyClick(window->placementChoice->SelectedButton(), Qt::Key_K, Qt::ControlModifier);  // another key
    EXPECT_EQ(senders, (std::vector<TObject*>{shortcut, shortcut}));
    EXPECT_EQ(window->matWidthEdit->Text(), "400");  // the key typed nothing
}

TEST_F(ShortcutTest, ACommandsErrorShowsInTheBox)
{
    ShowActive();
    auto* shortcut = new TShortcut(window->Window(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    shortcut->OnExecute = [](TObject*) { throw std::runtime_error("Cannot do that"); };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    ProcessEvents();
    EXPECT_EQ(errorBoxes, QStringList{"Kvadrel|Cannot do that."});
}
