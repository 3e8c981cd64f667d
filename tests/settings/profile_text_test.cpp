// The one edit a settings write makes: which line it replaces or where it
// adds one, and that nothing else in the text changes.
#include "profile_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "private_profile.h"

namespace {

using namespace std::string_literals;

// Folds only ASCII A to Z, so bytes such as the 0xEF that opens the mark-named key stay as they
// are. The random test uses it to decide which section/key pairs count as the one written:
// "form"/"TOP" and "Form"/"top" are the same pair.
std::string Lower(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

// One edit and its exact result: the text before the write, the section, key and value written,
// and every byte expected afterwards.
struct EditCase {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
};

TEST(ProfileText, AWriteChangesOneLineAndKeepsEveryOtherByte)
{
    const EditCase cases[] = {
        {"the key's line, with its own line end; notes, comments and blanks stay",
         "; min note\r\n[Form]\r\ntop = 1\r\nHusk: m\xE5l to gange\r\n\r\n[Pap]\nbredde=3",
         "Form", "top", "10",
         "; min note\r\n[Form]\r\ntop=10\r\nHusk: m\xE5l to gange\r\n\r\n[Pap]\nbredde=3"},
        {"blanks before the key are part of its line",
         "[Form]\n   top = 1 \nvenstre = 2 \t\n", "FORM", "TOP", "7", "[Form]\nTOP=7\nvenstre = 2 \t\n"},
        {"a new key after the last entry of its section, before what follows it",
         "[Form]\r\ntop=1\r\n; about Pap\r\n\r\n[Pap]\r\n", "Form", "venstre", "2",
         "[Form]\r\ntop=1\r\nvenstre=2\r\n; about Pap\r\n\r\n[Pap]\r\n"},
        {"a new key right after the header of a section without entries",
         "[Form]\n; tom\nno equals sign\n[Pap]\n", "Form", "venstre", "2",
         "[Form]\nvenstre=2\n; tom\nno equals sign\n[Pap]\n"},
        {"a header spread over lines", "[\n Form ]\ntop=1\n", "Form", "venstre", "2",
         "[\n Form ]\ntop=1\nvenstre=2\n"},
        {"a new key in a last line without a line end", "[Form]\rtop=1", "Form", "venstre", "2",
         "[Form]\rtop=1\rvenstre=2"},
        {"a new section at the end, after a blank line", "[Pap]\r\nbredde=3", "Form", "top", "1",
         "[Pap]\r\nbredde=3\r\n\r\n[Form]\r\ntop=1\r\n"},
        {"no second blank line", "[Pap]\nbredde=3\n \n", "Form", "top", "1",
         "[Pap]\nbredde=3\n \n[Form]\ntop=1\n"},
        {"an empty file", "", "Form", "top", "1", "[Form]\ntop=1\n"},
        {"only a UTF-8 mark", "\xEF\xBB\xBF", "Form", "top", "1", "\xEF\xBB\xBF[Form]\ntop=1\n"},
        {"the key before any header keeps the mark before it", "\xEF\xBB\xBFtop=1\n[Form]\n", "", "top", "2",
         "\xEF\xBB\xBFtop=2\n[Form]\n"},
        {"a new key before any header opens the text", "; note\n[Form]\ntop=1\n", "", "x", "2",
         "x=2\n; note\n[Form]\ntop=1\n"},
        {"a value ends at its first line break", "[Form]\ntop=1\n", "Form", "top", "5\r\n[Pap]\nx=1",
         "[Form]\ntop=5\n"},
        {"a NUL byte is the line break it reads as", "[Pap]\nbredde=\0\0x\n[Form]\ntop=7\n"s, "Pap", "bredde",
         "1", "[Pap]\nbredde=1\n\nx\n[Form]\ntop=7\n"},
        // A key given twice counts with its first entry; a section given
        // twice is one section, and its first occurrence takes new keys.
        {"the first of a duplicated key", "[Form]\ntop=1\ntop=2\n[FORM]\ntop=3\n", "Form", "top", "9",
         "[Form]\ntop=9\ntop=2\n[FORM]\ntop=3\n"},
        {"a key found only in the second occurrence", "[Form]\ntop=1\n[Pap]\nb=2\n[FORM]\nvenstre=3\n", "Form",
         "venstre", "9", "[Form]\ntop=1\n[Pap]\nb=2\n[FORM]\nvenstre=9\n"},
        {"a new key in the first occurrence", "[Form]\ntop=1\n[Pap]\nb=2\n[FORM]\nvenstre=3\n", "form",
         "bredde", "4", "[Form]\ntop=1\nbredde=4\n[Pap]\nb=2\n[FORM]\nvenstre=3\n"},
        // After a header without "]" no name reaches the entries.
        {"entries after an unclosed header", "[Form\ntop=1\n", "Form", "top", "2",
         "[Form\ntop=1\n\n[Form]\ntop=2\n"},
        {"a lone \"[\" at the end is closed so that it cannot swallow the new header",
         "[Pap]\nb=1\n[ \t", "Form", "top", "1", "[Pap]\nb=1\n[ \t]\n\n[Form]\ntop=1\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ProfileTextWithValue gives no text for names it refuses, and none of these names is
        // refused, so each case must come back with a text.
        const std::optional<std::string> after = ProfileTextWithValue(c.before, c.section, c.key, c.value);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, c.after);
    }
}

TEST(ProfileText, NamesAReadCouldNotFindAreRefused)
{
    // Each pair holds a name that a read could never match. Examples are an empty key, "=" or a
    // leading "[", ";" or "#" in a key, blanks at either end, a line break or NUL anywhere, and
    // "]" in a section.
    const std::string names[][2] = {
        {"Form", ""},        {"Form", "a=b"},       {"Form", "[top"},     {"Form", ";top"},
        {"Form", "#top"},    {"Form", " top"},      {"Form", "top\t"},    {"Form", "to\np"},
        {"Form", "to\0p"s},  {"Fo]rm", "top"},      {" Form", "top"},     {"Form ", "top"},
        {"Fo\rrm", "top"},   {"Fo\0rm"s, "top"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name[0] + "/" + name[1]);
        EXPECT_FALSE(ProfileTextWithValue("[Form]\ntop=1\n", name[0], name[1], "2").has_value());
    }
    // Not every odd name is unreadable.
    EXPECT_EQ(ProfileTextWithValue("", "a=b;c", "x;y[z]", "1"), "[a=b;c]\nx;y[z]=1\n");
    // An empty section puts the key before any header, and no header is written for it.
    EXPECT_EQ(ProfileTextWithValue("", "", "top", "1"), "top=1\n");
}

// Random texts of the tokens that matter to the reader, each read by the
// settings reader before and after one write: the written key reads its
// value, every other key reads what it read before, and the text differs from
// the old one in one place only, which held no line break.
TEST(ProfileText, AgreesWithTheReaderOnRandomTexts)
{
    // The tokens are brackets, names that differ only in case, blanks, every line-end form,
    // comment marks, a NUL, the UTF-8 mark and two whole lines. "\n" is listed twice, so it is
    // drawn twice as often as the others.
    const std::string tokens[] = {"[", "]", "Form", "FORM", "Pap", "top", "x", "=", "1", " ", "\t", "\r",
                                  "\n", "\r\n", "\n", ";", "#", "\0"s, "\xEF\xBB\xBF", "[Form]\n", "top=2\n"};
    const std::string sections[] = {"", "Form", "Pap", "form"};
    // "\xEF\xBB\xBFx" tests that mark bytes are part of a name anywhere but the very start of the
    // text.
    const std::string keys[] = {"top", "x", "TOP", "\xEF\xBB\xBFx"};
    std::string file;
    // Captures file by reference, so the reassignments below change what it reads: first the old
    // text, then the rewritten one.
    auto read = [&](const std::string& section, const std::string& key) {
        return GetProfileStringFromText(file, section, key, "<none>");
    };

    uint32_t seed = 2024;
    // Uses the same generator constants as the garbage file in the other test. It takes bits from
    // 16 upward because the low bits of a power-of-two-modulus generator repeat quickly. The fixed
    // seed gives every run the same texts.
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int round = 0; round < 6000; ++round) {
        std::string text;
        // One text in four opens with a mark, followed by 0 to 13 tokens.
        if (next(4) == 0)
            text += "\xEF\xBB\xBF";
        const uint32_t count = next(14);
        for (uint32_t i = 0; i < count; ++i)
            text += tokens[next(sizeof tokens / sizeof tokens[0])];
        SCOPED_TRACE(testing::PrintToString(text));
        file = text;

        std::vector<std::string> before;
        for (const std::string& section : sections) {
            for (const std::string& key : keys) {
                // FindProfileValue must agree with the reader on all 16 section/key pairs. Their
                // reads are stored in loop order.
                const std::optional<std::string> mine = FindProfileValue(text, section, key);
                before.push_back(read(section, key));
                ASSERT_EQ(mine.value_or("<none>"), before.back()) << section << "/" << key;
            }
        }

        const std::string& section = sections[next(4)];
        const std::string& key = keys[next(4)];
        const std::optional<std::string> after = ProfileTextWithValue(text, section, key, "v");
        ASSERT_TRUE(after.has_value()) << section << "/" << key;
        file = *after;
        // Walks the pairs in the same nested order as the loop above, so before[i] holds that
        // pair's old read.
        std::size_t i = 0;
        for (const std::string& otherSection : sections) {
            for (const std::string& otherKey : keys) {
                // Only the written pair may change, compared without ASCII case. Every other pair
                // must read exactly as before, including the default when it was absent.
                const bool written = Lower(otherSection) == Lower(section) && Lower(otherKey) == Lower(key);
                EXPECT_EQ(read(otherSection, otherKey), written ? "v" : before[i])
                    << otherSection << "/" << otherKey << " after writing " << section << "/" << key;
                ++i;
            }
        }

        // A rewrite turns each NUL into a line break, as the NUL edit case shows, so the old text
        // is compared in that form.
        std::string old = text;
        std::replace(old.begin(), old.end(), '\0', '\n');
        std::size_t prefix = 0;
        // This loop and the next measure the common prefix and then the common suffix. The suffix
        // is bounded by what the prefix left, so the two never overlap. Example: old "a=1\n" and
        // new "a=v\n" give prefix 2 and suffix 1, so removed is "1".
        while (prefix < old.size() && prefix < after->size() && old[prefix] == (*after)[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < old.size() - prefix && suffix < after->size() - prefix &&
               old[old.size() - 1 - suffix] == (*after)[after->size() - 1 - suffix])
            ++suffix;
        const std::string removed = old.substr(prefix, old.size() - prefix - suffix);
        // The bytes that were taken out hold no CR or LF, so the write replaced text inside one
        // line or only inserted. It never joined or split existing lines.
        EXPECT_EQ(removed.find_first_of("\r\n"), std::string::npos) << "removed " << testing::PrintToString(removed);
    }
}

}  // namespace
