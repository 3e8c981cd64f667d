#include "termination_requests.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <fcntl.h>
#include <poll.h>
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

// Opens terminationPipe with both ends closed in any program started later
// and neither end blocking, in plain POSIX calls (pipe2 is not on every
// POSIX system). It opens with the application object, before the program
// could start another between the pipe and its flags.
bool OpenTerminationPipe()
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    for (const int end : ends) {
        const int descriptorFlags = fcntl(end, F_GETFD);
        const int statusFlags = fcntl(end, F_GETFL);
        if (descriptorFlags == -1 || statusFlags == -1 || fcntl(end, F_SETFD, descriptorFlags | FD_CLOEXEC) == -1 ||
            fcntl(end, F_SETFL, statusFlags | O_NONBLOCK) == -1) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
    }
    terminationPipe[0] = ends[0];
    terminationPipe[1] = ends[1];
    return true;
}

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

struct TTerminationRequests::Watch {
    QSocketNotifier* signalNotifier = nullptr;
    QMetaObject::Connection sessionEnd;
};

TTerminationRequests::TTerminationRequests(std::function<void()> onRequest) : watch_(std::make_unique<Watch>())
{
    if (OpenTerminationPipe()) {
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

bool TerminationRequestPending()
{
    // The pipe holds a byte from each signal until the event loop reads it,
    // so a request already served is never seen again.
    if (terminationPipe[0] < 0)
        return false;
    pollfd waiting{terminationPipe[0], POLLIN, 0};
    return poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

TTerminationRequests::~TTerminationRequests()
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
