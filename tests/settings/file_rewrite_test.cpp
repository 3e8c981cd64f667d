// How a write reaches the file: writers in other processes and of other users,
// folders the user may not read or write, linked files, steps that fail, and
// the umask. Work that needs file permissions to apply runs in a child of a
// plain user (plain_user.h).
#include "file_rewrite.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "plain_user.h"
#include "private_profile.h"
#include "scratch_folder.h"

// Every change of the umask in this test program is counted. The umask is
// the process's, so a writer that changed it for a moment would give a file
// that another thread makes in that moment the wrong permission bits.
namespace {
std::atomic<int> umaskChanges{0};
}  // namespace
extern "C" mode_t umask(mode_t mask)
{
    ++umaskChanges;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

namespace fs = std::filesystem;

// Permissions bind only a user who is not root; where root cannot become
// another user, these cases cannot be made.
const char* const kNeedsPlainUser = "running as root, and unable to become another user here";

// A byte through a pipe: one process tells another that it got somewhere.
class Notice {
public:
    Notice() { made_ = pipe(ends_) == 0; }
    ~Notice()
    {
        if (made_) {
            close(ends_[0]);
            close(ends_[1]);
        }
    }
    Notice(const Notice&) = delete;
    Notice& operator=(const Notice&) = delete;

    void Give() const
    {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(ends_[1], &byte, 1);
    }
    // False when none came in time; the time is long, for a busy machine.
    bool Wait() const
    {
        pollfd ready{ends_[0], POLLIN, 0};
        char byte = 0;
        return made_ && poll(&ready, 1, 30000) == 1 && read(ends_[0], &byte, 1) == 1;
    }

private:
    int ends_[2] = {-1, -1};
    bool made_ = false;
};

struct stat StatOf(const std::string& path)
{
    struct stat info {};
    lstat(path.c_str(), &info);
    return info;
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class RewriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()); }
    void TearDown() override { SetRewriteStepHook(nullptr); }

    TScratchFolder folder{"settings"};
};

// Writers take turns also in a folder they may write but not read, where no
// lock on the folder could be had: while one writer stands between writing its
// temporary file and renaming it, the next waits, leaves that file alone, and
// then builds on what the first one wrote.
TEST_F(RewriteTest, AWriterWaitsForTheOneBeforeItInAFolderItCannotRead)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    const std::string shared = folder.File("shared");
    const std::string path = shared + "/Kvadrel.ini";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    {
        const TModeForTest reach(folder.Path(), 0711);
        const TModeForTest writeOnly(shared, 0333);
        ASSERT_TRUE(reach.Set() && writeOnly.Set());

        const Notice firstAtRename, firstGoesOn, secondWaits;
        TPlainUserChild first([&] {
            SetRewriteStepHook([&](TRewriteStep step) {
                if (step == TRewriteStep::Rename) {
                    firstAtRename.Give();
                    firstGoesOn.Wait();
                }
                return 0;
            });
            return WritePrivateProfileString("Form", "first", "1", path);
        });
        ASSERT_TRUE(firstAtRename.Wait());
        TPlainUserChild second([&] {
            bool told = false;
            SetRewriteStepHook([&](TRewriteStep step) {
                if (step == TRewriteStep::LockBusy && !told) {
                    told = true;
                    secondWaits.Give();
                }
                return 0;
            });
            return WritePrivateProfileString("Form", "second", "2", path);
        });
        const bool waited = secondWaits.Wait();
        firstGoesOn.Give();
        EXPECT_TRUE(waited);
        EXPECT_TRUE(first.Succeeded());
        EXPECT_TRUE(second.Succeeded());
    }
    EXPECT_EQ(folder.Read("shared/Kvadrel.ini"), "[Form]\nfirst=1\nsecond=2\n");
    EXPECT_EQ(NamesIn(shared), std::set<std::string>{"Kvadrel.ini"});
}

TEST_F(RewriteTest, ThreeWritersInAFolderTheyCannotReadLoseNothing)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    constexpr int kWriters = 3;
    constexpr int kKeys = 20;
    const std::string shared = folder.File("shared");
    const std::string path = shared + "/Kvadrel.ini";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    {
        const TModeForTest reach(folder.Path(), 0711);
        const TModeForTest writeOnly(shared, 0333);
        ASSERT_TRUE(reach.Set() && writeOnly.Set());
        std::vector<std::unique_ptr<TPlainUserChild>> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.push_back(std::make_unique<TPlainUserChild>([w, &path] {
                bool all = true;
                for (int k = 0; k < kKeys; ++k)
                    all = WritePrivateProfileString("Form", "k" + std::to_string(w) + "_" + std::to_string(k),
                                                    std::to_string(k), path) && all;
                return all;
            }));
        }
        for (auto& writer : writers)
            EXPECT_TRUE(writer->Succeeded());
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            EXPECT_EQ(GetPrivateProfileString("Form", "k" + std::to_string(w) + "_" + std::to_string(k), "", path),
                      std::to_string(k));
        }
    }
    EXPECT_EQ(NamesIn(shared), std::set<std::string>{"Kvadrel.ini"});
}

// Anyone who may read the folder can lock it; that holds up no write. The
// writers' own lock is a file that no other user may open.
TEST_F(RewriteTest, ALockOnTheFolderHoldsUpNoWrite)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    const TModeForTest reach(folder.Path(), 0755);
    ASSERT_TRUE(reach.Set());
    const Notice locked, release;
    TPlainUserChild holder([&] {
        const int fd = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_SH) != 0)
            return false;
        locked.Give();
        return release.Wait();
    });
    ASSERT_TRUE(locked.Wait());

    const std::string path = folder.File("Kvadrel.ini");
    struct stat lock {};
    bool lockSeen = false;
    SetRewriteStepHook([&](TRewriteStep step) {
        if (step == TRewriteStep::Rename)
            lockSeen = lstat((path + ".lock").c_str(), &lock) == 0;
        return 0;
    });
    const bool written = WritePrivateProfileString("Form", "top", "1", path);
    release.Give();
    EXPECT_TRUE(written);
    EXPECT_TRUE(holder.Succeeded());
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=1\n");
    ASSERT_TRUE(lockSeen);
    EXPECT_TRUE(S_ISREG(lock.st_mode));
    EXPECT_EQ(lock.st_mode & 0777, 0600u);
    EXPECT_EQ(lock.st_uid, geteuid());
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
}

// A settings file that links elsewhere (into a folder of dotfiles) is written
// through: the file at the end of the links is replaced in its own folder,
// or made there when it does not exist yet, and the links stay as they were.
TEST_F(RewriteTest, ALinkedFileIsWrittenThroughAndStaysALink)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name in "settings", where it points
        bool targetThere;
    } cases[] = {
        {"a link", {{"Kvadrel.ini", "../dotfiles/real.ini"}}, true},
        {"a link to nothing yet", {{"Kvadrel.ini", "../dotfiles/real.ini"}}, false},
        {"a chain of links", {{"Kvadrel.ini", "other.ini"}, {"other.ini", "../dotfiles/real.ini"}}, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = folder.File(std::to_string(++round));
        fs::create_directories(base + "/settings");
        fs::create_directories(base + "/dotfiles");
        if (c.targetThere) {
            WriteFileBytes(base + "/dotfiles/real.ini", "[Form]\ntop=1\n");
            ASSERT_EQ(chmod((base + "/dotfiles/real.ini").c_str(), 0604), 0);
        }
        std::set<std::string> settingsNames;
        for (const auto& [name, target] : c.links) {
            fs::create_symlink(target, base + "/settings/" + name);
            settingsNames.insert(name);
        }

        ASSERT_TRUE(WritePrivateProfileString("Form", "top", "2", base + "/settings/Kvadrel.ini"));
        for (const auto& [name, target] : c.links) {
            ASSERT_TRUE(fs::is_symlink(base + "/settings/" + name)) << name;
            EXPECT_EQ(fs::read_symlink(base + "/settings/" + name), target);
        }
        EXPECT_EQ(ReadFileBytes(base + "/dotfiles/real.ini"), "[Form]\ntop=2\n");
        if (c.targetThere) {
            EXPECT_EQ(StatOf(base + "/dotfiles/real.ini").st_mode & 07777, 0604u);
        }
        EXPECT_EQ(NamesIn(base + "/settings"), settingsNames);
        EXPECT_EQ(NamesIn(base + "/dotfiles"), std::set<std::string>{"real.ini"});
    }
    // Links that never end in a file: nothing to write.
    fs::create_symlink("Kvadrel.ini", folder.File("Kvadrel.ini"));
    EXPECT_FALSE(WritePrivateProfileString("Form", "top", "2", folder.File("Kvadrel.ini")));
    EXPECT_TRUE(fs::is_symlink(folder.File("Kvadrel.ini")));
}

// A file the user may write, in a folder they may not (a shared or
// administered one): no temporary or lock file can be made there, so the file
// is rewritten where it stands, the same file with its own bits. A write that
// fails on the way leaves the old text.
TEST_F(RewriteTest, AFileInAFolderThatTakesNoNewFileIsRewrittenInPlace)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    const std::string old = "[Form]\ntop=1\n";
    const struct {
        const char* name;
        mode_t fileMode;
        std::function<void()> trouble;  // set up in the writer before it writes
        bool written;
    } cases[] = {
        {"written", 0640, [] {}, true},
        {"the write stopped halfway by the file size limit", 0640,
         [] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 16;  // the old text fits, the new one does not
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         false},
        {"the flush fails", 0640,
         [] {
             SetRewriteStepHook([failed = false](TRewriteStep step) mutable {
                 if (step != TRewriteStep::Sync || failed)
                     return 0;
                 failed = true;
                 return EIO;
             });
         },
         false},
        {"a file the user may not write", 0440, [] {}, false},
    };
    const std::string admin = folder.File("admin");
    const std::string path = admin + "/Kvadrel.ini";
    ASSERT_EQ(mkdir(admin.c_str(), 0755), 0);
    const TModeForTest reach(folder.Path(), 0711);
    ASSERT_TRUE(reach.Set());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, old);
        ASSERT_EQ(chown(path.c_str(), PlainUser(), PlainGroup()), 0);
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        const struct stat before = StatOf(path);
        {
            const TModeForTest closed(admin, 0555);
            ASSERT_TRUE(closed.Set());
            EXPECT_TRUE(AsPlainUser([&] {
                c.trouble();
                return WritePrivateProfileString("Form", "top", "22222", path) == c.written;
            }));
        }
        EXPECT_EQ(ReadFileBytes(path), c.written ? "[Form]\ntop=22222\n" : old);
        const struct stat after = StatOf(path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        EXPECT_EQ(NamesIn(admin), std::set<std::string>{"Kvadrel.ini"});
    }
    // And no file is made there.
    fs::remove(path);
    const TModeForTest closed(admin, 0555);
    EXPECT_TRUE(AsPlainUser([&] { return !WritePrivateProfileString("Form", "top", "2", path); }));
    EXPECT_FALSE(fs::exists(path));
}

// Whichever step of a replacement fails, the old file stays whole and no
// temporary file is left; a file that was not there is not made.
TEST_F(RewriteTest, AStepThatFailsLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string path = folder.File("Kvadrel.ini");
    for (const TRewriteStep failing : {TRewriteStep::Write, TRewriteStep::Sync, TRewriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        SetRewriteStepHook([failing](TRewriteStep step) { return step == failing ? EIO : 0; });
        folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
        EXPECT_FALSE(WritePrivateProfileString("Form", "top", "2", path));
        EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=1\n");
        EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});

        fs::remove(path);
        EXPECT_FALSE(WritePrivateProfileString("Form", "top", "2", path));
        EXPECT_TRUE(folder.Names().empty());
    }
}

TEST_F(RewriteTest, TheUmaskIsNeverChanged)
{
    const int before = umaskChanges;
    const std::string path = folder.File("Kvadrel.ini");
    ASSERT_TRUE(WritePrivateProfileString("Form", "top", "1", path));  // a new file
    ASSERT_TRUE(WritePrivateProfileString("Form", "top", "2", path));  // an existing one
    EXPECT_EQ(umaskChanges, before);
}

}  // namespace
