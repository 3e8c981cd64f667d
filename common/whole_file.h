#pragma once
// Reading a whole file in one piece: the settings file and the picture files.
// Only regular files are read, since a folder, a pipe or a device would fail,
// block or never end. What a path names is looked at before it is opened, so
// that a device is never opened at all (opening one can act on it); a
// regular file is then opened without blocking.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

enum class TWholeFileStatus {
    Read,        // all of it is in the buffer
    Missing,     // nothing by that name, or a part of the path is no folder
    NotOpened,   // something is there, but it could not be opened
    NotRegular,  // a folder, a pipe, a device..., or its kind could not be told
    TooLarge,    // over the limit, as it stood or as it grew while being read
    ReadFailed,  // a read failed on the way
};

constexpr std::int64_t kNoFileSizeLimit = std::numeric_limits<std::int64_t>::max();

// A file opened for reading, closed when this goes.
class TFileForReading {
public:
    explicit TFileForReading(const std::string& path);
    ~TFileForReading();
    TFileForReading(const TFileForReading&) = delete;
    TFileForReading& operator=(const TFileForReading&) = delete;

    // Read when the file is open and regular; otherwise why it is not.
    TWholeFileStatus Status() const { return status_; }
    // Its size and permission bits as it was opened.
    std::int64_t Size() const { return size_; }
    unsigned Permissions() const { return permissions_; }

    // Up to `count` bytes into `into`: how many came, 0 at the end, -1 on a
    // failure. An interrupted read is tried again.
    std::int64_t ReadSome(char* into, std::size_t count);

private:
    int fd_ = -1;
    TWholeFileStatus status_ = TWholeFileStatus::NotOpened;
    std::int64_t size_ = 0;
    unsigned permissions_ = 0;
};

// Reads the file at `path` into `bytes`, any byte container with size(),
// resize(), data() and clear() (std::string, QByteArray), in one buffer sized
// by the file. A file over `maxBytes` is refused unread; a file that grows
// while it is read is read on to its end, but never past the limit, so that an
// endless file ends too. A file read whole takes a buffer of exactly its size. `permissions`, when given, gets the
// file's permission bits. On any status but Read, `bytes` is empty. Memory that
// runs out throws what the container throws.
template <typename Bytes>
TWholeFileStatus ReadWholeFile(const std::string& path, Bytes& bytes, std::int64_t maxBytes = kNoFileSizeLimit,
                              unsigned* permissions = nullptr)
{
    using Size = decltype(bytes.size());
    const auto fail = [&bytes](TWholeFileStatus status) {
        bytes.clear();
        return status;
    };
    bytes.clear();
    TFileForReading file(path);
    if (file.Status() != TWholeFileStatus::Read)
        return file.Status();
    if (file.Size() > maxBytes)
        return TWholeFileStatus::TooLarge;
    if (permissions)
        *permissions = file.Permissions();

    bytes.resize(static_cast<Size>(file.Size()));
    std::int64_t filled = 0;
    for (;;) {
        const std::int64_t room = static_cast<std::int64_t>(bytes.size()) - filled;
        if (room > 0) {
            const std::int64_t got = file.ReadSome(bytes.data() + filled, static_cast<std::size_t>(room));
            if (got < 0)
                return fail(TWholeFileStatus::ReadFailed);
            if (got == 0)
                break;
            filled += got;
            continue;
        }
        // The buffer is full: the file may have grown since it was opened.
        // A read into a small buffer of its own tells, so that a file that
        // did not grow sits in a buffer of exactly its size, with no spare
        // room behind its last byte. One that grew is read on to its end, but
        // not past the limit.
        char more[4096];
        const std::int64_t got = file.ReadSome(more, sizeof more);
        if (got < 0)
            return fail(TWholeFileStatus::ReadFailed);
        if (got == 0)
            break;
        if (filled + got > maxBytes)
            return fail(TWholeFileStatus::TooLarge);
        bytes.resize(static_cast<Size>(filled + got));
        std::memcpy(bytes.data() + filled, more, static_cast<std::size_t>(got));
        filled += got;
    }
    bytes.resize(static_cast<Size>(filled));
    return TWholeFileStatus::Read;
}
