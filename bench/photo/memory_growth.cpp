/*
 * Measures what a piece of work adds to resident memory by running it in a forked child, so the
 * parent's earlier allocations cannot raise the peak. The child resets its peak, reads VmRSS
 * before the work, then reads VmRSS and VmHWM while the work's result is still alive. It sends the
 * TMemoryGrowth through a pipe. The parent keeps -1 for both fields on any failure.
 */
#include "memory_growth.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status, in KiB, or -1.
int64_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stoll(line.substr(length + 1));
    return -1;
}

}  // namespace

TMemoryGrowth MemoryGrowthOf(const std::function<std::shared_ptr<void>()>& work)
{
    TMemoryGrowth growth;
    int channel[2];
    if (pipe(channel) != 0)
        return growth;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak becomes the current size
        const int64_t before = StatusKiB("VmRSS:");
        try {
            // Holding the result keeps its memory resident, so afterward counts what the work
            // made.
            const std::shared_ptr<void> kept = work();
            growth.afterward = (StatusKiB("VmRSS:") - before) * 1024;
            growth.peak = (StatusKiB("VmHWM:") - before) * 1024;
        } catch (const std::exception&) {
        }
        const ssize_t written = write(channel[1], &growth, sizeof growth);
        // _exit skips the static destructors and atexit handlers the child inherited from the
        // parent.
        _exit(written == sizeof growth ? 0 : 1);
    }
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return growth;
    }
    close(channel[1]);
    // A short read leaves both fields at -1.
    if (read(channel[0], &growth, sizeof growth) != sizeof growth)
        growth = TMemoryGrowth();
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return growth;
}
