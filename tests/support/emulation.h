#pragma once
// Whether the tests run under an emulator (qemu's user mode, for the arm64
// build), which hides or ignores a few things a native run can check: the
// signal masks of a program seen from outside, and limits on address space.
#ifdef KVADREL_UNDER_EMULATOR
constexpr bool kUnderEmulator = true;
#else
constexpr bool kUnderEmulator = false;
#endif
