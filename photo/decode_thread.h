#pragma once
// A decode on a thread of its own, for a library that cannot be asked to
// stop once it has started (libheif): the caller waits for it in small steps
// and stops waiting as soon as its TDecodeStop says so, so that a termination
// request is served at once. The decode is then left to finish on its own:
// it owns everything it uses, and its result is dropped.
#include <functional>
#include <memory>
#include <optional>

#include "decode_stop.h"
#include "graphic.h"

class TDecodeThread {
public:
    // Starts `work` on a thread of its own; where the system gives no
    // thread, `work` runs in the first Wait instead. `work` owns (captures by
    // value) all it uses and does not throw.
    explicit TDecodeThread(std::function<TDecodedPixels()> work);
    // A decode still running goes on alone.
    ~TDecodeThread();
    TDecodeThread(const TDecodeThread&) = delete;
    TDecodeThread& operator=(const TDecodeThread&) = delete;

    // The decode's result once it is done, asking `stop` every few
    // milliseconds while it runs; none when `stop` said so first (the
    // decode goes on, and a later Wait may still take its result). The
    // result is given once.
    std::optional<TDecodedPixels> Wait(TDecodeStop& stop);

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared, std::function<TDecodedPixels()> work);

    std::shared_ptr<Shared> shared_;
    std::function<TDecodedPixels()> unstarted_;  // when no thread was given
};

// How many decode threads still run, abandoned ones included. The program's
// end does not wait for them (main.cpp), for their libraries' static objects
// would go from under them.
int DecodeThreadsRunning();

// Waits until no decode thread runs: for tests and fuzz targets, whose end
// is the normal one.
void WaitForDecodeThreads();
