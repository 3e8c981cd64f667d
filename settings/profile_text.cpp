#include "profile_text.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace {

const std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsSpace(char c) { return IsBlank(c) || IsBreak(c); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// Where the text proper starts: after a UTF-8 mark, which the reader skips.
std::size_t TextBegin(std::string_view text) { return text.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0; }

// What the reader takes from the text, in order. Every item ends at a line
// break or at the end of the text.
struct Item {
    enum class Kind { Header, UnclosedHeader, Entry } kind;
    std::size_t lineBegin;  // entries: where the key's line begins
    std::size_t end;        // the line break after the item, or the text's end
    std::string_view name;  // the section of a header, the key of an entry
    std::string_view value;
    bool endsInsideHeader = false;  // an unclosed "[" with only blanks after it
};

std::size_t SkipToBreak(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && !IsBreak(text[pos]))
        ++pos;
    return pos;
}

std::vector<Item> Scan(std::string_view text)
{
    std::vector<Item> items;
    const std::size_t begin = TextBegin(text);
    const std::size_t n = text.size();
    std::size_t pos = begin;
    for (;;) {
        while (pos < n && IsSpace(text[pos]))
            ++pos;
        if (pos == n)
            break;
        const char first = text[pos];
        if (first == ';' || first == '#') {
            pos = SkipToBreak(text, pos);
            continue;
        }
        if (first == '[') {
            // The name may start on a later line: blanks and breaks after "[" are skipped.
            ++pos;
            while (pos < n && IsSpace(text[pos]))
                ++pos;
            const std::size_t nameBegin = pos;
            while (pos < n && text[pos] != ']' && !IsBreak(text[pos]))
                ++pos;
            if (pos == n || text[pos] != ']') {
                Item unclosed{Item::Kind::UnclosedHeader, nameBegin, pos, {}, {}};
                unclosed.endsInsideHeader = nameBegin == n;
                items.push_back(unclosed);
                continue;
            }
            std::size_t nameEnd = pos;
            while (nameEnd > nameBegin && IsSpace(text[nameEnd - 1]))
                --nameEnd;
            pos = SkipToBreak(text, pos);
            items.push_back({Item::Kind::Header, nameBegin, pos, text.substr(nameBegin, nameEnd - nameBegin), {}});
            continue;
        }
        const std::size_t keyBegin = pos;
        while (pos < n && text[pos] != '=' && !IsBreak(text[pos]))
            ++pos;
        if (pos == n || text[pos] != '=')
            continue;  // no "=": not an entry
        if (pos == keyBegin) {
            pos = SkipToBreak(text, pos);  // no name: not an entry
            continue;
        }
        std::size_t keyEnd = pos;
        while (keyEnd > keyBegin && IsSpace(text[keyEnd - 1]))
            --keyEnd;
        ++pos;
        while (pos < n && IsBlank(text[pos]))
            ++pos;
        const std::size_t valueBegin = pos;
        pos = SkipToBreak(text, pos);
        std::size_t valueEnd = pos;
        while (valueEnd > valueBegin && IsSpace(text[valueEnd - 1]))
            --valueEnd;
        std::size_t lineBegin = keyBegin;
        while (lineBegin > begin && !IsBreak(text[lineBegin - 1]))
            --lineBegin;
        items.push_back({Item::Kind::Entry, lineBegin, pos, text.substr(keyBegin, keyEnd - keyBegin),
                         text.substr(valueBegin, valueEnd - valueBegin)});
    }
    return items;
}

// Follows the items' sections: before the first header the section is "";
// after an unclosed header it is one that no name reaches.
class SectionTracker {
public:
    explicit SectionTracker(std::string_view wanted) : wanted_(wanted) {}
    // Returns true when the item is an entry of the wanted section.
    bool InWanted(const Item& item)
    {
        if (item.kind == Item::Kind::Header)
            inWanted_ = SameName(item.name, wanted_);
        else if (item.kind == Item::Kind::UnclosedHeader)
            inWanted_ = false;
        return item.kind == Item::Kind::Entry && inWanted_;
    }

private:
    std::string_view wanted_;
    bool inWanted_ = wanted_.empty();
};

std::string_view BreakAt(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return {};
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        return text.substr(pos, 2);
    return text.substr(pos, 1);
}

std::string FirstBreak(std::string_view text)
{
    const std::size_t at = text.find_first_of("\r\n");
    return at == std::string_view::npos ? std::string("\n") : std::string(BreakAt(text, at));
}

bool EndsWithBlankLine(std::string_view text, std::size_t begin)
{
    // The last line ends with the text's final break; find where it starts.
    std::size_t end = text.size();
    if (end > begin && text[end - 1] == '\n')
        --end;
    if (end > begin && text[end - 1] == '\r')
        --end;
    std::size_t start = end;
    while (start > begin && !IsBreak(text[start - 1]))
        --start;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start),
                       text.begin() + static_cast<std::ptrdiff_t>(end), IsBlank);
}

bool ReadableSection(std::string_view section)
{
    if (section.find_first_of(std::string_view("]\r\n\0", 4)) != std::string_view::npos)
        return false;
    return section.empty() || (!IsBlank(section.front()) && !IsBlank(section.back()));
}

bool ReadableKey(std::string_view key)
{
    if (key.empty() || key.find_first_of(std::string_view("=\r\n\0", 4)) != std::string_view::npos)
        return false;
    const char first = key.front();
    return first != '[' && first != ';' && first != '#' && !IsBlank(first) && !IsBlank(key.back());
}

// What a read gives for a value written as it stands.
std::string_view AsRead(std::string_view value)
{
    while (!value.empty() && IsBlank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && IsBlank(value.back()))
        value.remove_suffix(1);
    return value;
}

}  // namespace

std::optional<std::string> FindProfileValue(const std::string& text, const std::string& section,
                                            const std::string& key)
{
    std::string readable = text;
    std::replace(readable.begin(), readable.end(), '\0', '\n');
    SectionTracker sections(section);
    for (const Item& item : Scan(readable)) {
        if (sections.InWanted(item) && SameName(item.name, key))
            return std::string(item.value);
    }
    return std::nullopt;
}

std::optional<std::string> ProfileTextWithValue(std::string text, const std::string& section,
                                                const std::string& key, const std::string& value)
{
    if (!ReadableSection(section) || !ReadableKey(key))
        return std::nullopt;
    std::replace(text.begin(), text.end(), '\0', '\n');
    const std::string line = key + "=" + value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
    const std::size_t begin = TextBegin(text);

    const std::vector<Item> items = Scan(text);
    // The key's first entry, where a read finds it.
    const Item* keyEntry = nullptr;
    SectionTracker sections(section);
    for (const Item& item : items) {
        if (sections.InWanted(item) && SameName(item.name, key)) {
            keyEntry = &item;
            break;
        }
    }
    // Otherwise the section's first occurrence: its last entry, or its header
    // when it has none. The section "" first occurs before any header, and
    // has no header of its own there.
    bool sectionSeen = section.empty();
    const Item* anchor = nullptr;
    for (const Item& item : items) {
        if (item.kind != Item::Kind::Entry) {
            if (sectionSeen)
                break;
            if (item.kind == Item::Kind::Header && SameName(item.name, section)) {
                sectionSeen = true;
                anchor = &item;
            }
        } else if (sectionSeen) {
            anchor = &item;
        }
    }

    std::string result;
    if (keyEntry != nullptr) {
        result = text.substr(0, keyEntry->lineBegin) + line + text.substr(keyEntry->end);
    } else if (anchor != nullptr) {
        const std::string_view lineBreak = BreakAt(text, anchor->end);
        const std::string newLineBreak = lineBreak.empty() ? FirstBreak(text) : std::string(lineBreak);
        const std::size_t at = anchor->end + lineBreak.size();
        const std::string inserted = lineBreak.empty() ? newLineBreak + line : line + newLineBreak;
        result = text.substr(0, at) + inserted + text.substr(at);
    } else if (sectionSeen) {
        // The section "" with no entry yet: the new line opens the text. A key
        // that starts with the bytes of a UTF-8 mark would read as a mark and
        // a shorter name there, so it goes on the second line.
        const std::string lineBreak = FirstBreak(text);
        std::string inserted = line + lineBreak;
        if (begin == 0 && std::string_view(line).substr(0, kUtf8Mark.size()) == kUtf8Mark)
            inserted = lineBreak + inserted;
        result = text.substr(0, begin) + inserted + text.substr(begin);
    } else {
        const std::string lineBreak = FirstBreak(text);
        result = text;
        if (result.size() > begin) {
            // A "[" with nothing but blanks after it would take the new
            // header for its name; closed, it is an empty header of its own.
            if (!items.empty() && items.back().endsInsideHeader)
                result += ']';
            if (!IsBreak(result.back()))
                result += lineBreak;
            if (!EndsWithBlankLine(result, begin))
                result += lineBreak;
        }
        result += "[" + section + "]" + lineBreak + line + lineBreak;
    }

    // The reader must find what was written; if it would not, nothing is written.
    const std::optional<std::string> found = FindProfileValue(result, section, key);
    if (!found || *found != AsRead(std::string_view(line).substr(key.size() + 1)))
        return std::nullopt;
    return result;
}
