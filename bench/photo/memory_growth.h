#pragma once
// What a piece of work adds to the resident memory, measured in a forked
// child, so that nothing earlier in the benchmark's process hides its peak.
#include <cstdint>
#include <functional>
#include <memory>

struct TMemoryGrowth {
    int64_t peak = -1;       // bytes: the resident peak during the work
    int64_t afterward = -1;  // bytes: resident while what the work made lives
};

// Runs `work` in a child; what it returns is kept alive while the growth is
// read. A work that throws, or a child that cannot be had, gives -1 for both.
TMemoryGrowth MemoryGrowthOf(const std::function<std::shared_ptr<void>()>& work);
