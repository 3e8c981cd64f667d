#include "settings_location.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exception.h"
#include "exe_dir.h"

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A folder's path without the slashes that may end it; "/" becomes empty,
// which is right where a name is appended after another slash.
std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The user's home as the password database gives it, for a session that
// set no usable $HOME.
std::string HomeFromPasswordDatabase()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    return found != nullptr && IsAbsolute(found->pw_dir) ? found->pw_dir : "";
}

}  // namespace

std::string ConfigHomeSettingsFolder(const char* configHome, const char* home)
{
    if (IsAbsolute(configHome)) {
        return WithoutTrailingSlashes(configHome) + "/kvadrel";
    }
    if (IsAbsolute(home)) {
        return WithoutTrailingSlashes(home) + "/.config/kvadrel";
    }
    return {};
}

std::string SettingsFolder(TSettingsHome home)
{
    if (home == TSettingsHome::BesideProgram) {
        return GetExeDir();
    }
    std::string folder = ConfigHomeSettingsFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        const std::string passwordHome = HomeFromPasswordDatabase();
        folder = ConfigHomeSettingsFolder(nullptr, passwordHome.c_str());
    }
    if (folder.empty()) {
        throw Exception("Unable to find the user's home folder, so the settings file cannot be found");
    }
    return folder;
}

std::string SettingsFilePath() { return SettingsFolder(kSettingsHome) + "/Kvadrel.ini"; }

std::string SettingsFilePathToWrite()
{
    const std::string folder = SettingsFolder(kSettingsHome);
    if (kSettingsHome == TSettingsHome::ConfigHome) {
        MakePrivateFolders(folder);
    }
    return folder + "/Kvadrel.ini";
}

bool MakePrivateFolders(const std::string& folder)
{
    // Each folder from the top down; one that exists is passed by.
    for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
