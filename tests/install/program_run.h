#pragma once
// Starting programs for the install tests: the install script, cmake, the
// desktop's validators and the installed program itself, each with an
// environment of the test's making and, where the test is root, as another
// user.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// This process's environment with some variables set anew; a variable given
// an empty value is left out.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);

// Whom a started program runs as: unset, as the test does.
struct RunAs {
    uid_t user;
    gid_t group;
};

// A started program, in `folder`: its output goes to `output` when that is a
// descriptor, else nowhere. -1 when it could not be started.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& folder, int output = -1, std::optional<RunAs> runAs = std::nullopt);

struct Outcome {
    int exitCode = -1;  // -1 when the program did not end with an exit code
    std::string output;
};

// Runs a program to its end and gathers what it writes to both outputs.
Outcome RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

// The wait status once the program ends; nothing when it did not end within
// `timeout`, and then it is killed.
std::optional<int> WaitForEnd(pid_t pid, std::chrono::steady_clock::duration timeout);

// Starts a program, waits until it sits idle in its event loop and ends it
// as a session ends it, with SIGTERM. True when it then ended with 0.
bool RunUntilTerminated(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                        const std::string& folder, std::optional<RunAs> runAs = std::nullopt);

// A user other than root to run the program as, when the test runs as root
// and may start programs as that user; nothing otherwise.
std::optional<RunAs> UnprivilegedUser();
