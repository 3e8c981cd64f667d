#pragma once
// The settings file object: reads answer from the file as it was read once,
// and writes are kept until UpdateFile puts them all in the file together.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exception.h"
#include "private_profile.h"

class TSettingsFile {
public:
    explicit TSettingsFile(std::string path);

    // The file is read at the first read and not again, so that the reads see
    // one state of it; after an UpdateFile the next read reads it anew. A
    // value is at most kMaxProfileValue bytes.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    // Whole decimal or hexadecimal ("$", "x", "0x") integers; anything else
    // gives the fallback.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const;
    // An integer other than 0 is on.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // Each keeps the value for UpdateFile. A text longer than a read gives
    // back is cut to at most that, before the UTF-8 character that would not
    // fit whole, so that it reads back as it was written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // Puts the values written so far into the file in one rewrite, in the
    // order of their writes. Throws Exception("Unable to write to <path>")
    // when the file cannot be written; it then keeps its earlier text whole.
    void UpdateFile();

private:
    std::string path_;
    mutable std::optional<std::string> text_;  // the file as the reads see it
    std::vector<TProfileEdit> edits_;
};
