#pragma once
// A fresh folder for one test (or one fuzzing run), removed with everything
// in it when it ends, and the whole-file reads and writes the tests do.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// The whole file, or "" when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes the bytes as the whole file; false when they could not all be written.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Where a scratch folder is made.
enum class TScratchPlace {
    TempFolder,  // TMPDIR, or /tmp
    Memory,      // /dev/shm where it may be written, where fsync costs nothing; else as TempFolder
};

class TScratchFolder {
public:
    // Named <place>/kvadrel-<purpose>-XXXXXX, by its resolved path.
    explicit TScratchFolder(const std::string& purpose, TScratchPlace place = TScratchPlace::TempFolder);
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }
    // The path of a name in it, or below it ("sub/Kvadrel.ini"), as text.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    void Write(const std::string& name, std::string_view bytes) const { WriteFileBytes(File(name), bytes); }
    std::string Read(const std::string& name) const { return ReadFileBytes(File(name)); }

    // The names directly in it, to catch left-over files.
    std::set<std::string> Names() const;
    // Every file, link and folder below it (folders with a closing slash).
    std::set<std::string> Tree() const;

private:
    std::filesystem::path path_;
};
