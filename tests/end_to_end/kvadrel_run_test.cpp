// The whole program from start to end: a copy of kvadrel in a fresh folder
// with a Kvadrel.ini of the test's making, started on the offscreen platform,
// left to settle in its event loop and then ended the way a session ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "jpeg_test_data.h"
#include "photo_files.h"
#include "photo_like_image.h"
#include "process_watch.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder holding a copy of the program, removed at the end.
class ProgramFolder {
public:
    // The program finds itself by its resolved path, so the report names this one.
    ProgramFolder()
    {
        if (folder_.Made())
            fs::copy_file(KVADREL_BINARY, Program());
    }

    bool Made() const { return folder_.Made() && fs::exists(Program()); }
    fs::path Program() const { return folder_.Path() / "kvadrel"; }
    fs::path Settings() const { return folder_.Path() / "Kvadrel.ini"; }
    std::set<std::string> Names() const { return folder_.Names(); }

private:
    TScratchFolder folder_{"run"};
};

// A file whose every value the program either keeps or writes in its own
// form: BHeight "1" becomes the height the lock computes for the sample photo
// (300 wide: 201), "0x3C" becomes "60". The photo path names no file.
const std::string kGiven =
    "[Pap]\nbredde=500\nh\xC3\xB8jde=4x0\n\n"
    "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=1\n\n"
    "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
    "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
    "[Form]\nh\xC3\xB8jde=500\nbredde=700\ntop=40\nvenstre=0x3C\n";
const std::string kWrittenBack =
    "[Pap]\nbredde=500\nh\xC3\xB8jde=4x0\n\n"
    "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=201\n\n"
    "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
    "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
    "[Form]\nh\xC3\xB8jde=500\nbredde=700\ntop=40\nvenstre=60\n";

class KvadrelRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()) << "no folder with a copy of " << KVADREL_BINARY; }

    ProgramFolder folder;
};

// SIGTERM and SIGHUP end the program as closing the window does: the
// settings are written and the exit code is 0.
TEST_F(KvadrelRun, ATerminationSignalWritesTheSettingsAndEndsWithZero)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        WriteFileBytes(folder.Settings(), kGiven);
        TProgramCopyRun run(folder.Program());
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
        run.Signal(signal);
        const std::optional<int> status = run.WaitForEnd();
        EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
        EXPECT_EQ(ReadFileBytes(folder.Settings()), kWrittenBack);
        EXPECT_EQ(run.Output().find("Application Error"), std::string::npos) << run.Output();
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
    }
}

// Started under nohup, the program leaves SIGHUP ignored: a hangup does not
// end it, and SIGTERM still ends it in order.
TEST_F(KvadrelRun, AHangupIgnoredAtTheStartStaysIgnored)
{
    WriteFileBytes(folder.Settings(), kGiven);
    TProgramCopyRun run(folder.Program(), std::nullopt, TStartLimits{std::nullopt, {SIGHUP}});
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    if (!kUnderEmulator) {
        EXPECT_TRUE(run.Ignores(SIGHUP));
        EXPECT_FALSE(run.Ignores(SIGTERM));
    }
    run.Signal(SIGHUP);
    EXPECT_FALSE(run.EndsWithin(std::chrono::milliseconds(500)));
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), kWrittenBack);
}

// A window partly off the left and top edges reopens there and is stored so.
TEST_F(KvadrelRun, ANegativePositionComesBackUnchanged)
{
    const std::string file =
        "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
        "[Foto]\nbilledfil=\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
        "[Form]\nh\xC3\xB8jde=300\nbredde=500\ntop=-7\nvenstre=-40\n";
    WriteFileBytes(folder.Settings(), file);
    TProgramCopyRun run(folder.Program());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), file);
}

TEST_F(KvadrelRun, AFirstStartWritesTheDefaults)
{
    TProgramCopyRun run(folder.Program());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_EQ(ReadFileBytes(folder.Settings()),
              "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
              "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
              "[Foto]\nbilledfil=\n\n"
              "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
              "[Form]\nh\xC3\xB8jde=630\nbredde=720\ntop=100\nvenstre=380\n");
}

// What the user keeps in the file besides the program's keys stays as it was,
// line ends included: a note, a comment, another program's section, blank
// lines. Only the lines of the keys whose values the program writes change.
TEST_F(KvadrelRun, NotesAndOtherLinesInTheFileSurviveARun)
{
    const std::string given =
        "; Kvadrel, v\xC3\xA6rkstedet\r\n"
        "Husk: m\xC3\xA5l to gange, sk\xC3\xA6r \xC3\xA9n gang\r\n"
        "[Pap]\r\nbredde=500\r\nh\xC3\xB8jde = 4x0   \r\n\r\n"
        "[Udsk\xC3\xA6ring]\r\nbredde=300\r\nh\xC3\xB8jde=1\r\n\r\n"
        "[Foto]\r\nbilledfil=/ikke/her/foto.jpg\r\n\r\n"
        "[Andet program]\r\nfarve = r\xC3\xB8\x64  \r\n\r\n"
        "[Indstilling]\r\nl\xC3\xA5s forhold=1\r\n\r\n"
        "[Form]\r\nh\xC3\xB8jde=500\r\nbredde=700\r\ntop=40\r\nvenstre=0x3C\r\n";
    const std::string written =
        "; Kvadrel, v\xC3\xA6rkstedet\r\n"
        "Husk: m\xC3\xA5l to gange, sk\xC3\xA6r \xC3\xA9n gang\r\n"
        "[Pap]\r\nbredde=500\r\nh\xC3\xB8jde=4x0\r\n\r\n"
        "[Udsk\xC3\xA6ring]\r\nbredde=300\r\nh\xC3\xB8jde=201\r\n\r\n"
        "[Foto]\r\nbilledfil=/ikke/her/foto.jpg\r\n\r\n"
        "[Andet program]\r\nfarve = r\xC3\xB8\x64  \r\n\r\n"
        "[Indstilling]\r\nl\xC3\xA5s forhold=1\r\n\r\n"
        "[Form]\r\nh\xC3\xB8jde=500\r\nbredde=700\r\ntop=40\r\nvenstre=60\r\n";
    WriteFileBytes(folder.Settings(), given);
    TProgramCopyRun run(folder.Program());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), written);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

// A run that never reaches its end writes nothing.
TEST_F(KvadrelRun, AKilledProgramLeavesTheFileAsItWas)
{
    WriteFileBytes(folder.Settings(), kGiven);
    TProgramCopyRun run(folder.Program());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGKILL);
    const std::optional<int> status = run.WaitForEnd();
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << DescribeStatus(status);
    EXPECT_EQ(ReadFileBytes(folder.Settings()), kGiven);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

long ChildTicks()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long perSecond = sysconf(_SC_CLK_TCK);
    const auto ticks = [perSecond](const timeval& time) {
        return time.tv_sec * perSecond + time.tv_usec * perSecond / 1'000'000;
    };
    return ticks(usage.ru_utime) + ticks(usage.ru_stime);
}

// The processor time, in clock ticks, of a run with this Kvadrel.ini: what it
// spends until it sits idle in its event loop, and what its ending then costs
// (the settings written, the window torn down, the process's own exit);
// nullopt when it never settles or never ends.
struct TRunTicks {
    long untilIdle;
    long ending;
};

std::optional<TRunTicks> TicksOfARun(const ProgramFolder& folder, const std::string& settings)
{
    WriteFileBytes(folder.Settings(), settings);
    const long before = ChildTicks();
    TProgramCopyRun run(folder.Program());
    if (!run.WaitUntilIdle())
        return std::nullopt;
    const std::optional<long> untilIdle = CpuTicks(run.Pid());
    run.Signal(SIGTERM);
    if (!untilIdle || !run.WaitForEnd())
        return std::nullopt;
    return TRunTicks{*untilIdle, ChildTicks() - before - *untilIdle};
}

// A termination signal while the stored photo is decoded ends the decode
// at once, as the decode asks for requests as it goes: the settings are
// written, the exit code is 0, and after the signal the program spends, on
// top of the ending any run has, a small part of what the rest of the decode
// would take. The JPEG is a few hundred bytes declaring 65500 x 65500 pixels,
// which cost libjpeg about a second even at the preview's scale. The HEIC is a
// grid of tiles of noise coded at the highest quality, over a second's work
// for libheif, which cannot be asked to stop: its decode is left to run on its
// own thread, and the program ends without waiting for it.
TEST_F(KvadrelRun, ATerminationSignalDuringAPhotosDecodeEndsItAtOnce)
{
    // An emulator runs libjpeg many times slower: a smaller JPEG still takes
    // it long enough there, and ends within the run's time.
    const int side = kUnderEmulator ? 23168 : 65500;
    const QByteArray jpeg = TinyJpeg(side, side, kTinySubsampled);
    const QByteArray heic = HeifGridFile(HeifPhotoFile(NoiseImage(512, 512), THeifCodec::Hevc, 1, {}, {}, 100), 4,
                                         8, 4096, 2048);
    const struct {
        const char* name;
        const QByteArray& bytes;
    } photos[] = {{"stor.jpg", jpeg}, {"stor.heic", heic}};
    for (const auto& p : photos) {
        SCOPED_TRACE(p.name);
        const fs::path photo = folder.Settings().parent_path() / p.name;
        WriteFileBytes(photo, std::string(p.bytes.constData(), size_t(p.bytes.size())));
        const std::string settings = "[Foto]\nbilledfil=" + photo.string() + "\n";
        const std::optional<TRunTicks> bare = TicksOfARun(folder, "");
        const std::optional<TRunTicks> whole = TicksOfARun(folder, settings);
        ASSERT_TRUE(bare && whole);
        const long idle = bare->untilIdle;
        const long decode = whole->untilIdle - idle;
        ASSERT_GE(decode, sysconf(_SC_CLK_TCK) / 4) << "a decode too short to be cut short";
        // An ending costs what it costs with or without a photo, and more
        // than a little in a sanitized build or under an emulator.
        const long ending = std::max(bare->ending, whole->ending);

        WriteFileBytes(folder.Settings(), settings);
        const long before = ChildTicks();
        TProgramCopyRun run(folder.Program());
        ASSERT_TRUE(run.Started());
        // A quarter of the way into the decode, past the start-up.
        const auto deadline = std::chrono::steady_clock::now() + kRunTimeout;
        long atSignal = 0;
        while (!(CatchesSignal(run.Pid(), SIGTERM) &&
                 (atSignal = CpuTicks(run.Pid()).value_or(0)) >= idle + decode / 4))
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << run.Output();
        run.Signal(SIGTERM);
        const std::optional<int> status = run.WaitForEnd();
        const long total = ChildTicks() - before;
        EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
        EXPECT_NE(ReadFileBytes(folder.Settings()).find("[Pap]"), std::string::npos);
        EXPECT_LT(total - atSignal - ending, decode / 4)
            << "ticks: start-up " << idle << ", decode " << decode << ", ending " << ending << ", at the signal "
            << atSignal << ", in all " << total;
        EXPECT_EQ(run.Output().find("Application Error"), std::string::npos) << run.Output();
    }
}

// Whether a running program has a library of this name mapped.
bool HasMapped(pid_t pid, const std::string& library)
{
    return ReadFileBytes("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
}

// libheif and its codecs cost every start several milliseconds: they are
// loaded with the first HEIF photo, and a start without one never loads them.
TEST_F(KvadrelRun, HeifsLibraryIsLoadedWithTheFirstHeifPhotoOnly)
{
    const fs::path photo = folder.Settings().parent_path() / "lille.heic";
    const QByteArray heic = HeifPhotoFile(PhotoLikeImage(64, 48), THeifCodec::Hevc, 1, {}, {}, 90);
    WriteFileBytes(photo, std::string(heic.constData(), size_t(heic.size())));
    const struct {
        const char* settings;
        bool loaded;
    } cases[] = {{"", false}, {"[Foto]\nbilledfil=/ikke/her/foto.heic\n", false}, {nullptr, true}};
    for (const auto& c : cases) {
        const std::string settings = c.settings ? c.settings : "[Foto]\nbilledfil=" + photo.string() + "\n";
        SCOPED_TRACE(settings);
        WriteFileBytes(folder.Settings(), settings);
        TProgramCopyRun run(folder.Program());
        ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
        EXPECT_EQ(HasMapped(run.Pid(), "libheif"), c.loaded);
        run.Signal(SIGTERM);
        EXPECT_TRUE(ExitedWithCode(run.WaitForEnd(), 0)) << run.Output();
    }
}

// The report that ends the program, as it reaches the error output before its
// box opens.
std::regex ReportFor(const fs::path& settings)
{
    std::string path;
    for (const char c : settings.string()) {
        if (std::strchr(".^$|()[]{}*+?\\", c))
            path += '\\';
        path += c;
    }
    return std::regex("Application Error\nException Exception in module kvadrel at [0-9A-F]{8}\\.\n"
                      "Unable to write to " + path + "\\.\n");
}

// With Kvadrel.ini a folder the write fails: on SIGTERM the program reports
// it on its error output and ends with 1 at once, without a box that nobody
// may be there to close; nothing is written.
TEST_F(KvadrelRun, AFolderThatCannotBeWrittenEndsWithTheReportAndOne)
{
    ASSERT_TRUE(fs::create_directory(folder.Settings()));
    TProgramCopyRun run(folder.Program());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(std::regex_search(run.Output(), ReportFor(folder.Settings()))) << run.Output();
    EXPECT_TRUE(ExitedWithCode(status, 1)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_TRUE(fs::is_directory(folder.Settings()));
    EXPECT_TRUE(fs::is_empty(folder.Settings()));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

// The program may not write a file larger than 64 bytes, and its ten values
// go into the file together: the write fails, and the file keeps every line
// as it was, also the forms that the program would have rewritten. The report
// goes to the error output, and the program ends with 1 at once.
TEST_F(KvadrelRun, AWriteThatFailsLeavesTheWholeFileAsItWas)
{
    const std::string given =
        "[Pap]\nbredde= 500\nh\xC3\xB8jde= 4x0\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=1\n\n"
        "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
        "[Form]\nh\xC3\xB8jde=x\nbredde=0x2BC\ntop=$28\nvenstre=+60\n";
    WriteFileBytes(folder.Settings(), given);
    TProgramCopyRun run(folder.Program(), std::nullopt, TStartLimits{64, {}});
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWithCode(status, 1)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_TRUE(std::regex_search(run.Output(), ReportFor(folder.Settings()))) << run.Output();
    EXPECT_EQ(ReadFileBytes(folder.Settings()), given);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

}  // namespace
