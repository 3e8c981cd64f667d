/*
 * Gives each fuzz process one scratch folder in memory, made on first call, and writes each input
 * into it as a whole file, aborting when either step fails.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "scratch_folder.h"

const std::string& FuzzFolder()
{
    // Removed with the rest of the statics when the run exits.
    static const TScratchFolder folder("fuzz", TScratchPlace::Memory);
    // The path is worked out once, so a folder that could not be made aborts the first caller.
    static const std::string path = [] {
        if (!folder.Made()) {
            std::perror("mkdtemp");
            std::abort();
        }
        return folder.Path().string();
    }();
    return path;
}

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (!WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(data), size))) {
        std::perror(path.c_str());
        std::abort();
    }
}
