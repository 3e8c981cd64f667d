/*
 * Judges another process's state from the text files under /proc/<pid>: its caught and ignored
 * signal masks and run state from status, and its processor time from stat. WaitUntilIdle polls
 * those readings every 20 ms and calls the process idle only once it catches SIGTERM, is sleeping,
 * and its tick count has stayed the same for the whole quiet span.
 */
#include "process_watch.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string ProcFile(pid_t pid, const char* name)
{
    // A process that is gone gives an empty string, so every field read from it comes out empty.
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line of /proc/<pid>/status that starts with `field`, without it.
std::string StatusField(pid_t pid, const std::string& field)
{
    std::istringstream lines(ProcFile(pid, "status"));
    std::string line;
    while (std::getline(lines, line)) {
        // rfind with position 0 is a prefix test; the rest keeps its leading whitespace, which
        // stoull skips.
        if (line.rfind(field, 0) == 0)
            return line.substr(field.size());
    }
    return {};
}

bool MaskHas(const std::string& mask, int signal)
{
    // The masks are hexadecimal, bit n-1 standing for signal n: SIGTERM, 15, is bit 14, so a mask
    // of 4000 has it. An empty mask counts as not set.
    return !mask.empty() && (std::stoull(mask, nullptr, 16) >> (signal - 1) & 1) != 0;
}

}  // namespace

bool CatchesSignal(pid_t pid, int signal) { return MaskHas(StatusField(pid, "SigCgt:"), signal); }

bool IgnoresSignal(pid_t pid, int signal) { return MaskHas(StatusField(pid, "SigIgn:"), signal); }

// Any capital S in the rest of the line counts as sleeping.
bool Sleeping(pid_t pid) { return StatusField(pid, "State:").find('S') != std::string::npos; }

// Fields 14 and 15 of /proc/<pid>/stat, counted after the name in brackets,
// which may itself hold blanks.
std::optional<long> CpuTicks(pid_t pid)
{
    const std::string stat = ProcFile(pid, "stat");
    // The last ')' is taken because the name itself may contain one.
    const std::size_t afterName = stat.rfind(')');
    if (afterName == std::string::npos)
        return std::nullopt;
    // Skipping ") " makes the first token field 3, the state.
    std::istringstream fields(stat.substr(afterName + 2));
    std::string field;
    long ticks = 0;
    // Fields 14 and 15 are summed; a line shorter than 15 fields gives the sum of what it has.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number >= 14)
            ticks += std::stol(field);
    }
    return ticks;
}

bool WaitUntilIdle(pid_t pid, std::chrono::steady_clock::duration timeout, const std::function<bool()>& ended,
                   std::chrono::steady_clock::duration quiet)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    std::optional<long> lastTicks;
    auto quietSince = Clock::now();
    while (Clock::now() < deadline && !ended()) {
        const std::optional<long> ticks = CpuTicks(pid);
        // Any reading that is not quiet restarts the quiet clock; on the first pass lastTicks is
        // empty, so counting always starts there.
        if (!ticks || !CatchesSignal(pid, SIGTERM) || !Sleeping(pid) || ticks != lastTicks) {
            lastTicks = ticks;
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= quiet) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
