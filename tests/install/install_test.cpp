// Kvadrel installed the way a user installs it, with scripts/install, into a
// scratch home whose data home lies outside it, under a name with a blank and
// a dollar sign, which a desktop entry must quote and escape.
// What the desktop reads is judged by the desktop's own validators, the
// program is started as a user would start it, and the uninstall must leave
// the home as it found it. Then the same files installed the way a package
// is built.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app_icon_drawing.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kId = KVADREL_APP_ID;

// The first group of a desktop entry, key by key, values as written.
std::map<std::string, std::string> EntryKeys(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind('[', 0) != 0) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// The program that an Exec line starts: the file's escapes undone first,
// then the doubled per cent signs, then the quoting of the first argument.
std::string ExecProgram(const std::string& exec)
{
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const bool doubled = i + 1 < exec.size() && exec[i + 1] == exec[i];
        if ((exec[i] == '\\' || exec[i] == '%') && doubled)
            ++i;
        unescaped += exec[i];
    }
    std::string program;
    if (unescaped.empty() || unescaped[0] != '"')
        return unescaped.substr(0, unescaped.find(' '));
    for (std::size_t i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
        if (unescaped[i] == '\\' && i + 1 < unescaped.size())
            ++i;
        program += unescaped[i];
    }
    return program;
}

// A validator's verdict on a file, with what it said.
void ExpectValid(const std::vector<std::string>& validator, const fs::path& file)
{
    std::vector<std::string> arguments = validator;
    arguments.push_back(file.string());
    const TOutcome outcome = RunToEnd(arguments, Environment({}));
    EXPECT_EQ(outcome.exitCode, 0) << validator[0] << " " << file << ":\n" << outcome.output;
    EXPECT_EQ(outcome.output.find("error"), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find("warning"), std::string::npos) << outcome.output;
}

// Each usual menu size is there, drawn as the window draws it.
void ExpectIcons(const fs::path& hicolor)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const fs::path file = hicolor / (side + "x" + side) / "apps" / (kId + ".png");
        const QImage installed(QString::fromStdString(file.string()));
        ASSERT_FALSE(installed.isNull()) << file;
        EXPECT_EQ(installed.size(), QSize(size, size));
        EXPECT_TRUE(installed.convertToFormat(QImage::Format_ARGB32) ==
                    AppIconImage(size).convertToFormat(QImage::Format_ARGB32));
    }
}

mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A folder's tree without the caches that Qt and fontconfig may keep in the
// home, which are none of the program's doing.
std::set<std::string> WithoutCaches(std::set<std::string> tree)
{
    for (auto name = tree.begin(); name != tree.end();)
        name = name->rfind("home/.cache/", 0) == 0 ? tree.erase(name) : std::next(name);
    return tree;
}

class UserInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Path().empty());
        fs::create_directories(home);
        fs::create_directories(dataHome);
    }

    TOutcome Script(std::vector<std::string> options) const
    {
        options.insert(options.begin(), std::string(KVADREL_SOURCE_DIR) + "/scripts/install");
        return RunToEnd(options, UserEnvironment());
    }
    TOutcome Install() const { return Script({"--prebuilt", KVADREL_BUILD_DIR}); }

    std::vector<std::string> UserEnvironment() const
    {
        return Environment({{"HOME", home.string()},
                            {"XDG_DATA_HOME", dataHome.string()},
                            {"XDG_CONFIG_HOME", ""},
                            {"XDG_RUNTIME_DIR", ""},
                            {"QT_QPA_PLATFORM", "offscreen"},
                            {"DESTDIR", ""}});
    }

    // Starts the program from the home folder and ends it as a session ends it.
    bool RunProgram() const { return RunUntilTerminated({program.string()}, UserEnvironment(), home.string()); }

    TScratchFolder scratch{"install"};
    const fs::path home = scratch.Path() / "home";
    const fs::path dataHome = scratch.Path() / "data home $HOME";
    const fs::path dataFolder = dataHome / "kvadrel";
    const fs::path program = home / ".local" / "bin" / "kvadrel";
    const fs::path configHome = home / ".config";
    const fs::path settings = configHome / "kvadrel" / "Kvadrel.ini";
    const fs::path entry = dataHome / "applications" / (kId + ".desktop");
    const fs::path metainfo = dataHome / "metainfo" / (kId + ".metainfo.xml");
};

TEST_F(UserInstall, PlacesTheProgramAndWhatTheDesktopReads)
{
    const TOutcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;

    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(program)));
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    EXPECT_TRUE(fs::is_regular_file(dataHome / "man" / "man1" / "kvadrel.1"));

    ExpectValid({"desktop-file-validate"}, entry);
    ExpectValid({"appstreamcli", "validate", "--no-net"}, metainfo);
    ExpectIcons(dataHome / "icons" / "hicolor");

    // The menu entry starts the installed program by its full path (the
    // session's PATH may not hold ~/.local/bin yet), under the icon of the
    // same id, and the metadata points at this entry.
    std::map<std::string, std::string> keys = EntryKeys(ReadFileBytes(entry));
    EXPECT_EQ(ExecProgram(keys["Exec"]), program.string()) << keys["Exec"];
    EXPECT_EQ(keys["Icon"], kId);
    EXPECT_EQ(keys["Name"], "Kvadrel");
    EXPECT_EQ(keys["Categories"].rfind("Graphics;", 0), 0u) << keys["Categories"];
    const std::string metadata = ReadFileBytes(metainfo);
    EXPECT_NE(metadata.find("<id>" + kId + "</id>"), std::string::npos);
    EXPECT_NE(metadata.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
              std::string::npos);
}

// The installed program keeps its settings in the configuration home, made
// for the user alone, and the next start reads them there; nothing lands
// beside the program or in the data home.
TEST_F(UserInstall, TheProgramKeepsItsSettingsInTheConfigHome)
{
    const TOutcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const std::set<std::string> installed = scratch.Tree();

    ASSERT_TRUE(RunProgram());
    ASSERT_TRUE(fs::is_regular_file(settings));
    EXPECT_EQ(ModeOf(configHome), 0700u);
    EXPECT_EQ(ModeOf(settings.parent_path()), 0700u);
    std::set<std::string> written = WithoutCaches(scratch.Tree());
    for (const std::string& name : installed)
        written.erase(name);
    EXPECT_EQ(written, (std::set<std::string>{"home/.config/", "home/.config/kvadrel/",
                                              "home/.config/kvadrel/Kvadrel.ini"}));

    std::string text = ReadFileBytes(settings);
    const std::string width = "[Pap]\nbredde=400\n";
    ASSERT_EQ(text.rfind(width, 0), 0u) << text;
    text.replace(0, width.size(), "[Pap]\nbredde=512\n");
    WriteFileBytes(settings, text);
    ASSERT_TRUE(RunProgram());
    EXPECT_EQ(ReadFileBytes(settings), text);
}

// Another program's files in the same folders stay; an install over an
// earlier one keeps the settings; the uninstall keeps only the settings, in
// their folder, and the purge not even those.
TEST_F(UserInstall, UninstallKeepsOnlyTheSettingsAndPurgeRemovesThemToo)
{
    fs::create_directories(dataHome / "applications");
    WriteFileBytes(dataHome / "applications" / "other.desktop", "[Desktop Entry]\n");
    fs::create_directories(program.parent_path());
    WriteFileBytes(program.parent_path() / "other-tool", "#!/bin/sh\n");
    fs::create_directories(configHome);
    const std::set<std::string> before = scratch.Tree();

    ASSERT_EQ(Install().exitCode, 0);
    fs::create_directories(settings.parent_path());
    WriteFileBytes(settings, "[Pap]\nbredde=512\n");
    const TOutcome again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(ReadFileBytes(settings), "[Pap]\nbredde=512\n");

    const TOutcome uninstall = Script({"--uninstall"});
    EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output;
    EXPECT_NE(uninstall.output.find("Kept the settings " + settings.string()), std::string::npos)
        << uninstall.output;
    std::set<std::string> kept = before;
    kept.insert({"home/.config/kvadrel/", "home/.config/kvadrel/Kvadrel.ini"});
    EXPECT_EQ(scratch.Tree(), kept);
    EXPECT_EQ(ReadFileBytes(settings), "[Pap]\nbredde=512\n");

    const TOutcome purge = Script({"--uninstall", "--purge"});
    EXPECT_EQ(purge.exitCode, 0) << purge.output;
    EXPECT_EQ(scratch.Tree(), before);
}

// With no data home and no ~/.local yet, the install makes them, and a purge
// straight after takes them away again.
TEST_F(UserInstall, APurgeRemovesTheFoldersTheInstallMade)
{
    fs::remove(dataHome);
    const std::set<std::string> before = scratch.Tree();
    ASSERT_EQ(before, (std::set<std::string>{"home/"}));

    const TOutcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;
    ASSERT_TRUE(fs::is_regular_file(program));

    const TOutcome purge = Script({"--uninstall", "--purge"});
    EXPECT_EQ(purge.exitCode, 0) << purge.output;
    EXPECT_EQ(scratch.Tree(), before);
}

TEST_F(UserInstall, LeavesSomeoneElsesKvadrelCommandAlone)
{
    fs::create_directories(program.parent_path());
    WriteFileBytes(program, "#!/bin/sh\necho another kvadrel\n");
    const std::set<std::string> before = scratch.Tree();

    const TOutcome install = Install();
    EXPECT_NE(install.exitCode, 0);
    EXPECT_NE(install.output.find("is not Kvadrel's"), std::string::npos) << install.output;
    EXPECT_EQ(scratch.Tree(), before);
    EXPECT_EQ(ReadFileBytes(program), "#!/bin/sh\necho another kvadrel\n");
}

// An earlier install kept the program and its Kvadrel.ini in the data home,
// with a link in ~/.local/bin. Installing over it moves those settings to
// the configuration home once; settings already there are never replaced.
TEST_F(UserInstall, AnInstallOverTheEarlierLayoutCarriesItsSettingsOverOnce)
{
    const fs::path oldProgram = dataFolder / "kvadrel";
    const fs::path oldSettings = dataFolder / "Kvadrel.ini";
    const fs::path oldEntry = dataHome / "applications" / (kId + ".desktop");
    fs::create_directories(dataFolder);
    fs::create_directories(oldEntry.parent_path());
    fs::create_directories(program.parent_path());
    WriteFileBytes(oldProgram, "the earlier program");
    WriteFileBytes(oldEntry, "[Desktop Entry]\n");
    fs::create_symlink(oldProgram, program);
    WriteFileBytes(dataFolder / "installed-files",
                   dataHome.string() + "/applications\n" + oldEntry.string() + "\n" + home.string() + "/.local\n" +
                       program.parent_path().string() + "\n" + program.string() + "\n" + dataFolder.string() +
                       "\n" + oldProgram.string() + "\n");
    WriteFileBytes(oldSettings, "[Pap]\nbredde=512\n");

    const TOutcome install = Install();
    ASSERT_EQ(install.exitCode, 0) << install.output;
    EXPECT_EQ(ReadFileBytes(settings), "[Pap]\nbredde=512\n");
    EXPECT_EQ(ModeOf(configHome), 0700u);
    EXPECT_EQ(ModeOf(settings.parent_path()), 0700u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(oldSettings)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(oldProgram)));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(program)));
    EXPECT_NE(ReadFileBytes(program), "the earlier program");
    EXPECT_EQ(ExecProgram(EntryKeys(ReadFileBytes(oldEntry))["Exec"]), program.string());
    EXPECT_TRUE(RunProgram());
    const std::string carried = ReadFileBytes(settings);
    EXPECT_EQ(carried.rfind("[Pap]\nbredde=512\n", 0), 0u) << carried;

    // Settings left in the old place again are not carried over what is
    // there now.
    WriteFileBytes(oldSettings, "[Pap]\nbredde=640\n");
    const TOutcome again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(ReadFileBytes(settings), carried);
    EXPECT_EQ(ReadFileBytes(oldSettings), "[Pap]\nbredde=640\n");

    // The purge takes both, and every folder the installs made.
    const TOutcome purge = Script({"--uninstall", "--purge"});
    EXPECT_EQ(purge.exitCode, 0) << purge.output;
    EXPECT_EQ(WithoutCaches(scratch.Tree()), (std::set<std::string>{"home/", "home/.config/", "data home $HOME/"}));
}

// A package is built with a staging folder (DESTDIR) in front of the prefix:
// the program lands in <prefix>/bin there and the rest under <prefix>/share,
// and the menu entry starts the program by its name, which every session
// finds on its PATH.
TEST(PackageInstall, PutsTheProgramInBinAndTheRestUnderShare)
{
    TScratchFolder scratch{"install"};
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path stage = scratch.Path() / "stage";
    const TOutcome install = RunToEnd({KVADREL_CMAKE, "--install", KVADREL_BUILD_DIR, "--prefix", "/usr"},
                                     Environment({{"DESTDIR", stage.string()}}));
    ASSERT_EQ(install.exitCode, 0) << install.output;

    // Nothing outside the prefix's bin and share.
    std::set<std::string> top;
    for (const std::string& name : scratch.Tree()) {
        if (std::count(name.begin(), name.end(), '/') <= 3)
            top.insert(name);
    }
    EXPECT_EQ(top, (std::set<std::string>{"stage/", "stage/usr/", "stage/usr/bin/", "stage/usr/bin/kvadrel",
                                          "stage/usr/share/"}));
    const fs::path program = stage / "usr" / "bin" / "kvadrel";
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_EQ(access(program.c_str(), X_OK), 0);

    const fs::path share = stage / "usr" / "share";
    EXPECT_FALSE(fs::exists(share / "kvadrel"));
    EXPECT_TRUE(fs::is_regular_file(share / "man" / "man1" / "kvadrel.1"));
    const fs::path packagedEntry = share / "applications" / (kId + ".desktop");
    ExpectValid({"desktop-file-validate"}, packagedEntry);
    ExpectValid({"appstreamcli", "validate", "--no-net"}, share / "metainfo" / (kId + ".metainfo.xml"));
    ExpectIcons(share / "icons" / "hicolor");
    EXPECT_EQ(EntryKeys(ReadFileBytes(packagedEntry))["Exec"], "kvadrel %f");
}

// The picture types of every extension the program reads, by their names in
// the shared MIME database, for the file manager's "Open with".
const char kPhotoTypes[] =
    "image/jpeg;image/bmp;image/vnd.microsoft.icon;image/wmf;image/emf;image/png;image/gif;image/webp;image/tiff;"
    "image/heif;image/avif;";

// Installed under a prefix with a per cent sign, a blank and a dollar sign
// (~/apps/100% say), the menu entry still starts the program by its full
// path, the per cent sign doubled so that it is no field code, and hands it
// the file it is to open; the desktop offers it for every picture type the
// program reads, as the metadata says too.
TEST(PrefixInstall, TheMenuEntryStartsTheProgramUnderAnyPrefixWithTheFile)
{
    TScratchFolder scratch{"install"};
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path prefix = scratch.Path() / "apps" / "100% $HOME";
    const TOutcome install = RunToEnd({KVADREL_CMAKE, "--install", KVADREL_BUILD_DIR, "--prefix", prefix.string()},
                                     Environment({{"DESTDIR", ""}}));
    ASSERT_EQ(install.exitCode, 0) << install.output;

    const fs::path entry = prefix / "share" / "applications" / (kId + ".desktop");
    ExpectValid({"desktop-file-validate"}, entry);
    std::map<std::string, std::string> keys = EntryKeys(ReadFileBytes(entry));
    const std::string exec = keys["Exec"];
    EXPECT_NE(exec.find("100%%"), std::string::npos) << exec;
    EXPECT_EQ(ExecProgram(exec), (prefix / "bin" / "kvadrel").string()) << exec;
    EXPECT_EQ(exec.substr(exec.size() - 3), " %f") << exec;
    EXPECT_EQ(keys["MimeType"], kPhotoTypes);

    const fs::path metainfo = prefix / "share" / "metainfo" / (kId + ".metainfo.xml");
    ExpectValid({"appstreamcli", "validate", "--no-net", "--pedantic"}, metainfo);
    const std::string metadata = ReadFileBytes(metainfo);
    std::string provided;
    for (std::size_t at = 0; (at = metadata.find("<mediatype>", at)) != std::string::npos;) {
        at += 11;
        provided += metadata.substr(at, metadata.find('<', at) - at) + ";";
    }
    EXPECT_EQ(provided, kPhotoTypes);
}

}  // namespace
