#include "exe_dir.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(LastPos, FindsTheLastOccurrence)
{
    struct Case {
        const char* needle;
        const char* haystack;
        int expected;
    };
    const Case cases[] = {
        {"/", "/usr/local/bin/kvadrel", 15},
        {"/", "/kvadrel", 1},
        {"/", "kvadrel", 0},
        {"ab", "abab", 3},
        {"aa", "aaaa", 3},          // overlapping occurrences
        {"abc", "abc", 1},          // needle fills the whole text
        {"abcd", "abc", 0},         // longer than the text
        {"x", "", 0},
        {"b", "abcabc", 5},
        {"\xB8", "h\xC3\xB8jde\xC3\xB8", 8},  // bytes above 0x7F are plain bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastPos(c.needle, c.haystack), c.expected) << c.needle << " in " << c.haystack;
    }
}

TEST(ExeDir, IsTheFolderOfTheTestBinary)
{
    // The build system knows where it put this binary; the running program
    // must find the same folder by itself, whatever the working directory.
    const std::filesystem::path expected = std::filesystem::canonical(SETTINGS_TESTS_DIR);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const std::string dir = GetExeDir();
    const std::string settings = SettingsFilePath();
    std::filesystem::current_path(before);

    EXPECT_EQ(dir, expected.string());
    EXPECT_NE(dir.back(), '/');
    EXPECT_EQ(settings, expected.string() + "/Kvadrel.ini");
}

}  // namespace
