// Where an installed program keeps its settings: the user's configuration
// folder by the XDG rules, made private on the way. (That the build's own
// programs keep theirs beside themselves is exe_dir_test.cpp's.)
#include "settings_location.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exception.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ConfigHomeSettingsFolder, FollowsTheXdgRules)
{
    struct Case {
        const char* configHome;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/srv/config", "/home/ane", "/srv/config/kvadrel"},
        {"/srv/config//", "/home/ane", "/srv/config/kvadrel"},
        {"/", "/home/ane", "/kvadrel"},
        // Unset, empty or relative: the variable does not count.
        {nullptr, "/home/ane", "/home/ane/.config/kvadrel"},
        {"", "/home/ane", "/home/ane/.config/kvadrel"},
        {"config", "/home/ane", "/home/ane/.config/kvadrel"},
        {"~/.config", "/home/ane/", "/home/ane/.config/kvadrel"},
        {nullptr, "/", "/.config/kvadrel"},
        // Bytes above 0x7F are plain bytes.
        {"/home/s\xC3\xB8ren/.config", nullptr, "/home/s\xC3\xB8ren/.config/kvadrel"},
        // Nothing absolute to go by.
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"config", "home/ane", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configHome ? c.configHome : "(unset)") + " | " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(ConfigHomeSettingsFolder(c.configHome, c.home), c.folder);
    }
}

// Sets or unsets an environment variable for one test.
class VariableDuringTest {
public:
    VariableDuringTest(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~VariableDuringTest()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    VariableDuringTest(const VariableDuringTest&) = delete;
    VariableDuringTest& operator=(const VariableDuringTest&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsFolder, InTheConfigHomeComesFromTheEnvironment)
{
    {
        VariableDuringTest config("XDG_CONFIG_HOME", "/srv/config");
        VariableDuringTest home("HOME", "/home/ane");
        EXPECT_EQ(SettingsFolder(TSettingsHome::ConfigHome), "/srv/config/kvadrel");
    }
    {
        VariableDuringTest config("XDG_CONFIG_HOME", "");
        VariableDuringTest home("HOME", "/home/ane");
        EXPECT_EQ(SettingsFolder(TSettingsHome::ConfigHome), "/home/ane/.config/kvadrel");
    }
}

// A session without a usable HOME (a service, "env -i") still gets the
// user's own folder, from the password database, never the working folder.
TEST(SettingsFolder, WithoutAHomeTakesTheUsersHomeFromThePasswordDatabase)
{
    const passwd* user = getpwuid(getuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/')
        GTEST_SKIP() << "this user has no home in the password database";
    const std::string expected = ConfigHomeSettingsFolder(nullptr, user->pw_dir);
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(unusable ? unusable : "(unset)");
        VariableDuringTest config("XDG_CONFIG_HOME", nullptr);
        VariableDuringTest home("HOME", unusable);
        EXPECT_EQ(SettingsFolder(TSettingsHome::ConfigHome), expected);
    }
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(MakePrivateFolders, MakesEachMissingFolderForTheUserAlone)
{
    TScratchFolder folder{"settings"};
    ASSERT_TRUE(folder.Made());
    const fs::path top = folder.File("home");
    fs::create_directory(top);
    fs::permissions(top, fs::perms(0755));
    const fs::path config = top / ".config";
    const fs::path settings = config / "kvadrel";

    ASSERT_TRUE(MakePrivateFolders(settings.string()));
    EXPECT_EQ(ModeOf(config), 0700u);
    EXPECT_EQ(ModeOf(settings), 0700u);
    EXPECT_EQ(ModeOf(top), 0755u);  // an existing folder keeps its mode

    // Made already: nothing changes, and it still counts as made.
    fs::permissions(settings, fs::perms(0750));
    EXPECT_TRUE(MakePrivateFolders(settings.string() + "/"));
    EXPECT_EQ(ModeOf(settings), 0750u);
}

TEST(MakePrivateFolders, FailsWhereAFileStandsInTheWay)
{
    TScratchFolder folder{"settings"};
    ASSERT_TRUE(folder.Made());
    folder.Write(".config", "not a folder");
    EXPECT_FALSE(MakePrivateFolders(folder.File(".config/kvadrel")));
    EXPECT_FALSE(MakePrivateFolders(folder.File(".config")));
    EXPECT_EQ(folder.Read(".config"), "not a folder");
}

}  // namespace
