#pragma once
// Shared helpers of the reader tests: the fixture files, little-endian
// patching and the failure a load ends with.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "picture.h"

QByteArray ReadFixture(const std::string& name);

// The picture of `bytes` as `Reader` reads them, which throws as its
// FromBytes does.
template <typename Reader>
std::unique_ptr<TPicture> Picture(const QByteArray& bytes)
{
    return std::make_unique<TPicture>(bytes, Reader::FromBytes(bytes));
}

void PutU16(QByteArray& bytes, int at, uint16_t value);
void PutU32(QByteArray& bytes, int at, uint32_t value);

// Recomputes the checksum of a placeable metafile header after a patch.
void FixPlaceableChecksum(QByteArray& wmf);

enum class TLoadFailure { None, InvalidGraphic, Jpeg, FOpen, Read, Other };

struct TLoadOutcome {
    TLoadFailure failure;
    std::string message;
};

// Runs a load and tells how it ended; exceptions of other kinds are Other.
TLoadOutcome Outcome(const std::function<void()>& load);

const char* FailureName(TLoadFailure failure);
