// When a decode ends early: asked to, or out of processor time.
#include <gtest/gtest.h>

#include <cmath>

#include "decode_stop.h"

TEST(DecodeStop, EndsWhenAskedAndStaysEnded)
{
    bool asked = false;
    TDecodeStop stop([&asked] { return asked; });
    EXPECT_FALSE(stop.Now());
    asked = true;
    EXPECT_TRUE(stop.Now());
    asked = false;
    EXPECT_TRUE(stop.Now());
    EXPECT_TRUE(stop.Requested());
    EXPECT_FALSE(stop.OutOfTime());
}

TEST(DecodeStop, EndsWhenItsProcessorTimeIsSpent)
{
    TDecodeStop none({}, 0.0);
    EXPECT_TRUE(none.Now());
    EXPECT_TRUE(none.OutOfTime());
    EXPECT_FALSE(none.Requested());

    TDecodeStop generous({}, 1000.0);
    EXPECT_FALSE(generous.Now());
    // What is no time at all counts as none left.
    for (const double seconds : {-1.0, std::nan("")}) {
        TDecodeStop nothing({}, seconds);
        EXPECT_TRUE(nothing.Now()) << seconds;
    }
}
