/*
 * Gives test work an unprivileged identity and runs it in a forked child, so file permission
 * checks apply to it. Without root no switch is possible, so the plain user is just the current
 * effective user and group; as root it is "nobody". TPlainUserChild forks in its constructor;
 * Succeeded and KilledBy both go through Wait, which reaps the child once and keeps its status,
 * and the destructor kills and reaps a child that nobody waited for. TModeForTest saves a path's
 * permission bits before changing them and puts them back only if its own change worked.
 */
#include "plain_user.h"

#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace {

const passwd* Nobody() { return getpwnam("nobody"); }

}  // namespace

uid_t PlainUser()
{
    if (geteuid() != 0)
        return geteuid();
    const passwd* nobody = Nobody();
    // With no "nobody" entry in the password database, 65534 is taken as the id.
    return nobody ? nobody->pw_uid : 65534;
}

gid_t PlainGroup()
{
    if (geteuid() != 0)
        return getegid();
    const passwd* nobody = Nobody();
    return nobody ? nobody->pw_gid : 65534;
}

bool PlainUserAvailable()
{
    // The static probes once per process; later calls fork nothing. Without root there is nothing
    // to probe, so it counts as available.
    static const bool available = geteuid() != 0 || AsPlainUser([] { return true; });
    return available;
}

// Below the plain user's ids, where no account of a Debian system lies.
TUserIdentity SecondSharingUser() { return {PlainUser() - 1, PlainGroup() - 1, {SharedGroup()}}; }
// Two below the plain group, while the second user's group is one below, so the three groups
// differ.
gid_t SharedGroup() { return PlainGroup() - 2; }
TUserIdentity FirstSharingUser() { return {PlainUser(), PlainGroup(), {SharedGroup()}}; }

bool TwoPlainUsersAvailable()
{
    // The trial child switches to ids that may have no database entry, so it shows whether this
    // kernel and namespace allow them.
    static const bool available = geteuid() == 0 && PlainUserAvailable() &&
                                  TPlainUserChild([] { return true; }, SecondSharingUser()).Succeeded();
    return available;
}

TPlainUserChild::TPlainUserChild(const std::function<bool()>& work, const std::optional<TUserIdentity>& identity)
{
    const TUserIdentity who = identity.value_or(TUserIdentity{PlainUser(), PlainGroup(), {}});
    // Root acting as itself stays as it is: a sandbox may deny even root the
    // change of its groups.
    const bool asItself = who.user == geteuid() && who.group == getegid() && who.otherGroups.empty();
    // A failed fork leaves pid_ at -1, so Wait, Succeeded and KilledBy then return false.
    pid_ = fork();
    if (pid_ == 0) {
        // Groups, then group id, then user id: once setuid drops root, setgroups and setgid would
        // be refused. Exit code 2 marks a failed switch, which Succeeded counts as failure.
        if (geteuid() == 0 && !asItself &&
            (setgroups(who.otherGroups.size(), who.otherGroups.data()) != 0 || setgid(who.group) != 0 ||
             setuid(who.user) != 0))
            _exit(2);
        // _exit skips atexit handlers and static destructors, so state copied from the test
        // process is not flushed or torn down a second time.
        _exit(work() ? 0 : 1);
    }
}

TPlainUserChild::~TPlainUserChild()
{
    // Only a child that was never reaped is killed; the waitpid reaps it so no zombie is left.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool TPlainUserChild::Wait()
{
    if (pid_ <= 0)
        return false;
    if (!ended_) {
        // ended_ makes the reap happen once, so repeated Succeeded or KilledBy calls read the kept
        // status_ instead of waiting on a reaped pid.
        if (waitpid(pid_, &status_, 0) != pid_)
            return false;
        ended_ = true;
    }
    return true;
}

bool TPlainUserChild::Succeeded() { return Wait() && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

bool TPlainUserChild::KilledBy(int signal) { return Wait() && WIFSIGNALED(status_) && WTERMSIG(status_) == signal; }

bool AsPlainUser(const std::function<bool()>& work) { return TPlainUserChild(work).Succeeded(); }

TModeForTest::TModeForTest(std::string path, mode_t mode) : path_(std::move(path))
{
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0)
        return;
    // 07777 keeps only the permission bits, dropping the file type, so the chmod in the destructor
    // can take them as they are.
    old_ = info.st_mode & 07777;
    // If stat failed above, set_ stays false and nothing is restored.
    set_ = chmod(path_.c_str(), mode) == 0;
}

TModeForTest::~TModeForTest()
{
    if (set_)
        chmod(path_.c_str(), old_);
}
