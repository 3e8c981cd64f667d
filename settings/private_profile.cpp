#include "private_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

// The plain 8-bit form (bytes in, bytes out, no wide-character converters),
// with the template bodies compiled here rather than taken from libsimpleini.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "profile_text.h"
#include "whole_file.h"

namespace {

enum class FileState { Loaded, Missing, Unreadable };

// The whole settings file. Anything but a regular file counts as unreadable,
// as does one that cannot be opened or read; only a missing one is missing.
FileState ReadSettingsFile(const std::string& path, std::string& content, mode_t& permissions)
{
    unsigned bits = 0;
    switch (ReadWholeFile(path, content, kNoFileSizeLimit, &bits)) {
    case WholeFileStatus::Read: permissions = bits; return FileState::Loaded;
    case WholeFileStatus::Missing: return FileState::Missing;
    default: return FileState::Unreadable;
    }
}

// Names compared without regard to ASCII case, bytes kept as they are, a
// duplicated key kept in full so that the first one can be found, and no
// "<<<" multi-line values or quote stripping that would alter what is stored.
struct ProfileFile {
    CSimpleIniA ini{false, true, false};

    ProfileFile()
    {
        ini.SetSpaces(false);
        ini.SetQuotes(false);
        ini.SetAllowKeyOnly(false);
    }

    bool Parse(std::string content)
    {
        // SimpleIni stops at a NUL byte; as a line break it only spoils its
        // own line, and the keys after it stay readable.
        std::replace(content.begin(), content.end(), '\0', '\n');
        return ini.LoadData(content.data(), content.size()) >= 0;
    }
};

mode_t CurrentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Writes go through a temporary file beside the settings file, renamed over
// it once complete: readers see the old file or the new one, never a part.
// The temporary file has one fixed name, so a write that was cut off (the
// process killed before the rename) leaves at most that one file, and the
// next write takes its place. Writers take turns by a lock on the folder,
// which stays the same file while the settings file is replaced; each reads
// the file the previous one left.
class FolderLock {
public:
    explicit FolderLock(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            return;  // a folder that cannot be opened for reading is written unlocked
        }
        // A writer holds the lock for the moment its write takes; one that
        // holds it much longer is stopped, and waiting on it would hang.
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return;
            }
            usleep(10000);
        }
        busy_ = true;
    }
    ~FolderLock()
    {
        if (fd_ >= 0) {
            close(fd_);  // also releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another writer kept the folder locked for seconds.
    bool Busy() const { return busy_; }

    // Makes the rename itself durable; a failure here leaves a complete file
    // either way, so it is not reported.
    void SyncFolder() const
    {
        if (fd_ >= 0) {
            fsync(fd_);
        }
    }

private:
    int fd_ = -1;
    bool busy_ = false;
};

std::string TemporaryPath(const std::string& path) { return path + ".writing"; }

bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode, const FolderLock& lock)
{
    const std::string temp = TemporaryPath(path);
    // Whatever stands under the temporary name is a leftover: removed, and
    // never followed if it is a link.
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    lock.SyncFolder();
    return true;
}

}  // namespace

std::string GetProfileStringFromText(std::string text, const std::string& section, const std::string& key,
                                     const std::string& fallback)
{
    std::string result = fallback;
    ProfileFile file;
    if (file.Parse(std::move(text))) {
        CSimpleIniA::TNamesDepend values;
        if (file.ini.GetAllValues(section.c_str(), key.c_str(), values) && !values.empty()) {
            // A key given twice counts with its first occurrence.
            values.sort(CSimpleIniA::Entry::LoadOrder());
            result = values.front().pItem;
        }
    }
    if (result.size() > kMaxProfileValue) {
        result.resize(kMaxProfileValue);
    }
    return result;
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path)
{
    std::string content;
    mode_t permissions = 0;
    if (ReadSettingsFile(path, content, permissions) != FileState::Loaded) {
        return GetProfileStringFromText("", section, key, fallback);
    }
    return GetProfileStringFromText(std::move(content), section, key, fallback);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path)
{
    const FolderLock lock(path);
    if (lock.Busy()) {
        return false;
    }
    std::string content;
    mode_t permissions = 0;
    const FileState state = ReadSettingsFile(path, content, permissions);
    // Replacing a file that cannot be read would lose everything else in it.
    if (state == FileState::Unreadable) {
        return false;
    }
    const std::optional<std::string> text = ProfileTextWithValue(std::move(content), section, key, value);
    if (!text) {
        return false;
    }
    const mode_t mode = state == FileState::Loaded ? permissions : (0644 & ~CurrentUmask());
    return ReplaceFile(path, *text, mode, lock);
}
