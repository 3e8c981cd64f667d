#include "main_sequence.h"

#include <QApplication>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app_icon.h"
#include "command_line.h"
#include "controls/application.h"
#include "controls/error_reports.h"
#include "controls/event_loop.h"
#include "main_window.h"
#include "settings_location.h"

namespace {

// An address inside the main sequence, for the report of an error that no
// handler caught.
[[gnu::noinline]] const void* CodeAddress() { return __builtin_return_address(0); }

// The exit code of the settings write at a termination request.
int StoreSettingsOnRequest(TMainWindow& window) noexcept
{
    try {
        window.StoreSettingsAtExit(&window);
        return 0;
    } catch (const std::exception& error) {
        return ReportFatalOnErrorOutput(error, CodeAddress());
    } catch (...) {
        return ReportFatalOnErrorOutput(std::runtime_error("Unknown error"), CodeAddress());
    }
}

}  // namespace

int RunMainWindow(TApplication& application, TMainWindow& window)
{
    std::optional<int> endedByRequest;
    application.OnTerminationRequest = [&endedByRequest, &window] {
        if (!endedByRequest) {
            endedByRequest = StoreSettingsOnRequest(window);
            EndEventLoop();
        }
    };
    struct RequestsEndTheLoopAgain {
        TApplication& application;
        ~RequestsEndTheLoopAgain() { application.OnTerminationRequest = nullptr; }
    } afterwards{application};

    RunEventLoop(window);
    if (endedByRequest)
        return *endedByRequest;
    window.StoreSettingsAtExit(&window);
    return 0;
}

int RunKvadrel(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<int> answered = AnswerHelpOrVersion(arguments))
        return *answered;

    QApplication qtApplication(argc, argv);
    // Qt has taken its own options out of the line by now.
    const TCommandLine commandLine = ReadCommandLine(QCoreApplication::arguments());
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    // Before any window exists: the desktop matches the window to the menu
    // entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(KVADREL_APP_ID));
    TApplication application;
    application.SetTitle(QStringLiteral("Kvadrel"));

    int exitCode = 0;
    std::unique_ptr<TMainWindow> window;
    try {
        window = std::make_unique<TMainWindow>(TSettingsPlace{SettingsFilePath, SettingsFilePathToWrite});
        // On the window, not the application: Qt on X11 hands an application's
        // icon to the window system twice as the window is made, a window's
        // once. The window's dialogs and boxes show it too.
        window->SetIcon(AppIcon());
        window->StartUp(window.get());
        if (commandLine.photo) {
            // As "Nyt billede" loads a chosen file, once the window is shown:
            // a failure shows its box over it, and the path is stored.
            TMainWindow* shown = window.get();
            window->RunLater([shown, photo = *commandLine.photo] { shown->OpenPhoto(photo); });
        }
        exitCode = RunMainWindow(application, *window);
    } catch (const std::exception& error) {
        exitCode = ReportFatal(error, CodeAddress());
    }
    window.reset();
    return exitCode;
}
