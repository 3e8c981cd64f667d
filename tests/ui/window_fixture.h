#pragma once
// A fresh main window for each test, as a new start of the program would make
// it, with every dialog, box and browser answered by the test.
#include <QApplication>
#include <QWidget>
#include <QColor>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "controls/platform_seams.h"
#include "number_text.h"
#include "main_window.h"
#include "scratch_folder.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new start of the program within a test: a window made afresh from
    // its layout, reading and writing this test's settings file.
    void NewStart();

    // The main sequence's start-up: StartUp on a fresh window (with no
    // settings file unless the test wrote one).
    void StartUp();

    // Runs the window's event loop as the program does: true when it ended on
    // its own; one that does not end is ended after ten seconds and gives
    // false, so that the test fails instead of hanging.
    bool RunEventLoopToItsEnd();

    // This test's settings file, in a folder of its own.
    std::string SettingsPath() const;
    void WriteSettings(const std::string& bytes) const;
    std::string ReadSettings() const;

    // The button or label in the window that shows this caption (UTF-8), as
    // a user finds it; fails the test when there is none.
    QWidget* Captioned(const char* caption) const;

    // Lets Qt deliver what is pending (queued error reports, repaints).
    static void ProcessEvents();

    std::unique_ptr<TMainWindow> window;

    // What the seams saw.
    QStringList errorBoxes;           // "caption|text"
    std::vector<QUrl> openedUrls;
    int openDialogRuns = 0;
    int colorDialogRuns = 0;
    int saveDialogRuns = 0;
    int printPreviewRuns = 0;
    // How they answer: a path to confirm (nullopt cancels), a colour to confirm.
    std::optional<QString> openDialogAnswer;
    std::optional<QColor> colorDialogAnswer;
    std::optional<QString> saveDialogAnswer;
    // The file name the open dialog offered on its last run.
    QString offeredFileName;
    // The save dialog as it opened on its last run.
    QString saveDialogTitle, saveDialogFilter, saveDialogOffered;
    // Where the print preview puts its pages: a PDF printer gets what the
    // preview would show. Empty: the preview is closed without pages.
    QString printPreviewPdf;
    // The captions of the popup menu on its last showing, and the item
    // chosen in it (-1 dismisses it).
    QStringList popupMenuCaptions;
    int popupMenuRuns = 0;
    int popupMenuAnswer = -1;

private:
    TScratchFolder folder_{"window"};
};
