#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends, and the whole-file reads and
// writes the tests do in it.
#include <filesystem>
#include <set>
#include <string>

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

class ScratchFolder {
public:
    // Named <TMPDIR or /tmp>/kvadrel-<purpose>-XXXXXX, by its resolved path.
    explicit ScratchFolder(const std::string& purpose);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }

    // The names directly in it, to catch left-over files.
    std::set<std::string> Names() const;
    // Every file, link and folder below it (folders with a closing slash).
    std::set<std::string> Tree() const;

private:
    std::filesystem::path path_;
};
