#include "file_rewrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <vector>

#include "whole_file.h"

namespace {

std::function<int(TRewriteStep)> stepHook;

// 0, or the errno with which a test makes this step fail.
int InjectedFailure(TRewriteStep step) { return stepHook ? stepHook(step) : 0; }

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a write of `path` changes: the end of its chain of symbolic
// links, which may not exist yet. Nothing for a chain that does not end.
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
            if (length < 0 || length == 0)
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

// Another writer holds the lock for the moment its write takes; one that
// holds it for seconds is stopped, where waiting on would hang the program's
// end. The wait is the same however often the lock file is replaced meanwhile.
using Clock = std::chrono::steady_clock;
constexpr auto kLongestWait = std::chrono::seconds(5);

bool LockExclusively(int fd, Clock::time_point deadline)
{
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (Clock::now() >= deadline)
            return false;
        if (errno == EWOULDBLOCK)
            InjectedFailure(TRewriteStep::LockBusy);
        usleep(10000);
    }
}

// The writers' lock file, removed again by the writer that holds it. One who
// waited for it may find it removed or replaced once it gets it, and then
// takes the lock of the file that stands there now.
class LockFile {
public:
    enum class Outcome { Held, CannotBeMade, Refused };

    explicit LockFile(std::string path) : path_(std::move(path))
    {
        const Clock::time_point deadline = Clock::now() + kLongestWait;
        for (;;) {
            fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                // Someone else's lock file is not ours to use; a folder that
                // takes no new file leaves the file itself to be locked.
                const bool forbidden = errno == EACCES || errno == EPERM;
                struct stat there {};
                const bool noneThere = lstat(path_.c_str(), &there) != 0 && errno == ENOENT;
                outcome_ = forbidden && noneThere ? Outcome::CannotBeMade : Outcome::Refused;
                return;
            }
            struct stat locked {};
            if (fstat(fd_, &locked) != 0 || !S_ISREG(locked.st_mode) || locked.st_uid != geteuid() ||
                ((locked.st_mode & 077) != 0 && fchmod(fd_, 0600) != 0) || !LockExclusively(fd_, deadline)) {
                Close();
                return;
            }
            struct stat now {};
            if (lstat(path_.c_str(), &now) == 0 && SameFile(now, locked)) {
                outcome_ = Outcome::Held;
                return;
            }
            Close();
            if (Clock::now() >= deadline)
                return;
        }
    }
    ~LockFile()
    {
        if (outcome_ == Outcome::Held)
            unlink(path_.c_str());  // while it is still held
        Close();
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    Outcome Result() const { return outcome_; }

private:
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    std::string path_;
    int fd_ = -1;
    Outcome outcome_ = Outcome::Refused;
};

bool WriteAt(int fd, const std::string& text, off_t offset)
{
    if (const int error = InjectedFailure(TRewriteStep::Write)) {
        errno = error;
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool Sync(int fd)
{
    if (const int error = InjectedFailure(TRewriteStep::Sync)) {
        errno = error;
        return false;
    }
    return fsync(fd) == 0;
}

bool Rename(const std::string& from, const std::string& to)
{
    if (const int error = InjectedFailure(TRewriteStep::Rename)) {
        errno = error;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Makes a rename durable. A failure here leaves a complete file either way,
// and a folder that may not be read cannot be opened for it: not reported.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

TFoundText Find(const std::string& path, std::int64_t maxBytes, unsigned& permissions)
{
    TFoundText found;
    switch (ReadWholeFile(path, found.text, maxBytes, &permissions)) {
    case TWholeFileStatus::Read: found.state = TFoundText::State::Read; break;
    case TWholeFileStatus::Missing: found.state = TFoundText::State::Missing; break;
    default: found.state = TFoundText::State::Unreadable; break;
    }
    return found;
}

enum class Replacement { Done, Failed, NoTemporaryFile };

// The new text goes to a temporary file beside the old one, which is renamed
// over it once complete: readers see the old file or the new one, never a
// part. Under the lock the temporary file can have one fixed name, so a write
// cut off before its rename leaves at most that one file, which the next
// write removes: whatever stands there is a leftover, never followed.
// `keptBits`: the old file's permission bits, or nothing for a new file.
Replacement Replace(const std::string& path, const std::string& text, const mode_t* keptBits)
{
    const std::string temporary = path + ".writing";
    unlink(temporary.c_str());
    // A new file takes its bits from the umask, through open's mode.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        keptBits ? 0600 : 0644);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? Replacement::NoTemporaryFile : Replacement::Failed;
    bool done = WriteAt(fd, text, 0) && (!keptBits || fchmod(fd, *keptBits) == 0) && Sync(fd);
    done = close(fd) == 0 && done;
    done = done && Rename(temporary, path);
    if (!done) {
        unlink(temporary.c_str());
        return Replacement::Failed;
    }
    SyncFolder(FolderOf(path));
    return Replacement::Done;
}

// Puts `text` in the place of the open file's whole content.
bool Overwrite(int fd, const std::string& text)
{
    return WriteAt(fd, text, 0) && ftruncate(fd, static_cast<off_t>(text.size())) == 0 && Sync(fd);
}

// The file's content through its descriptor; unreadable over `maxBytes`.
TFoundText ReadOpen(int fd, std::int64_t maxBytes)
{
    TFoundText found{TFoundText::State::Unreadable, {}};
    char chunk[65536];
    for (;;) {
        const ssize_t got = pread(fd, chunk, sizeof chunk, static_cast<off_t>(found.text.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {TFoundText::State::Unreadable, {}};
        if (got == 0)
            break;
        if (static_cast<std::int64_t>(found.text.size()) + got > maxBytes)
            return {TFoundText::State::Unreadable, {}};
        found.text.append(chunk, static_cast<std::size_t>(got));
    }
    found.state = TFoundText::State::Read;
    return found;
}

// The last resort, for a file the user may write in a folder that takes no
// new file (a shared or administered one): the file itself is locked and
// rewritten where it stands. Unlike a replacement this is not safe against a
// crash or a full disk halfway, so it is done only when no temporary file can
// be made, and a write that fails puts the old text back as far as it can.
bool RewriteInPlace(const std::string& path, std::int64_t maxBytes, const TTextChange& change)
{
    const Clock::time_point deadline = Clock::now() + kLongestWait;
    for (;;) {
        // Never opened when it is no regular file: opening a device acts on it.
        struct stat seen {};
        if (lstat(path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
            return false;
        const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat opened {};
        if (fstat(fd, &opened) != 0 || !SameFile(opened, seen) || !LockExclusively(fd, deadline)) {
            close(fd);
            return false;
        }
        // A writer that could make a temporary file may have replaced it meanwhile.
        struct stat now {};
        if (lstat(path.c_str(), &now) != 0 || !SameFile(now, opened)) {
            close(fd);
            if (Clock::now() >= deadline)
                return false;
            continue;
        }
        const TFoundText found = ReadOpen(fd, maxBytes);
        const std::optional<std::string> text = change(found);
        bool done = text.has_value();
        if (done && !Overwrite(fd, *text)) {
            done = false;
            Overwrite(fd, found.text);
        }
        close(fd);
        return done;
    }
}

}  // namespace

bool RewriteFile(const std::string& path, std::int64_t maxBytes, const TTextChange& change)
{
    const std::optional<std::string> target = EndOfLinks(path);
    if (!target)
        return false;
    const LockFile lock(*target + ".lock");
    switch (lock.Result()) {
    case LockFile::Outcome::Refused: return false;
    case LockFile::Outcome::CannotBeMade: return RewriteInPlace(*target, maxBytes, change);
    case LockFile::Outcome::Held: break;
    }
    unsigned permissions = 0;
    const TFoundText found = Find(*target, maxBytes, permissions);
    const std::optional<std::string> text = change(found);
    if (!text)
        return false;
    const mode_t keptBits = static_cast<mode_t>(permissions);
    switch (Replace(*target, *text, found.state == TFoundText::State::Read ? &keptBits : nullptr)) {
    case Replacement::Done: return true;
    case Replacement::Failed: return false;
    case Replacement::NoTemporaryFile:
        return found.state == TFoundText::State::Read && RewriteInPlace(*target, maxBytes, change);
    }
    return false;
}

void SetRewriteStepHook(std::function<int(TRewriteStep)> hook) { stepHook = std::move(hook); }
