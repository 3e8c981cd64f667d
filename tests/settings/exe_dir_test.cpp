#include "exe_dir.h"
#include "exe_path.h"
#include "settings_location.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "exception.h"
#include "scratch_folder.h"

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

// Points the lookup at another link for one test.
class ExeLinkDuringTest {
public:
    explicit ExeLinkDuringTest(const std::string& link) : old_(ExeLink()) { ExeLink() = link; }
    ~ExeLinkDuringTest() { ExeLink() = old_; }
    ExeLinkDuringTest(const ExeLinkDuringTest&) = delete;
    ExeLinkDuringTest& operator=(const ExeLinkDuringTest&) = delete;

private:
    std::string old_;
};

TEST(ExeDir, IsEverythingBeforeTheLastSlashOfTheLinkedPath)
{
    TScratchFolder folder{"settings"};
    ASSERT_TRUE(folder.Made());
    struct Case {
        const char* target;
        const char* dir;
    };
    const Case cases[] = {
        {"/opt/kvadrel/bin/kvadrel", "/opt/kvadrel/bin"},
        {"/kvadrel", ""},  // the root folder: "/Kvadrel.ini" is then right
        {"/opt/kvadrel (deleted)", "/opt"},
        {"kvadrel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string link = folder.File("exe");
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.target, link);
        ExeLinkDuringTest pointed(link);
        EXPECT_EQ(GetExeDir(), c.dir);
        EXPECT_EQ(SettingsFilePath(), std::string(c.dir) + "/Kvadrel.ini");
    }
}

// Without its own path the program cannot know where its settings are; it
// says so instead of falling back on "/Kvadrel.ini".
TEST(ExeDir, APathThatCannotBeHadIsAnError)
{
    TScratchFolder folder{"settings"};
    ASSERT_TRUE(folder.Made());
    folder.Write("plain", "not a link");
    const std::string links[] = {folder.File("missing"), folder.File("plain")};
    for (const std::string& link : links) {
        SCOPED_TRACE(link);
        ExeLinkDuringTest pointed(link);
        for (auto* lookup : {&GetExeDir, &SettingsFilePath}) {
            try {
                const std::string found = lookup();
                ADD_FAILURE() << "found " << found;
            } catch (const Exception& error) {
                const std::string message = error.what();
                EXPECT_EQ(message.rfind("Unable to find the program's own path (" + link + ": ", 0), 0u)
                    << message;
            }
        }
    }
}

}  // namespace
