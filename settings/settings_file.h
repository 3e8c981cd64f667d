#pragma once
// The settings file object: a path and six operations, each going to the file
// at once.
#include <cstdint>
#include <string>

#include "exception.h"

class TSettingsFile {
public:
    explicit TSettingsFile(std::string path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Whole decimal or hexadecimal ("$", "x", "0x") integers; anything else
    // gives the fallback.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // An integer other than 0 is on.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // Each throws Exception("Unable to write to <path>") when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

private:
    std::string path_;
};
