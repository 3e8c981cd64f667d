#pragma once
// Sizes are signed 32-bit integers; sums and products that leave that range
// wrap round as two's complement instead of being undefined.
#include <cstdint>

inline int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
