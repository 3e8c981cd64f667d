#pragma once
// A fresh folder for the settings tests, removed with its contents when the
// test ends; the real settings file is never touched.
#include <set>
#include <string>

#include "scratch_folder.h"

class TempFolder {
public:
    bool Made() const { return folder_.Made(); }
    std::string Root() const { return folder_.Path().string(); }
    std::string Path(const std::string& name) const { return (folder_.Path() / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const { WriteFileBytes(Path(name), bytes); }
    std::string Read(const std::string& name) const { return ReadFileBytes(Path(name)); }
    // The names in the folder, to catch left-over temporary files.
    std::set<std::string> Names() const { return folder_.Names(); }

private:
    ScratchFolder folder_{"settings"};
};
