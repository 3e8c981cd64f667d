// The window as it is shown: a size larger than the free area of its screen
// is reduced to fit, as a desktop would, before Qt paints a single pixel.
// A size of 2^31 - 1 from the settings file once crashed that first paint.
#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <cstdint>

#include "window_fixture.h"

using WindowSizeTest = WindowTest;

TEST_F(WindowSizeTest, ASizeLargerThanTheScreenIsReducedAsTheWindowIsShown)
{
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    const struct {
        const char* name;
        int32_t left, top, width, height;
        int32_t shownWidth, shownHeight;
    } cases[] = {
        {"within the screen", 40, 30, 500, 300, 500, 300},
        {"the whole free area", 0, 0, room.width(), room.height(), room.width(), room.height()},
        {"one pixel too wide", 40, 30, room.width() + 1, 300, room.width(), 300},
        {"far too tall", 40, 30, 500, 40000, 500, room.height()},
        {"the largest a settings file holds", 40, 30, INT32_MAX, INT32_MAX, room.width(), room.height()},
        {"off every screen", -50000, 30, INT32_MAX, 300, room.width(), 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewStart();
        window->SetBounds(c.left, c.top, c.width, c.height);
        // Until it is shown the window keeps what it was asked for.
        EXPECT_EQ(window->Width(), c.width);
        EXPECT_EQ(window->Height(), c.height);

        window->Show();
        ProcessEvents();  // the first paint
        EXPECT_EQ(window->Left(), c.left);
        EXPECT_EQ(window->Top(), c.top);
        EXPECT_EQ(window->Width(), c.shownWidth);
        EXPECT_EQ(window->Height(), c.shownHeight);
        // The pixels Qt keeps for the client area, inside the frame.
        const QBackingStore* pixels = window->Window()->backingStore();
        ASSERT_NE(pixels, nullptr);
        EXPECT_LE(pixels->size().width(), room.width());
        EXPECT_LE(pixels->size().height(), room.height());
    }
}
