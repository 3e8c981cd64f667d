// The settings file at the real program's end, where it meets other
// processes and other users: two copies that end together, a folder the
// user may not write, a lock that someone else holds on the folder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include "plain_user.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Permissions bind only a user who is not root; where root cannot become
// another user, these cases cannot be made.
const char* const kNeedsPlainUser = "running as root, and unable to become another user here";

// A file in the program's own forms, with the lock off so that the opening
// height stays as given: a run that changes nothing writes it back as it is.
std::string SettingsWith(int base, const std::string& photo)
{
    const auto n = [base](int offset) { return std::to_string(base + offset); };
    return "[Pap]\nbredde=" + n(100) + "\nh\xC3\xB8jde=" + n(0) + "\n\n"
           "[Udsk\xC3\xA6ring]\nbredde=" + n(-100) + "\nh\xC3\xB8jde=" + n(-200) + "\n\n"
           "[Foto]\nbilledfil=" + photo + "\n\n"
           "[Indstilling]\nl\xC3\xA5s forhold=0\n\n"
           "[Form]\nh\xC3\xB8jde=" + n(100) + "\nbredde=" + n(300) + "\ntop=" + n(-360) + "\nvenstre=" + n(-340) +
           "\n";
}

class SettingsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Made());
        fs::copy_file(KVADREL_BINARY, Program());
    }

    fs::path Program() const { return folder.Path() / "kvadrel"; }
    fs::path Settings() const { return folder.Path() / "Kvadrel.ini"; }

    // The plain user of plain_user.h, when the test runs as root.
    static std::optional<TRunAs> RunAs()
    {
        if (geteuid() != 0)
            return std::nullopt;
        return TRunAs{PlainUser(), PlainGroup()};
    }

    TScratchFolder folder{"settings-run"};
};

// Two copies that end at the same moment each put all their values into the
// file in one go: it ends up with the values of one of them, never a mix.
TEST_F(SettingsRun, TwoCopiesEndingTogetherLeaveTheValuesOfOne)
{
    const std::string first = SettingsWith(400, "/first.jpg");
    const std::string second = SettingsWith(450, "/second.jpg");
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteFileBytes(Settings(), first);
        TProgramCopyRun one(Program());
        ASSERT_TRUE(one.WaitUntilIdle()) << one.Output();
        WriteFileBytes(Settings(), second);
        TProgramCopyRun other(Program());
        ASSERT_TRUE(other.WaitUntilIdle()) << other.Output();

        one.Signal(SIGTERM);
        other.Signal(SIGTERM);
        const std::optional<int> oneStatus = one.WaitForEnd();
        const std::optional<int> otherStatus = other.WaitForEnd();
        EXPECT_TRUE(ExitedWithCode(oneStatus, 0)) << DescribeStatus(oneStatus) << "\n" << one.Output();
        EXPECT_TRUE(ExitedWithCode(otherStatus, 0)) << DescribeStatus(otherStatus) << "\n" << other.Output();
        const std::string written = ReadFileBytes(Settings());
        EXPECT_TRUE(written == first || written == second) << written;
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
    }
}

// A Kvadrel.ini the user may write, in a folder they may not (one that an
// administrator keeps): the program rewrites the file where it stands and
// ends as usual.
TEST_F(SettingsRun, AFileTheUserMayWriteInAFolderTheyMayNotIsSaved)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    const std::string given = SettingsWith(400, "/mat.jpg");
    WriteFileBytes(Settings(), given);
    ASSERT_EQ(chown(Settings().c_str(), PlainUser(), PlainGroup()), 0);
    const TModeForTest closed(folder.Path().string(), 0555);
    ASSERT_TRUE(closed.Set());
    struct stat before {};
    ASSERT_EQ(stat(Settings().c_str(), &before), 0);

    TProgramCopyRun run(Program(), RunAs());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_EQ(run.Output().find("Application Error"), std::string::npos) << run.Output();
    EXPECT_EQ(ReadFileBytes(Settings()), given);
    struct stat after {};
    ASSERT_EQ(stat(Settings().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
}

// Root running a user's copy leaves the settings file the user's, with its
// group and permission bits: the user's next run reads it and saves it.
TEST_F(SettingsRun, RootRunningAUsersCopyLeavesTheFileTheirs)
{
    if (geteuid() != 0 || !PlainUserAvailable())
        GTEST_SKIP() << "only root runs another user's copy, and here it cannot become another user";
    const std::string given = SettingsWith(400, "/mat.jpg");
    WriteFileBytes(Settings(), given);
    ASSERT_EQ(chown(Settings().c_str(), PlainUser(), PlainGroup()), 0);
    ASSERT_EQ(chmod(Settings().c_str(), 0640), 0);
    ASSERT_EQ(chown(folder.Path().c_str(), PlainUser(), PlainGroup()), 0);

    for (const std::optional<TRunAs>& runAs : {std::optional<TRunAs>(), RunAs()}) {
        SCOPED_TRACE(runAs ? "the user" : "root");
        TProgramCopyRun run(Program(), runAs);
        ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
        run.Signal(SIGTERM);
        const std::optional<int> status = run.WaitForEnd();
        EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
        EXPECT_EQ(ReadFileBytes(Settings()), given);
        struct stat info {};
        ASSERT_EQ(stat(Settings().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, PlainUser());
        EXPECT_EQ(info.st_gid, PlainGroup());
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_EQ(folder.Names(), (std::set<std::string>{"kvadrel", "Kvadrel.ini"}));
    }
}

// Anyone who may read the folder can lock it, here another user for longer
// than the program would wait for a writer; the program saves all the same.
TEST_F(SettingsRun, ALockOnTheFolderDoesNotStopTheSave)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    const TModeForTest reach(folder.Path().string(), 0755);
    ASSERT_TRUE(reach.Set());
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    TPlainUserChild holder([&] {
        const int fd = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_SH) != 0)
            return false;
        const char byte = 1;
        char got = 0;
        return write(locked[1], &byte, 1) == 1 && read(release[0], &got, 1) == 1;
    });
    pollfd ready{locked[0], POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 30000), 1);

    const std::string given = SettingsWith(400, "/mat.jpg");
    WriteFileBytes(Settings(), given);
    TProgramCopyRun run(Program());
    ASSERT_TRUE(run.WaitUntilIdle()) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<int> status = run.WaitForEnd();
    const char byte = 1;
    EXPECT_EQ(write(release[1], &byte, 1), 1);
    EXPECT_TRUE(holder.Succeeded());
    for (const int end : {locked[0], locked[1], release[0], release[1]})
        close(end);
    EXPECT_TRUE(ExitedWithCode(status, 0)) << DescribeStatus(status) << "\n" << run.Output();
    EXPECT_EQ(ReadFileBytes(Settings()), given);
}

}  // namespace
