#pragma once
// Rewriting a whole file that other programs may rewrite at the same time,
// so that each rewrite starts from the text the one before it left and no
// reader ever sees half a file.
//
// Writers take turns by a lock file of their own beside the file ("<name>.lock",
// which only its owner may open, so that no other user can hold up a write).
// Under the lock the file is read, changed, written to "<name>.writing" and
// renamed over the old one. A file that is a symbolic link is written
// through: the end of the link's chain is replaced, in its own folder, and
// the link stays. Where no lock file or temporary file can be made (a folder
// the user may not write), a file the user may write is rewritten in place.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The file as a rewrite finds it under the lock.
struct TFoundText {
    enum class State {
        Missing,     // nothing by that name yet
        Read,        // `text` holds all of it
        Unreadable,  // not a regular file, over the size limit, or not readable
    };
    State state = State::Missing;
    std::string text;
};

// The new text for what was found, or nothing to leave the file as it is.
using TTextChange = std::function<std::optional<std::string>(const TFoundText& found)>;

// Reads the file at `path` under the lock (a file over `maxBytes` counts as
// unreadable), asks `change` for its new text and puts that in place. Returns
// true once it is there; false when no lock could be had, when `change` gave
// nothing, or when the write failed, and the file then holds its earlier text
// whole. A replaced file keeps its permission bits; a new one is made with
// 0644, less the umask.
bool RewriteFile(const std::string& path, std::int64_t maxBytes, const TTextChange& change);

// For tests: the steps of a rewrite that a test may make fail, or wait at.
enum class TRewriteStep {
    LockBusy,  // another writer holds the lock; the result is not used
    Write,     // the new text is written
    Sync,      // it is flushed to the disk
    Rename,    // the temporary file takes the file's place
};
// Called before each step; a result other than 0 makes the step fail with that
// errno. None is set in the program.
void SetRewriteStepHook(std::function<int(TRewriteStep)> hook);
