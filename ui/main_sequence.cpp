#include "main_sequence.h"

#include <QApplication>
#include <memory>

#include "app_icon.h"
#include "controls/application.h"
#include "passepartout.h"

namespace {

// An address inside the main sequence, for the report of an error that no
// handler caught.
[[gnu::noinline]] const void* CodeAddress() { return __builtin_return_address(0); }

}  // namespace

int RunKvadrel(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    TApplication application;
    application.SetTitle(QStringLiteral("Kvadrel"));
    application.SetIcon(AppIcon());

    int exitCode = 0;
    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
        window->FormCreate(window.get());
        application.Run(*window);
        window->FormDestroy(window.get());
    } catch (const std::exception& error) {
        exitCode = application.ReportFatal(error, CodeAddress());
    }
    window.reset();
    return exitCode;
}
