/*
 * Starts test programs as child processes with a chosen environment, working folder, output,
 * identity and limits, and collects their output and end status. Start does all child setup
 * between fork and exec; RunToEnd reads output to its end and then reaps; RunUntilTerminated waits
 * for the program to settle, sends SIGTERM and asks for exit code 0. TProgramCopyRun keeps a
 * started child with a non-blocking output pipe, drains it each time Ended polls, and keeps the
 * status once reaped.
 */
#include "program_run.h"

#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_watch.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(20);

bool BecomeUser(const TRunAs& user)
{
    // Supplementary groups are cleared first, then group id, then user id; after setuid drops root
    // the others could no longer change.
    return setgroups(0, nullptr) == 0 && setgid(user.group) == 0 && setuid(user.user) == 0;
}

}  // namespace

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        // Each inherited variable named in changes is dropped here; with changes {HOME: ""} HOME
        // is dropped and, its value being empty, not added back below, so an empty value means
        // unset.
        if (changes.count(entry.substr(0, entry.find('='))) == 0)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty())
            environment.push_back(name + "=" + value);
    }
    return environment;
}

pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& folder, int output, std::optional<TRunAs> runAs, const TStartLimits& limits)
{
    // The pointers point into the caller's strings and are built before fork, so the child only
    // passes them to exec.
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
        // /dev/null becomes standard input, and also the sink for output and errors when output is
        // negative.
        const int null = open("/dev/null", O_RDWR);
        const int sink = output >= 0 ? output : null;
        // Exit code 126 marks a failed identity switch or folder change and 127 a failed exec, so
        // a start failure shows in the code.
        if ((runAs && !BecomeUser(*runAs)) || chdir(folder.c_str()) != 0)
            _exit(126);
        // Pipe ends made with O_CLOEXEC close at exec, while these duplicates on descriptors 0 to
        // 2 stay open.
        dup2(null, 0);
        dup2(sink, 1);
        dup2(sink, 2);
        // Ignored dispositions survive exec, so the program starts with these signals ignored.
        for (const int ignored : limits.ignoredSignals)
            signal(ignored, SIG_IGN);
        if (limits.fileSize) {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the program. Only the soft limit changes; the hard one stays as getrlimit read it.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = *limits.fileSize;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

TOutcome RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int pipeEnds[2];
    // Without a pipe the outcome stays at its defaults.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = Start(arguments, environment, "/", pipeEnds[1]);
    // The parent closes its write end, or read would never see end of file.
    close(pipeEnds[1]);
    TOutcome outcome;
    char buffer[4096];
    ssize_t got = 0;
    // Output is read to its end before waitpid, so a child that fills the pipe is not left
    // blocked.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    // exitCode keeps its default unless the child exited normally.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

std::optional<int> WaitForEnd(pid_t pid, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(kPoll);
    }
    // After the timeout the child is killed and reaped, and no status is returned.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

bool RunUntilTerminated(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        const std::string& folder, std::optional<TRunAs> runAs)
{
    const pid_t pid = Start(arguments, environment, folder, -1, runAs);
    if (pid <= 0)
        return false;
    // Settled in its event loop, it ends in order on SIGTERM, its settings written.
    WaitUntilIdle(pid, kRunTimeout, [pid] {
        siginfo_t info{};  // ended, but left for WaitForEnd to collect
        // WNOWAIT leaves the ended child unreaped, so WaitForEnd still gets its status.
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    });
    // SIGTERM goes out whether or not the program was seen idle.
    kill(pid, SIGTERM);
    const std::optional<int> status = WaitForEnd(pid, kRunTimeout);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::optional<TRunAs> UnprivilegedUser()
{
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    // Fallback id 65534 when the password database has no "nobody".
    const TRunAs user{nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534};
    // Inside a user namespace root may not become another user.
    const pid_t pid = fork();
    // The trial runs in a child so the test process itself stays root.
    if (pid == 0)
        _exit(BecomeUser(user) ? 0 : 1);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return user;
}

TProgramCopyRun::TProgramCopyRun(const std::filesystem::path& program, std::optional<TRunAs> user,
                                 const TStartLimits& limits, const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    output_ = pipeEnds[0];
    // Non-blocking, so Output returns as soon as the pipe is empty.
    fcntl(output_, F_SETFL, O_NONBLOCK);
    std::vector<std::string> line{program.string()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    // The offscreen platform lets the program run without a display.
    pid_ = Start(line, Environment({{"QT_QPA_PLATFORM", "offscreen"}}), "/", pipeEnds[1], user, limits);
    close(pipeEnds[1]);
}

TProgramCopyRun::~TProgramCopyRun()
{
    // Only a child not yet reaped is killed and then reaped.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0)
        close(output_);
}

bool TProgramCopyRun::WaitUntilIdle()
{
    return pid_ > 0 && ::WaitUntilIdle(pid_, kRunTimeout, [this] { return Ended(); });
}

void TProgramCopyRun::Signal(int number) const
{
    if (pid_ > 0)
        kill(pid_, number);
}

bool TProgramCopyRun::Ignores(int signal) const
{
    // With no child, pid_ -1 names no /proc entry, so the mask reads empty and this gives false.
    return IgnoresSignal(pid_, signal);
}

std::optional<int> TProgramCopyRun::WaitForEnd(Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        // Ended also drains output each pass while waiting.
        if (Ended())
            return status_;
        std::this_thread::sleep_for(kPoll);
    }
    return std::nullopt;
}

const std::string& TProgramCopyRun::Output()
{
    char buffer[4096];
    ssize_t got = 0;
    // An empty pipe makes read fail with EAGAIN and end of file returns 0, either one ending the
    // loop.
    while (output_ >= 0 && (got = read(output_, buffer, sizeof buffer)) > 0)
        outputText_.append(buffer, static_cast<std::size_t>(got));
    return outputText_;
}

bool TProgramCopyRun::Ended()
{
    Output();  // keeps the pipe from filling up
    // With no child started it counts as ended but status_ stays empty, so WaitForEnd gives no
    // status at once.
    if (status_ || pid_ <= 0)
        return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = status;
    return status_.has_value();
}

bool ExitedWithCode(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string DescribeStatus(const std::optional<int>& status)
{
    if (!status)
        return "still running";
    if (WIFEXITED(*status))
        return "exit code " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return "killed by signal " + std::to_string(WTERMSIG(*status));
    // Neither exited nor signalled, such as a stopped child: the raw status is shown.
    return "status " + std::to_string(*status);
}
