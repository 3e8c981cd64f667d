#include "settings_file.h"

#include <utility>

#include "number_text.h"
#include "private_profile.h"

TSettingsFile::TSettingsFile(std::string path) : path_(std::move(path)) {}

std::string TSettingsFile::ReadString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const
{
    return GetPrivateProfileString(section, key, fallback, path_);
}

int32_t TSettingsFile::ReadInteger(const std::string& section, const std::string& key,
                                   int32_t fallback) const
{
    // ParseIntText reads hexadecimal with "$", "x" or "0x" itself.
    const ParsedInt parsed = ParseIntText(ReadString(section, key, ""));
    return parsed.accepted ? parsed.value : fallback;
}

bool TSettingsFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TSettingsFile::WriteString(const std::string& section, const std::string& key,
                                const std::string& value)
{
    if (!WritePrivateProfileString(section, key, value, path_)) {
        throw Exception("Unable to write to " + path_);
    }
}

void TSettingsFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, IntToText(value));
}

void TSettingsFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}
