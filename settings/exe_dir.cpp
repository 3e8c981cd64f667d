#include "exe_dir.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "exception.h"

int LastPos(std::string_view needle, std::string_view haystack)
{
    if (needle.size() > haystack.size()) {
        return 0;
    }
    for (std::size_t start = haystack.size() - needle.size() + 1; start >= 1; --start) {
        if (haystack.compare(start - 1, needle.size(), needle) == 0) {
            return static_cast<int>(start);
        }
    }
    return 0;
}

namespace {

// The running binary's resolved path.
std::string ExePath()
{
    const std::string& link = ExeLink();
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
        if (length <= 0) {
            const std::string reason = length < 0 ? std::strerror(errno) : "empty";
            throw Exception("Unable to find the program's own path (" + link + ": " + reason +
                            "), so its settings file cannot be found");
        }
        // readlink cuts silently: a full buffer may mean a longer path.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string& ExeLink()
{
    static std::string link = "/proc/self/exe";
    return link;
}

std::string GetExeDir()
{
    const std::string path = ExePath();
    const int slash = LastPos("/", path);
    if (slash == 0) {
        return {};
    }
    return path.substr(0, static_cast<std::size_t>(slash - 1));
}

std::string SettingsFilePath()
{
    return GetExeDir() + "/Kvadrel.ini";
}
