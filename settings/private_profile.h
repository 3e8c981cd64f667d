#pragma once
// An INI file read and written as the Windows private-profile services do it,
// one call a value. Section and key names match without regard to ASCII
// letter case; names and values are 8-bit text passed on unconverted. Blanks
// around a value are not part of it, quotes are. Where a section holds a key
// twice, the first one counts; a section named twice counts as one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Values longer than this many bytes are cut.
constexpr std::size_t kMaxProfileValue = 2047;

// Far above any real settings file. A larger file is not read (its keys read
// as their defaults) and never rewritten, so that a file grown by accident or
// malice costs neither time nor memory.
constexpr std::int64_t kMaxProfileFileSize = 1 << 20;

// The file's text as the reads take it, never halfway through a write
// (file_rewrite.h): empty when the file is missing, cannot be read or is over
// the size limit.
std::string ReadProfileText(const std::string& path);

// The key's value, or `fallback` when the file, the section or the key is
// missing. A key present with an empty value gives the empty text. Never fails.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path);

// What GetPrivateProfileString gives for a file that holds `text`.
std::string GetProfileStringFromText(std::string text, const std::string& section, const std::string& key,
                                     const std::string& fallback);

// One value to set.
struct TProfileEdit {
    std::string section;
    std::string key;
    std::string value;
};

// Sets each key's value in turn, adding the section, the key or the file as
// needed, and changes nothing else in the file: the key's line is replaced,
// or a new key gets a line at the end of its section, or a new section goes
// to the end of the file after a blank line (profile_text.h has the rules). A
// value ends at its first line break. All of them go to the file in one
// rewrite, which other writers wait for (file_rewrite.h), or none does.
// Returns false, leaving the file as it was, when it could not be written,
// when the names could not be read back, and when the existing file cannot be
// read as text: one that cannot be read or is over the size limit, and one
// that starts with a UTF-16 mark or holds NUL bytes, which a rewrite would
// mangle.
bool WritePrivateProfileStrings(const std::vector<TProfileEdit>& edits, const std::string& path);

// One value, as above.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
