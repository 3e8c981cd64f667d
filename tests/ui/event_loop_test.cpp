// The event loop of the main sequence: closing the window ends it, and the
// window stays for the settings to be written.
#include <QTimer>

#include "window_fixture.h"

using EventLoopTest = WindowTest;

TEST_F(EventLoopTest, ClosingTheWindowEndsTheLoopAndTheWindowStays)
{
    StartUp();
    bool shownWhenClosed = false;
    QTimer::singleShot(0, [this, &shownWhenClosed] {
        shownWhenClosed = window->Window()->isVisible();
        window->Window()->close();
    });
    const bool stuck = !RunEventLoopToItsEnd();
    EXPECT_TRUE(shownWhenClosed);
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(window->Window()->isVisible());
    EXPECT_EQ(window->openingHeightEdit->Text(), "188");
    EXPECT_TRUE(errorBoxes.isEmpty());
}
