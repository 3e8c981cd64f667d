#include "main_sequence.h"

#include <QApplication>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app_icon.h"
#include "controls/application.h"
#include "controls/error_reports.h"
#include "controls/event_loop.h"
#include "passepartout.h"
#include "settings_location.h"

namespace {

// An address inside the main sequence, for the report of an error that no
// handler caught.
[[gnu::noinline]] const void* CodeAddress() { return __builtin_return_address(0); }

// The exit code of the settings write at a termination request.
int StoreSettingsOnRequest(TForm1& window) noexcept
{
    try {
        window.FormDestroy(&window);
        return 0;
    } catch (const std::exception& error) {
        return ReportFatalOnErrorOutput(error, CodeAddress());
    } catch (...) {
        return ReportFatalOnErrorOutput(std::runtime_error("Unknown error"), CodeAddress());
    }
}

}  // namespace

int RunMainWindow(TApplication& application, TForm1& window)
{
    std::optional<int> endedByRequest;
    application.onTerminationRequest = [&endedByRequest, &window] {
        if (!endedByRequest) {
            endedByRequest = StoreSettingsOnRequest(window);
            EndEventLoop();
        }
    };
    struct RequestsEndTheLoopAgain {
        TApplication& application;
        ~RequestsEndTheLoopAgain() { application.onTerminationRequest = nullptr; }
    } afterwards{application};

    RunEventLoop(window);
    if (endedByRequest)
        return *endedByRequest;
    window.FormDestroy(&window);
    return 0;
}

int RunKvadrel(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    // Before any window exists: the desktop matches the window to the menu
    // entry, and so to its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(KVADREL_APP_ID));
    TApplication application;
    application.SetTitle(QStringLiteral("Kvadrel"));
    application.SetIcon(AppIcon());

    int exitCode = 0;
    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>(TSettingsPlace{SettingsFilePath, SettingsFilePathToWrite});
        window->FormCreate(window.get());
        exitCode = RunMainWindow(application, *window);
    } catch (const std::exception& error) {
        exitCode = ReportFatal(error, CodeAddress());
    }
    window.reset();
    return exitCode;
}
