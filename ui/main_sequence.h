#pragma once
// The program from start to end: the window is made, set up from the settings
// file, shown until it is closed, and its settings written back.

// Returns the exit code: 0, or 1 when an error ended the program.
int RunKvadrel(int argc, char** argv);
