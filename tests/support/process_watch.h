#pragma once
// What a test can see from outside of a program it started, read from
// /proc/<pid>: the signals it catches or ignores, whether it sleeps, and the
// processor time it has used. Under qemu's user-mode emulation the signal
// masks are the emulator's own (it catches every signal and forwards it), so
// only the program's behaviour tells what it does with a signal there.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

#include "emulation.h"


bool CatchesSignal(pid_t pid, int signal);
bool IgnoresSignal(pid_t pid, int signal);
bool Sleeping(pid_t pid);
// User and system time so far, in clock ticks.
std::optional<long> CpuTicks(pid_t pid);

// True once the program catches SIGTERM and has then slept without using the
// processor for `quiet`: it sits in its event loop with nothing left to do.
// False when `ended` says it ended first, or when `timeout` passed.
bool WaitUntilIdle(pid_t pid, std::chrono::steady_clock::duration timeout, const std::function<bool()>& ended,
                   std::chrono::steady_clock::duration quiet = std::chrono::milliseconds(300));
