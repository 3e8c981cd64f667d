#include "private_profile.h"

#include <algorithm>
#include <optional>

// The plain 8-bit form (bytes in, bytes out, no wide-character converters),
// with the template bodies compiled here rather than taken from libsimpleini.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "file_rewrite.h"
#include "profile_text.h"

namespace {

// Names compared without regard to ASCII case, bytes kept as they are, a
// duplicated key kept in full so that the first one can be found, and no
// "<<<" multi-line values or quote stripping that would alter what is stored.
struct ProfileFile {
    CSimpleIniA ini{false, true, false};

    ProfileFile()
    {
        ini.SetSpaces(false);
        ini.SetQuotes(false);
        ini.SetAllowKeyOnly(false);
    }

    bool Parse(std::string content)
    {
        // SimpleIni stops at a NUL byte; as a line break it only spoils its
        // own line, and the keys after it stay readable.
        std::replace(content.begin(), content.end(), '\0', '\n');
        return ini.LoadData(content.data(), content.size()) >= 0;
    }
};

// Text the reader takes byte by byte. A UTF-16 file reads as defaults, and a
// NUL byte reads as a line break; rewritten, either would lose what the user
// wrote, so such a file is left alone.
bool IsEightBitText(const std::string& text)
{
    if (text.rfind("\xFF\xFE", 0) == 0 || text.rfind("\xFE\xFF", 0) == 0)
        return false;
    return text.find('\0') == std::string::npos;
}

}  // namespace

std::string GetProfileStringFromText(std::string text, const std::string& section, const std::string& key,
                                     const std::string& fallback)
{
    std::string result = fallback;
    ProfileFile file;
    if (file.Parse(std::move(text))) {
        CSimpleIniA::TNamesDepend values;
        if (file.ini.GetAllValues(section.c_str(), key.c_str(), values) && !values.empty()) {
            // A key given twice counts with its first occurrence.
            values.sort(CSimpleIniA::Entry::LoadOrder());
            result = values.front().pItem;
        }
    }
    if (result.size() > kMaxProfileValue) {
        result.resize(kMaxProfileValue);
    }
    return result;
}

std::string ReadProfileText(const std::string& path)
{
    TFoundText found = ReadBetweenRewrites(path, kMaxProfileFileSize);
    if (found.state != TFoundText::State::Read)
        return {};
    return std::move(found.text);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path)
{
    return GetProfileStringFromText(ReadProfileText(path), section, key, fallback);
}

bool WritePrivateProfileStrings(const std::vector<TProfileEdit>& edits, const std::string& path)
{
    if (edits.empty())
        return true;
    return RewriteFile(path, kMaxProfileFileSize, [&edits](const TFoundText& found) -> std::optional<std::string> {
        if (found.state == TFoundText::State::Unreadable || !IsEightBitText(found.text))
            return std::nullopt;
        std::string text = found.text;
        for (const TProfileEdit& edit : edits) {
            std::optional<std::string> edited = ProfileTextWithValue(std::move(text), edit.section, edit.key, edit.value);
            if (!edited)
                return std::nullopt;
            text = std::move(*edited);
        }
        // The next start would not read it.
        if (static_cast<std::int64_t>(text.size()) > kMaxProfileFileSize)
            return std::nullopt;
        return text;
    });
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path)
{
    return WritePrivateProfileStrings({{section, key, value}}, path);
}
