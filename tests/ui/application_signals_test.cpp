// The application object and the termination signals: what it takes over,
// what it leaves alone, what it gives back, and that its handler leaves the
// interrupted code's errno as it was.
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "controls/application.h"

namespace {

void SomeoneElsesHandler(int) {}

using Handler = void (*)(int);

Handler CurrentHandler(int signal)
{
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Sets a signal's handler for the test and puts back the old one afterwards.
class HandlerDuringTest {
public:
    HandlerDuringTest(int signal, Handler handler) : signal_(signal) { old_ = std::signal(signal, handler); }
    ~HandlerDuringTest() { std::signal(signal_, old_); }
    HandlerDuringTest(const HandlerDuringTest&) = delete;
    HandlerDuringTest& operator=(const HandlerDuringTest&) = delete;

private:
    int signal_;
    Handler old_;
};

TEST(TerminationSignals, AreTakenOverAndGivenBackAsTheyWere)
{
    struct Case {
        const char* name;
        Handler before;
        bool takenOver;  // whether the program's handler is in place while it runs
    };
    const Case cases[] = {
        {"default", SIG_DFL, true},
        {"someone else's handler", SomeoneElsesHandler, true},
        {"ignored, as under nohup", SIG_IGN, false},
    };
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(strsignal(signal)) + ", " + c.name);
            HandlerDuringTest given(signal, c.before);
            {
                TApplication application;
                const Handler during = CurrentHandler(signal);
                if (c.takenOver) {
                    EXPECT_NE(during, c.before);
                    EXPECT_NE(during, SIG_IGN);
                    EXPECT_NE(during, SIG_DFL);
                } else {
                    EXPECT_EQ(during, c.before);
                }
            }
            EXPECT_EQ(CurrentHandler(signal), c.before);
        }
    }
}

// The handler writes to a pipe that the event loop empties. With nobody
// emptying it, the pipe fills up and the handler's write fails; the errno of
// that failure must not reach the code the signal interrupted.
TEST(TerminationSignals, TheHandlerKeepsErrno)
{
    HandlerDuringTest given(SIGTERM, SIG_DFL);
    TApplication application;
    for (int i = 0; i < (1 << 18); ++i) {
        errno = EDOM;
        ASSERT_EQ(raise(SIGTERM), 0);
        ASSERT_EQ(errno, EDOM) << "after signal " << i + 1;
    }
    // The event loop drains the pipe; with no loop running, the request to
    // end is a no-op.
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    return RUN_ALL_TESTS();
}
