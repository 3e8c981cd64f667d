#pragma once
// Qt keeps geometry in int and adds positions and sizes. The program's own
// values may be anything a 32-bit field holds; what reaches Qt is held within
// its widget limit (2^24 - 1), far outside any screen, so no such sum overflows.
#include <QWidget>
#include <algorithm>
#include <cstdint>

inline int ClampPosition(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

inline int ClampSize(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, QWIDGETSIZE_MAX)); }
