#include "termination_requests.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "error_reports.h"

namespace {

// SIGTERM, SIGHUP and SIGINT only write a byte here; the event loop reads it
// and hands the request on.
int terminationPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    // The interrupted code may be about to look at errno.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(terminationPipe[1], &byte, 1);
    errno = savedErrno;
}

// The termination signals and what they did before the program took them
// over. A signal that was ignored when the program started (SIGHUP under
// nohup) stays ignored and is not taken over.
struct TerminationSignal {
    int number;
    bool taken;
    struct sigaction before;
};
TerminationSignal terminationSignals[] = {{SIGTERM, false, {}}, {SIGHUP, false, {}}, {SIGINT, false, {}}};

void TakeOverTerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (TerminationSignal& signal : terminationSignals) {
        if (sigaction(signal.number, nullptr, &signal.before) != 0 || signal.before.sa_handler == SIG_IGN)
            continue;
        signal.taken = sigaction(signal.number, &action, nullptr) == 0;
    }
}

void GiveBackTerminationSignals()
{
    for (TerminationSignal& signal : terminationSignals) {
        if (signal.taken)
            sigaction(signal.number, &signal.before, nullptr);
        signal.taken = false;
    }
}

}  // namespace

struct TerminationRequests::Watch {
    QSocketNotifier* signalNotifier = nullptr;
    QMetaObject::Connection sessionEnd;
};

TerminationRequests::TerminationRequests(std::function<void()> onRequest) : watch_(std::make_unique<Watch>())
{
    if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        TakeOverTerminationSignals();
        watch_->signalNotifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(watch_->signalNotifier, &QSocketNotifier::activated, watch_->signalNotifier,
                         [onRequest] {
                             char buffer[16];
                             while (read(terminationPipe[0], buffer, sizeof buffer) > 0) {
                             }
                             Guard(onRequest);
                         });
    }
    // Logging out or shutting down: the session manager may end the program
    // as soon as this handler returns, so the request is handled inside it.
    watch_->sessionEnd = QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                                          [onRequest](QSessionManager&) { Guard(onRequest); });
}

TerminationRequests::~TerminationRequests()
{
    QObject::disconnect(watch_->sessionEnd);
    if (watch_->signalNotifier) {
        GiveBackTerminationSignals();
        delete watch_->signalNotifier;
        close(terminationPipe[0]);
        close(terminationPipe[1]);
        terminationPipe[0] = terminationPipe[1] = -1;
    }
}
