#include "settings_file.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Made()); }

    // A file holding one value, written by hand as another program might.
    void Store(const std::string& value) const
    {
        folder.Write("Kvadrel.ini", "[Form]\ntop=" + value + "\n");
    }

    TempFolder folder;
    TSettingsFile settings{folder.Path("Kvadrel.ini")};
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
    const std::string path = folder.Path("plain/Kvadrel.ini");
    TSettingsFile blocked(path);
    const std::string message = "Unable to write to " + path;
    EXPECT_EQ(FailureOf([&] { blocked.WriteString("Pap", "bredde", "400"); }), message);
    EXPECT_EQ(FailureOf([&] { blocked.WriteInteger("Form", "top", 100); }), message);
    EXPECT_EQ(FailureOf([&] { blocked.WriteBool("Indstilling", "lock", true); }), message);
    EXPECT_EQ(blocked.ReadInteger("Form", "top", 100), 100);
    EXPECT_EQ(folder.Read("plain"), "not a folder");
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile)
{
    // Too long a name for a temporary file beside it: the write fails although
    // the old file is there and readable.
    const std::string name(250, 'k');
    folder.Write(name, "[Pap]\nbredde=300\n");
    TSettingsFile existing(folder.Path(name));
    EXPECT_EQ(FailureOf([&] { existing.WriteString("Pap", "bredde", "400"); }),
              "Unable to write to " + folder.Path(name));
    EXPECT_EQ(existing.ReadString("Pap", "bredde", ""), "300");
    EXPECT_EQ(folder.Names(), std::set<std::string>{name});
}

}  // namespace
