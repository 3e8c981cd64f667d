#include "private_profile.h"

#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch_folder.h"

namespace {

using namespace std::string_literals;

// UTF-8 bytes, as the window hands them over.
const std::string kHoejde = "h\xC3\xB8jde";
const std::string kUdskaering = "Udsk\xC3\xA6ring";
const std::string kLaasForhold = "l\xC3\xA5s forhold";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()); }

    std::string Get(const std::string& section, const std::string& key) const
    {
        return GetPrivateProfileString(section, key, "<default>", path);
    }
    bool Put(const std::string& section, const std::string& key, const std::string& value) const
    {
        return WritePrivateProfileString(section, key, value, path);
    }

    TScratchFolder folder{"settings"};
    const std::string path = folder.File("Kvadrel.ini");
};

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(GetPrivateProfileString("Pap", "bredde", "400", path), "400");
    EXPECT_EQ(GetPrivateProfileString("Pap", "bredde", "", path), "");
    EXPECT_EQ(GetPrivateProfileString("Pap", "bredde", "400", folder.File("none/Kvadrel.ini")), "400");
}

TEST_F(ProfileTest, ReadsPresentKeysAndDefaultsForAbsentOnes)
{
    folder.Write("Kvadrel.ini", "[Pap]\nbredde=300\n" + kHoejde + "=\n  tom =   \n\n[Foto]\nbilledfil=a b.jpg\n");
    struct Case {
        std::string section, key, expected;
    };
    const Case cases[] = {
        {"Pap", "bredde", "300"},
        {"Pap", kHoejde, ""},           // present but empty: not the default
        {"Pap", "tom", ""},             // blanks around "=" and the value are not part of it
        {"Foto", "billedfil", "a b.jpg"},
        {"Pap", "billedfil", "<default>"},   // key only in another section
        {"Form", "bredde", "<default>"},     // missing section
        {"Pap", "dybde", "<default>"},       // missing key
        {"PAP", "BREDDE", "300"},            // ASCII letters match in either case
        {"pap", "H\xC3\xB8JDE", ""},
        {"Pap", "h\xC3\x98jde", "<default>"},  // but "ø" and "Ø" are different bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
    }
}

TEST_F(ProfileTest, LongValuesAreCutTo2047Bytes)
{
    const std::string exact(kMaxProfileValue, 'e');
    const std::string longer = std::string(kMaxProfileValue, 'a') + "bcdef";
    folder.Write("Kvadrel.ini", "[Foto]\nexact=" + exact + "\nlonger=" + longer + "\n");
    EXPECT_EQ(Get("Foto", "exact"), exact);
    EXPECT_EQ(Get("Foto", "longer"), std::string(kMaxProfileValue, 'a'));
}

TEST_F(ProfileTest, NewFileHoldsTheWritesInTheirOrder)
{
    // The writes at exit, in their order, with the window's UTF-8 names.
    const std::string writes[][3] = {
        {"Pap", "bredde", "400"},
        {"Pap", kHoejde, "12ab"},
        {kUdskaering, "bredde", "280"},
        {kUdskaering, kHoejde, "280"},
        {"Foto", "billedfil", "/home/ole/Billeder/m\xC3\xB8" "de.jpg"},
        {"Indstilling", kLaasForhold, "1"},
        {"Form", kHoejde, "630"},
        {"Form", "bredde", "720"},
        {"Form", "top", "100"},
        {"Form", "venstre", "-4"},
        {"Foto", "tom", ""},
    };
    for (const auto& w : writes) {
        ASSERT_TRUE(Put(w[0], w[1], w[2])) << w[0] << "/" << w[1];
    }
    const std::string expected =
        "[Pap]\n"
        "bredde=400\n"
        "h\xC3\xB8jde=12ab\n"
        "\n"
        "[Udsk\xC3\xA6ring]\n"
        "bredde=280\n"
        "h\xC3\xB8jde=280\n"
        "\n"
        "[Foto]\n"
        "billedfil=/home/ole/Billeder/m\xC3\xB8" "de.jpg\n"
        "tom=\n"
        "\n"
        "[Indstilling]\n"
        "l\xC3\xA5s forhold=1\n"
        "\n"
        "[Form]\n"
        "h\xC3\xB8jde=630\n"
        "bredde=720\n"
        "top=100\n"
        "venstre=-4\n";
    EXPECT_EQ(folder.Read("Kvadrel.ini"), expected);
    for (const auto& w : writes) {
        EXPECT_EQ(Get(w[0], w[1]), w[2]) << w[0] << "/" << w[1];
    }
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
}

TEST_F(ProfileTest, RewriteKeepsPlacesAndTheRestOfTheFile)
{
    folder.Write("Kvadrel.ini",
                 "; kept\n\n[Form]\ntop = 1\n; about venstre\nvenstre=2\n\n[Pap]\nbredde=3\n");
    ASSERT_TRUE(Put("form", "TOP", "10"));
    ASSERT_TRUE(Put("Form", "bredde", "720"));  // new key: at the end of its own section
    ASSERT_TRUE(Put("Pap", "bredde", ""));
    EXPECT_EQ(folder.Read("Kvadrel.ini"),
              "; kept\n\n[Form]\nTOP=10\n; about venstre\nvenstre=2\nbredde=720\n\n[Pap]\nbredde=\n");
}

TEST_F(ProfileTest, ValuesAreStoredAsTheyStand)
{
    const std::string values[] = {
        "\"quoted\"",     // quotes stay
        "'single'",
        "<<<END",         // no multi-line tag
        "; not a comment",
        "a=b=c",
        "[Form]",
        "C:\\Billeder\\foto.jpg",
        "\xFF\xFE\x80 raw bytes",
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(Put("Foto", "billedfil", value));
        ASSERT_TRUE(Put("Foto", "efter", "x"));
        EXPECT_EQ(Get("Foto", "billedfil"), value);
        EXPECT_EQ(Get("Foto", "efter"), "x") << value;
    }
    folder.Write("Kvadrel.ini", "[Foto]\nbilledfil=<<<END\nlinje\nEND\n");
    EXPECT_EQ(Get("Foto", "billedfil"), "<<<END");
}

TEST_F(ProfileTest, LineBreakInAValueCannotAddLines)
{
    ASSERT_TRUE(Put("Foto", "billedfil", "a.jpg\n[Form]\ntop=5"));
    EXPECT_EQ(Get("Foto", "billedfil"), "a.jpg");
    EXPECT_EQ(Get("Form", "top"), "<default>");
}

TEST_F(ProfileTest, DuplicatesReadTheFirstAndWriteTheFirstKey)
{
    folder.Write("Kvadrel.ini",
                 "[Form]\ntop=1\nvenstre=2\ntop=3\n[Pap]\nbredde=4\n[FORM]\ntop=5\nbredde=6\n");
    EXPECT_EQ(Get("Form", "top"), "1");
    EXPECT_EQ(Get("Form", "bredde"), "6");  // the two [Form] sections are one
    ASSERT_TRUE(Put("Form", "top", "7"));
    EXPECT_EQ(Get("Form", "top"), "7");
    EXPECT_EQ(Get("Form", "venstre"), "2");
    EXPECT_EQ(Get("Pap", "bredde"), "4");
    EXPECT_EQ(Get("Form", "bredde"), "6");
    // Only the key's first line changes; the other entries stay where they stand.
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=7\nvenstre=2\ntop=3\n[Pap]\nbredde=4\n[FORM]\ntop=5\nbredde=6\n");
}

// Files the program did not write: nothing crashes, unusable content gives
// defaults, and the next write leaves a file that reads back.
TEST_F(ProfileTest, DamagedFilesStillReadAndRewrite)
{
    // Without NUL bytes: a file with them is not text and is never rewritten
    // (FilesThatAreNotTextAreReadButNeverRewritten).
    std::string garbage;
    uint32_t seed = 12345;
    for (int i = 0; i < 8192; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char byte = static_cast<char>(seed >> 24);
        garbage += byte == '\0' ? '\x01' : byte;
    }
    // A line, and a value, as long as the size limit leaves room for beside
    // the writes: a file the writes would take past it is not written.
    const std::string nearlyMebibyte(kMaxProfileFileSize - 100, 'q');
    struct Case {
        const char* name;
        std::string content;
        std::string top;  // what ("Form", "top") reads before and after the write
    };
    const Case cases[] = {
        {"empty", "", "<default>"},
        {"garbage", garbage, "<default>"},
        {"one line of nearly 1 MiB", nearlyMebibyte, "<default>"},
        {"nearly 1 MiB value", "[Foto]\nbilledfil=" + nearlyMebibyte + "\n[Form]\ntop=7\n", "7"},
        {"CRLF", "[Form]\r\ntop=7\r\nvenstre=8\r\n", "7"},
        {"CR", "[Form]\rtop=7\rvenstre=8\r", "7"},
        {"no final line end", "[Form]\ntop=7", "7"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Form]\ntop=7\n", "7"},
        {"unclosed section", "[Form\ntop=7\n[Form]\n=9\ntop\n", "<default>"},
        {"tabs and blanks", "  [ Form ]  \n\ttop\t=\t7\t\n", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Kvadrel.ini", c.content);
        EXPECT_EQ(Get("Form", "top"), c.top);
        ASSERT_TRUE(Put("Pap", "bredde", "123"));
        ASSERT_TRUE(Put("Form", kHoejde, "630"));
        EXPECT_EQ(Get("Pap", "bredde"), "123");
        EXPECT_EQ(Get("Form", kHoejde), "630");
        EXPECT_EQ(Get("Form", "top"), c.top);
        EXPECT_EQ(folder.Read("Kvadrel.ini").find('\0'), std::string::npos);
        EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
    }
}

// A file over the size limit costs neither time nor memory: it is not read
// (its keys read as their defaults, also when the file is sparse and huge)
// and a write leaves it as it is. One at the limit reads as any other, and
// takes a write that keeps it there, but not one that would take it past the
// limit: the next start would read none of its keys.
TEST_F(ProfileTest, AFileOverTheSizeLimitIsNeitherReadNorRewritten)
{
    const std::string keys = "[Form]\ntop=7\n";
    const std::string atLimit = keys + std::string(kMaxProfileFileSize - keys.size(), '\n');
    folder.Write("Kvadrel.ini", atLimit);
    EXPECT_EQ(Get("Form", "top"), "7");
    ASSERT_TRUE(Put("Form", "top", "8"));
    EXPECT_FALSE(Put("Form", "top", "78"));
    EXPECT_FALSE(Put("Form", "venstre", "1"));
    EXPECT_EQ(folder.Read("Kvadrel.ini").size(), static_cast<std::size_t>(kMaxProfileFileSize));
    EXPECT_EQ(Get("Form", "top"), "8");

    folder.Write("Kvadrel.ini", atLimit + "\n");
    EXPECT_EQ(Get("Form", "top"), "<default>");
    EXPECT_FALSE(Put("Form", "top", "8"));
    EXPECT_EQ(folder.Read("Kvadrel.ini"), atLimit + "\n");

    constexpr off_t kThreeGiB = off_t{3} << 30;
    folder.Write("Kvadrel.ini", keys);
    ASSERT_EQ(truncate(path.c_str(), kThreeGiB), 0);
    EXPECT_EQ(Get("Form", "top"), "<default>");
    EXPECT_FALSE(Put("Form", "top", "8"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, kThreeGiB);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
}

// A file that is not 8-bit text reads as it always did: a UTF-16 one as
// defaults, NUL bytes as line breaks. A rewrite would turn it into something
// else, so a write to it fails and leaves it as it is.
TEST_F(ProfileTest, FilesThatAreNotTextAreReadButNeverRewritten)
{
    const struct {
        const char* name;
        std::string content;
        std::string top;
    } cases[] = {
        {"UTF-16 little-endian", "\xFF\xFE[\0F\0o\0r\0m\0]\0\r\0\n\0t\0o\0p\0=\0\x37\0\r\0\n\0"s, "<default>"},
        {"UTF-16 big-endian", "\xFE\xFF\0[\0F\0o\0r\0m\0]\0\n\0t\0o\0p\0=\0\x37\0\n"s, "<default>"},
        {"NUL bytes in a value", "[Pap]\nbredde=\0\0x\n[Form]\ntop=7\n"s, "7"},
        {"NUL bytes after the keys", "[Form]\ntop=7\n\0\0\0\0"s, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Kvadrel.ini", c.content);
        EXPECT_EQ(Get("Form", "top"), c.top);
        EXPECT_FALSE(Put("Form", "top", "8"));
        EXPECT_EQ(folder.Read("Kvadrel.ini"), c.content);
        EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
    }
}

TEST_F(ProfileTest, KeepsPermissionBitsOfAnExistingFile)
{
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(Put("Form", "top", "2"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(ProfileTest, NewFileIsReadableByAllBarTheUmask)
{
    const mode_t old_mask = umask(027);
    const bool written = Put("Form", "top", "2");
    umask(old_mask);
    ASSERT_TRUE(written);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ProfileTest, WriteFailsWhereNoFileCanBeMade)
{
    folder.Write("plain", "not a folder");
    EXPECT_FALSE(WritePrivateProfileString("Form", "top", "1", folder.File("plain/Kvadrel.ini")));
    EXPECT_FALSE(WritePrivateProfileString("Form", "top", "1", folder.File("missing/Kvadrel.ini")));
    EXPECT_EQ(folder.Names(), std::set<std::string>{"plain"});
    EXPECT_EQ(folder.Read("plain"), "not a folder");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFileWhole)
{
    // A name so long that no temporary name fits beside it: the old file can
    // be read but not replaced, even by root.
    const std::string name(250, 'k');
    folder.Write(name, "[Form]\ntop=1\n");
    EXPECT_FALSE(WritePrivateProfileString("Form", "top", "2", folder.File(name)));
    EXPECT_EQ(folder.Read(name), "[Form]\ntop=1\n");
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});
}

TEST_F(ProfileTest, WriteCutShortLeavesNoTemporaryFile)
{
    // A file-size limit makes the write of the temporary file fail half-way.
    const std::string old_text = "[Form]\ntop=1\n";
    folder.Write("Kvadrel.ini", old_text);
    rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = Put("Foto", "billedfil", std::string(200, 'p'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(written);
    EXPECT_EQ(folder.Read("Kvadrel.ini"), old_text);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
}

TEST_F(ProfileTest, WriteRefusesWhatItCannotRead)
{
    // A folder in the file's place: replacing it is not ours to do.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(Put("Form", "top", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(Get("Form", "top"), "<default>");
}

// A key before the first section may have a name that starts with the bytes
// of a UTF-8 mark. Only at the very start of the file are those bytes a mark;
// a write never moves such a key there, so it keeps its name.
TEST_F(ProfileTest, AKeyNamedWithTheBytesOfAUtf8MarkKeepsItsName)
{
    const std::string marked = "\xEF\xBB\xBF" "abc";
    const struct {
        const char* name;
        std::string file;
        std::string section, key, value;
    } cases[] = {
        {"another key written", "\n" + marked + "=1\n[Form]\ntop=1\n", "Form", "top", "2"},
        {"the key itself written", "\n" + marked + "=0\n[Form]\ntop=1\n", "", marked, "1"},
        {"the key written into an empty file", "", "", marked, "1"},
        {"the key written after a real mark", "\xEF\xBB\xBF[Form]\ntop=1\n", "", marked, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Kvadrel.ini", c.file);
        ASSERT_TRUE(Put(c.section, c.key, c.value));
        EXPECT_EQ(Get(c.section, c.key), c.value);
        EXPECT_EQ(Get("", marked), "1");
        EXPECT_EQ(Get("", "abc"), "<default>");
    }
    // A file that starts with a real mark reads as before.
    EXPECT_EQ(Get("Form", "top"), "1");
    EXPECT_EQ(folder.Read("Kvadrel.ini").rfind("\xEF\xBB\xBF" "\xEF\xBB\xBF" "abc=1\n[Form]", 0), 0u);
}

// A write cut off before its rename leaves its temporary file; the next
// write takes that name again, so at most one is ever left, and what stands
// there is never followed or written through.
TEST_F(ProfileTest, ALeftOverTemporaryFileIsReplacedNotPiledUp)
{
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\n");
    folder.Write("Kvadrel.ini.writing", "[Form]\ntop=half of an old wr");
    ASSERT_TRUE(Put("Form", "top", "2"));
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=2\n");
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});

    folder.Write("elsewhere", "not ours");
    std::filesystem::create_symlink(folder.File("elsewhere"), folder.File("Kvadrel.ini.writing"));
    ASSERT_TRUE(Put("Form", "top", "3"));
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Form]\ntop=3\n");
    EXPECT_EQ(folder.Read("elsewhere"), "not ours");
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"Kvadrel.ini", "elsewhere"}));
}

// Programs writing the same file at the same time take turns: every write
// reads what the one before it left, so none is lost, and no temporary file
// is left behind.
TEST_F(ProfileTest, WritersAtTheSameTimeLoseNothing)
{
    constexpr int kWriters = 4;
    constexpr int kKeys = 25;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                ok = WritePrivateProfileString(w % 2 == 0 ? "Form" : "Pap",
                                               "k" + std::to_string(w) + "_" + std::to_string(k),
                                               std::to_string(k), path) && ok;
            }
            _exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeys; ++k) {
            EXPECT_EQ(Get(w % 2 == 0 ? "Form" : "Pap", "k" + std::to_string(w) + "_" + std::to_string(k)),
                      std::to_string(k));
        }
    }
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});
}

}  // namespace
