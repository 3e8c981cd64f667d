#pragma once
// Requests from outside to end the program: SIGTERM, SIGHUP and SIGINT, and
// the end of the session (logging out, shutting down). Each is handed to a
// callback, through the one Guard, from the event loop; the end of the
// session from inside the session manager's own request, which is all it
// waits for.
//
// Signals are the platform's part: termination_requests_posix.cpp holds every
// call to them, and a port to another system replaces that file (CMake picks
// it).
#include <functional>
#include <memory>

class TTerminationRequests {
public:
    // Needs the QApplication. Takes over SIGTERM, SIGHUP and SIGINT, except
    // one that was ignored when the program started (SIGHUP under nohup);
    // gives back what was there before when it goes. One at a time.
    explicit TTerminationRequests(std::function<void()> onRequest);
    ~TTerminationRequests();
    TTerminationRequests(const TTerminationRequests&) = delete;
    TTerminationRequests& operator=(const TTerminationRequests&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// True while a termination signal waits for the event loop: work that keeps
// the loop from it (a photo's decode) asks this as it goes and ends early.
// The end of the session comes through the event loop itself and is not
// seen here. False when no TTerminationRequests exists.
bool TerminationRequestPending();
