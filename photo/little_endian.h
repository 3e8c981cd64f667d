#pragma once
// Picture headers store their numbers little-endian. These read one at a
// position the caller has checked lies inside the bytes.
#include <QByteArray>
#include <cstdint>

inline uint32_t ReadU16(const QByteArray& bytes, int64_t at)
{
    auto byte = [&](int64_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[static_cast<qsizetype>(at + i)])); };
    return byte(0) | byte(1) << 8;
}

inline uint32_t ReadU32(const QByteArray& bytes, int64_t at) { return ReadU16(bytes, at) | ReadU16(bytes, at + 2) << 16; }

inline int32_t ReadI16(const QByteArray& bytes, int64_t at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(ReadU16(bytes, at)));
}

inline int32_t ReadI32(const QByteArray& bytes, int64_t at) { return static_cast<int32_t>(ReadU32(bytes, at)); }
