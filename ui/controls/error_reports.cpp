/*
 * Routes errors to the user. Guard shows a handler's error in a box and lets the program go on,
 * and ShowErrorLater queues that box for a later turn of the event loop. The two fatal reports
 * write an uncaught error's text on the error output, one also in a box, and return 1.
 */
#include "error_reports.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "error_report_text.h"
#include "platform_seams.h"

namespace {

void ShowErrorBox(const QString& message) noexcept
{
    // The try keeps this function noexcept in fact: a throw from the seams or from Qt here would
    // otherwise end the program.
    try {
        // The application's title is kept by Qt as the application name.
        Seams().errorBox(QCoreApplication::applicationName(), ErrorBoxText(message), true);
    } catch (...) {
        // Nothing is left to report a failing error box to.
    }
}

}  // namespace

void Guard(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

void ShowErrorLater(const QString& message)
{
    // Queued, so the box opens only after the current event, such as a paint, has returned; the
    // message is captured by value.
    QMetaObject::invokeMethod(
        qApp, [message] { ShowErrorBox(message); }, Qt::QueuedConnection);
}

namespace {

QString FatalReportText(const std::exception& error, const void* where)
{
    const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return ApplicationErrorText(error, module, where);
}

void WriteOnErrorOutput(const QString& text)
{
    std::fprintf(stderr, "Application Error\n%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

int ReportFatal(const std::exception& error, const void* where) noexcept
{
    // Written on the error output before the box opens, so the report is kept even if the box
    // cannot show.
    try {
        const QString text = FatalReportText(error, where);
        WriteOnErrorOutput(text);
        Seams().errorBox(QStringLiteral("Application Error"), text, false);
    } catch (...) {
    }
    return 1;
}

int ReportFatalOnErrorOutput(const std::exception& error, const void* where) noexcept
{
    try {
        WriteOnErrorOutput(FatalReportText(error, where));
    } catch (...) {
    }
    return 1;
}
