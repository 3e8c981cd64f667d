#include "window_fixture.h"

#include <QCoreApplication>
#include <cstdio>

#include "controls/dialogs.h"
#include "settings_location.h"

std::string TestSettingsPath() { return SettingsFilePath(); }

void WindowTest::SetUp()
{
    std::remove(TestSettingsPath().c_str());

    PlatformSeams& seams = Seams();
    seams.errorBox = [this](const QString& caption, const QString& text, bool) {
        errorBoxes << caption + QLatin1Char('|') + text;
    };
    seams.openUrl = [this](const QUrl& url) { openedUrls.push_back(url); };
    seams.openDialog = [this](TOpenDialog& dialog) {
        ++openDialogRuns;
        offeredFileName = dialog.FileName;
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

    NewStart();
}

void WindowTest::NewStart()
{
    window.reset();
    PpW = PpH = BW = BH = 0;
    FotW = FotH = 0;
    Ratio = 0.0;
    BilledFil.clear();
    window = std::make_unique<TForm1>();
}

void WindowTest::TearDown()
{
    window.reset();
    ProcessEvents();
    Seams() = RealSeams();
    std::remove(TestSettingsPath().c_str());
}

void WindowTest::StartUp() { window->FormCreate(window.get()); }

void WindowTest::ProcessEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
