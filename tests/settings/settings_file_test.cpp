#include "settings_file.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "file_rewrite.h"
#include "scratch_folder.h"

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()); }
    void TearDown() override { SetRewriteStepHook(nullptr); }

    // A file holding one value, written by hand as another program might.
    // The object reads the file once, so a new one reads the new file.
    void Store(const std::string& value)
    {
        folder.Write("Kvadrel.ini", "[Form]\ntop=" + value + "\n");
        settings = TSettingsFile(folder.File("Kvadrel.ini"));
    }

    TScratchFolder folder{"settings"};
    TSettingsFile settings{folder.File("Kvadrel.ini")};
};

TEST_F(SettingsFileTest, IntegersMustBeWholeAndInRange)
{
    constexpr int32_t kDefault = 100;
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"32", 32},
        {"0x20", 32},
        {"0X20", 32},
        {"$20", 32},
        {"x20", 32},
        {"X20", 32},
        {"-35", -35},
        {"+35", 35},
        {"0", 0},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"$FFFFFFFF", -1},      // a bit pattern, not a magnitude
        {"0xffffffff", -1},
        {"$80000000", std::numeric_limits<int32_t>::min()},
        {"32px", kDefault},
        {"3 2", kDefault},
        {"-0x20", kDefault},    // hexadecimal takes no sign
        {"-$20", kDefault},
        {"", kDefault},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"$100000000", kDefault},
        {"0x", kDefault},
        {"$", kDefault},
        {"-", kDefault},
        {"12.7", kDefault},
        {"\"32\"", kDefault},
    };
    for (const Case& c : cases) {
        Store(c.text);
        EXPECT_EQ(settings.ReadInteger("Form", "top", kDefault), c.expected) << "top=" << c.text;
    }
    EXPECT_EQ(settings.ReadInteger("Form", "venstre", -380), -380);
}

TEST_F(SettingsFileTest, FlagsAreOnForAnyIntegerButZero)
{
    struct Case {
        const char* text;
        bool when_default_off;
        bool when_default_on;
    };
    const Case cases[] = {
        {"1", true, true},
        {"2", true, true},
        {"-1", true, true},
        {"$10", true, true},
        {"0", false, false},
        {"$0", false, false},
        {"ja", false, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
        Store(c.text);
        EXPECT_EQ(settings.ReadBool("Form", "top", false), c.when_default_off) << "top=" << c.text;
        EXPECT_EQ(settings.ReadBool("Form", "top", true), c.when_default_on) << "top=" << c.text;
    }
    EXPECT_TRUE(settings.ReadBool("Indstilling", "l\xC3\xA5s forhold", true));
    EXPECT_FALSE(settings.ReadBool("Indstilling", "l\xC3\xA5s forhold", false));
}

TEST_F(SettingsFileTest, WritesReadBackInTheirStoredForms)
{
    settings.WriteString("Pap", "bredde", "4O0 mm");
    settings.WriteString("Foto", "billedfil", "");
    settings.WriteBool("Indstilling", "lock", true);
    settings.WriteBool("Indstilling", "off", false);
    settings.WriteInteger("Form", "venstre", -25);
    settings.WriteInteger("Form", "min", std::numeric_limits<int32_t>::min());
    settings.UpdateFile();

    EXPECT_EQ(folder.Read("Kvadrel.ini"),
              "[Pap]\nbredde=4O0 mm\n\n[Foto]\nbilledfil=\n\n[Indstilling]\nlock=1\noff=0\n\n"
              "[Form]\nvenstre=-25\nmin=-2147483648\n");
    EXPECT_EQ(settings.ReadString("Pap", "bredde", "400"), "4O0 mm");
    EXPECT_EQ(settings.ReadString("Foto", "billedfil", "x.jpg"), "");
    EXPECT_TRUE(settings.ReadBool("Indstilling", "lock", false));
    EXPECT_FALSE(settings.ReadBool("Indstilling", "off", true));
    EXPECT_EQ(settings.ReadInteger("Form", "venstre", 380), -25);
    EXPECT_EQ(settings.ReadInteger("Form", "min", 0), std::numeric_limits<int32_t>::min());
}

// The message of a failed write, or "" when it did not fail.
template <typename Write>
std::string FailureOf(Write write)
{
    try {
        write();
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(SettingsFileTest, FailedWritesThrowWithThePath)
{
    folder.Write("plain", "not a folder");
    const std::string path = folder.File("plain/Kvadrel.ini");
    TSettingsFile blocked(path);
    const std::string message = "Unable to write to " + path;
    EXPECT_EQ(FailureOf([&] {
                  blocked.WriteString("Pap", "bredde", "400");
                  blocked.UpdateFile();
              }),
              message);
    EXPECT_EQ(FailureOf([&] {
                  blocked.WriteInteger("Form", "top", 100);
                  blocked.UpdateFile();
              }),
              message);
    EXPECT_EQ(FailureOf([&] {
                  blocked.WriteBool("Indstilling", "lock", true);
                  blocked.UpdateFile();
              }),
              message);
    EXPECT_EQ(blocked.ReadInteger("Form", "top", 100), 100);
    EXPECT_EQ(folder.Read("plain"), "not a folder");
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile)
{
    // Too long a name for a temporary file beside it: the write fails although
    // the old file is there and readable.
    const std::string name(250, 'k');
    folder.Write(name, "[Pap]\nbredde=300\n");
    TSettingsFile existing(folder.File(name));
    EXPECT_EQ(FailureOf([&] {
                  existing.WriteString("Pap", "bredde", "400");
                  existing.UpdateFile();
              }),
              "Unable to write to " + folder.File(name));
    EXPECT_EQ(existing.ReadString("Pap", "bredde", ""), "300");
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});
}

// The reads of one object see one state of the file: it is read once, at the
// first read, and a file changed after that does not change what they give.
TEST_F(SettingsFileTest, ReadsSeeTheFileAsItWasReadFirst)
{
    folder.Write("Kvadrel.ini", "[Form]\ntop=1\nvenstre=2\n");
    EXPECT_EQ(settings.ReadInteger("Form", "top", 100), 1);
    folder.Write("Kvadrel.ini", "[Form]\ntop=3\nvenstre=4\n");
    EXPECT_EQ(settings.ReadInteger("Form", "top", 100), 1);
    EXPECT_EQ(settings.ReadInteger("Form", "venstre", 380), 2);
    // After its own update the object reads the file anew.
    settings.WriteInteger("Form", "bredde", 5);
    settings.UpdateFile();
    EXPECT_EQ(settings.ReadInteger("Form", "top", 100), 3);
    EXPECT_EQ(settings.ReadInteger("Form", "bredde", 720), 5);
}

// All the writes reach the file together, in one replacement: up to it the
// file holds its old text, after it every new value.
TEST_F(SettingsFileTest, WritesGoToTheFileTogether)
{
    const std::string old = "[Pap]\nbredde=1\n\n[Form]\ntop=2\n";
    folder.Write("Kvadrel.ini", old);
    int renames = 0;
    std::string atRename;
    SetRewriteStepHook([&](TRewriteStep step) {
        if (step == TRewriteStep::Rename) {
            ++renames;
            atRename = folder.Read("Kvadrel.ini");
        }
        return 0;
    });
    settings.WriteString("Pap", "bredde", "400");
    settings.WriteString("Foto", "billedfil", "a.jpg");
    settings.WriteBool("Indstilling", "lock", true);
    settings.WriteInteger("Form", "top", 100);
    EXPECT_EQ(folder.Read("Kvadrel.ini"), old);
    settings.UpdateFile();
    SetRewriteStepHook(nullptr);

    EXPECT_EQ(renames, 1);
    EXPECT_EQ(atRename, old);
    EXPECT_EQ(folder.Read("Kvadrel.ini"),
              "[Pap]\nbredde=400\n\n[Form]\ntop=100\n\n[Foto]\nbilledfil=a.jpg\n\n[Indstilling]\nlock=1\n");
}

// A failed update leaves the whole old text, none of the new values, and
// keeps them for another try.
TEST_F(SettingsFileTest, AFailedUpdateLeavesTheOldTextAndKeepsTheWrites)
{
    const std::string old = "[Pap]\nbredde=1\n";
    folder.Write("Kvadrel.ini", old);
    settings.WriteString("Pap", "bredde", "400");
    settings.WriteString("Pap", "h\xC3\xB8jde", "300");
    SetRewriteStepHook([](TRewriteStep step) { return step == TRewriteStep::Rename ? EIO : 0; });
    EXPECT_EQ(FailureOf([&] { settings.UpdateFile(); }), "Unable to write to " + folder.File("Kvadrel.ini"));
    SetRewriteStepHook(nullptr);
    EXPECT_EQ(folder.Read("Kvadrel.ini"), old);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"Kvadrel.ini"});

    settings.UpdateFile();
    EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Pap]\nbredde=400\nh\xC3\xB8jde=300\n");
}

// A read gives back at most 2047 bytes of a value, so a longer text is
// written as those, cut before a UTF-8 character that would not fit whole:
// it reads back as it was written.
TEST_F(SettingsFileTest, ALongTextReadsBackAsItWasWritten)
{
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    std::string euros;
    while (euros.size() < 2100)
        euros += euro;
    const struct {
        const char* name;
        std::string value;
        std::size_t written;  // how many of its bytes
    } cases[] = {
        {"exactly 2047 bytes", std::string(2047, 'a'), 2047},
        {"3000 bytes", std::string(3000, 'a'), 2047},
        {"a two-byte letter across the end", std::string(2046, 'a') + "\xC3\xB8" "bc", 2046},
        {"three-byte signs", euros, 2046},
        {"a four-byte sign ending at 2047", std::string(2043, 'a') + "\xF0\x9F\x96\xBC" "b", 2047},
        {"bytes that are no UTF-8", std::string(3000, '\x80'), 2047},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Kvadrel.ini", "");
        TSettingsFile written(folder.File("Kvadrel.ini"));
        written.WriteString("Foto", "billedfil", c.value);
        written.UpdateFile();
        const std::string expected = c.value.substr(0, c.written);
        EXPECT_EQ(folder.Read("Kvadrel.ini"), "[Foto]\nbilledfil=" + expected + "\n");
        EXPECT_EQ(TSettingsFile(folder.File("Kvadrel.ini")).ReadString("Foto", "billedfil", ""), expected);
    }
}

}  // namespace
