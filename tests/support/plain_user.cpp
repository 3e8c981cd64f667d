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
    static const bool available = geteuid() != 0 || AsPlainUser([] { return true; });
    return available;
}

TPlainUserChild::TPlainUserChild(const std::function<bool()>& work)
{
    const uid_t user = PlainUser();
    const gid_t group = PlainGroup();
    pid_ = fork();
    if (pid_ == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0))
            _exit(2);
        _exit(work() ? 0 : 1);
    }
}

TPlainUserChild::~TPlainUserChild()
{
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool TPlainUserChild::Succeeded()
{
    if (pid_ <= 0 || ended_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_)
        return false;
    ended_ = true;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AsPlainUser(const std::function<bool()>& work) { return TPlainUserChild(work).Succeeded(); }

TModeForTest::TModeForTest(std::string path, mode_t mode) : path_(std::move(path))
{
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0)
        return;
    old_ = info.st_mode & 07777;
    set_ = chmod(path_.c_str(), mode) == 0;
}

TModeForTest::~TModeForTest()
{
    if (set_)
        chmod(path_.c_str(), old_);
}
