#include "decode_stop.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVADREL_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KVADREL_UNDER_SANITIZER 1
#endif

// The program's own loops over the decoded rows run many times slower in an
// unoptimised build or under the sanitizers, as the test builds are; the
// bound grows with them, so that those builds decode what the program does.
#if defined(__OPTIMIZE__) && !defined(KVADREL_UNDER_SANITIZER)
constexpr double kBuildSlowness = 1;
#else
constexpr double kBuildSlowness = 10;
#endif

// The processor time used so far, or -1 where the system cannot tell.
std::clock_t ProcessorTime() { return std::clock(); }

}  // namespace

TDecodeStop::TDecodeStop(std::function<bool()> requested, double processorSeconds)
    : requested_(std::move(requested)), deadline_(-1)
{
    const std::clock_t now = ProcessorTime();
    if (now == std::clock_t(-1))
        return;
    // Kept within what clock_t holds, so that neither the product nor the sum
    // can overflow.
    // A time that is no number counts as none left.
    const double room = double(std::numeric_limits<std::clock_t>::max() - now) / 2;
    const double ticks =
        processorSeconds > 0 ? std::min(processorSeconds * kBuildSlowness * CLOCKS_PER_SEC, room) : 0.0;
    deadline_ = now + std::clock_t(ticks);
}

bool TDecodeStop::Now()
{
    if (reason_ != Reason::None)
        return true;
    if (requested_ && requested_())
        reason_ = Reason::Requested;
    else if (deadline_ != -1 && ProcessorTime() >= deadline_)
        reason_ = Reason::OutOfTime;
    return reason_ != Reason::None;
}
