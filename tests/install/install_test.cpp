// Kvadrel installed the way a user installs it, with scripts/install, into a
// scratch home whose data home lies outside it, under a name with a blank and
// a dollar sign, which a desktop entry must quote and escape.
// What the desktop reads is judged by the desktop's own validators, the
// launcher is started as a user would start it, and the uninstall must leave
// the home as it found it. Then the same files installed the way a package
// is built.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app_icon.h"
#include "process_watch.h"
#include "scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(20);
const std::string kId = KVADREL_APP_ID;

// This process's environment with some variables set anew; a variable given
// an empty value is left out.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (changes.count(entry.substr(0, entry.find('='))) == 0)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            environment.push_back(name + "=" + value);
    }
    return environment;
}

// A started program: its output goes to a pipe when one is asked for.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const fs::path& folder, int output)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int sink = output >= 0 ? output : null;
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        dup2(null, 0);
        dup2(sink, 1);
        dup2(sink, 2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

struct Outcome {
    int exitCode = -1;  // -1 when the program did not end with an exit code
    std::string output;
};

// Runs a program to its end and gathers what it writes to both outputs.
Outcome RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = Start(arguments, environment, "/", pipeEnds[1]);
    close(pipeEnds[1]);
    Outcome outcome;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

std::optional<int> WaitForEnd(pid_t pid)
{
    const auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// The first group of a desktop entry, key by key, values as written.
std::map<std::string, std::string> EntryKeys(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind('[', 0) != 0) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The program that an Exec line starts: the file's escapes undone first,
// then the doubled per cent signs, then the quoting of the first argument.
std::string ExecProgram(const std::string& exec)
{
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const bool doubled = i + 1 < exec.size() && exec[i + 1] == exec[i];
        if ((exec[i] == '\\' || exec[i] == '%') && doubled)
            ++i;
        unescaped += exec[i];
    }
    std::string program;
    if (unescaped.empty() || unescaped[0] != '"')
        return unescaped.substr(0, unescaped.find(' '));
    for (std::size_t i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
        if (unescaped[i] == '\\' && i + 1 < unescaped.size())
            ++i;
        program += unescaped[i];
    }
    return program;
}

// A validator's verdict on a file, with what it said.
void ExpectValid(const std::vector<std::string>& validator, const fs::path& file)
{
    std::vector<std::string> arguments = validator;
    arguments.push_back(file.string());
    const Outcome outcome = RunToEnd(arguments, Environment({}));
    EXPECT_EQ(outcome.exitCode, 0) << validator[0] << " " << file << ":\n" << outcome.output;
    EXPECT_EQ(outcome.output.find("error"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("warning"), std::string::npos) << outcome.output;
}

// Each usual menu size is there, drawn as the window draws it.
void ExpectIcons(const fs::path& hicolor)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const fs::path file = hicolor / (side + "x" + side) / "apps" / (kId + ".png");
        const QImage installed(QString::fromStdString(file.string()));
        ASSERT_FALSE(installed.isNull()) << file;
        EXPECT_EQ(installed.size(), QSize(size, size));
        EXPECT_TRUE(installed.convertToFormat(QImage::Format_ARGB32) ==
                    AppIconImage(size).convertToFormat(QImage::Format_ARGB32));
    }
}

class UserInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Path().empty());
        fs::create_directories(home);
        fs::create_directories(dataHome);
    }

    Outcome Script(std::vector<std::string> options) const
    {
        options.insert(options.begin(), std::string(KVADREL_SOURCE_DIR) + "/scripts/install");
        return RunToEnd(options, UserEnvironment());
    }
    Outcome Install() const { return Script({"--prebuilt", KVADREL_BUILD_DIR}); }

    std::vector<std::string> UserEnvironment() const
    {
        return Environment({{"HOME", home.string()},
                            {"XDG_DATA_HOME", dataHome.string()},
                            {"QT_QPA_PLATFORM", "offscreen"},
                            {"DESTDIR", ""}});
    }

    // Starts the launcher from the home folder and ends it as a session
    // ends it; true when it wrote its settings and ended with 0.
    ::testing::AssertionResult RunLauncher() const
    {
        const pid_t pid = Start({launcher.string()}, UserEnvironment(), home, -1);
        // Settled in its event loop, it ends in order on SIGTERM, its settings written.
        WaitUntilIdle(pid, kTimeout, [pid] {
            siginfo_t info{};  // ended, but left for WaitForEnd to collect
            return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
        });
        kill(pid, SIGTERM);
        const std::optional<int> status = WaitForEnd(pid);
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return ::testing::AssertionFailure() << "the program did not end with 0";
        return ::testing::AssertionSuccess();
    }

    ScratchFolder scratch{"install"};
    const fs::path home = scratch.Path() / "home";
    const fs::path dataHome = scratch.Path() / "data home $HOME";
    const fs::path programFolder = dataHome / "kvadrel";
    const fs::path program = programFolder / "kvadrel";
    const fs::path settings = programFolder / "Kvadrel.ini";
    const fs::path launcher = home / ".local" / "bin" / "kvadrel";
    const fs::path entry = dataHome / "applications" / (kId + ".desktop");
    const fs::path metainfo = dataHome / "metainfo" / (kId + ".metainfo.xml");
};

TEST_F(UserInstall, PlacesTheProgramTheLauncherAndWhatTheDesktopReads)
{
    const Outcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;

    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    ASSERT_TRUE(fs::is_symlink(launcher));
    EXPECT_EQ(fs::canonical(launcher), fs::canonical(program));

    ExpectValid({"desktop-file-validate"}, entry);
    ExpectValid({"appstreamcli", "validate", "--no-net"}, metainfo);
    ExpectIcons(dataHome / "icons" / "hicolor");

    // The menu entry starts the installed program, under the icon of the
    // same id, and the metadata points at this entry.
    std::map<std::string, std::string> keys = EntryKeys(ReadFileBytes(entry));
    EXPECT_EQ(ExecProgram(keys["Exec"]), program.string()) << keys["Exec"];
    EXPECT_EQ(keys["Icon"], kId);
    EXPECT_EQ(keys["Name"], "Kvadrel");
    EXPECT_EQ(keys["Categories"].rfind("Graphics;", 0), 0u) << keys["Categories"];
    const std::string metadata = ReadFileBytes(metainfo);
    EXPECT_NE(metadata.find("<id>" + kId + "</id>"), std::string::npos);
    EXPECT_NE(metadata.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
              std::string::npos);
}

// The program finds its folder through the launcher's link, not the working
// folder: its settings land beside it, and the next start reads them there.
TEST_F(UserInstall, TheLauncherStartsTheProgramWhichKeepsItsSettingsBesideItself)
{
    const Outcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;

    ASSERT_TRUE(RunLauncher());
    ASSERT_TRUE(fs::is_regular_file(settings));
    EXPECT_FALSE(fs::exists(launcher.parent_path() / "Kvadrel.ini"));
    EXPECT_FALSE(fs::exists(home / "Kvadrel.ini"));

    std::string text = ReadFileBytes(settings);
    const std::string width = "[Pap]\nbredde=400\n";
    ASSERT_EQ(text.rfind(width, 0), 0u) << text;
    text.replace(0, width.size(), "[Pap]\nbredde=512\n");
    WriteFileBytes(settings, text);
    ASSERT_TRUE(RunLauncher());
    EXPECT_EQ(ReadFileBytes(settings), text);
}

// Another program's files in the same folders stay; an install over an
// earlier one keeps the settings; the uninstall keeps only the settings, in
// their folder, and the purge not even those.
TEST_F(UserInstall, UninstallKeepsOnlyTheSettingsAndPurgeRemovesThemToo)
{
    fs::create_directories(dataHome / "applications");
    WriteFileBytes(dataHome / "applications" / "other.desktop", "[Desktop Entry]\n");
    fs::create_directories(launcher.parent_path());
    WriteFileBytes(launcher.parent_path() / "other-tool", "#!/bin/sh\n");
    const std::set<std::string> before = scratch.Tree();

    ASSERT_EQ(Install().exitCode, 0);
    WriteFileBytes(settings, "[Pap]\nbredde=512\n");
    const Outcome again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(ReadFileBytes(settings), "[Pap]\nbredde=512\n");

    const Outcome uninstall = Script({"--uninstall"});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output;
    std::set<std::string> kept = before;
    const std::string folder = fs::relative(programFolder, scratch.Path()).string();
    kept.insert({folder + "/", folder + "/Kvadrel.ini"});
    EXPECT_EQ(scratch.Tree(), kept);
    EXPECT_EQ(ReadFileBytes(settings), "[Pap]\nbredde=512\n");

    const Outcome purge = Script({"--uninstall", "--purge"});
    EXPECT_EQ(purge.exitCode, 0) << purge.output;
    EXPECT_EQ(scratch.Tree(), before);
}

// With no data home and no ~/.local yet, the install makes them, and a purge
// straight after takes them away again.
TEST_F(UserInstall, APurgeRemovesTheFoldersTheInstallMade)
{
    fs::remove(dataHome);
    const std::set<std::string> before = scratch.Tree();
    ASSERT_EQ(before, (std::set<std::string>{"home/"}));

    const Outcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;
    ASSERT_TRUE(fs::is_symlink(launcher));
    WriteFileBytes(settings, "[Pap]\nbredde=512\n");

    const Outcome purge = Script({"--uninstall", "--purge"});
    EXPECT_EQ(purge.exitCode, 0) << purge.output;
    EXPECT_EQ(scratch.Tree(), before);
}

TEST_F(UserInstall, LeavesSomeoneElsesKvadrelCommandAlone)
{
    fs::create_directories(launcher.parent_path());
    WriteFileBytes(launcher, "#!/bin/sh\necho another kvadrel\n");
    const std::set<std::string> before = scratch.Tree();

    const Outcome install = Install();
    EXPECT_NE(install.exitCode, 0);
    EXPECT_NE(install.output.find("is not Kvadrel's launcher"), std::string::npos) << install.output;
    EXPECT_EQ(scratch.Tree(), before);
    EXPECT_EQ(ReadFileBytes(launcher), "#!/bin/sh\necho another kvadrel\n");
}

// A package is built with a staging folder (DESTDIR) in front of the prefix:
// the files land under <prefix>/share there, and the menu entry names the
// program where the package will put it, without the staging folder.
TEST(PackageInstall, PutsEverythingUnderShareAndNamesTheProgramByItsFinalPath)
{
    ScratchFolder scratch{"install"};
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path stage = scratch.Path() / "stage";
    const Outcome install = RunToEnd({KVADREL_CMAKE, "--install", KVADREL_BUILD_DIR, "--prefix", "/usr"},
                                Environment({{"DESTDIR", stage.string()}}));
    ASSERT_EQ(install.exitCode, 0) << install.output;

    const fs::path share = stage / "usr" / "share";
    EXPECT_TRUE(fs::is_regular_file(share / "kvadrel" / "kvadrel"));
    const fs::path packagedEntry = share / "applications" / (kId + ".desktop");
    ExpectValid({"desktop-file-validate"}, packagedEntry);
    ExpectValid({"appstreamcli", "validate", "--no-net"}, share / "metainfo" / (kId + ".metainfo.xml"));
    ExpectIcons(share / "icons" / "hicolor");
    EXPECT_EQ(ExecProgram(EntryKeys(ReadFileBytes(packagedEntry))["Exec"]), "/usr/share/kvadrel/kvadrel");
    // The data-home layout is for scripts/install alone.
    EXPECT_FALSE(fs::exists(stage / "usr" / "applications"));
    EXPECT_FALSE(fs::exists(stage / "usr" / "kvadrel"));
}

}  // namespace
