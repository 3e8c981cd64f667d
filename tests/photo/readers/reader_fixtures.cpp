/*
 * Shared helpers for the reader tests. They read fixture files from the folder named by
 * KVADREL_READER_FIXTURES, write little-endian values into byte arrays, rechecksum placeable
 * metafile headers, and catch a load's exception as a TLoadFailure with its message.
 */
#include "reader_fixtures.h"

#include <QFile>
#include <stdexcept>

#include "picture_errors.h"

QByteArray ReadFixture(const std::string& name)
{
    QFile file(QString::fromStdString(std::string(KVADREL_READER_FIXTURES) + "/" + name));
    // A missing fixture throws rather than giving a test empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name);
    return file.readAll();
}

void PutU16(QByteArray& bytes, int at, uint16_t value)
{
    // Low byte first, so 0x1234 puts 0x34 at `at` and 0x12 at at + 1. Both positions must already
    // lie inside bytes.
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutU32(QByteArray& bytes, int at, uint32_t value)
{
    PutU16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

void FixPlaceableChecksum(QByteArray& wmf)
{
    uint16_t checksum = 0;
    // XORs the ten little-endian 16-bit words in bytes 0 to 19; the result goes at offset 20.
    for (int at = 0; at < 20; at += 2)
        checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(wmf[at]) | static_cast<uint8_t>(wmf[at + 1]) << 8);
    PutU16(wmf, 20, checksum);
}

TLoadOutcome Outcome(const std::function<void()>& load)
{
    // Catch clauses are tried in order, so an exception matching several types is reported as the
    // first one listed.
    try {
        load();
        return {TLoadFailure::None, ""};
    } catch (const EJPEG& e) {
        return {TLoadFailure::Jpeg, e.what()};
    } catch (const EInvalidGraphic& e) {
        return {TLoadFailure::InvalidGraphic, e.what()};
    } catch (const EFOpenError& e) {
        return {TLoadFailure::FOpen, e.what()};
    } catch (const EReadError& e) {
        return {TLoadFailure::Read, e.what()};
    } catch (const std::exception& e) {
        return {TLoadFailure::Other, e.what()};
    } catch (...) {
        return {TLoadFailure::Other, "unknown exception"};
    }
}

const char* FailureName(TLoadFailure failure)
{
    switch (failure) {
    case TLoadFailure::None: return "none";
    case TLoadFailure::InvalidGraphic: return "EInvalidGraphic";
    case TLoadFailure::Jpeg: return "EJPEG";
    case TLoadFailure::FOpen: return "EFOpenError";
    case TLoadFailure::Read: return "EReadError";
    case TLoadFailure::Other: return "other";
    }
    // Reached only for a value outside the enum's named members.
    return "?";
}
