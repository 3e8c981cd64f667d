// One version everywhere: the window's caption and credit line, the AppStream
// release and the Debian package's version all say the project's version, and
// the release and the package's changelog entry carry the same date.
#include <QWidget>

#include <regex>
#include <string>

#include "label.h"
#include "scratch_folder.h"
#include "window_fixture.h"

namespace {

const std::string kVersion = KVADREL_VERSION;

using VersionTest = WindowTest;

TEST_F(VersionTest, TheWindowShowsTheProjectsVersion)
{
    EXPECT_EQ(window->Window()->windowTitle().toStdString(), "Kvadrel v" + kVersion);
    EXPECT_EQ(window->creditLabel->Caption().toStdString(), "Kvadrel v" + kVersion + " · skæremål til passepartouter");
}

TEST(Version, TheReleaseAndThePackageAgreeWithTheProject)
{
    const std::string metainfo = ReadFileBytes(KVADREL_METAINFO);
    std::smatch release;
    ASSERT_TRUE(std::regex_search(metainfo, release, std::regex("<release version=\"([^\"]*)\" date=\"([^\"]*)\"")))
        << metainfo;
    EXPECT_EQ(release[1], kVersion);
    EXPECT_EQ(release[2], KVADREL_RELEASE_DATE);

    // The newest entry comes first: "kvadrel (<version>-<revision>) ..." and
    // its trailer " -- <maintainer>  <day name>, <day> <month> <year> ...".
    const std::string changelog = ReadFileBytes(KVADREL_CHANGELOG);
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(changelog, entry,
                                  std::regex("^kvadrel \\(([^)]*)-[0-9][^-)]*\\)[\\s\\S]*?\n -- [^\n]*>  "
                                             "[A-Z][a-z]{2}, ([0-9]{1,2}) ([A-Z][a-z]{2}) ([0-9]{4}) ")))
        << changelog;
    EXPECT_EQ(entry[1], kVersion);
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::size_t month = months.find(entry[3].str());
    ASSERT_NE(month, std::string::npos) << entry[3];
    const auto twoDigits = [](std::size_t number) { return (number < 10 ? "0" : "") + std::to_string(number); };
    const std::string date = entry[4].str() + "-" + twoDigits(month / 3 + 1) + "-" +
                             twoDigits(static_cast<std::size_t>(std::stoi(entry[2])));
    EXPECT_EQ(date, KVADREL_RELEASE_DATE);
}

}  // namespace
