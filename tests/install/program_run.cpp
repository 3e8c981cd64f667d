/*
 * Starts programs with fork and execvpe from a prepared argument list and environment, optionally
 * as another user, with their output sent to a given descriptor or to /dev/null. RunToEnd reads
 * both outputs through a close-on-exec pipe until no writer is left, then reaps the child.
 * RunUntilTerminated waits for the started program to go idle, sends SIGTERM and collects the
 * status through WaitForEnd, which kills and reaps after its timeout. UnprivilegedUser tries the
 * user switch in a throwaway child, so the test process itself keeps root.
 */
#include "program_run.h"

#include <csignal>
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

// Long enough for a start on a busy machine; a hang fails the test instead
// of blocking the run.
constexpr auto kTimeout = std::chrono::seconds(30);

bool BecomeUser(const RunAs& user)
{
    // Groups and gid are changed before setuid, because once the uid is not root the process may
    // no longer change them; evaluation stops at the first failing call.
    return setgroups(0, nullptr) == 0 && setgid(user.group) == 0 && setuid(user.user) == 0;
}

}  // namespace

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        // The name is the text before the first '=', so a changed name is dropped here and appears
        // at most once; changes {"HOME": ""} leave HOME out altogether.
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
            const std::string& folder, int output, std::optional<RunAs> runAs)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // Both arrays must end in a null pointer for execvpe; their pointers stay valid because the
    // strings live in the caller's vectors.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int sink = output >= 0 ? output : null;
        // The user is switched before chdir, so the folder must be reachable as that user; either
        // failure exits with 126.
        if ((runAs && !BecomeUser(*runAs)) || chdir(folder.c_str()) != 0)
            _exit(126);
        // dup2 leaves the new descriptors without close-on-exec, so a pipe end opened with
        // O_CLOEXEC still reaches the program as its outputs.
        dup2(null, 0);
        dup2(sink, 1);
        dup2(sink, 2);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when execvpe returned, e.g. for a program not on PATH.
        _exit(127);
    }
    return pid;
}

Outcome RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int pipeEnds[2];
    // Close-on-exec keeps the child's copies of both ends from outliving exec. On failure the
    // outcome is empty with exit code -1.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = Start(arguments, environment, "/", pipeEnds[1]);
    // Without this close, read would never see end of file.
    close(pipeEnds[1]);
    Outcome outcome;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    // A failed fork or an end by signal leaves exitCode at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

std::optional<int> WaitForEnd(pid_t pid, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    // Polls every 20 ms and returns the raw wait status.
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Killed and reaped on timeout, so no zombie is left behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

bool RunUntilTerminated(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        const std::string& folder, std::optional<RunAs> runAs)
{
    const pid_t pid = Start(arguments, environment, folder, -1, runAs);
    if (pid <= 0)
        return false;
    // Settled in its event loop, it ends in order on SIGTERM, its settings written.
    WaitUntilIdle(pid, kTimeout, [pid] {
        siginfo_t info{};  // ended, but left for WaitForEnd to collect
        // WNOWAIT leaves the ended child unreaped, so its exit status is still there for
        // WaitForEnd.
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    });
    kill(pid, SIGTERM);
    const std::optional<int> status = WaitForEnd(pid, kTimeout);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

std::optional<RunAs> UnprivilegedUser()
{
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* nobody = getpwnam("nobody");
    // Falls back to 65534 for both ids when there is no "nobody" entry.
    const RunAs user{nobody ? nobody->pw_uid : 65534, nobody ? nobody->pw_gid : 65534};
    // Inside a user namespace root may not become another user.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(BecomeUser(user) ? 0 : 1);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return user;
}
