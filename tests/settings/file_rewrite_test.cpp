// How a write reaches the file: writers in other processes and of other users,
// who take turns and keep the file's owner, folders the user may not read or
// write, linked files, steps that fail and writers killed at any step, reads
// during a write, and the umask. Work that needs file permissions to apply
// runs in a child of a plain user (plain_user.h).
#include "file_rewrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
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
// Only root may act as two users, and not where it cannot become another.
const char* const kNeedsTwoUsers = "only root may act as two users, and it cannot become another user here";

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

// Whether a lock on the file could be had now: false while a writer holds it.
bool FileCanBeLocked(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return locked;
}

std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A settings text whose first value may be longer or shorter than it is here.
std::string Notes(const std::string& top, const std::string& venstre)
{
    return "[Form]\ntop=" + top + "\nvenstre=" + venstre + "\n\n[Noter]\nen=1\nto=2\n";
}

// The text, and after it nothing but spaces: padding, which reads as nothing.
::testing::AssertionResult HoldsWithPadding(const std::string& file, const std::string& text)
{
    if (file.compare(0, text.size(), text) != 0 || file.find_first_not_of(' ', text.size()) != std::string::npos)
        return ::testing::AssertionFailure() << "the file holds \"" << file << "\"";
    return ::testing::AssertionSuccess();
}

// Owner, group and permission bits, to compare.
std::string OwnerAndMode(const struct stat& info)
{
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " " + mode;
}

// A folder that both the test and the plain user may write, shared by the
// plain user's group, as a portable copy in a group's folder is.
std::string SharedFolder(const TScratchFolder& folder)
{
    const std::string shared = folder.File("shared");
    if (mkdir(shared.c_str(), 0775) != 0 || chown(shared.c_str(), geteuid(), PlainGroup()) != 0 ||
        chmod(shared.c_str(), 0775) != 0)
        return {};
    return shared;
}

// Whether the folder's file system makes files without a name, as the
// temporary file is where it can be; elsewhere it has a name from the start.
bool MakesUnnamedFiles(const std::string& folder)
{
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
#else
    return false;
#endif
}

// For a child of the test's own user.
TUserIdentity ThisUser() { return {geteuid(), getegid(), {}}; }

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
// writers' lock is on the file itself, and no file of its own.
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
    bool renamed = false;
    bool fileLocked = false;
    std::set<std::string> namesAtRename;
    SetRewriteStepHook([&](TRewriteStep step) {
        if (step == TRewriteStep::Rename) {
            renamed = true;
            fileLocked = !FileCanBeLocked(path);
            namesAtRename = folder.Names();
        }
        return 0;
    });
    const bool written = WritePrivateProfileString("Form", "top", "1", path);
    release.Give();
    EXPECT_TRUE(written);
    EXPECT_TRUE(holder.Succeeded());
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=1\n");
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(fileLocked);
    // Beside it at most the temporary file, where that cannot be without a name.
    for (const std::string& name : namesAtRename)
        EXPECT_TRUE(name == "Kvadrel.ini" || name.rfind("Kvadrel.ini.writing-", 0) == 0) << name;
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

namespace {

// A writer may be killed at any step of its write (here a user in a folder
// their group shares). The file then reads as its old text or as the new
// one, nothing else is left beside it, and the next writer (root, where the
// test runs as root) has its turn at once and leaves the text exact, without
// the padding an in-place rewrite may have left.
TEST_F(RewriteTest, AWriterKilledAtAnyStepLeavesTheFileWholeAndAloneAndHoldsUpNoOne)
{
    if (!PlainUserAvailable())
        GTEST_SKIP() << kNeedsPlainUser;
    const std::string old = Notes("1000000", "2");
    const std::string longer = "1000000000";
    const std::string shorter = "1";
    const struct {
        const char* name;
        bool inPlace;
        TRewriteStep step;
        std::string top;  // what the killed writer writes
        bool newText;     // whether the file holds it after the kill
    } cases[] = {
        {"giving the temporary file the owner", false, TRewriteStep::Owner, shorter, false},
        {"writing the temporary file", false, TRewriteStep::Write, shorter, false},
        {"flushing the temporary file", false, TRewriteStep::Sync, shorter, false},
        {"renaming the temporary file", false, TRewriteStep::Rename, shorter, false},
        {"lengthening in place", true, TRewriteStep::Lengthen, longer, false},
        {"writing a longer text in place", true, TRewriteStep::Write, longer, false},
        {"flushing a longer text in place", true, TRewriteStep::Sync, longer, true},
        {"writing a shorter text in place", true, TRewriteStep::Write, shorter, false},
        {"flushing a shorter text in place", true, TRewriteStep::Sync, shorter, true},
        {"shortening in place", true, TRewriteStep::Shorten, shorter, true},
    };
    const std::string shared = SharedFolder(folder);
    ASSERT_FALSE(shared.empty());
    const std::string path = shared + "/Kvadrel.ini";
    const bool unnamed = MakesUnnamedFiles(shared);
    const TModeForTest reach(folder.Path(), 0711);
    ASSERT_TRUE(reach.Set());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path, old));
        ASSERT_EQ(chown(path.c_str(), PlainUser(), PlainGroup()), 0);
        ASSERT_EQ(chmod(path.c_str(), 0664), 0);
        const std::string owner = OwnerAndMode(StatOf(path));

        TPlainUserChild writer([&] {
            SetRewriteStepHook([&](TRewriteStep step) {
                if (step == c.step)
                    kill(getpid(), SIGKILL);
                // No temporary file: the file is rewritten in place.
                return step == TRewriteStep::TemporaryFile && c.inPlace ? EACCES : 0;
            });
            return WritePrivateProfileString("Form", "top", c.top, path);
        });
        ASSERT_TRUE(writer.KilledBy(SIGKILL));
        // A temporary file with a name, where it cannot be without one, is
        // left until the next write.
        if (unnamed || c.inPlace)
            EXPECT_EQ(NamesIn(shared), std::set<std::string>{"Kvadrel.ini"});
        else
            EXPECT_EQ(NamesIn(shared).size(), 2u);
        EXPECT_TRUE(HoldsWithPadding(ReadFileBytes(path), c.newText ? Notes(c.top, "2") : old));
        EXPECT_EQ(OwnerAndMode(StatOf(path)), owner);

        ASSERT_TRUE(WritePrivateProfileString("Form", "venstre", "3", path));
        EXPECT_EQ(ReadFileBytes(path), Notes(c.newText ? c.top : "1000000", "3"));
        EXPECT_EQ(NamesIn(shared), std::set<std::string>{"Kvadrel.ini"});
        EXPECT_EQ(OwnerAndMode(StatOf(path)), owner);
    }
}

// Two users who save at the same moment take turns, whoever comes first and
// whichever way the first one writes: the second waits for the first and
// then builds on what it wrote.
TEST_F(RewriteTest, TwoUsersSavingAtTheSameMomentTakeTurns)
{
    if (geteuid() != 0 || !PlainUserAvailable())
        GTEST_SKIP() << kNeedsTwoUsers;
    const TUserIdentity user{PlainUser(), PlainGroup(), {}};
    const struct {
        const char* name;
        uid_t fileOwner;
        TUserIdentity first, second;
    } cases[] = {
        {"a user, then root", PlainUser(), user, ThisUser()},
        {"root, then a user", PlainUser(), ThisUser(), user},
        {"a user writing root's file in place, then root", 0, user, ThisUser()},
    };
    const std::string shared = SharedFolder(folder);
    ASSERT_FALSE(shared.empty());
    const std::string path = shared + "/Kvadrel.ini";
    const TModeForTest reach(folder.Path(), 0711);
    ASSERT_TRUE(reach.Set());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(path, "[Form]\n"));
        ASSERT_EQ(chown(path.c_str(), c.fileOwner, PlainGroup()), 0);
        ASSERT_EQ(chmod(path.c_str(), 0664), 0);
        const std::string owner = OwnerAndMode(StatOf(path));

        const Notice firstHasWritten, firstGoesOn, secondWaitsOrEnds;
        TPlainUserChild first(
            [&] {
                SetRewriteStepHook([&](TRewriteStep step) {
                    if (step == TRewriteStep::Sync) {
                        firstHasWritten.Give();
                        firstGoesOn.Wait();
                    }
                    return 0;
                });
                return WritePrivateProfileString("Form", "first", "1", path);
            },
            c.first);
        ASSERT_TRUE(firstHasWritten.Wait());
        TPlainUserChild second(
            [&] {
                bool told = false;
                SetRewriteStepHook([&](TRewriteStep step) {
                    if (step == TRewriteStep::LockBusy && !told) {
                        told = true;
                        secondWaitsOrEnds.Give();
                    }
                    return 0;
                });
                const bool written = WritePrivateProfileString("Form", "second", "2", path);
                secondWaitsOrEnds.Give();
                return written;
            },
            c.second);
        ASSERT_TRUE(secondWaitsOrEnds.Wait());
        firstGoesOn.Give();
        EXPECT_TRUE(first.Succeeded());
        EXPECT_TRUE(second.Succeeded());
        EXPECT_EQ(ReadFileBytes(path), "[Form]\nfirst=1\nsecond=2\n");
        EXPECT_EQ(NamesIn(shared), std::set<std::string>{"Kvadrel.ini"});
        EXPECT_EQ(OwnerAndMode(StatOf(path)), owner);
    }
}

// A replaced file keeps its owner, group and permission bits: root saving a
// user's file leaves it theirs, and a user saving a file of one of their
// groups leaves it that group's. Where a replacement could not keep them
// (another user's file, a sticky folder), the file is rewritten where it
// stands; another user's file that the user may only read is not written.
TEST_F(RewriteTest, TheFileKeepsItsOwnerGroupAndMode)
{
    if (!TwoPlainUsersAvailable())
        GTEST_SKIP() << kNeedsTwoUsers;
    const TUserIdentity a = FirstSharingUser();
    const TUserIdentity b = SecondSharingUser();
    const gid_t shared = SharedGroup();
    const struct {
        const char* name;
        gid_t group;  // the file's; its owner is the first user
        mode_t mode;
        uid_t folderOwner;
        gid_t folderGroup;
        mode_t folderMode;
        std::optional<TUserIdentity> writer;  // nothing: root, the test itself
        bool written;
        bool inPlace;
    } cases[] = {
        {"root saves a user's file", a.group, 0640, a.user, a.group, 0755, std::nullopt, true, false},
        {"root saves a file a user shares with a group", shared, 0664, a.user, shared, 0775, std::nullopt, true,
         false},
        {"the owner saves a file of another of their groups", shared, 0664, a.user, shared, 0775, a, true, false},
        {"a user of the group saves another's file", shared, 0664, a.user, shared, 0775, b, true, true},
        {"a user of the group saves another's file in a sticky folder", shared, 0664, 0, 0, 01777, b, true, true},
        {"a user saves another's file they may only read", shared, 0644, a.user, shared, 0775, b, false, true},
    };
    const TModeForTest reach(folder.Path(), 0711);
    ASSERT_TRUE(reach.Set());
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string place = folder.File(std::to_string(++round));
        const std::string path = place + "/Kvadrel.ini";
        ASSERT_EQ(mkdir(place.c_str(), 0700), 0);
        ASSERT_TRUE(WriteFileBytes(path, "[Form]\ntop=1\n"));
        ASSERT_EQ(chown(path.c_str(), a.user, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        ASSERT_EQ(chown(place.c_str(), c.folderOwner, c.folderGroup), 0);
        ASSERT_EQ(chmod(place.c_str(), c.folderMode), 0);
        const struct stat before = StatOf(path);

        const auto write = [&] { return WritePrivateProfileString("Form", "top", "2", path) == c.written; };
        EXPECT_TRUE(c.writer ? TPlainUserChild(write, c.writer).Succeeded() : write());
        EXPECT_EQ(ReadFileBytes(path), c.written ? "[Form]\ntop=2\n" : "[Form]\ntop=1\n");
        const struct stat after = StatOf(path);
        EXPECT_EQ(OwnerAndMode(after), OwnerAndMode(before));
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(NamesIn(place), std::set<std::string>{"Kvadrel.ini"});
    }
}

// A rename that the folder refuses, or an owner that cannot be given to the
// replacement, leaves the file to be rewritten where it stands.
TEST_F(RewriteTest, AReplacementThatIsNotPermittedIsMadeInPlace)
{
    const std::string path = folder.File("Kvadrel.ini");
    for (const TRewriteStep refused : {TRewriteStep::TemporaryFile, TRewriteStep::Owner, TRewriteStep::Rename}) {
        for (const int error : {EACCES, EPERM}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(refused)) + ": " + std::to_string(error));
            folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
            const struct stat before = StatOf(path);
            SetRewriteStepHook([&](TRewriteStep step) { return step == refused ? error : 0; });
            EXPECT_TRUE(WritePrivateProfileString("Form", "top", "2", path));
            EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=2\n");
            EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
            EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
        }
    }
}

// Whichever step of an in-place rewrite fails, the file holds its old text
// whole, never part old and part new, though the write fails halfway. Once
// the new text is on the disk, a failure to cut off its padding loses
// nothing: the file reads as the new text, and the next write drops the
// padding.
TEST_F(RewriteTest, AStepOfAnInPlaceRewriteThatFailsNeverMixesOldAndNewText)
{
    const std::string path = folder.File("Kvadrel.ini");
    const std::string old = Notes("1000000", "2");
    const struct {
        const char* name;
        TRewriteStep failing;
        std::string top;
        bool written;
    } cases[] = {
        {"lengthening", TRewriteStep::Lengthen, "1000000000", false},
        {"writing a longer text", TRewriteStep::Write, "1000000000", false},
        {"flushing a longer text", TRewriteStep::Sync, "1000000000", false},
        {"writing a shorter text", TRewriteStep::Write, "1", false},
        {"flushing a shorter text", TRewriteStep::Sync, "1", false},
        {"shortening", TRewriteStep::Shorten, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Kvadrel.ini", old);
        bool failed = false;
        SetRewriteStepHook([&](TRewriteStep step) {
            if (step == TRewriteStep::TemporaryFile)
                return EACCES;
            if (step != c.failing || failed)
                return 0;
            failed = true;
            return EIO;
        });
        EXPECT_EQ(WritePrivateProfileString("Form", "top", c.top, path), c.written);
        SetRewriteStepHook(nullptr);
        const std::string left = folder.Read("Kvadrel.ini");
        if (c.written) {
            EXPECT_TRUE(HoldsWithPadding(left, Notes(c.top, "2")));
            EXPECT_EQ(left.size(), old.size());
            EXPECT_EQ(GetPrivateProfileString("Form", "top", "", path), c.top);
        } else {
            EXPECT_EQ(left, old);
        }
        ASSERT_TRUE(WritePrivateProfileString("Form", "venstre", "3", path));
        EXPECT_EQ(folder.Read("Kvadrel.ini"), Notes(c.written ? c.top : "1000000", "3"));
    }
}

// A read never sees a rewrite halfway: while a writer is at work in place
// (here between lengthening the file and writing the new text), a reader
// waits for it, and then reads the new text.
TEST_F(RewriteTest, AReadWaitsForARewriteUnderWay)
{
    const std::string path = folder.File("Kvadrel.ini");
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
    const Notice writerAtWork, writerGoesOn, readerWaitsOrEnds;
    TPlainUserChild writer(
        [&] {
            SetRewriteStepHook([&](TRewriteStep step) {
                if (step == TRewriteStep::Write) {
                    writerAtWork.Give();
                    writerGoesOn.Wait();
                }
                return step == TRewriteStep::TemporaryFile ? EACCES : 0;
            });
            return WritePrivateProfileString("Form", "top", "22222", path);
        },
        ThisUser());
    ASSERT_TRUE(writerAtWork.Wait());
    TPlainUserChild reader(
        [&] {
            bool told = false;
            SetRewriteStepHook([&](TRewriteStep step) {
                if (step == TRewriteStep::LockBusy && !told) {
                    told = true;
                    readerWaitsOrEnds.Give();
                }
                return 0;
            });
            const std::string top = GetPrivateProfileString("Form", "top", "", path);
            readerWaitsOrEnds.Give();
            return top == "22222";
        },
        ThisUser());
    ASSERT_TRUE(readerWaitsOrEnds.Wait());
    writerGoesOn.Give();
    EXPECT_TRUE(writer.Succeeded());
    EXPECT_TRUE(reader.Succeeded());
}

// Where the file system makes no file without a name, the temporary file
// has a name of its own: it goes when a step fails, and when its writer is
// killed, with the next write.
TEST_F(RewriteTest, ANamedTemporaryFileGoesWhenAStepFailsOrWithTheNextWrite)
{
    const std::string path = folder.File("Kvadrel.ini");
    const auto named = [](TRewriteStep step) { return step == TRewriteStep::TemporaryFile ? EOPNOTSUPP : 0; };
    const auto temporaries = [&] {
        std::set<std::string> names = folder.Names();
        names.erase("Kvadrel.ini");
        return names;
    };
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
    std::set<std::string> atRename;
    SetRewriteStepHook([&](TRewriteStep step) {
        if (step == TRewriteStep::Rename)
            atRename = temporaries();
        return named(step);
    });
    ASSERT_TRUE(WritePrivateProfileString("Form", "top", "2", path));
    ASSERT_EQ(atRename.size(), 1u);
    EXPECT_EQ(atRename.begin()->rfind("Kvadrel.ini.writing-", 0), 0u) << *atRename.begin();
    EXPECT_EQ(atRename.begin()->size(), std::string("Kvadrel.ini.writing-").size() + 6);
    EXPECT_TRUE(temporaries().empty());

    for (const TRewriteStep failing : {TRewriteStep::Owner, TRewriteStep::Write, TRewriteStep::Sync,
                                       TRewriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        SetRewriteStepHook([&](TRewriteStep step) { return step == failing ? EIO : named(step); });
        EXPECT_FALSE(WritePrivateProfileString("Form", "top", "3", path));
        EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=2\n");
        EXPECT_TRUE(temporaries().empty());
    }

    TPlainUserChild killed(
        [&] {
            SetRewriteStepHook([&](TRewriteStep step) {
                if (step == TRewriteStep::Rename)
                    kill(getpid(), SIGKILL);
                return named(step);
            });
            return WritePrivateProfileString("Form", "top", "4", path);
        },
        ThisUser());
    ASSERT_TRUE(killed.KilledBy(SIGKILL));
    EXPECT_EQ(temporaries().size(), 1u);
    SetRewriteStepHook(nullptr);
    ASSERT_TRUE(WritePrivateProfileString("Form", "top", "5", path));
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=5\n");
}

// A link swapped in for the file between the look at its path and its
// opening is never copied into a file in the link's place: the path is
// looked at anew, and the link is written through as any link is.
TEST_F(RewriteTest, ALinkSwappedInBeforeTheOpenIsWrittenThroughNotCopied)
{
    const std::string path = folder.File("Kvadrel.ini");
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
    folder.Write("elsewhere", "[Andet]\nx=1\n");
    ASSERT_EQ(chmod(folder.File("elsewhere").c_str(), 0600), 0);
    fs::create_symlink("elsewhere", folder.File("swap"));
    bool swapped = false;
    SetRewriteStepHook([&](TRewriteStep step) {
        if (step == TRewriteStep::Open && !swapped) {
            swapped = true;
            fs::rename(folder.File("swap"), path);
        }
        return 0;
    });
    EXPECT_TRUE(WritePrivateProfileString("Form", "top", "2", path));
    ASSERT_TRUE(swapped);
    ASSERT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), "elsewhere");
    EXPECT_EQ(folder.Read("elsewhere"), "[Andet]\nx=1\n\n[Form]\ntop=2\n");
    EXPECT_EQ(StatOf(folder.File("elsewhere")).st_mode & 07777, 0600u);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"Kvadrel.ini", "elsewhere"}));
}

// What writers cut off before their rename left beside the file (a
// temporary file of a name of its own, or the fixed temporary name and the
// lock file that earlier versions used) goes with the next write; files of
// other names stay.
TEST_F(RewriteTest, LeftoversOfWritersCutOffGoWithTheNextWrite)
{
    const std::set<std::string> leftovers = {"Kvadrel.ini.writing-a1B2c3", "Kvadrel.ini.writing",
                                             "Kvadrel.ini.lock"};
    const std::set<std::string> others = {"Kvadrel.ini.writing-a1B2c3d", "Kvadrel.ini.writing-a1.2c3",
                                          "Kvadrel.ini.bak", "Andet.ini.writing-a1B2c3"};
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
    for (const std::string& name : leftovers)
        folder.Write(name, "[Form]\ntop=half of an old wr");
    for (const std::string& name : others)
        folder.Write(name, "kept");
    ASSERT_TRUE(WritePrivateProfileString("Form", "top", "2", folder.File("Kvadrel.ini")));
    std::set<std::string> expected = others;
    expected.insert("Kvadrel.ini");
    EXPECT_EQ(folder.Names(), expected);
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=2\n");
}

}  // namespace
