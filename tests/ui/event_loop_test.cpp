// The event loop of the main sequence: closing the window ends it, and the
// window stays for the settings to be written.
#include <QTimer>

#include "controls/event_loop.h"
#include "window_fixture.h"

using EventLoopTest = WindowTest;

TEST_F(EventLoopTest, ClosingTheWindowEndsTheLoopAndTheWindowStays)
{
    StartUp();
    bool shownWhenClosed = false;
    bool stuck = false;
    QTimer::singleShot(0, [this, &shownWhenClosed] {
        shownWhenClosed = window->Window()->isVisible();
        window->Window()->close();
    });
    // Should the close not end the loop, this does, so that the test fails
    // instead of hanging.
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&stuck] {
        stuck = true;
        EndEventLoop();
    });
    stop.start(10000);

    RunEventLoop(*window);
    EXPECT_TRUE(shownWhenClosed);
    EXPECT_FALSE(stuck);
    EXPECT_FALSE(window->Window()->isVisible());
    EXPECT_EQ(window->openingHeightEdit->Text(), "188");
    EXPECT_TRUE(errorBoxes.isEmpty());
}
