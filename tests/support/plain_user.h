#pragma once
// Work done where file permissions apply. Root passes every permission check,
// so a test that runs as root does such work as the user "nobody"; run as
// anyone else, it does it as that user.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Whether work can run as the plain user here. Root inside a user namespace
// that maps no other user (as under the arm64 emulation) may not become one;
// a test that needs another user skips there.
bool PlainUserAvailable();

// The user and group the work runs as.
uid_t PlainUser();
gid_t PlainGroup();

// Whom a child runs as, when not the plain user in its own group alone.
struct TUserIdentity {
    uid_t user;
    gid_t group;
    std::vector<gid_t> otherGroups;
};

// Work of two users who share files: only root may act as them. Where it
// can, the plain user and a second user (another user id, in a group of its
// own) both belong to a shared group besides their own. The ids need no
// entry in the user database: the kernel's permission checks go by number.
bool TwoPlainUsersAvailable();
TUserIdentity FirstSharingUser();   // the plain user, in the shared group too
TUserIdentity SecondSharingUser();  // the second user, in the shared group too
gid_t SharedGroup();

// `work` in a child process of the plain user, or of `identity` when the
// test runs as root. The child leaves as soon as the work returns, without the
// test framework; one still running when this goes is killed.
class TPlainUserChild {
public:
    explicit TPlainUserChild(const std::function<bool()>& work,
                             const std::optional<TUserIdentity>& identity = std::nullopt);
    ~TPlainUserChild();
    TPlainUserChild(const TPlainUserChild&) = delete;
    TPlainUserChild& operator=(const TPlainUserChild&) = delete;

    // Waits for the child: true when its work returned true.
    bool Succeeded();
    // Waits for the child: true when the signal ended it.
    bool KilledBy(int signal);

private:
    bool Wait();

    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// Runs `work` as the plain user and returns what it returned; false also when
// no child could be made.
bool AsPlainUser(const std::function<bool()>& work);

// Sets a path's permission bits, and gives them back when it goes, so that a
// scratch folder made unwritable can still be removed.
class TModeForTest {
public:
    TModeForTest(std::string path, mode_t mode);
    ~TModeForTest();
    TModeForTest(const TModeForTest&) = delete;
    TModeForTest& operator=(const TModeForTest&) = delete;

    bool Set() const { return set_; }

private:
    std::string path_;
    mode_t old_ = 0;
    bool set_ = false;
};
