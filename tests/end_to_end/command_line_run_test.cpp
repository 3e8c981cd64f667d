// The program's command line, as a user types it: kvadrel FILE loads the
// photo as "Nyt billede" does and keeps it for the next start; --help and
// --version answer on the standard output, with no display needed; a line the
// program cannot follow gets one line on the error output and the exit code 2,
// and no window, so nothing is written.
#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "jpeg_encode.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class CommandLineRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Made());
        fs::copy_file(KVADREL_BINARY, program);
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }

    // A photo of this size in the folder, made as a camera would store it.
    fs::path WritePhoto(const std::string& name, int width, int height) const
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(90, 140, 60));
        const QByteArray jpeg = EncodeJpeg(image, 90, false);
        WriteFileBytes(folder.Path() / name, std::string(jpeg.constData(), static_cast<size_t>(jpeg.size())));
        return folder.Path() / name;
    }

    // What the program writes on one of its outputs, the other sent nowhere;
    // with no display of any kind, unless `offscreen`.
    TOutcome Run(const std::vector<std::string>& arguments, bool standardOutput, bool offscreen) const
    {
        std::vector<std::string> line{"/bin/sh", "-c",
                                      standardOutput ? "exec \"$0\" \"$@\" 2>/dev/null" : "exec \"$0\" \"$@\" >/dev/null",
                                      program.string()};
        line.insert(line.end(), arguments.begin(), arguments.end());
        return RunToEnd(line, Environment({{"QT_QPA_PLATFORM", offscreen ? "offscreen" : ""},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"XDG_RUNTIME_DIR", runtime.string()}}));
    }

    TScratchFolder folder{"command-line"};
    const fs::path program = folder.Path() / "kvadrel";
    const fs::path settings = folder.Path() / "Kvadrel.ini";
    const fs::path runtime = folder.Path() / "runtime";
};

// The settings a first start writes, with this photo: its 2 : 1 ratio sets
// the locked opening's height, 280 / 2.
std::string WrittenWithPhoto(const fs::path& photo)
{
    return "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
           "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=140\n\n"
           "[Foto]\nbilledfil=" + photo.string() + "\n\n"
           "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
           "[Form]\nh\xC3\xB8jde=630\nbredde=720\ntop=100\nvenstre=380\n";
}

// A name relative to the working folder (the program starts in "/") is made
// absolute and clean, as the dialog gives a path; so is an absolute one.
TEST_F(CommandLineRun, APhotoNamedIsLoadedAndKeptForTheNextStart)
{
    const fs::path photo = WritePhoto("foto.jpg", 400, 200);
    const std::string relative = fs::relative(photo, "/").string();
    const fs::path within = fs::relative(folder.Path(), "/");
    const std::string roundabout =
        "./" + within.parent_path().string() + "/./" + within.filename().string() + "/../" +
        within.filename().string() + "/foto.jpg";
    const struct {
        const char* how;
        std::vector<std::string> arguments;
    } cases[] = {
        {"absolute", {photo.string()}},
        {"relative to the working folder", {relative}},
        {"with . and ..", {roundabout}},
        {"after --", {"--", relative}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove(settings);
        TProgramCopyRun run(program, std::nullopt, {}, c.arguments);
        ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
        run.Signal(SIGTERM);
        const std::optional<int> status = run.WaitForEnd();
        EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
        EXPECT_EQ(ReadFileBytes(settings), WrittenWithPhoto(photo));
    }
}

TEST_F(CommandLineRun, HelpAndVersionAnswerOnTheStandardOutputWithoutADisplay)
{
    const struct {
        std::vector<std::string> arguments;
        const char* answer;
    } cases[] = {
        {{"--help"}, "^Usage: kvadrel \\[FILE\\]\n(.*\n)+$"},
        {{"-h"}, "^Usage: kvadrel \\[FILE\\]\n(.*\n)+$"},
        {{"--version"}, "^Kvadrel [0-9]+\\.[0-9]+\n$"},
        {{"-v"}, "^Kvadrel [0-9]+\\.[0-9]+\n$"},
        {{"-platform", "offscreen", "--version"}, "^Kvadrel [0-9]+\\.[0-9]+\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const TOutcome answer = Run(c.arguments, true, false);
        EXPECT_EQ(answer.exitCode, 0) << answer.output;
        EXPECT_TRUE(std::regex_match(answer.output, std::regex(c.answer))) << answer.output;
        const TOutcome errors = Run(c.arguments, false, false);
        EXPECT_EQ(errors.output, "");
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "runtime"}));
}

TEST_F(CommandLineRun, ALineItCannotFollowGetsOneLineAndTwo)
{
    const fs::path photo = WritePhoto("foto.jpg", 400, 200);
    const struct {
        std::vector<std::string> arguments;
        const char* fault;
    } cases[] = {
        {{"--frobnicate"}, "kvadrel: Unknown option 'frobnicate'. See kvadrel --help.\n"},
        {{photo.string(), "-x"}, "kvadrel: Unknown option 'x'. See kvadrel --help.\n"},
        {{photo.string(), photo.string()}, "kvadrel: One photo at most, not 2. See kvadrel --help.\n"},
        {{""}, "kvadrel: The photo's file name is empty.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        const TOutcome errors = Run(c.arguments, false, true);
        EXPECT_EQ(errors.exitCode, 2);
        EXPECT_EQ(errors.output, c.fault);
        const TOutcome output = Run(c.arguments, true, true);
        EXPECT_EQ(output.exitCode, 2);
        EXPECT_EQ(output.output, "");
    }
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "foto.jpg", "runtime"}));
}

}  // namespace
