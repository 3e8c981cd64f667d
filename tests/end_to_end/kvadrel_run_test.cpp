// The whole program from start to end: a copy of kvadrel in a fresh folder
// with a Kvadrel.ini of the test's making, started on the offscreen platform,
// left to settle in its event loop and then ended the way a session ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_watch.h"
#include "scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for a sanitized start on a busy machine; a hang fails the test
// instead of blocking the run.
constexpr auto kTimeout = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(20);
// How long the program must sit asleep without using the processor before it
// counts as idle in its event loop.
constexpr auto kQuiet = std::chrono::milliseconds(300);

// A fresh folder holding a copy of the program, removed at the end.
class ProgramFolder {
public:
    // The program finds itself by its resolved path, so the report names this one.
    ProgramFolder()
    {
        if (folder_.Made())
            fs::copy_file(KVADREL_BINARY, Program());
    }

    bool Made() const { return folder_.Made() && fs::exists(Program()); }
    fs::path Program() const { return folder_.Path() / "kvadrel"; }
    fs::path Settings() const { return folder_.Path() / "Kvadrel.ini"; }
    std::set<std::string> Names() const { return folder_.Names(); }

private:
    ScratchFolder folder_{"run"};
};

// One run of the program. Its error output is collected through a pipe (a
// file could fall under the file size limit of a run that sets one).
class ProgramRun {
public:
    // fileSizeLimit: the largest file the program may write, for making a
    // settings write fail; root ignores permissions, this it cannot ignore.
    // ignoredSignals: ignored when the program starts, as nohup leaves SIGHUP.
    explicit ProgramRun(const ProgramFolder& folder, std::optional<rlim_t> fileSizeLimit = std::nullopt,
                        const std::vector<int>& ignoredSignals = {})
    {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        errors_ = pipeEnds[0];
        fcntl(errors_, F_SETFL, O_NONBLOCK);

        const std::string program = folder.Program().string();
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
                environment.emplace_back(*variable);
        }
        environment.emplace_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

        pid_ = fork();
        if (pid_ == 0) {
            // The working folder is not the program's: the settings file must
            // still be found beside the program.
            if (chdir("/") != 0)
                _exit(126);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(pipeEnds[1], 2);
            for (const int ignored : ignoredSignals)
                signal(ignored, SIG_IGN);
            if (fileSizeLimit) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = *fileSizeLimit;
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
        close(pipeEnds[1]);
    }

    ~ProgramRun()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            int ignored = 0;
            waitpid(pid_, &ignored, 0);
        }
        if (errors_ >= 0)
            close(errors_);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return pid_ > 0; }

    // True once the program has installed its handler for SIGTERM and then
    // slept without using the processor for a while: it is in its event loop
    // with nothing left to do, the window shown and placed.
    bool WaitUntilIdle() { return ::WaitUntilIdle(pid_, kTimeout, [this] { return Ended(); }, kQuiet); }

    bool WaitForErrorText(const std::string& text)
    {
        const auto deadline = Clock::now() + kTimeout;
        while (Clock::now() < deadline) {
            if (ErrorOutput().find(text) != std::string::npos)
                return true;
            if (Ended())
                return ErrorOutput().find(text) != std::string::npos;
            std::this_thread::sleep_for(kPoll);
        }
        return false;
    }

    void Signal(int number) { kill(pid_, number); }

    // The wait status, or nothing when the program did not end in time.
    std::optional<int> WaitForEnd(Clock::duration timeout = kTimeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (Ended())
                return status_;
            std::this_thread::sleep_for(kPoll);
        }
        return std::nullopt;
    }

    bool EndsWithin(Clock::duration time) { return WaitForEnd(time).has_value(); }

    const std::string& ErrorOutput()
    {
        if (errors_ < 0)
            return errorText_;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(errors_, buffer, sizeof buffer)) > 0)
            errorText_.append(buffer, static_cast<std::size_t>(got));
        return errorText_;
    }

private:
    bool Ended()
    {
        ErrorOutput();  // keeps the pipe from filling up
        if (status_ || pid_ <= 0)
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        return status_.has_value();
    }

public:
    bool Ignores(int signal) const { return IgnoresSignal(pid_, signal); }

private:
    pid_t pid_ = -1;
    int errors_ = -1;
    std::string errorText_;
    std::optional<int> status_;
};

bool ExitedWith(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string Describe(const std::optional<int>& status)
{
    if (!status)
        return "still running";
    if (WIFEXITED(*status))
        return "exit code " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return "killed by signal " + std::to_string(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}

// A file whose every value the program either keeps or writes in its own
// form: BHeight "1" becomes the height the lock computes for the sample photo
// (300 wide: 201), "0x3C" becomes "60". The photo path names no file.
const std::string kGiven =
    "[Pap]\nbredde=500\nh\xC3\xB8jde=4x0\n\n"
    "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=1\n\n"
    "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
    "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
    "[Form]\nh\xC3\xB8jde=500\nbredde=700\ntop=40\nvenstre=0x3C\n";
const std::string kWrittenBack =
    "[Pap]\nbredde=500\nh\xC3\xB8jde=4x0\n\n"
    "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=201\n\n"
    "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
    "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
    "[Form]\nh\xC3\xB8jde=500\nbredde=700\ntop=40\nvenstre=60\n";

class KvadrelRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()) << "no folder with a copy of " << KVADREL_BINARY; }

    ProgramFolder folder;
};

// SIGTERM and SIGHUP end the program as closing the window does: the
// settings are written and the exit code is 0.
TEST_F(KvadrelRun, ATerminationSignalWritesTheSettingsAndEndsWithZero)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        WriteFileBytes(folder.Settings(), kGiven);
        ProgramRun run(folder);
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
        run.Signal(signal);
        const std::optional<int> status = run.WaitForEnd();
        EXPECT_TRUE(ExitedWith(status, 0)) << Describe(status) << "\n" << run.ErrorOutput();
        EXPECT_EQ(ReadFileBytes(folder.Settings()), kWrittenBack);
        EXPECT_EQ(run.ErrorOutput().find("Application Error"), std::string::npos) << run.ErrorOutput();
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
    }
}

// Started under nohup, the program leaves SIGHUP ignored: a hangup does not
// end it, and SIGTERM still ends it in order.
TEST_F(KvadrelRun, AHangupIgnoredAtTheStartStaysIgnored)
{
    WriteFileBytes(folder.Settings(), kGiven);
    ProgramRun run(folder, std::nullopt, {SIGHUP});
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    if (!kUnderEmulator) {
        EXPECT_TRUE(run.Ignores(SIGHUP));
        EXPECT_FALSE(run.Ignores(SIGTERM));
    }
    run.Signal(SIGHUP);
    EXPECT_FALSE(run.EndsWithin(std::chrono::milliseconds(500)));
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWith(status, 0)) << Describe(status) << "\n" << run.ErrorOutput();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), kWrittenBack);
}

// A window partly off the left and top edges reopens there and is stored so.
TEST_F(KvadrelRun, ANegativePositionComesBackUnchanged)
{
    const std::string file =
        "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
        "[Foto]\nbilledfil=\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
        "[Form]\nh\xC3\xB8jde=300\nbredde=500\ntop=-7\nvenstre=-40\n";
    WriteFileBytes(folder.Settings(), file);
    ProgramRun run(folder);
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWith(status, 0)) << Describe(status) << "\n" << run.ErrorOutput();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), file);
}

TEST_F(KvadrelRun, AFirstStartWritesTheDefaults)
{
    ProgramRun run(folder);
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWith(status, 0)) << Describe(status) << "\n" << run.ErrorOutput();
    EXPECT_EQ(ReadFileBytes(folder.Settings()),
              "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
              "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
              "[Foto]\nbilledfil=\n\n"
              "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
              "[Form]\nh\xC3\xB8jde=630\nbredde=720\ntop=100\nvenstre=380\n");
}

// What the user keeps in the file besides the program's keys stays as it was,
// line ends included: a note, a comment, another program's section, blank
// lines. Only the lines of the keys whose values the program writes change.
TEST_F(KvadrelRun, NotesAndOtherLinesInTheFileSurviveARun)
{
    const std::string given =
        "; Kvadrel, v\xC3\xA6rkstedet\r\n"
        "Husk: m\xC3\xA5l to gange, sk\xC3\xA6r \xC3\xA9n gang\r\n"
        "[Pap]\r\nbredde=500\r\nh\xC3\xB8jde = 4x0   \r\n\r\n"
        "[Udsk\xC3\xA6ring]\r\nbredde=300\r\nh\xC3\xB8jde=1\r\n\r\n"
        "[Foto]\r\nbilledfil=/ikke/her/foto.jpg\r\n\r\n"
        "[Andet program]\r\nfarve = r\xC3\xB8\x64  \r\n\r\n"
        "[Indstilling]\r\nl\xC3\xA5s forhold=1\r\n\r\n"
        "[Form]\r\nh\xC3\xB8jde=500\r\nbredde=700\r\ntop=40\r\nvenstre=0x3C\r\n";
    const std::string written =
        "; Kvadrel, v\xC3\xA6rkstedet\r\n"
        "Husk: m\xC3\xA5l to gange, sk\xC3\xA6r \xC3\xA9n gang\r\n"
        "[Pap]\r\nbredde=500\r\nh\xC3\xB8jde=4x0\r\n\r\n"
        "[Udsk\xC3\xA6ring]\r\nbredde=300\r\nh\xC3\xB8jde=201\r\n\r\n"
        "[Foto]\r\nbilledfil=/ikke/her/foto.jpg\r\n\r\n"
        "[Andet program]\r\nfarve = r\xC3\xB8\x64  \r\n\r\n"
        "[Indstilling]\r\nl\xC3\xA5s forhold=1\r\n\r\n"
        "[Form]\r\nh\xC3\xB8jde=500\r\nbredde=700\r\ntop=40\r\nvenstre=60\r\n";
    WriteFileBytes(folder.Settings(), given);
    ProgramRun run(folder);
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWith(status, 0)) << Describe(status) << "\n" << run.ErrorOutput();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), written);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

// A run that never reaches its end writes nothing.
TEST_F(KvadrelRun, AKilledProgramLeavesTheFileAsItWas)
{
    WriteFileBytes(folder.Settings(), kGiven);
    ProgramRun run(folder);
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    run.Signal(SIGKILL);
    const std::optional<int> status = run.WaitForEnd();
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << Describe(status);
    EXPECT_EQ(ReadFileBytes(folder.Settings()), kGiven);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

// The report that ends the program, as it reaches the error output before its
// box opens.
std::regex ReportFor(const fs::path& settings)
{
    std::string path;
    for (const char c : settings.string()) {
        if (std::strchr(".^$|()[]{}*+?\\", c))
            path += '\\';
        path += c;
    }
    return std::regex("Application Error\nException Exception in module kvadrel at [0-9A-F]{8}\\.\n"
                      "Unable to write to " + path + "\\.\n");
}

// With Kvadrel.ini a folder the write fails: on SIGTERM the program reports
// it on its error output and ends with 1 at once, without a box that nobody
// may be there to close; nothing is written.
TEST_F(KvadrelRun, AFolderThatCannotBeWrittenEndsWithTheReportAndOne)
{
    ASSERT_TRUE(fs::create_directory(folder.Settings()));
    ProgramRun run(folder);
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(std::regex_search(run.ErrorOutput(), ReportFor(folder.Settings()))) << run.ErrorOutput();
    EXPECT_TRUE(ExitedWith(status, 1)) << Describe(status) << "\n" << run.ErrorOutput();
    EXPECT_TRUE(fs::is_directory(folder.Settings()));
    EXPECT_TRUE(fs::is_empty(folder.Settings()));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

// The program may not write a file larger than 64 bytes, and its ten values
// go into the file together: the write fails, and the file keeps every line
// as it was, also the forms that the program would have rewritten. The report
// goes to the error output, and the program ends with 1 at once.
TEST_F(KvadrelRun, AWriteThatFailsLeavesTheWholeFileAsItWas)
{
    const std::string given =
        "[Pap]\nbredde= 500\nh\xC3\xB8jde= 4x0\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=1\n\n"
        "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
        "[Form]\nh\xC3\xB8jde=x\nbredde=0x2BC\ntop=$28\nvenstre=+60\n";
    WriteFileBytes(folder.Settings(), given);
    ProgramRun run(folder, 64);
    ASSERT_TRUE(run.WaitUntilIdle()) << run.ErrorOutput();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWith(status, 1)) << Describe(status) << "\n" << run.ErrorOutput();
    EXPECT_TRUE(std::regex_search(run.ErrorOutput(), ReportFor(folder.Settings()))) << run.ErrorOutput();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), given);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

}  // namespace
