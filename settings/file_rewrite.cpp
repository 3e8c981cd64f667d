#include "file_rewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <utility>
#include <vector>

#include "file_turn.h"
#include "in_place_rewrite.h"
#include "whole_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// A writer holds the file for the moment its write takes, a reader for less.
// One that holds it for seconds is given up on, where waiting on would hang
// the program's end; the wait is the same however often the file is replaced
// meanwhile.
constexpr auto kLongestWait = std::chrono::seconds(5);

// A temporary file's name, when it needs one, is the file's own with this and
// six letters or digits after it.
const std::string kTemporaryMark = ".writing-";
constexpr std::size_t kUniqueLength = 6;
// What earlier versions of this program left beside the file when they were
// killed while writing: a fixed temporary name and a lock file.
const std::string kEarlierTemporary = ".writing";
const std::string kEarlierLock = ".lock";

std::string LastName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsUniqueTemporaryName(const std::string& name, const std::string& fileName)
{
    const std::string start = fileName + kTemporaryMark;
    if (name.size() != start.size() + kUniqueLength || name.compare(0, start.size(), start) != 0)
        return false;
    for (std::size_t i = start.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Removes what writers killed while writing left beside the file. Under the
// lock no other writer is at work on a temporary file: it would have to hold
// the lock. Where the folder may not be read or written, nothing is removed.
void RemoveLeftovers(const std::string& target)
{
    const std::string fileName = LastName(target);
    for (const std::string& earlier : {kEarlierTemporary, kEarlierLock})
        unlink((target + earlier).c_str());
    DIR* folder = opendir(FolderOf(target).c_str());
    if (folder == nullptr)
        return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(folder)) {
        if (IsUniqueTemporaryName(entry->d_name, fileName))
            leftovers.emplace_back(entry->d_name);
    }
    for (const std::string& leftover : leftovers)
        unlinkat(dirfd(folder), leftover.c_str(), 0);
    closedir(folder);
}

// A file with no name, in the folder; -1 with errno set where the system or
// the file system has none (EOPNOTSUPP, EISDIR, EINVAL).
int OpenUnnamed([[maybe_unused]] const std::string& folder)
{
#ifdef O_TMPFILE
    // It gets its name through /proc.
    if (access("/proc/self/fd", X_OK) == 0)
        return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
    errno = EOPNOTSUPP;
    return -1;
}

bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// The new text's file, beside the file it is to replace. Where the system
// allows it has no name until it is complete, so that a writer killed before
// then leaves nothing; otherwise it has a name of its own from the start,
// which the next write removes if this one is killed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string target) : target_(std::move(target))
    {
        errno = InjectedFailure(TRewriteStep::TemporaryFile);
        if (errno == 0)
            fd_ = OpenUnnamed(FolderOf(target_));
        if (fd_ >= 0)
            return;
        if (!NoUnnamedFiles(errno)) {
            error_ = errno;
            return;
        }
        std::string name = target_ + kTemporaryMark + std::string(kUniqueLength, 'X');
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        name_ = name;
    }
    ~TemporaryFile()
    {
        if (!name_.empty())
            unlink(name_.c_str());
        if (fd_ >= 0)
            close(fd_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // -1 when none could be made, and Error() tells why.
    int Descriptor() const { return fd_; }
    int Error() const { return error_; }

    // Renames it over the file; false with errno set when it could not.
    bool TakePlace()
    {
        if (const int error = InjectedFailure(TRewriteStep::Rename)) {
            errno = error;
            return false;
        }
        if (name_.empty() && !GiveName())
            return false;
        if (std::rename(name_.c_str(), target_.c_str()) != 0)
            return false;
        name_.clear();
        return true;
    }

private:
    // A name of its own for a file that has none, just before the rename.
    bool GiveName()
    {
        const std::string viaProc = "/proc/self/fd/" + std::to_string(fd_);
        const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        std::minstd_rand pick(static_cast<unsigned>(Clock::now().time_since_epoch().count()) ^
                              static_cast<unsigned>(getpid()));
        std::uniform_int_distribution<std::size_t> letter(0, sizeof letters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = target_ + kTemporaryMark;
            for (std::size_t i = 0; i < kUniqueLength; ++i)
                name += letters[letter(pick)];
            if (linkat(AT_FDCWD, viaProc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    std::string target_;
    std::string name_;  // while it has one
    int fd_ = -1;
    int error_ = 0;
};

// Where a replacement is not permitted, the file is rewritten in place.
bool IsRefusal(int error) { return error == EACCES || error == EPERM; }

// Gives the temporary file the owner, group and permission bits of the file
// it replaces: 0, or the errno of what could not be given.
int TakeOwnerAndMode(int fd, const struct stat& file)
{
    if (const int error = InjectedFailure(TRewriteStep::Owner))
        return error;
    struct stat own {};
    if (fstat(fd, &own) != 0)
        return errno;
    const uid_t user = own.st_uid == file.st_uid ? static_cast<uid_t>(-1) : file.st_uid;
    const gid_t group = own.st_gid == file.st_gid ? static_cast<gid_t>(-1) : file.st_gid;
    if ((user != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) && fchown(fd, user, group) != 0)
        return errno;
    // After the owner: a change of owner clears the set-user and set-group bits.
    if (fchmod(fd, file.st_mode & 07777) != 0)
        return errno;
    return 0;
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

enum class Replacement { Done, Failed, NotPermitted };

// The new text goes to a temporary file beside the old one, which is renamed
// over it once complete: readers see the old file or the new one, never a
// part.
Replacement Replace(const TFileTurn& turn, const std::string& text)
{
    TemporaryFile temporary(turn.Target());
    const int fd = temporary.Descriptor();
    if (fd < 0)
        return IsRefusal(temporary.Error()) ? Replacement::NotPermitted : Replacement::Failed;
    if (const int error = TakeOwnerAndMode(fd, turn.Info()))
        return IsRefusal(error) ? Replacement::NotPermitted : Replacement::Failed;
    if (!WriteStep(TRewriteStep::Write, fd, text, 0) || !SyncStep(fd))
        return Replacement::Failed;
    if (!temporary.TakePlace())
        return IsRefusal(errno) ? Replacement::NotPermitted : Replacement::Failed;
    SyncFolder(FolderOf(turn.Target()));
    return Replacement::Done;
}

}  // namespace

bool RewriteFile(const std::string& path, std::int64_t maxBytes, const TTextChange& change)
{
    const TFileTurn turn(path, TFileTurn::Kind::Write, Clock::now() + kLongestWait);
    if (turn.Result() != TFileTurn::State::Held)
        return false;
    const std::optional<std::string> old = turn.ReadAll(maxBytes);
    TFoundText found{TFoundText::State::Unreadable, {}};
    if (old) {
        found.state = turn.Made() && old->empty() ? TFoundText::State::Missing : TFoundText::State::Read;
        found.text = TextWithoutPadding(*old);
    }
    const std::optional<std::string> text = change(found);
    bool done = false;
    if (text) {
        RemoveLeftovers(turn.Target());
        switch (Replace(turn, *text)) {
        case Replacement::Done: done = true; break;
        case Replacement::Failed: break;
        case Replacement::NotPermitted:
            done = old && turn.Writable() && RewriteInPlace(turn.Descriptor(), *old, *text);
            break;
        }
    }
    // The empty file made to be locked goes again when nothing was written.
    if (!done && found.state == TFoundText::State::Missing)
        turn.Remove();
    return done;
}

TFoundText ReadBetweenRewrites(const std::string& path, std::int64_t maxBytes)
{
    const TFileTurn turn(path, TFileTurn::Kind::Read, Clock::now() + kLongestWait);
    switch (turn.Result()) {
    case TFileTurn::State::Held: {
        std::optional<std::string> text = turn.ReadAll(maxBytes);
        if (!text)
            return {TFoundText::State::Unreadable, {}};
        return {TFoundText::State::Read, std::move(*text)};
    }
    case TFileTurn::State::Missing: return {TFoundText::State::Missing, {}};
    case TFileTurn::State::Busy: {
        TFoundText found;
        switch (ReadWholeFile(path, found.text, maxBytes)) {
        case TWholeFileStatus::Read: found.state = TFoundText::State::Read; break;
        case TWholeFileStatus::Missing: found.state = TFoundText::State::Missing; break;
        default: found.state = TFoundText::State::Unreadable; break;
        }
        return found;
    }
    case TFileTurn::State::NotRegular:
    case TFileTurn::State::NotOpened: break;
    }
    return {TFoundText::State::Unreadable, {}};
}
