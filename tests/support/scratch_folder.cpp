/*
 * Makes a uniquely named folder with mkdtemp under /dev/shm, TMPDIR or /tmp, keeps its resolved
 * path and removes it with everything in it on destruction. An empty path means the folder could
 * not be made: Made() is then false and the destructor removes nothing. Whole-file reads and
 * writes go through binary streams, and Names and Tree list what the folder holds so tests can
 * compare it against an expected set.
 */
#include "scratch_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream iterators copy every byte unchanged; a file that cannot be opened gives an empty
    // string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write refused only at the flush, such as one past a file
    // size limit, still shows in fail().
    out.close();
    return !out.fail();
}

TScratchFolder::TScratchFolder(const std::string& purpose, TScratchPlace place)
{
    std::string base;
    if (place == TScratchPlace::Memory && access("/dev/shm", W_OK) == 0) {
        base = "/dev/shm";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset.
        base = tmp && *tmp ? tmp : "/tmp";
    }
    const std::string pattern = base + "/kvadrel-" + purpose + "-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr)
        path_ = fs::canonical(name.data());
}

TScratchFolder::~TScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

std::set<std::string> TScratchFolder::Names() const
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> TScratchFolder::Tree() const
{
    std::set<std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        const std::string name = fs::relative(entry.path(), path_).string();
        // A link to a folder gets no slash, and the iterator does not follow links, so nothing
        // below a linked folder is listed; a folder "sub" holding "Kvadrel.ini" gives "sub/" and
        // "sub/Kvadrel.ini".
        tree.insert(entry.is_directory() && !entry.is_symlink() ? name + "/" : name);
    }
    return tree;
}
