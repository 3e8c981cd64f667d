// Window-wide shortcuts: they reach their command from whichever control has
// the focus, and a command's error shows in the box like a button's. The
// window's own: Ctrl+O "Nyt billede", F1 "Om brug", Ctrl+Q closes it.
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "controls/shortcut.h"
#include "jpeg_encode.h"
#include "window_fixture.h"

namespace {

class ShortcutTest : public WindowTest {
protected:
    void ShowActive()
    {
        StartUp();
        window->Show();
        window->Window()->activateWindow();
        // Waits for the window to be active before any key is sent; the assertion fails the test
        // if it never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Window()));
    }
};

}  // namespace

TEST_F(ShortcutTest, RunsItsCommandWhereverTheFocusIs)
{
    ShowActive();
    // None of the window's own shortcuts uses this key, so only this shortcut can answer it.
    auto* shortcut = new TShortcut(window->Window(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    std::vector<TObject*> senders;
    // Each run appends its sender, so the number of entries counts the runs.
    shortcut->OnExecute = [&senders](TObject* sender) { senders.push_back(sender); };

    // The same key is sent first from an edit and then from a check box; both must reach the
    // shortcut.
    for (TControl* control : {static_cast<TControl*>(window->matWidthEdit), static_cast<TControl*>(window->lockRatioCheck)}) {
        control->Widget()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    }
    // Without Shift, the key must not run the shortcut, leaving exactly two entries, each the
    // shortcut itself.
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
    // Error reports are queued, so they are delivered here before the check.
    ProcessEvents();
    // The caption is the application title, and a full stop is added to the thrown message.
    EXPECT_EQ(errorBoxes, QStringList{"Kvadrel|Cannot do that."});
}

TEST_F(ShortcutTest, TheWindowsKeysRunTheirCommandsWhereverTheFocusIs)
{
    ShowActive();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(400, 200, QImage::Format_RGB888);
    image.fill(QColor(60, 120, 180));
    QFile photo(folder.filePath(QStringLiteral("foto.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(EncodeJpeg(image, 90, false));
    photo.close();
    // Kept to check that toggling the memo does not change its text.
    const QStringList usageLines = window->usageMemo->Lines();

    QWidget* const focused[] = {window->matWidthEdit->Widget(), window->lockRatioCheck->Widget(),
                                window->placementChoice->SelectedButton()};
    for (QWidget* control : focused) {
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus();
        // The first F1 shows the memo and the second hides it, so each control's pass starts with
        // the memo hidden.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_TRUE(window->usageMemo->Visible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        EXPECT_FALSE(window->usageMemo->Visible());
    }
    EXPECT_EQ(window->usageMemo->Lines(), usageLines);

    // The open dialog seam confirms this path, so Ctrl+O loads the 400 by 200 JPEG written above.
    openDialogAnswer = photo.fileName();
    window->matWidthEdit->Widget()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(openDialogRuns, 1);
    EXPECT_EQ(window->state.photoFile, photo.fileName().toStdString());
    EXPECT_EQ(window->photoWidthEdit->Text(), "400");
    EXPECT_EQ(window->openingHeightEdit->Text(), "140");  // the lock follows the photo
    EXPECT_EQ(window->matWidthEdit->Text(), "400");       // the keys typed nothing
    EXPECT_TRUE(errorBoxes.isEmpty());
}

// Ctrl+Q ends the event loop as the window's close button does; the main
// sequence then writes the settings, whichever ended it.
TEST_F(ShortcutTest, CtrlQClosesTheWindowAsItsCloseButtonDoes)
{
    ShowActive();
    window->openingWidthEdit->Widget()->setFocus();
    // Posted with zero delay, so the key is sent only once the loop is running.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier); });
    const bool stuck = !RunEventLoopToItsEnd();
    // False means the ten-second guard had to end the loop.
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(window->Window()->isVisible());
    // The edit keeps its text, so Ctrl+Q typed nothing into it.
    EXPECT_EQ(window->openingWidthEdit->Text(), "280");
    EXPECT_TRUE(errorBoxes.isEmpty());
}
