/*
 * Resolves the running executable's path by reading the link that ExeLink names, doubling the
 * buffer until the whole target fits, and throws Exception when the link cannot be read.
 */
#include "exe_path.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "exception.h"

std::string& ExeLink()
{
    // It is a function-local static handed out by reference, so a test can reassign it before
    // ExePath reads it.
    static std::string link = "/proc/self/exe";
    return link;
}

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
