// The real program's window place and size where the window system gets in
// the way: under a Wayland compositor, which never tells a program where its
// window is, and with a stored size far beyond the screen. Each run is a copy
// of kvadrel in a fresh folder with a Kvadrel.ini of the test's making, ended
// by SIGTERM once it sits idle in its event loop.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_watch.h"
#include "program_run.h"
#include "scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous for a sanitized start on a busy machine; a hang fails the test
// instead of blocking the run.
constexpr auto kTimeout = std::chrono::seconds(30);

// The test's own environment with `changes` made: NAME=value sets a
// variable, NAME= without a value removes it.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(changes.begin(), changes.end(),
                         [&name](const std::string& change) { return change.rfind(name, 0) == 0; }))
            result.push_back(entry);
    }
    for (const std::string& change : changes) {
        if (change.back() != '=')
            result.push_back(change);
    }
    return result;
}

// A program started by the test, in a process group of its own with its
// output in a file. Whatever it started itself (weston's helper programs)
// ends with it, and nothing of it outlives the test: it dies with the test
// process, and what is left when the object goes is ended, politely first.
class Process {
public:
    Process(const std::vector<std::string>& arguments, const std::vector<std::string>& environmentChanges,
            const fs::path& output)
    {
        std::vector<std::string> variables = ChangedEnvironment(environmentChanges);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = arguments;
        std::vector<char*> argv;
        for (std::string& argument : args)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            return;
        // What the program leaves behind as it ends comes to the test to be
        // reaped, rather than to whatever the machine's first process is.
        prctl(PR_SET_CHILD_SUBREAPER, 1);

        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(125);
            // Not the program's folder: it must find its settings beside itself.
            if (chdir("/") != 0)
                _exit(126);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (pid_ > 0)
            setpgid(pid_, pid_);  // whichever of the two comes first
        close(out);
    }

    ~Process()
    {
        if (pid_ <= 0 || Ended())
            return;
        kill(-pid_, SIGTERM);
        if (!WaitForEnd(std::chrono::seconds(10))) {
            kill(-pid_, SIGKILL);
            WaitForEnd();
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int number) const { kill(pid_, number); }

    // The wait status once the program has ended.
    std::optional<int> Ended()
    {
        if (status_ || pid_ <= 0)
            return status_;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid_)
            return std::nullopt;
        // While it is not yet reaped its group cannot go to another program.
        kill(-pid_, SIGKILL);
        int status = 0;
        rusage usage{};
        if (wait4(pid_, &status, 0, &usage) == pid_) {
            status_ = status;
            peakKilobytes_ = usage.ru_maxrss;
        }
        while (waitpid(-pid_, nullptr, 0) > 0) {
        }
        return status_;
    }

    std::optional<int> WaitForEnd(Clock::duration timeout = kTimeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (!Ended() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Ended();
    }

    bool WaitUntilIdle()
    {
        return ::WaitUntilIdle(pid_, kTimeout, [this] { return Ended().has_value(); });
    }

    // The most memory it ever held, once it has ended.
    long PeakKilobytes() const { return peakKilobytes_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    long peakKilobytes_ = 0;
};

std::optional<fs::path> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

bool WaylandPluginInstalled()
{
    const fs::path platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(platforms, error)) {
        if (entry.path().filename().string().rfind("libqwayland", 0) == 0)
            return true;
    }
    return false;
}

// The free area of the screen that Qt's offscreen platform pretends to have.
QSize OffscreenScreenRoom()
{
    static char name[] = "window_bounds_run_tests";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    char* argv[] = {name, option, platform, nullptr};
    int argc = 3;
    const QGuiApplication application(argc, argv);
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

// The value of a key of the [Form] section, which the program writes last.
std::optional<long long> FormValue(const std::string& file, const std::string& key)
{
    const std::size_t section = file.find("[Form]\n");
    if (section == std::string::npos)
        return std::nullopt;
    const std::size_t line = file.find("\n" + key + "=", section);
    if (line == std::string::npos)
        return std::nullopt;
    return std::atoll(file.c_str() + line + key.size() + 2);
}

std::string SettingsFile(const char* top, const char* left, const char* width, const char* height)
{
    return std::string(
               "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
               "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
               "[Foto]\nbilledfil=\n\n"
               "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
               "[Form]\nh\xC3\xB8jde=") +
           height + "\nbredde=" + width + "\ntop=" + top + "\nvenstre=" + left + "\n";
}

// A folder with a copy of the program and the settings file beside it.
class ProgramFolder {
public:
    ProgramFolder()
    {
        if (folder_.Made())
            fs::copy_file(KVADREL_BINARY, Program());
    }
    bool Made() const { return folder_.Made() && fs::exists(Program()); }
    fs::path Program() const { return folder_.Path() / "kvadrel"; }
    fs::path Settings() const { return folder_.Path() / "Kvadrel.ini"; }
    fs::path Output() const { return folder_.Path() / "output.txt"; }

private:
    TScratchFolder folder_{"window-run"};
};

// A weston of the test's own, on its headless backend: no screen, no input
// devices, its socket in a runtime folder of its own. Root needs no extra
// flags for this backend; weston insists on a private XDG_RUNTIME_DIR.
class HeadlessWeston {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    explicit HeadlessWeston(const fs::path& program)
    {
        if (!runtime_.Made())
            return;
        weston_.emplace(std::vector<std::string>{program.string(), "--backend=headless-backend.so",
                                                 "--socket=" + std::string(kSocket), "--no-config", "--idle-time=0",
                                                 "--width=" + std::to_string(kWidth),
                                                 "--height=" + std::to_string(kHeight)},
                        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.Path().string(), "WAYLAND_DISPLAY=",
                                                 "WAYLAND_SOCKET=", "DISPLAY="},
                        runtime_.Path() / "weston.log");
    }

    // True once its socket is there to connect to.
    bool WaitUntilListening()
    {
        const auto deadline = Clock::now() + kTimeout;
        while (weston_ && weston_->Started() && !weston_->Ended() && Clock::now() < deadline) {
            if (fs::exists(runtime_.Path() / kSocket))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // What a client needs to find this compositor, and nothing else to use.
    std::vector<std::string> ClientEnvironment() const
    {
        return {"XDG_RUNTIME_DIR=" + runtime_.Path().string(), "WAYLAND_DISPLAY=" + std::string(kSocket),
                "QT_QPA_PLATFORM=wayland", "DISPLAY=", "WAYLAND_SOCKET="};
    }

    std::string Log() const { return ReadFileBytes(runtime_.Path() / "weston.log"); }

private:
    static constexpr const char* kSocket = "kvadrel-test";
    TScratchFolder runtime_{"wayland"};
    std::optional<Process> weston_;  // goes before its folder
};

// Under weston the program runs natively on Wayland (QT_QPA_PLATFORM names no
// fallback, so a failed connection would end it with an error), ends with 0
// on SIGTERM, and writes back the place it read, which Wayland never tells;
// the size is the window's own, reduced where it was larger than the screen.
TEST(WindowBoundsRun, UnderWaylandThePlaceComesBackAsStored)
{
    const std::optional<fs::path> weston = FindProgram("weston");
    if (!weston)
        GTEST_SKIP() << "weston is not installed (Debian package weston)";
    if (!WaylandPluginInstalled())
        GTEST_SKIP() << "Qt's Wayland platform plugin is not installed (Debian package qt6-wayland)";

    HeadlessWeston compositor(*weston);
    ASSERT_TRUE(compositor.WaitUntilListening()) << compositor.Log();

    const struct {
        const char* name;
        const char *top, *left, *width, *height;
        bool largerThanTheScreen;
    } cases[] = {
        {"a place and size on the screen", "40", "60", "700", "500", false},
        {"partly off the screen", "-7", "-40", "500", "300", false},
        {"larger than the screen", "100", "380", "40000", "2147483647", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        ASSERT_TRUE(folder.Made());
        WriteFileBytes(folder.Settings(), SettingsFile(c.top, c.left, c.width, c.height));
        Process run({folder.Program().string()}, compositor.ClientEnvironment(), folder.Output());
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitUntilIdle()) << ReadFileBytes(folder.Output());
        run.Signal(SIGTERM);
        const std::optional<int> status = run.WaitForEnd();
        EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << ReadFileBytes(folder.Output());

        const std::string written = ReadFileBytes(folder.Settings());
        EXPECT_EQ(FormValue(written, "top"), std::atoll(c.top)) << written;
        EXPECT_EQ(FormValue(written, "venstre"), std::atoll(c.left)) << written;
        if (!c.largerThanTheScreen) {
            EXPECT_EQ(written, SettingsFile(c.top, c.left, c.width, c.height));
        } else {
            const long long width = FormValue(written, "bredde").value_or(-1);
            const long long height = FormValue(written, "h\xC3\xB8jde").value_or(-1);
            EXPECT_TRUE(width > 0 && width <= HeadlessWeston::kWidth) << written;
            EXPECT_TRUE(height > 0 && height <= HeadlessWeston::kHeight) << written;
        }
    }
}

// A stored size of 2^31 - 1 once crashed the first paint on the offscreen
// platform. It is fitted to the screen before the window is shown: no crash,
// no backing store beyond the screen's (a window of Qt's largest size would
// need tens of gigabytes), and the fitted size is what is written back.
TEST(WindowBoundsRun, AStoredSizeFarBeyondTheScreenIsFittedToIt)
{
    const QSize room = OffscreenScreenRoom();
    ProgramFolder folder;
    ASSERT_TRUE(folder.Made());
    WriteFileBytes(folder.Settings(), SettingsFile("100", "380", "2147483647", "2147483647"));
    Process run({folder.Program().string()}, {"QT_QPA_PLATFORM=offscreen"}, folder.Output());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.WaitUntilIdle()) << ReadFileBytes(folder.Output());
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    ASSERT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << ReadFileBytes(folder.Output());

    EXPECT_EQ(ReadFileBytes(folder.Settings()),
              SettingsFile("100", "380", std::to_string(room.width()).c_str(),
                           std::to_string(room.height()).c_str()));
    // Under an emulator the peak is the emulator's own as well.
    if (!kUnderEmulator) {
        constexpr long kBoundKilobytes = 1024 * 1024;
        EXPECT_LT(run.PeakKilobytes(), kBoundKilobytes);
    }
}

}  // namespace
