// Where the program keeps its settings once installed: `cmake --install` into
// a scratch prefix that its user cannot write, the program started from there
// with a scratch home, as a user who is not root (the test, or "nobody" when
// the test runs as root), and ended the way a session ends it. The build
// folder's program, by contrast, keeps its settings beside itself.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_watch.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder's tree without the caches that Qt and fontconfig may keep in the
// home, which are none of the program's doing.
std::set<std::string> WithoutCaches(std::set<std::string> tree)
{
    for (auto name = tree.begin(); name != tree.end();)
        name = name->rfind(".cache/", 0) == 0 ? tree.erase(name) : std::next(name);
    return tree;
}

std::set<std::string> TreeOf(const fs::path& folder)
{
    std::set<std::string> tree;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(item.path(), folder).string();
        tree.insert(item.is_directory() && !item.is_symlink() ? name + "/" : name);
    }
    return tree;
}

// Every folder on the way to `path` lets other users pass.
bool OthersMayReach(const fs::path& path)
{
    for (fs::path folder = path; folder != folder.parent_path(); folder = folder.parent_path()) {
        if ((ModeOf(folder) & S_IXOTH) == 0)
            return false;
    }
    return true;
}

void SetWritable(const fs::path& folder, bool writable)
{
    const auto change = writable ? fs::perm_options::add : fs::perm_options::remove;
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, change);
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_directory() && !item.is_symlink())
            fs::permissions(item.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, change);
    }
}

class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.Made());
        const TOutcome install =
            RunToEnd({KVADREL_CMAKE, "--install", KVADREL_BUILD_DIR, "--prefix", prefix.string()},
                     Environment({{"DESTDIR", ""}}));
        ASSERT_EQ(install.exitCode, 0) << install.output;
        ASSERT_TRUE(fs::is_regular_file(program));

        // The prefix is the system's: root's when the program runs as
        // nobody, else closed to writing for the test itself.
        runAs = UnprivilegedUser();
        if (geteuid() == 0 && !runAs)
            GTEST_SKIP() << "running as root, and unable to start a program as another user here";
        if (runAs) {
            fs::permissions(scratch.Path(), fs::perms(0755));
            if (!OthersMayReach(scratch.Path()))
                GTEST_SKIP() << scratch.Path() << " is out of reach of other users";
        } else {
            SetWritable(prefix, false);
            closedPrefix = true;
        }
        installed = TreeOf(prefix);
    }

    void TearDown() override
    {
        if (closedPrefix)
            SetWritable(prefix, true);
    }

    // A fresh home for the user who runs the program, and a runtime folder
    // that keeps Qt from making one under /tmp.
    void MakeHome(std::optional<TRunAs> user) const
    {
        for (const fs::path& folder : {home, runtime}) {
            fs::remove_all(folder);
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms(0700));
            if (user && chown(folder.c_str(), user->user, user->group) != 0)
                ADD_FAILURE() << "cannot hand " << folder << " over";
        }
    }

    std::vector<std::string> ProgramEnvironment(const std::string& configHome) const
    {
        return Environment({{"HOME", home.string()},
                            {"XDG_CONFIG_HOME", configHome},
                            {"XDG_RUNTIME_DIR", runtime.string()},
                            {"QT_QPA_PLATFORM", "offscreen"}});
    }

    TScratchFolder scratch{"installed"};
    const fs::path prefix = scratch.Path() / "prefix";
    const fs::path program = prefix / "bin" / "kvadrel";
    const fs::path home = scratch.Path() / "home";
    const fs::path runtime = scratch.Path() / "runtime";
    std::optional<TRunAs> runAs;
    bool closedPrefix = false;
    std::set<std::string> installed;
};

TEST_F(InstalledProgram, KeepsItsSettingsInTheUsersConfigurationFolder)
{
    struct Case {
        std::string configHome;  // $XDG_CONFIG_HOME, empty for unset
        std::string folder;      // where the settings go, in the home
    };
    const Case cases[] = {
        {"", ".config/kvadrel"},
        {(home / "eget sted").string(), "eget sted/kvadrel"},
        {"relative/config", ".config/kvadrel"},  // not absolute: does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("XDG_CONFIG_HOME=" + c.configHome);
        MakeHome(runAs);
        ASSERT_TRUE(RunUntilTerminated({program.string()}, ProgramEnvironment(c.configHome), "/", runAs));

        const fs::path settings = home / c.folder / "Kvadrel.ini";
        const std::string text = ReadFileBytes(settings);
        EXPECT_EQ(text.rfind("[Pap]\nbredde=400\n", 0), 0u) << settings << ": " << text;
        struct stat status {};
        ASSERT_EQ(stat(settings.c_str(), &status), 0);
        EXPECT_NE(status.st_uid, 0u);  // written by a user who is not root
        // Each folder the program made is its user's alone.
        const fs::path configHome = fs::path(settings).parent_path().parent_path();
        EXPECT_EQ(ModeOf(configHome), 0700u);
        EXPECT_EQ(ModeOf(settings.parent_path()), 0700u);
        const std::string configName = fs::relative(configHome, home).string();
        EXPECT_EQ(WithoutCaches(TreeOf(home)),
                  (std::set<std::string>{configName + "/", c.folder + "/", c.folder + "/Kvadrel.ini"}));
        EXPECT_EQ(TreeOf(prefix), installed);
    }
}

// Where the folder cannot be made (a file stands in the way), the write
// fails as any settings write at a termination request that fails: the report
// on the error output names the file, and the program ends with 1 at once.
TEST_F(InstalledProgram, AConfigurationFolderThatCannotBeMadeEndsWithTheReport)
{
    MakeHome(runAs);
    const fs::path inTheWay = home / ".config";
    WriteFileBytes(inTheWay, "not a folder");
    if (runAs) {
        ASSERT_EQ(chown(inTheWay.c_str(), runAs->user, runAs->group), 0);
    }

    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    const pid_t pid = Start({program.string()}, ProgramEnvironment(""), "/", pipeEnds[1], runAs);
    close(pipeEnds[1]);
    ASSERT_GT(pid, 0);
    WaitUntilIdle(pid, std::chrono::seconds(30), [] { return false; });
    kill(pid, SIGTERM);
    // A second signal would race the program's own end: once it has given the
    // signals back, SIGTERM ends it as it would any program.
    const std::optional<int> status = WaitForEnd(pid, std::chrono::seconds(30));
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);

    EXPECT_NE(output.find("Unable to write to " + (inTheWay / "kvadrel" / "Kvadrel.ini").string() + "."),
              std::string::npos)
        << output;
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_EQ(ReadFileBytes(inTheWay), "not a folder");
    EXPECT_EQ(TreeOf(prefix), installed);
}

// Root could write beside the program, and still does not: root's settings
// are root's own, in its home.
TEST_F(InstalledProgram, RunByRootKeepsTheSettingsInRootsHome)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    MakeHome(std::nullopt);
    ASSERT_TRUE(RunUntilTerminated({program.string()}, ProgramEnvironment(""), "/"));
    EXPECT_TRUE(fs::is_regular_file(home / ".config" / "kvadrel" / "Kvadrel.ini"));
    EXPECT_EQ(TreeOf(prefix), installed);
}

// The program in the build folder, or a copy of it anywhere, keeps its
// settings beside itself, whatever the configuration home.
TEST(BuildFolderProgram, KeepsItsSettingsBesideItself)
{
    TScratchFolder scratch{"installed"};
    ASSERT_TRUE(scratch.Made());
    const fs::path folder = scratch.Path() / "copy";
    const fs::path home = scratch.Path() / "home";
    fs::create_directory(folder);
    fs::create_directory(home);
    fs::copy_file(std::string(KVADREL_BUILD_DIR) + "/kvadrel", folder / "kvadrel");

    const auto environment = Environment({{"HOME", home.string()},
                                          {"XDG_CONFIG_HOME", (home / ".config").string()},
                                          {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(RunUntilTerminated({(folder / "kvadrel").string()}, environment, "/"));
    EXPECT_EQ(ReadFileBytes(folder / "Kvadrel.ini").rfind("[Pap]\nbredde=400\n", 0), 0u);
    EXPECT_EQ(WithoutCaches(TreeOf(home)), std::set<std::string>{});
}

}  // namespace
