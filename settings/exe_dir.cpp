/*
 * Finds the executable's folder by cutting its path at the last slash, which is found by searching
 * backward from the latest start that could match.
 */
#include "exe_dir.h"

#include "exe_path.h"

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

std::string GetExeDir()
{
    const std::string path = ExePath();
    const int slash = LastPos("/", path);
    if (slash == 0) {
        return {};
    }
    // LastPos counts from 1: "/usr/bin/app" gives 9, and the 8 bytes before that slash are
    // "/usr/bin".
    return path.substr(0, static_cast<std::size_t>(slash - 1));
}
