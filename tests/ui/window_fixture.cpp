/*
 * Gives each test a fresh main window whose platform seams are lambdas that record what they were
 * asked and answer from the fixture's fields. SetUp installs the seams before NewStart makes the
 * window. TearDown destroys the window before restoring the real seams, so whatever the window
 * does while going away still reaches the test's seams. Captioned finds a control by its visible
 * text, as a user would.
 */
#include "window_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPrinter>
#include <QTimer>

#include "controls/dialogs.h"
#include "controls/event_loop.h"
#include "controls/popup_menu.h"

void WindowTest::SetUp()
{
    ASSERT_TRUE(folder_.Made());
    TPlatformSeams& seams = Seams();
    // The third argument is ignored; each box is stored as one "caption|text" string, so tests
    // compare a single value.
    seams.errorBox = [this](const QString& caption, const QString& text, bool) {
        errorBoxes << caption + QLatin1Char('|') + text;
    };
    seams.openUrl = [this](const QUrl& url) { openedUrls.push_back(url); };
    seams.openDialog = [this](TOpenDialog& dialog) {
        ++openDialogRuns;
        offeredFileName = dialog.FileName;
        // With no answer set, the dialog counts as cancelled, but the file name it offered is
        // still recorded above.
        if (!openDialogAnswer)
            return false;
        dialog.FileName = *openDialogAnswer;
        return true;
    };
    seams.colorDialog = [this](TColorDialog& dialog) {
        ++colorDialogRuns;
        if (!colorDialogAnswer)
            return false;
        dialog.Color = *colorDialogAnswer;
        return true;
    };
    seams.saveDialog = [this](TSaveDialog& dialog) {
        ++saveDialogRuns;
        saveDialogTitle = dialog.Title;
        saveDialogFilter = dialog.Filter;
        saveDialogOffered = dialog.FileName;
        if (!saveDialogAnswer)
            return false;
        dialog.FileName = *saveDialogAnswer;
        return true;
    };
    seams.printPreviewDialog = [this](TPrintPreviewDialog& dialog, QPrinter& printer) {
        ++printPreviewRuns;
        // With no PDF path or no paint handler, the run is counted but the preview closes without
        // pages.
        if (printPreviewPdf.isEmpty() || !dialog.OnPaintRequest)
            return;
        // What the preview's paintRequested gets, on a PDF printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printPreviewPdf);
        dialog.OnPaintRequest(printer);
    };
    seams.popupMenu = [this](const TPopupMenu& menu, QPoint) {
        ++popupMenuRuns;
        popupMenuCaptions.clear();
        for (const TMenuItem& item : menu.Items)
            popupMenuCaptions << item.caption;
        return popupMenuAnswer;
    };

    NewStart();
}

void WindowTest::NewStart()
{
    // The old window is destroyed before the new one is made, so the two never exist together on
    // the same settings file.
    window.reset();
    const std::string path = SettingsPath();
    window = std::make_unique<TMainWindow>(TSettingsPlace{[path] { return path; }, [path] { return path; }});
}

void WindowTest::TearDown()
{
    window.reset();
    ProcessEvents();
    Seams() = RealSeams();
}

void WindowTest::StartUp() { window->StartUp(window.get()); }

bool WindowTest::RunEventLoopToItsEnd()
{
    bool stuck = false;
    // If the loop has not ended within ten seconds, the timer ends it and marks it stuck. The
    // timer is local, so it cannot fire after this returns.
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&stuck] {
        stuck = true;
        EndEventLoop();
    });
    stop.start(10000);
    RunEventLoop(*window);
    return !stuck;
}

void WindowTest::ProcessEvents()
{
    // Three passes, since events delivered in one pass can post more.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::string WindowTest::SettingsPath() const { return (folder_.Path() / "Kvadrel.ini").string(); }
void WindowTest::WriteSettings(const std::string& bytes) const { WriteFileBytes(SettingsPath(), bytes); }
std::string WindowTest::ReadSettings() const { return ReadFileBytes(SettingsPath()); }

QWidget* WindowTest::Captioned(const char* caption) const
{
    const QString text = QString::fromUtf8(caption);
    for (QWidget* widget : window->Client()->findChildren<QWidget*>()) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const auto* label = qobject_cast<const QLabel*>(widget);
        if ((button && button->text() == text) || (label && label->text() == text))
            return widget;
    }
    // The failure is not fatal, so the caller gets nullptr and must not use it.
    ADD_FAILURE() << "no control captioned " << caption;
    return nullptr;
}
