#pragma once
// Rewriting a whole file that other programs, of this user or of others, may
// rewrite at the same time, so that each rewrite starts from the text the one
// before it left and no reader ever sees half a file.
//
// Writers and readers take turns by a lock on the file itself (file_turn.h),
// never by a file of their own: a writer that is killed leaves nothing behind
// that holds up the next one. Under the lock the file is read, changed and
// replaced: the new text goes to a temporary file beside it, which has no
// name until it is complete where the system allows (else a name of its own,
// "<name>.writing-XXXXXX"), takes the old file's owner, group and permission
// bits, and is renamed over it. A file that is a symbolic link is written
// through: the end of the link's chain is locked and replaced, in its own
// folder, and the link stays. Where the file cannot be replaced so (a folder
// the user may not write, a sticky one, or another user's file whose owner
// only root could give a replacement), a file the user may write is rewritten
// where it stands, in a way that never leaves old and new text mixed
// (in_place_rewrite.h). So the texts must be ones whose trailing spaces mean
// nothing: that rewrite pads with spaces for a moment.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rewrite_steps.h"

// The file as a rewrite finds it under the lock.
struct TFoundText {
    enum class State {
        Missing,     // nothing by that name yet
        Read,        // `text` holds all of it, without spaces at its end
        Unreadable,  // not a regular file, over the size limit, or not readable
    };
    State state = State::Missing;
    std::string text;
};

// The new text for what was found, or nothing to leave the file as it is.
using TTextChange = std::function<std::optional<std::string>(const TFoundText& found)>;

// Reads the file at `path` under the lock (a file over `maxBytes` counts as
// unreadable), asks `change` for its new text and puts that in place. Returns
// true once it is there; false when the file could not be locked within a
// few seconds, when `change` gave nothing, or when the write failed, and the
// file then holds its earlier text whole. A replaced file keeps its owner,
// group and permission bits; a new one is the user's, with 0644 less the
// umask. A file that was missing is missing again after a failure.
bool RewriteFile(const std::string& path, std::int64_t maxBytes, const TTextChange& change);

// The file at `path` as a rewrite leaves it, never halfway through one: it is
// read in a turn that other readers share. Someone who holds the file for
// longer than a rewrite takes is waited for as a writer waits; then the file
// is read as it stands.
TFoundText ReadBetweenRewrites(const std::string& path, std::int64_t maxBytes);
