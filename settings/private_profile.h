#pragma once
// An INI file read and written one value at a time, the file touched on every
// call. Section and key names match without regard to letter case; names and
// values are 8-bit text passed on unconverted.
#include <string>

// Values longer than this many bytes are cut.
constexpr std::size_t kMaxProfileValue = 2047;

// The key's value, or `fallback` when the file, the section or the key is
// missing. A key present with an empty value gives the empty text. Never fails.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path);

// Sets the key's value, adding the section, the key or the file as needed.
// The file is replaced atomically. Returns false when it could not be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
