// Fuzz target: the settings file layer. The input is the file as it lies on
// disk, behind three bytes that choose the key to write and the length of
// its value, which follows them:
//   byte 0  the section: one of the program's, or with the high bit set one
//           that the file names
//   byte 1  the key, likewise
//   byte 2  the value's length (it ends earlier at a line break or a NUL,
//           and blanks around it are not part of it)
//   then    the value, then the file
// The keys the program reads and those the file holds are read before and
// after one write. A write that succeeds must be read back as written, and
// every other key must read as before; a write that fails must leave the
// file alone. Spaces after the file's end, the padding of a rewrite in place,
// must change no key. A broken promise aborts, which the fuzzer reports.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "private_profile.h"
#include "scratch_folder.h"

namespace {

struct Key {
    std::string section;
    std::string key;
};

// The program's ten keys (names in UTF-8, as the window writes them), and a
// few more.
const std::vector<Key> kProgramKeys = {
    {"Form", "top"},
    {"Form", "venstre"},
    {"Form", "bredde"},
    {"Form", "h\xC3\xB8jde"},
    {"Pap", "bredde"},
    {"Pap", "h\xC3\xB8jde"},
    {"Udsk\xC3\xA6ring", "bredde"},
    {"Udsk\xC3\xA6ring", "h\xC3\xB8jde"},
    {"Indstilling", "l\xC3\xA5s forhold"},
    {"Foto", "billedfil"},
    {"FORM", "Top"},
    {"", "billedfil"},
    {"Ny", "ny"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Only names a file could hold as they are: no blanks around them, none of
// the bytes that end or open a name or a line, no comment start.
bool PlainName(const std::string& name, bool section)
{
    if (name.empty())
        return section; // the keys before the first section
    if (name != Trimmed(name) || name[0] == ';' || name[0] == '#')
        return false;
    for (const char c : name)
        if (c == '\n' || c == '\r' || c == '\0' || c == '=' || c == '[' || c == ']')
            return false;
    return true;
}

// The sections and keys the file seems to hold: "[section]" lines and the
// names before the first "=" of other lines. A rough reading, which needs no
// more than to find names worth asking for.
std::vector<Key> KeysInFile(const std::string& file)
{
    std::vector<Key> keys;
    std::string section;
    size_t start = 0;
    while (start < file.size() && keys.size() < 16) {
        size_t end = file.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = file.size();
        const std::string line = Trimmed(file.substr(start, end - start));
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Trimmed(line.substr(1, line.size() - 2));
        } else if (const size_t equals = line.find('='); equals != std::string::npos) {
            const std::string key = Trimmed(line.substr(0, equals));
            if (PlainName(section, true) && PlainName(key, false))
                keys.push_back({section, key});
        }
    }
    return keys;
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string Read(const Key& key, const std::string& path)
{
    return GetPrivateProfileString(key.section, key.key, "\x01 absent", path);
}

[[noreturn]] void Broken(const char* promise, const Key& key, const std::string& got, const std::string& wanted)
{
    std::fprintf(stderr, "broken promise: %s\n  [%s] %s: read \"%s\", expected \"%s\"\n", promise,
                 key.section.c_str(), key.key.c_str(), got.c_str(), wanted.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t valueLength = std::min<size_t>(data[2], size - 3);
    std::string value(reinterpret_cast<const char*>(data + 3), valueLength);
    value = Trimmed(value.substr(0, value.find_first_of(std::string("\r\n\0", 3))));
    const uint8_t* const fileData = data + 3 + valueLength;
    const size_t fileSize = size - 3 - valueLength;
    const std::string file(reinterpret_cast<const char*>(fileData), fileSize);

    const std::string path = FuzzFolder() + "/Kvadrel.ini";
    WriteFuzzFile(path, fileData, fileSize);

    std::vector<Key> keys = KeysInFile(file);
    const size_t found = keys.size();
    keys.insert(keys.end(), kProgramKeys.begin(), kProgramKeys.end());

    // Section and key are picked apart, so that a key may go to a section
    // it is not yet in.
    const auto pick = [&](uint8_t byte) -> const Key& {
        if (byte & 0x80 && found > 0)
            return keys[(byte & 0x7F) % found];
        return kProgramKeys[byte % kProgramKeys.size()];
    };
    const Key written{pick(data[0]).section, pick(data[1]).key};

    std::vector<std::string> before;
    for (const Key& key : keys)
        before.push_back(Read(key, path));

    const std::string padded = file + std::string(1 + fileSize % 7, ' ');
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string got = GetProfileStringFromText(padded, keys[i].section, keys[i].key, "\x01 absent");
        if (got != before[i])
            Broken("spaces at the end read as nothing", keys[i], got, before[i]);
    }

    if (!WritePrivateProfileString(written.section, written.key, value, path)) {
        if (ReadFileBytes(path) != file)
            Broken("a write that fails leaves the file alone", written, "", "");
        return 0;
    }
    const std::string wanted = value.substr(0, kMaxProfileValue);
    const std::string got = Read(written, path);
    if (got != wanted)
        Broken("a written value reads back", written, got, wanted);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (SameName(keys[i].section, written.section) && SameName(keys[i].key, written.key))
            continue;
        const std::string after = Read(keys[i], path);
        if (after != before[i])
            Broken("other keys read as before", keys[i], after, before[i]);
    }
    return 0;
}
