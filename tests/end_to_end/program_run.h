#pragma once
// One run of the real program for the end-to-end tests of the settings file:
// a copy of kvadrel in a folder, started headless with its error output
// collected, as a given user if the test runs as root, and ended by a signal.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class ProgramCopyRun {
public:
    struct User {
        uid_t uid;
        gid_t gid;
    };
    // Starts `program`; the working folder is "/", not the program's.
    explicit ProgramCopyRun(const std::filesystem::path& program, std::optional<User> user = std::nullopt);
    ~ProgramCopyRun();  // a program still running is killed
    ProgramCopyRun(const ProgramCopyRun&) = delete;
    ProgramCopyRun& operator=(const ProgramCopyRun&) = delete;

    bool Started() const { return pid_ > 0; }
    // Once it sits in its event loop with nothing left to do.
    bool WaitUntilIdle();
    void Signal(int number) const;
    // The wait status, or nothing when it did not end in time (a generous time).
    std::optional<int> WaitForEnd();
    const std::string& ErrorOutput();

private:
    bool Ended();

    pid_t pid_ = -1;
    int errors_ = -1;
    std::string errorText_;
    std::optional<int> status_;
};

bool ExitedWithCode(const std::optional<int>& status, int code);
std::string DescribeStatus(const std::optional<int>& status);
