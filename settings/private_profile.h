#pragma once
// An INI file read and written one value at a time, the file touched on every
// call. Section and key names match without regard to ASCII letter case; names
// and values are 8-bit text passed on unconverted. Blanks around a value are
// not part of it, quotes are. Where a section holds a key twice, the first one
// counts; a section named twice counts as one.
#include <cstddef>
#include <string>

// Values longer than this many bytes are cut.
constexpr std::size_t kMaxProfileValue = 2047;

// The key's value, or `fallback` when the file, the section or the key is
// missing. A key present with an empty value gives the empty text. Never fails.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path);

// What GetPrivateProfileString gives for a file that holds `text`.
std::string GetProfileStringFromText(std::string text, const std::string& section, const std::string& key,
                                     const std::string& fallback);

// Sets the key's value, adding the section, the key or the file as needed, and
// changes nothing else in the file: the key's line is replaced, or a new key
// gets a line at the end of its section, or a new section goes to the end of
// the file after a blank line (profile_text.h has the rules). A value ends at
// its first line break. The file is replaced atomically, keeping its
// permission bits; writers in other processes take turns. Returns false when
// it could not be written, when the names could not be read back, and when an
// existing file cannot be read, since replacing it would lose its content.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
