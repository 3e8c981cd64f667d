/*
 * Runs the write and flush steps of a rewrite through pwrite and fsync, each first asking the one
 * shared test hook whether it should fail. The hook stays empty unless SetRewriteStepHook is
 * called, and then InjectedFailure gives 0 and every step goes straight to the system call.
 */
#include "rewrite_steps.h"

#include <cerrno>
#include <unistd.h>

#include <utility>

namespace {

std::function<int(TRewriteStep)> stepHook;

bool WriteAll(int fd, const char* bytes, std::size_t count, off_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        // pwrite may put out fewer bytes than asked, so each pass moves both the pointer and the
        // offset by what was written; EINTR retries.
        const ssize_t put = pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

void SetRewriteStepHook(std::function<int(TRewriteStep)> hook) { stepHook = std::move(hook); }

int InjectedFailure(TRewriteStep step) { return stepHook ? stepHook(step) : 0; }

bool WriteStep(TRewriteStep step, int fd, const std::string& text, off_t offset)
{
    // A disk that fails does so after some of the bytes went out, not before:
    // a failure made here comes after the first half.
    if (const int error = InjectedFailure(step)) {
        // The half write's result is ignored; errno is set only after it, so the test's errno is
        // what the caller sees.
        WriteAll(fd, text.data(), text.size() / 2, offset);
        errno = error;
        return false;
    }
    return WriteAt(fd, text, offset);
}

bool WriteAt(int fd, const std::string& text, off_t offset) { return WriteAll(fd, text.data(), text.size(), offset); }

bool SyncStep(int fd)
{
    if (const int error = InjectedFailure(TRewriteStep::Sync)) {
        errno = error;
        return false;
    }
    return fsync(fd) == 0;
}
