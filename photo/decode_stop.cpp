#include "decode_stop.h"

#include <sys/resource.h>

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
// unoptimised build or under the sanitizers, as the test builds are, and those
// run on shared machines; the bound grows with them, widely, so that those
// builds decode what the program does. Their tests of the bound itself give
// bounds of their own.
#if defined(KVADREL_DECODE_TIME_FACTOR)
constexpr double kBuildSlowness = KVADREL_DECODE_TIME_FACTOR;
#elif defined(__OPTIMIZE__) && !defined(KVADREL_UNDER_SANITIZER)
constexpr double kBuildSlowness = 1;
#else
constexpr double kBuildSlowness = 50;
#endif

// The processor time the program's own code has used so far, in microseconds,
// or -1 where the system cannot tell. The kernel's time is left out: most of
// it is handing over fresh memory, which the readers' memory limits bound, and
// some sandboxes count it many times over.
int64_t ProcessorTime()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return int64_t{usage.ru_utime.tv_sec} * 1000000 + usage.ru_utime.tv_usec;
}

}  // namespace

TDecodeStop::TDecodeStop(std::function<bool()> requested, double processorSeconds)
    : requested_(std::move(requested)), deadline_(-1)
{
    const int64_t now = ProcessorTime();
    if (now < 0)
        return;
    // Kept within what the count holds, so that neither the product nor the
    // sum can overflow. A time that is no number counts as none left.
    const double room = double(std::numeric_limits<int64_t>::max() - now) / 2;
    const double micro = processorSeconds > 0 ? std::min(processorSeconds * kBuildSlowness * 1e6, room) : 0.0;
    deadline_ = now + int64_t(micro);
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
