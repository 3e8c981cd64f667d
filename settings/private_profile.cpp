#include "private_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

// The plain 8-bit form (bytes in, bytes out, no wide-character converters),
// with the template bodies compiled here rather than taken from libsimpleini.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class FileState { Loaded, Missing, Unreadable };

// The whole file, read in one go. Anything but a regular file counts as
// unreadable; O_NONBLOCK keeps a FIFO in its place from hanging the open.
FileState ReadWholeFile(const std::string& path, std::string& content, struct stat& info)
{
    content.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? FileState::Missing : FileState::Unreadable;
    }
    FileState state = FileState::Loaded;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        state = FileState::Unreadable;
    }
    char buffer[65536];
    while (state == FileState::Loaded) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            state = FileState::Unreadable;
        }
    }
    close(fd);
    return state;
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
        // own line, and the keys after it stay readable and are kept on write.
        std::replace(content.begin(), content.end(), '\0', '\n');
        return ini.LoadData(content.data(), content.size()) >= 0;
    }
};

// The value of a line must stay on that line; what follows a line break in a
// value could never be read back as part of it.
std::string FirstLine(const std::string& value)
{
    return value.substr(0, value.find_first_of("\r\n"));
}

// SimpleIni puts two blank lines before each section after the first; one
// is enough to set sections apart.
std::string WithSingleBlankLines(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const std::size_t n = result.size();
        if (c == '\n' && n >= 2 && result[n - 1] == '\n' && result[n - 2] == '\n') {
            continue;
        }
        result += c;
    }
    return result;
}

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

// Makes the rename itself durable; a failure here leaves a complete file
// either way, so it is not reported.
void SyncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Readers see either the old file or the new one, never a part-written one.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode)
{
    std::vector<char> temp_name(path.begin(), path.end());
    for (const char c : std::string(".XXXXXX")) {
        temp_name.push_back(c);
    }
    temp_name.push_back('\0');
    const int fd = mkstemp(temp_name.data());
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp_name.data(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp_name.data());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path)
{
    std::string result = fallback;
    std::string content;
    struct stat info {};
    ProfileFile file;
    if (ReadWholeFile(path, content, info) == FileState::Loaded && file.Parse(std::move(content))) {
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

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path)
{
    std::string content;
    struct stat info {};
    const FileState state = ReadWholeFile(path, content, info);
    // Replacing a file that cannot be read would lose everything else in it.
    if (state == FileState::Unreadable) {
        return false;
    }
    ProfileFile file;
    if (state == FileState::Loaded && !file.Parse(std::move(content))) {
        return false;
    }
    // Forced replacement collapses a duplicated key into one, at the place of
    // its first occurrence.
    if (file.ini.SetValue(section.c_str(), key.c_str(), FirstLine(value).c_str(), nullptr, true) < 0) {
        return false;
    }
    std::string text;
    if (file.ini.Save(text) < 0) {
        return false;
    }
    const mode_t mode = state == FileState::Loaded ? (info.st_mode & 07777) : (0644 & ~CurrentUmask());
    return ReplaceFile(path, WithSingleBlankLines(text), mode);
}
