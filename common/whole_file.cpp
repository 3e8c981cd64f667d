#include "whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TWholeFileStatus WhyNotOpened(int error)
{
    return error == ENOENT || error == ENOTDIR ? TWholeFileStatus::Missing : TWholeFileStatus::NotOpened;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

#ifdef O_PATH
// Opens for reading the very file that `pathFd` (an O_PATH descriptor) names,
// through /proc; without /proc, by its path again, which the caller checks to
// be the same file.
int OpenForReading(int pathFd, const std::string& path)
{
    const std::string viaProc = "/proc/self/fd/" + std::to_string(pathFd);
    const int fd = ::open(viaProc.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
#endif

}  // namespace

// What the path names is looked at before it is opened for reading: opening a
// device can have effects of its own (a serial port's lines change, a tape
// rewinds), so anything but a regular file is never opened at all.
TFileForReading::TFileForReading(const std::string& path)
{
    struct stat seen {};
#ifdef O_PATH
    const int pathFd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (pathFd < 0) {
        status_ = WhyNotOpened(errno);
        return;
    }
    const bool regular = ::fstat(pathFd, &seen) == 0 && S_ISREG(seen.st_mode);
    if (regular) {
        fd_ = OpenForReading(pathFd, path);
        if (fd_ < 0)
            status_ = WhyNotOpened(errno);
    } else {
        status_ = TWholeFileStatus::NotRegular;
    }
    ::close(pathFd);
    if (fd_ < 0)
        return;
#else
    if (::stat(path.c_str(), &seen) != 0) {
        status_ = WhyNotOpened(errno);
        return;
    }
    if (!S_ISREG(seen.st_mode)) {
        status_ = TWholeFileStatus::NotRegular;
        return;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        status_ = WhyNotOpened(errno);
        return;
    }
#endif
    // What was opened must be what was looked at: the name may have been
    // given to something else in between.
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || !SameFile(info, seen)) {
        status_ = TWholeFileStatus::NotRegular;
        return;
    }
    status_ = TWholeFileStatus::Read;
    size_ = info.st_size;
    permissions_ = info.st_mode & 07777;
}

TFileForReading::~TFileForReading()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t TFileForReading::ReadSome(char* into, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd_, into, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}
