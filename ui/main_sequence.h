#pragma once
// The program from start to end: the command line read, the window made, set
// up from the settings file, shown until it is closed (with the photo the
// command line names loaded into it), and its settings written back.
class TApplication;
class TMainWindow;

// Returns the exit code: 0, 1 when an error ended the program, or 2 for a
// command line it cannot follow.
int RunKvadrel(int argc, char** argv);

// The window from its showing to its settings written back: the event loop,
// then StoreSettingsAtExit. A termination request (a signal, the end of the session)
// writes the settings at once, inside its own handler, and ends the loop; a
// failed write there is reported on the error output alone, since nobody may
// be left to close a box, and gives the exit code 1. After the window was
// closed, a failed write throws, for the report with its box. Returns the
// exit code.
int RunMainWindow(TApplication& application, TMainWindow& window);
