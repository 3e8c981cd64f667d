// A decode on a thread of its own: the caller stops waiting when its stop
// says so, the decode goes on alone, and a later wait takes its result.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "decode_thread.h"

namespace {

// Work that runs until it is let go.
struct HeldWork {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};

    std::function<TDecodedPixels()> Work(QSize size)
    {
        return [this, size, released = released] {
            started = true;
            released.wait();
            TDecodedPixels pixels;
            pixels.image = QImage(size, QImage::Format_RGB32);
            pixels.largest = true;
            return pixels;
        };
    }
};

} // namespace

TEST(DecodeThread, ARequestToStopEndsTheWaitAndALaterWaitTakesTheResult)
{
    HeldWork held;
    TDecodeThread decode(held.Work(QSize(3, 2)));
    bool stopAsked = false;
    TDecodeStop stop([&] {
        stopAsked = true;
        return held.started.load();
    });
    EXPECT_FALSE(decode.Wait(stop).has_value());
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(stop.Requested());
    EXPECT_EQ(DecodeThreadsRunning(), 1) << "the decode goes on alone";

    held.release.set_value();
    TDecodeStop never;
    const std::optional<TDecodedPixels> result = decode.Wait(never);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image.size(), QSize(3, 2));
    EXPECT_TRUE(result->largest);
    WaitForDecodeThreads();
    EXPECT_EQ(DecodeThreadsRunning(), 0);
}

// A decode whose caller is gone is counted until it ends, however long
// after; what it holds goes with it.
TEST(DecodeThread, AnAbandonedDecodeEndsOnItsOwn)
{
    auto held = std::make_shared<HeldWork>();
    std::weak_ptr<HeldWork> owned = held;
    {
        TDecodeThread decode([held, work = held->Work(QSize(1, 1))] { return work(); });
        TDecodeStop stop([&] { return held->started.load(); });
        EXPECT_FALSE(decode.Wait(stop).has_value());
    }
    EXPECT_EQ(DecodeThreadsRunning(), 1);
    held->release.set_value();
    held.reset();
    WaitForDecodeThreads();
    EXPECT_EQ(DecodeThreadsRunning(), 0);
    EXPECT_TRUE(owned.expired()) << "the work's captures go before it counts as ended";
}
