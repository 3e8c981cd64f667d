#include "reader_fixtures.h"

#include <QFile>
#include <stdexcept>

#include "picture_errors.h"

QByteArray ReadFixture(const std::string& name)
{
    QFile file(QString::fromStdString(std::string(KVADREL_READER_FIXTURES) + "/" + name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name);
    return file.readAll();
}

void PutU16(QByteArray& bytes, int at, uint16_t value)
{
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
    for (int at = 0; at < 20; at += 2)
        checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(wmf[at]) | static_cast<uint8_t>(wmf[at + 1]) << 8);
    PutU16(wmf, 20, checksum);
}

TOutcome Outcome(const std::function<void()>& load)
{
    try {
        load();
        return {TFailure::None, ""};
    } catch (const EJPEG& e) {
        return {TFailure::Jpeg, e.what()};
    } catch (const EInvalidGraphic& e) {
        return {TFailure::InvalidGraphic, e.what()};
    } catch (const EFOpenError& e) {
        return {TFailure::FOpen, e.what()};
    } catch (const EReadError& e) {
        return {TFailure::Read, e.what()};
    } catch (const std::exception& e) {
        return {TFailure::Other, e.what()};
    } catch (...) {
        return {TFailure::Other, "unknown exception"};
    }
}

const char* FailureName(TFailure failure)
{
    switch (failure) {
    case TFailure::None: return "none";
    case TFailure::InvalidGraphic: return "EInvalidGraphic";
    case TFailure::Jpeg: return "EJPEG";
    case TFailure::FOpen: return "EFOpenError";
    case TFailure::Read: return "EReadError";
    case TFailure::Other: return "other";
    }
    return "?";
}
