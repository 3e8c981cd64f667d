/*
 * Keeps a settings file's reads and writes apart: the first read loads the text into text_ and
 * later reads answer from that copy, while writes only queue edits. UpdateFile hands the whole
 * queue to WritePrivateProfileStrings as one rewrite, then clears the queue and the cached text so
 * the next read loads the new file. When the rewrite fails it throws first, so queued edits and
 * the cache both stay.
 */
#include "settings_file.h"

#include <utility>

#include "number_text.h"

namespace {

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string AsReadBack(std::string value)
{
    if (value.size() <= kMaxProfileValue)
        return value;
    // A UTF-8 character is at most four bytes: its lead byte lies at most
    // three before the first byte that does not fit.
    std::size_t cut = kMaxProfileValue;
    // Example: a four-byte character with its lead byte at 2045 puts continuation bytes at 2046 to
    // 2048, so cut moves 2047, 2046, 2045 and 2045 bytes stay.
    for (int back = 0; back < 3 && cut > 0 && IsUtf8Continuation(value[cut]); ++back)
        --cut;
    // Still a continuation byte after three steps back means no lead byte within reach.
    if (IsUtf8Continuation(value[cut]))
        cut = kMaxProfileValue;  // not UTF-8 there: cut where a read would
    value.resize(cut);
    return value;
}

}  // namespace

TSettingsFile::TSettingsFile(std::string path) : path_(std::move(path)) {}

std::string TSettingsFile::ReadString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const
{
    if (!text_)
        text_ = ReadProfileText(path_);
    return GetProfileStringFromText(*text_, section, key, fallback);
}

int32_t TSettingsFile::ReadInteger(const std::string& section, const std::string& key,
                                   int32_t fallback) const
{
    // ParseIntText reads hexadecimal with "$", "x" or "0x" itself.
    const TParsedInt parsed = ParseIntText(ReadString(section, key, ""));
    return parsed.accepted ? parsed.value : fallback;
}

bool TSettingsFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const
{
    // The fallback goes in as 1 or 0, so whatever ReadInteger does not accept comes back as the
    // fallback; "2" reads as on.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TSettingsFile::WriteString(const std::string& section, const std::string& key,
                                const std::string& value)
{
    edits_.push_back({section, key, AsReadBack(value)});
}

void TSettingsFile::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, IntToText(value));
}

void TSettingsFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TSettingsFile::UpdateFile()
{
    if (!WritePrivateProfileStrings(edits_, path_)) {
        throw Exception("Unable to write to " + path_);
    }
    edits_.clear();
    // Dropping the cached text makes the next read load the file as just written.
    text_.reset();
}
