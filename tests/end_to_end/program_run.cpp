/*
 * Starts a copy of the program as a child process on the offscreen platform, working in "/",
 * optionally as another user, with standard input and output on /dev/null and its error output on
 * a nonblocking pipe. Ended drains that pipe and reaps the child without blocking, storing the
 * wait status once in status_. WaitUntilIdle and WaitForEnd both poll through it. The destructor
 * kills and reaps a child not yet reaped.
 */
#include "program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "process_watch.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Long enough for a sanitized start on a busy machine.
constexpr auto kTimeout = std::chrono::seconds(30);

}  // namespace

ProgramCopyRun::ProgramCopyRun(const std::filesystem::path& program, std::optional<User> user)
{
    int pipeEnds[2];
    // If the pipe fails, pid_ stays -1, so Started is false and every wait returns at once.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    errors_ = pipeEnds[0];
    // Nonblocking, so ErrorOutput takes only what is already there and returns instead of waiting
    // for the child.
    fcntl(errors_, F_SETFL, O_NONBLOCK);

    const std::string path = program.string();
    std::vector<std::string> environment;
    // Any inherited QT_QPA_PLATFORM is dropped, so the one appended below is the only one.
    for (char** variable = environ; *variable; ++variable) {
        if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            environment.emplace_back(*variable);
    }
    environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

    pid_ = fork();
    if (pid_ == 0) {
        if (chdir("/") != 0)
            _exit(126);
        // The group ID is set before the user ID, because after setuid gives up root, setgroups
        // and setgid would fail; 126 marks a failed setup, 127 a failed exec.
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
            _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(pipeEnds[1], 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // The parent's write end is closed so that a read sees end of file once the child's copy is
    // gone.
    close(pipeEnds[1]);
}

ProgramCopyRun::~ProgramCopyRun()
{
    // A stored status means the child is already reaped, and its pid may belong to another
    // process.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errors_ >= 0)
        close(errors_);
}

bool ProgramCopyRun::WaitUntilIdle()
{
    return pid_ > 0 && ::WaitUntilIdle(pid_, kTimeout, [this] { return Ended(); });
}

void ProgramCopyRun::Signal(int number) const
{
    if (pid_ > 0)
        kill(pid_, number);
}

std::optional<int> ProgramCopyRun::WaitForEnd()
{
    const auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
        if (Ended())
            return status_;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

const std::string& ProgramCopyRun::ErrorOutput()
{
    char buffer[4096];
    ssize_t got = 0;
    while (errors_ >= 0 && (got = read(errors_, buffer, sizeof buffer)) > 0)
        errorText_.append(buffer, static_cast<std::size_t>(got));
    return errorText_;
}

bool ProgramCopyRun::Ended()
{
    ErrorOutput();  // keeps the pipe from filling up
    if (status_ || pid_ <= 0)
        return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs.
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
    return "status " + std::to_string(*status);
}
