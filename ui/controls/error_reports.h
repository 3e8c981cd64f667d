#pragma once
// Where errors reach the user. Every entry from Qt into the program's code
// passes Guard, so no exception crosses Qt's dispatch; an error that escaped
// the main sequence gets the final report. Both boxes go through the platform
// seams.
#include <QString>
#include <exception>
#include <functional>

// Runs a handler that Qt calls. An error escaping it is shown in the error
// box captioned with the application's title (TApplication::SetTitle), and
// the program goes on.
void Guard(const std::function<void()>& handler) noexcept;

// For errors met while painting: shown once the paint has finished, so the
// box never opens inside a paint.
void ShowErrorLater(const QString& message);

// The final report of an error that escaped the main sequence: on the error
// output, and in a box that no window owns. Returns the exit code, 1.
int ReportFatal(const std::exception& error, const void* where) noexcept;

// The same report on the error output alone, for an end that nobody may be
// there to see (a termination request). Returns the exit code, 1.
int ReportFatalOnErrorOutput(const std::exception& error, const void* where) noexcept;
