// The end of the program on a request from outside: the end of the session
// and the termination signals write the settings at once and end the event
// loop; a write that fails then ends the run with 1 and no box, for nobody
// may be there to close it. A window closed by the user still leaves a
// failed write to the report with its box.
#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/application.h"
#include "controls/event_loop.h"
#include "controls/platform_seams.h"
#include "file_rewrite.h"
#include "graphic.h"
#include "main_sequence.h"
#include "main_window.h"
#include "scratch_folder.h"

namespace {

TApplication* application = nullptr;

// A photo whose first decode goes on until it is told to stop, and notes
// why it stopped; later decodes give a pixel at once.
class EndlessReader : public TGraphic {
public:
    explicit EndlessReader(std::vector<std::string>* ends) : ends_(ends) {}

    int32_t Width() const override { return 600; }
    int32_t Height() const override { return 400; }
    TDecodedPixels Decode(const QByteArray&, QSize, TDecodeStop& stop) const override
    {
        TDecodedPixels decoded;
        if (ends_->empty()) {
            while (!stop.Now()) {
            }
            ends_->push_back(stop.Requested() ? "requested" : "out of time");
            decoded.stopped = true;
            return decoded;
        }
        ends_->push_back("later");
        decoded.image = QImage(1, 1, QImage::Format_RGB32);
        decoded.image.fill(Qt::gray);
        decoded.largest = true;
        return decoded;
    }

private:
    std::vector<std::string>* ends_;
};

class TerminationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.Made());
        Seams().errorBox = [this](const QString& caption, const QString& text, bool) {
            errorBoxes.push_back((caption + QLatin1Char('|') + text).toStdString());
        };
        const std::string path = SettingsPath();
        window = std::make_unique<TMainWindow>(TSettingsPlace{[path] { return path; }, [path] { return path; }});
        window->StartUp(window.get());
        window->matWidthEdit->SetText(QStringLiteral("321"));
    }
    void TearDown() override
    {
        SetRewriteStepHook(nullptr);
        window.reset();
        Seams() = RealSeams();
    }

    // This test's settings file, in a folder of its own.
    std::string SettingsPath() const { return (folder_.Path() / "Kvadrel.ini").string(); }

    // Runs the window, with `during` called once the loop runs; a loop that
    // does not end is ended after a while, so that the test fails instead of
    // hanging. What RunMainWindow returned, or what it threw.
    std::string Run(const std::function<void()>& during)
    {
        QTimer::singleShot(0, during);
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [this] {
            stuck = true;
            EndEventLoop();
        });
        stop.start(20000);
        try {
            return "exit code " + std::to_string(RunMainWindow(*application, *window));
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    }

    bool Written() const { return ReadFileBytes(SettingsPath()).find("\nbredde=321\n") != std::string::npos; }

    // The session manager's commitDataRequest, as it comes at a logout.
    static void EndTheSession()
    {
        emit static_cast<QGuiApplication*>(qApp)->commitDataRequest(*qApp->findChild<QSessionManager*>());
    }

    TScratchFolder folder_{"termination"};
    std::unique_ptr<TMainWindow> window;
    std::vector<std::string> errorBoxes;
    bool stuck = false;
};

// The session manager may end the program as soon as its request has been
// handled: the settings are in the file by then, written once.
TEST_F(TerminationTest, TheEndOfTheSessionWritesTheSettingsBeforeItsHandlerReturns)
{
    if (!qApp->findChild<QSessionManager*>())
        GTEST_SKIP() << "Qt without session management";
    int replacements = 0;
    SetRewriteStepHook([&replacements](TRewriteStep step) {
        replacements += step == TRewriteStep::Rename;
        return 0;
    });
    bool writtenWhenHandled = false;
    EXPECT_EQ(Run([&] {
                  EndTheSession();
                  writtenWhenHandled = Written();
              }),
              "exit code 0");
    EXPECT_TRUE(writtenWhenHandled);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(replacements, 1);
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(TerminationTest, AFailedWriteAtTheEndOfTheSessionEndsWithOneAndNoBox)
{
    if (!qApp->findChild<QSessionManager*>())
        GTEST_SKIP() << "Qt without session management";
    ASSERT_TRUE(std::filesystem::create_directory(SettingsPath()));
    EXPECT_EQ(Run(EndTheSession), "exit code 1");
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(errorBoxes.empty());
}

// Ctrl-C too: SIGINT writes the settings as SIGTERM and SIGHUP do.
TEST_F(TerminationTest, ATerminationSignalWritesTheSettingsAndEndsTheLoop)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(SettingsPath());
        stuck = false;
        EXPECT_EQ(Run([signal] { std::raise(signal); }), "exit code 0");
        EXPECT_FALSE(stuck);
        EXPECT_TRUE(Written());
    }
    EXPECT_TRUE(errorBoxes.empty());
}

// A signal while the preview decodes a photo ends the decode at once, as
// the decode asks for requests as it goes, and the settings are written as
// when the program is idle.
TEST_F(TerminationTest, ASignalDuringAPhotosDecodeEndsItAndWritesTheSettings)
{
    std::vector<std::string> ends;
    EXPECT_EQ(Run([&] {
                  std::raise(SIGTERM);
                  window->SetPhoto(std::make_unique<TPicture>(QByteArray(), std::make_unique<EndlessReader>(&ends)));
                  window->photoImage->Widget()->repaint();
              }),
              "exit code 0");
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(Written());
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends[0], "requested");
    EXPECT_TRUE(errorBoxes.empty());
}

// Closed by the user, the window leaves a failed write to the main
// sequence's report, which shows its box.
TEST_F(TerminationTest, AClosedWindowLeavesAFailedWriteToTheReport)
{
    ASSERT_TRUE(std::filesystem::create_directory(SettingsPath()));
    EXPECT_EQ(Run([this] { window->Window()->close(); }), "error: Unable to write to " + SettingsPath());
    EXPECT_FALSE(stuck);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    TApplication theApplication;
    theApplication.SetTitle(QStringLiteral("Kvadrel"));
    application = &theApplication;
    return RUN_ALL_TESTS();
}
