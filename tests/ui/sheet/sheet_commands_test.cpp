// The cutting sheet's two commands: their keys wherever the focus is, the
// preview's menu, the save dialog as it opens, a cancelled dialog, and files
// that cannot be written.
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QWindow>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/error_reports.h"
#include "jpeg_encode.h"
#include "plain_user.h"
#include "window_fixture.h"

namespace {

const char* const kNeedsPlainUser = "running as root, and unable to become another user here";

class SheetCommandsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.Made());
        StartUp();
    }

    void ShowActive()
    {
        window->Show();
        window->Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->Window()));
    }

    // A photo in the scratch folder, chosen with "Nyt billede".
    QString ChoosePhoto(const std::string& name)
    {
        QImage image(90, 60, QImage::Format_RGB888);
        image.fill(QColor(180, 120, 60));
        const QByteArray jpeg = EncodeJpeg(image, 90, false);
        folder.Write(name, std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size())));
        const QString path = QString::fromStdString(folder.File(name));
        openDialogAnswer = path;
        window->ChoosePhoto(window.get());
        return path;
    }

    // The save command as a key runs it: through the guard.
    void SaveAs(const QString& answer)
    {
        saveDialogAnswer = answer;
        Guard([this] { window->SaveCuttingSheetPdf(window.get()); });
    }

    // A right click as the window system delivers it, at a point of `widget`.
    void RightClick(QWidget* widget, QPoint at)
    {
        QWindow* handle = window->Window()->windowHandle();
        QTest::mouseClick(handle, Qt::RightButton, {}, widget->mapTo(window->Window(), at));
    }

    TScratchFolder folder{"sheet"};
};

TEST_F(SheetCommandsTest, KeysReachTheCommandsWhereverTheFocusIs)
{
    ShowActive();
    const std::vector<QWidget*> focused = {window->matWidthEdit->Widget(), window->lockRatioCheck->Widget(),
                                           window->placementChoice->SelectedButton()};
    for (QWidget* widget : focused) {
        widget->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);  // not the command's key
    EXPECT_EQ(printPreviewRuns, 3);
    EXPECT_EQ(saveDialogRuns, 3);
    EXPECT_EQ(window->matWidthEdit->Text(), "400");  // the keys typed nothing
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(SheetCommandsTest, ARightClickOnTheMatTheOpeningOrThePhotoOffersBothCommands)
{
    ShowActive();
    const QStringList captions = {QStringLiteral("Udskriv skæreark…"), QStringLiteral("Gem skæreark som PDF…")};
    const std::vector<QWidget*> clicked = {window->matPanel->Widget(), window->openingPanel->Widget(),
                                           window->photoImage->Widget()};
    for (QWidget* widget : clicked) {
        SCOPED_TRACE(widget->metaObject()->className());
        const int printsBefore = printPreviewRuns, savesBefore = saveDialogRuns, menusBefore = popupMenuRuns;
        // Dismissed, then each item chosen.
        for (const int answer : {-1, 0, 1}) {
            popupMenuAnswer = answer;
            RightClick(widget, QPoint(4, 4));
        }
        EXPECT_EQ(popupMenuRuns, menusBefore + 3);
        EXPECT_EQ(popupMenuCaptions, captions);
        EXPECT_EQ(printPreviewRuns, printsBefore + 1);
        EXPECT_EQ(saveDialogRuns, savesBefore + 1);
    }
    // A right click elsewhere shows no menu, and a left click on the mat
    // still picks its colour.
    RightClick(window->topMeasureLabel->Widget(), QPoint(4, 4));
    QTest::mouseClick(window->matPanel->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(popupMenuRuns, 9);
    EXPECT_EQ(colorDialogRuns, 1);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(SheetCommandsTest, TheSaveDialogOffersTheSheetBesideThePhoto)
{
    const QString home = QDir::home().filePath(QStringLiteral("skæreark.pdf"));
    window->SaveCuttingSheetPdf(window.get());  // the sample photo is nobody's file
    EXPECT_EQ(saveDialogTitle, QStringLiteral("Gem skæreark som PDF"));
    EXPECT_EQ(saveDialogFilter, QStringLiteral("PDF|*.pdf"));
    EXPECT_EQ(saveDialogOffered, home);

    ASSERT_EQ(mkdir(folder.File("billeder").c_str(), 0700), 0);
    ChoosePhoto("billeder/foto.jpg");
    window->SaveCuttingSheetPdf(window.get());
    EXPECT_EQ(saveDialogOffered, QString::fromStdString(folder.File("billeder/skæreark.pdf")));

    // A photo that fails to load leaves the shown one's folder.
    openDialogAnswer = QString::fromStdString(folder.File("andet.jpg"));
    Guard([this] { window->ChoosePhoto(window.get()); });
    EXPECT_EQ(errorBoxes.size(), 1);
    window->SaveCuttingSheetPdf(window.get());
    EXPECT_EQ(saveDialogOffered, QString::fromStdString(folder.File("billeder/skæreark.pdf")));

    // The folder gone: the home folder.
    ASSERT_EQ(std::remove(folder.File("billeder/foto.jpg").c_str()), 0);
    ASSERT_EQ(rmdir(folder.File("billeder").c_str()), 0);
    window->SaveCuttingSheetPdf(window.get());
    EXPECT_EQ(saveDialogOffered, home);
    EXPECT_EQ(saveDialogRuns, 4);
}

TEST_F(SheetCommandsTest, ACancelledDialogWritesNothing)
{
    ShowActive();
    ChoosePhoto("foto.jpg");
    const std::set<std::string> before = folder.Names();
    saveDialogAnswer.reset();
    QTest::keyClick(window->Window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    window->SaveCuttingSheetPdf(window.get());
    EXPECT_EQ(saveDialogRuns, 2);
    EXPECT_EQ(folder.Names(), before);
    EXPECT_TRUE(errorBoxes.isEmpty());
}

TEST_F(SheetCommandsTest, ANameWithoutAnExtensionGetsPdf)
{
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"ark", "ark.pdf"},
        {"ark.pdf", "ark.pdf"},
        {"skæreark", "skæreark.pdf"},
        {"ark.v2", "ark.v2"},  // an extension of the user's own stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SaveAs(QString::fromStdString(folder.File(c.typed)));
        EXPECT_EQ(folder.Read(c.written).substr(0, 5), "%PDF-");
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"ark.pdf", "skæreark.pdf", "ark.v2"}));
    EXPECT_TRUE(errorBoxes.isEmpty()) << errorBoxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SheetCommandsTest, AFolderWithoutWriteAccessShowsTheErrorBoxAndGetsNoFile)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    ASSERT_EQ(mkdir(folder.File("lukket").c_str(), 0555), 0);
    const TModeForTest reach(folder.Path().string(), 0711);
    const TModeForTest closed(folder.File("lukket"), 0555);
    ASSERT_TRUE(reach.Set() && closed.Set());
    const QString path = QString::fromStdString(folder.File("lukket/skæreark.pdf"));

    // The command runs as a user the folder keeps out; what the box said
    // comes back as the child's answer.
    TPlainUserChild child([&] {
        SaveAs(path);
        return errorBoxes.size() == 1 &&
               errorBoxes[0].startsWith(QStringLiteral("Kvadrel|Unable to write to ") + path + QStringLiteral(" ("));
    });
    EXPECT_TRUE(child.Succeeded());
    const QDir closedFolder(QString::fromStdString(folder.File("lukket")));
    EXPECT_TRUE(closedFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(SheetCommandsTest, AWriteThatFailsOnTheWayLeavesTheFileThatWasThere)
{
    folder.Write("skæreark.pdf", "the sheet of yesterday");
    const QString path = QString::fromStdString(folder.File("skæreark.pdf"));
    // A disk that fills up: files may grow to a few kilobytes only, and the
    // write that would pass that fails instead of ending the program.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    SaveAs(path);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].startsWith(QStringLiteral("Kvadrel|Unable to write to ") + path + QStringLiteral(" (")))
        << errorBoxes[0].toStdString();
    EXPECT_EQ(folder.Read("skæreark.pdf"), "the sheet of yesterday");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"skæreark.pdf"});
}

}  // namespace
