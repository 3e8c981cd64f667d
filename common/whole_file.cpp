#include "whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileForReading::FileForReading(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    if (fd_ < 0) {
        status_ = errno == ENOENT || errno == ENOTDIR ? WholeFileStatus::Missing : WholeFileStatus::NotOpened;
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        status_ = WholeFileStatus::NotRegular;
        return;
    }
    status_ = WholeFileStatus::Read;
    size_ = info.st_size;
    permissions_ = info.st_mode & 07777;
}

FileForReading::~FileForReading()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::int64_t FileForReading::ReadSome(char* into, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd_, into, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}
