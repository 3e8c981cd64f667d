#include "file_turn.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "rewrite_steps.h"

namespace {

using Clock = std::chrono::steady_clock;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Waits for the lock until the deadline, trying again every few
// milliseconds: a blocking wait could not be given up in time.
bool TakeLock(int fd, int operation, Clock::time_point deadline)
{
    for (;;) {
        if (flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        InjectedFailure(TRewriteStep::LockBusy);
        if (Clock::now() >= deadline)
            return false;
        usleep(10000);
    }
}

enum class Opening {
    Opened,
    Changed,  // not what was looked at: look again
    Missing,
    NotRegular,
    NotOpened,
};

struct OpenFile {
    int fd = -1;
    bool writable = false;
    struct stat info {};
};

// A look at what a name stands for, without following a link. Where the
// system has O_PATH the look holds on to the file, and what is opened next is
// that very file, through /proc; elsewhere the name is opened again, and the
// caller checks that it is the same file.
class Look {
public:
    explicit Look(std::string target) : target_(std::move(target))
    {
#ifdef O_PATH
        pathFd_ = open(target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (pathFd_ < 0 || fstat(pathFd_, &info_) != 0)
            error_ = errno;
#else
        if (lstat(target_.c_str(), &info_) != 0)
            error_ = errno;
#endif
    }
    ~Look()
    {
        if (pathFd_ >= 0)
            close(pathFd_);
    }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    // 0, or why there was nothing to look at.
    int Error() const { return error_; }
    const struct stat& Info() const { return info_; }

    // Opens what was looked at. Never for anything but a regular file: opening
    // a device can act on it (a tape rewinds, a serial line changes).
    int Open(int flags) const
    {
        flags |= O_NONBLOCK | O_CLOEXEC;
        if (pathFd_ >= 0) {
            const std::string viaProc = "/proc/self/fd/" + std::to_string(pathFd_);
            const int fd = open(viaProc.c_str(), flags);
            if (fd >= 0 || errno != ENOENT)
                return fd;
        }
        return open(target_.c_str(), flags | O_NOFOLLOW);
    }

private:
    std::string target_;
    int pathFd_ = -1;
    struct stat info_ {};
    int error_ = 0;
};

// Opens the regular file at `target` without following a link, for reading,
// and for writing too where `write` asks and its permissions allow.
Opening OpenRegular(const std::string& target, bool write, OpenFile& file)
{
    if (const int error = InjectedFailure(TRewriteStep::Open)) {
        errno = error;
        return Opening::NotOpened;
    }
    const Look look(target);
    if (look.Error() != 0)
        return look.Error() == ENOENT ? Opening::Missing : Opening::NotOpened;
    if (S_ISLNK(look.Info().st_mode))
        return Opening::Changed;  // a link in the place of the file that was looked at
    if (!S_ISREG(look.Info().st_mode))
        return Opening::NotRegular;

    file.fd = write ? look.Open(O_RDWR) : -1;
    file.writable = file.fd >= 0;
    if (file.fd < 0 && (!write || errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
        file.fd = look.Open(O_RDONLY);
    if (file.fd < 0)
        return errno == ENOENT || errno == ELOOP ? Opening::Changed : Opening::NotOpened;
    if (fstat(file.fd, &file.info) != 0 || !S_ISREG(file.info.st_mode) || !SameFile(file.info, look.Info())) {
        close(file.fd);
        file.fd = -1;
        return Opening::Changed;
    }
    return Opening::Opened;
}

// Makes the missing file, empty, for a writer to lock. Its bits come from the
// umask, through open's mode. Someone else's file made meanwhile is looked at
// anew.
Opening MakeMissing(const std::string& target, OpenFile& file)
{
    file.fd = open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file.fd < 0)
        return errno == EEXIST ? Opening::Changed : Opening::Missing;
    file.writable = true;
    if (fstat(file.fd, &file.info) != 0) {
        close(file.fd);
        file.fd = -1;
        unlink(target.c_str());
        return Opening::Missing;
    }
    return Opening::Opened;
}

}  // namespace

TFileTurn::TFileTurn(const std::string& path, Kind kind, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const std::optional<std::string> end = EndOfLinks(path);
        if (!end) {
            state_ = State::NotRegular;
            return;
        }
        target_ = *end;
        OpenFile file;
        Opening opening = OpenRegular(target_, kind == Kind::Write, file);
        made_ = false;
        if (opening == Opening::Missing && kind == Kind::Write) {
            opening = MakeMissing(target_, file);
            made_ = opening == Opening::Opened;
        }
        switch (opening) {
        case Opening::Opened: break;
        case Opening::Changed:
            if (Clock::now() >= deadline) {
                state_ = State::Busy;
                return;
            }
            continue;
        case Opening::Missing: state_ = State::Missing; return;
        case Opening::NotRegular: state_ = State::NotRegular; return;
        case Opening::NotOpened: state_ = State::NotOpened; return;
        }
        fd_ = file.fd;
        writable_ = file.writable;
        if (!TakeLock(fd_, kind == Kind::Write ? LOCK_EX : LOCK_SH, deadline)) {
            Close();
            state_ = State::Busy;
            return;
        }
        // The one who held the lock may have replaced the file or removed it.
        struct stat named {};
        if (fstat(fd_, &info_) == 0 && lstat(target_.c_str(), &named) == 0 && SameFile(named, info_)) {
            state_ = State::Held;
            return;
        }
        Close();
        if (Clock::now() >= deadline) {
            state_ = State::Busy;
            return;
        }
    }
}

TFileTurn::~TFileTurn() { Close(); }

void TFileTurn::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    writable_ = false;
}

std::optional<std::string> TFileTurn::ReadAll(std::int64_t maxBytes) const
{
    std::string text;
    char chunk[65536];
    for (;;) {
        const ssize_t got = pread(fd_, chunk, sizeof chunk, static_cast<off_t>(text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return text;
        if (static_cast<std::int64_t>(text.size()) + got > maxBytes)
            return std::nullopt;
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

void TFileTurn::Remove() const
{
    struct stat named {};
    if (lstat(target_.c_str(), &named) == 0 && SameFile(named, info_))
        unlink(target_.c_str());
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> EndOfLinks(const std::string& path)
{
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        std::vector<char> target(4096);
        for (;;) {
            const ssize_t length = readlink(at.c_str(), target.data(), target.size());
            if (length <= 0)
                return std::nullopt;
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);
        }
        const std::string next(target.begin(), target.end());
        at = next.front() == '/' ? next : FolderOf(at) + "/" + next;
    }
    return std::nullopt;
}
