#pragma once
// Starting programs for the tests: the install script, cmake, the desktop's
// validators and the program itself, each with an environment of the test's
// making and, where the test is root, as another user.
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// This process's environment with some variables set anew; a variable given
// an empty value is left out.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);

// Long enough for a sanitized start on a busy machine; a hang fails the test
// instead of blocking the run.
inline constexpr std::chrono::seconds kRunTimeout(30);

// Whom a started program runs as: unset, as the test does.
struct TRunAs {
    uid_t user;
    gid_t group;
};

// What a started program finds set otherwise than in this process.
struct TStartLimits {
    // The largest file it may write, for making a write fail (root ignores
    // permissions, this it cannot ignore); SIGXFSZ is then ignored.
    std::optional<rlim_t> fileSize;
    // Ignored when it starts, as nohup leaves SIGHUP.
    std::vector<int> ignoredSignals;
};

// A started program, in `folder`: its output goes to `output` when that is a
// descriptor, else nowhere. -1 when it could not be started.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& folder, int output = -1, std::optional<TRunAs> runAs = std::nullopt,
            const TStartLimits& limits = {});

struct TOutcome {
    int exitCode = -1;  // -1 when the program did not end with an exit code
    std::string output;
};

// Runs a program to its end and gathers what it writes to both outputs.
TOutcome RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// The wait status once the program ends; nothing when it did not end within
// `timeout`, and then it is killed.
std::optional<int> WaitForEnd(pid_t pid, std::chrono::steady_clock::duration timeout);

// Starts a program, waits until it sits idle in its event loop and ends it
// as a session ends it, with SIGTERM. True when it then ended with 0.
bool RunUntilTerminated(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        const std::string& folder, std::optional<TRunAs> runAs = std::nullopt);

// A user other than root to run the program as, when the test runs as root
// and may start programs as that user; nothing otherwise.
std::optional<TRunAs> UnprivilegedUser();

// One run of the real program for the end-to-end tests: a copy of kvadrel in
// a folder, started headless with its output collected through a pipe (a file
// could fall under the file size limit of a run that sets one), as a given
// user if the test runs as root, and ended by a signal.
class TProgramCopyRun {
public:
    // Starts `program` with `arguments`; the working folder is "/", not the
    // program's, so the settings file must still be found beside the program.
    explicit TProgramCopyRun(const std::filesystem::path& program, std::optional<TRunAs> user = std::nullopt,
                             const TStartLimits& limits = {}, const std::vector<std::string>& arguments = {});
    ~TProgramCopyRun();  // a program still running is killed
    TProgramCopyRun(const TProgramCopyRun&) = delete;
    TProgramCopyRun& operator=(const TProgramCopyRun&) = delete;

    bool Started() const { return pid_ > 0; }
    // For watching it from outside (process_watch.h) while it runs.
    pid_t Pid() const { return pid_; }
    // Once it sits in its event loop with nothing left to do.
    bool WaitUntilIdle();
    void Signal(int number) const;
    bool Ignores(int signal) const;
    // The wait status, or nothing when it did not end in time (by default a
    // generous time).
    std::optional<int> WaitForEnd(std::chrono::steady_clock::duration timeout = kRunTimeout);
    bool EndsWithin(std::chrono::steady_clock::duration time) { return WaitForEnd(time).has_value(); }
    // What it wrote so far; the program writes only error output.
    const std::string& Output();

private:
    bool Ended();

    pid_t pid_ = -1;
    int output_ = -1;
    std::string outputText_;
    std::optional<int> status_;
};

bool ExitedWithCode(const std::optional<int>& status, int code);
std::string DescribeStatus(const std::optional<int>& status);
