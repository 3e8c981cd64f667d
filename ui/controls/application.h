#pragma once
// The application object: its title, the one place where an error that
// escaped a handler is shown, the event loop, and the orderly end on a
// termination request.
#include <QString>
#include <exception>
#include <functional>

#include "object.h"

class QIcon;
class QSocketNotifier;
class TForm;

// The error box's text: the message, with a full stop added when its last
// character sorts after "." (letters and digits do; ")" and "." do not).
QString ErrorBoxText(const QString& message);

// The report of an error that nothing caught:
// "Exception <kind> in module <file> at <address>.\n<message>[.]"
QString ApplicationErrorText(const std::exception& error, const QString& module, const void* where);

class TApplication : public TObject {
public:
    // Needs the QApplication. Takes over SIGTERM and SIGHUP, except one that
    // was ignored when the program started; gives back what was there
    // before when it goes.
    TApplication();
    ~TApplication() override;

    QString Title() const { return title_; }
    void SetTitle(const QString& title);
    void SetIcon(const QIcon& icon);

    // Runs a handler that Qt calls. An error escaping it is shown in the box
    // captioned with the title, and the program goes on. Errors never pass
    // back into Qt.
    void Guard(const std::function<void()>& handler) noexcept;
    void ShowException(const std::exception& error) noexcept;
    // For errors met while painting: shown once the paint has finished, so the
    // box never opens inside a paint.
    void ShowExceptionLater(const QString& message);

    // Shows the main window and handles events until it is closed, the
    // session ends, or SIGTERM or SIGHUP arrives.
    void Run(TForm& mainForm);
    // Ends every running event loop, a modal dialog's included.
    void Terminate();

    // The final report of an error that escaped the main sequence; returns
    // the exit code, 1.
    int ReportFatal(const std::exception& error, const void* where) noexcept;

private:
    void ShowMessage(const QString& message) noexcept;

    QString title_;
    QSocketNotifier* signalNotifier_ = nullptr;
};

// The one application object, set while it exists.
extern TApplication* Application;
