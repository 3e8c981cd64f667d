#pragma once
// A turn at a file that several programs, of several users, read and rewrite.
// They take turns by a lock (flock) on the file itself: a holder that dies
// loses its lock with its process, so nothing is ever left to hold up the
// next one, and everyone who may open the file for reading takes part.
//
// The file is the end of the path's chain of symbolic links. It is opened
// without following a link, and what was opened must be what was looked at;
// once it is locked, the path must still name it. A file that was replaced,
// or swapped for a link, in the meantime is looked at anew: whoever replaced
// it held the lock on the one before.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class TFileTurn {
public:
    enum class Kind {
        Read,   // shared with other readers
        Write,  // alone; a missing file is made, empty, so that there is one to lock
    };
    enum class State {
        Held,        // locked, and what the path names
        Missing,     // nothing there, or for a write none could be made
        NotRegular,  // a folder, a pipe, a device..., or links that never end
        NotOpened,   // there, but it may not be opened
        Busy,        // others held it, or kept changing it, until the deadline
    };

    TFileTurn(const std::string& path, Kind kind, std::chrono::steady_clock::time_point deadline);
    ~TFileTurn();
    TFileTurn(const TFileTurn&) = delete;
    TFileTurn& operator=(const TFileTurn&) = delete;

    State Result() const { return state_; }
    // The end of the path's links, the file this turn is at.
    const std::string& Target() const { return target_; }
    // While Held: the open file, and its owner, mode, device and inode.
    int Descriptor() const { return fd_; }
    const struct stat& Info() const { return info_; }
    // Opened for writing as well: only then can it be written where it stands.
    bool Writable() const { return writable_; }
    // This turn made the file.
    bool Made() const { return made_; }

    // All of the file's bytes; nothing when it is over `maxBytes` or a read fails.
    std::optional<std::string> ReadAll(std::int64_t maxBytes) const;
    // Removes the file while the path still names it: one this turn made
    // and then left unwritten.
    void Remove() const;

private:
    void Close();

    std::string target_;
    int fd_ = -1;
    struct stat info_ {};
    bool writable_ = false;
    bool made_ = false;
    State state_ = State::Busy;
};

// The file that a write of `path` changes: the end of its chain of symbolic
// links, which may not exist yet. Nothing for a chain that does not end.
std::optional<std::string> EndOfLinks(const std::string& path);

// The folder that holds a path's last name.
std::string FolderOf(const std::string& path);
