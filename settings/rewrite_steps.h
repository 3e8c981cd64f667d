#pragma once
// The steps of a rewrite of the settings file that a test may make fail, or
// wait at, or end the process at; and the system calls behind the steps that
// more than one way of rewriting takes.
#include <functional>
#include <string>
#include <sys/types.h>

enum class TRewriteStep {
    Open,           // the file that the path names is opened, after it was looked at
    LockBusy,       // someone else holds the file; the result is not used
    TemporaryFile,  // a temporary file is made beside the file; EOPNOTSUPP: one without a name
    Owner,          // it takes the file's owner, group and permission bits
    Lengthen,       // in place: the file is lengthened with padding to the new text's length
    Write,          // the new text is written; a failure here comes halfway through it
    Sync,           // it is flushed to the disk
    Rename,         // the temporary file takes the file's place
    Shorten,        // in place: the padding after the new text is cut off
};

// For tests: called before each step; a result other than 0 makes the step
// fail with that errno. None is set in the program.
void SetRewriteStepHook(std::function<int(TRewriteStep)> hook);

// 0, or the errno with which a test makes this step fail.
int InjectedFailure(TRewriteStep step);

// Writes all of `text` at `offset`, as the step `step` (Write or Lengthen).
// False with errno set when it could not.
bool WriteStep(TRewriteStep step, int fd, const std::string& text, off_t offset);
// The same, as no step: what no test makes fail.
bool WriteAt(int fd, const std::string& text, off_t offset);

// Flushes the file to the disk, as the step Sync.
bool SyncStep(int fd);
