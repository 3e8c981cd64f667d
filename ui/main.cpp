#include <cstdio>
#include <cstdlib>

#include "decode_thread.h"
#include "main_sequence.h"

int main(int argc, char** argv)
{
    const int exitCode = RunKvadrel(argc, argv);
    // A photo's decode left running at a termination request ends with the
    // process: the usual exit would tear down its libraries' static objects
    // under it. The settings are written by now.
    if (DecodeThreadsRunning() > 0) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
