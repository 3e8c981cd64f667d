#include "application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "form.h"
#include "platform_seams.h"

TApplication* Application = nullptr;

namespace {

// SIGTERM and SIGHUP only write a byte here; the event loop reads it and ends
// the program in order, as closing the window does.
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
TerminationSignal terminationSignals[] = {{SIGTERM, false, {}}, {SIGHUP, false, {}}};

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

// "EReadError" for an EReadError, without namespaces.
QString KindName(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope >= 0 ? name.mid(scope + 2) : name;
}

// The code address as an offset into the program's own file, so that it
// names the same place in every run.
QString CodeOffset(const void* where)
{
    Dl_info info{};
    uintptr_t offset = reinterpret_cast<uintptr_t>(where);
    if (where && dladdr(where, &info) != 0 && info.dli_fbase)
        offset -= reinterpret_cast<uintptr_t>(info.dli_fbase);
    return QStringLiteral("%1").arg(static_cast<quint32>(offset), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString ErrorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString ApplicationErrorText(const std::exception& error, const QString& module, const void* where)
{
    const QString message = QString::fromLocal8Bit(error.what());
    const bool addStop = !message.isEmpty() && !message.endsWith(QLatin1Char('.'));
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5")
        .arg(KindName(error), module, CodeOffset(where), message, addStop ? QStringLiteral(".") : QString());
}

TApplication::TApplication()
{
    Application = this;
    QCoreApplication::setApplicationName(QStringLiteral("Kvadrel"));
    QApplication::setQuitOnLastWindowClosed(false);

    if (pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        TakeOverTerminationSignals();
        signalNotifier_ = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(signalNotifier_, &QSocketNotifier::activated, signalNotifier_, [this] {
            char buffer[16];
            while (read(terminationPipe[0], buffer, sizeof buffer) > 0) {
            }
            Terminate();
        });
    }
    // Logging out or shutting down ends the program as closing the window does.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager&) { Terminate(); });
}

TApplication::~TApplication()
{
    if (signalNotifier_) {
        GiveBackTerminationSignals();
        delete signalNotifier_;
        close(terminationPipe[0]);
        close(terminationPipe[1]);
        terminationPipe[0] = terminationPipe[1] = -1;
    }
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const QString& title) { title_ = title; }

void TApplication::SetIcon(const QIcon& icon) { QApplication::setWindowIcon(icon); }

void TApplication::Guard(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowMessage(QStringLiteral("Unknown error"));
    }
}

void TApplication::ShowException(const std::exception& error) noexcept
{
    ShowMessage(QString::fromLocal8Bit(error.what()));
}

void TApplication::ShowMessage(const QString& message) noexcept
{
    try {
        Seams().errorBox(title_, ErrorBoxText(message), true);
    } catch (...) {
        // Nothing is left to report a failing error box to.
    }
}

void TApplication::ShowExceptionLater(const QString& message)
{
    QMetaObject::invokeMethod(
        qApp, [this, message] { ShowMessage(message); }, Qt::QueuedConnection);
}

void TApplication::Run(TForm& mainForm)
{
    mainForm.Show();
    QApplication::exec();
}

void TApplication::Terminate() { QCoreApplication::exit(0); }

int TApplication::ReportFatal(const std::exception& error, const void* where) noexcept
{
    try {
        const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QString text = ApplicationErrorText(error, module, where);
        std::fprintf(stderr, "Application Error\n%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        Seams().errorBox(QStringLiteral("Application Error"), text, false);
    } catch (...) {
    }
    return 1;
}
