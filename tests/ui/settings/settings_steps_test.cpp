// The settings steps of the window: what StartUp reads from Kvadrel.ini
// and applies, and what StoreSettingsAtExit writes back.
#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <climits>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "exe_dir.h"
#include "exe_path.h"
#include "file_rewrite.h"
#include "scratch_folder.h"
#include "settings_file.h"
#include "settings_location.h"
#include "window_fixture.h"

namespace {

// Temporary files of an atomic replace that were left behind.
std::vector<std::string> LeftOverTemporaries(const std::string& settingsPath)
{
    const std::filesystem::path settings(settingsPath);
    const std::string prefix = settings.filename().string() + ".";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(settings.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    return names;
}

// Every change of the four size fields and every click of the lock, with the
// text or state the control has as it fires; the window's own handler runs
// after the entry is made.
class EventLog {
public:
    explicit EventLog(TMainWindow& window) : window_(window)
    {
        WatchField("PpWidth", *window.matWidthEdit);
        WatchField("PpHeight", *window.matHeightEdit);
        WatchField("BWidth", *window.openingWidthEdit);
        WatchField("BHeight", *window.openingHeightEdit);
        TNotifyEvent inner = window.lockRatioCheck->OnClick;
        window.lockRatioCheck->OnClick = [this, inner](TObject* sender) {
            entries.push_back(std::string("Lock ") + (window_.lockRatioCheck->Checked() ? "on" : "off") + " with " +
                              Fields());
            if (inner)
                inner(sender);
        };
    }

    std::vector<std::string> entries;

private:
    void WatchField(const char* name, TEdit& field)
    {
        TNotifyEvent inner = field.OnChange;
        field.OnChange = [this, name, &field, inner](TObject* sender) {
            entries.push_back(std::string(name) + " " + field.Text().toStdString());
            if (inner)
                inner(sender);
        };
    }

    std::string Fields() const
    {
        return window_.matWidthEdit->Text().toStdString() + " " + window_.matHeightEdit->Text().toStdString() + " " +
               window_.openingWidthEdit->Text().toStdString() + " " + window_.openingHeightEdit->Text().toStdString();
    }

    TMainWindow& window_;
};

// Lets no file of this process grow past `bytes` while it exists; a write
// beyond that fails with EFBIG instead of ending the process. This is what
// makes a write fail for a test running as root, where permissions do not.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace

using SettingsReadTest = WindowTest;

// A first start: the defaults, not the layout's values. PpWidth already holds
// "400", so only three fields fire; the lock turns on and runs its click, at a
// time when the ratio is not known, so BHeight keeps "280" until the final
// recomputation derives it from the sample photo (600 x 402).
TEST_F(SettingsReadTest, AFirstStartWithoutAFileTakesTheDefaults)
{
    EventLog log(*window);
    StartUp();

    EXPECT_EQ(window->Left(), 380);
    EXPECT_EQ(window->Top(), 100);
    EXPECT_EQ(window->Width(), 720);
    EXPECT_EQ(window->Height(), 630);
    const std::vector<std::string> expected = {
        "PpHeight 400", "BWidth 280", "BHeight 280", "Lock on with 400 400 280 280",
        "BHeight 188",  // the final recomputation, the first to see the photo's ratio
    };
    EXPECT_EQ(log.entries, expected);
    EXPECT_TRUE(window->lockRatioCheck->Checked());
    EXPECT_FALSE(window->openingHeightEdit->Enabled());
    EXPECT_EQ(window->state.photoFile, "");
    EXPECT_EQ(window->state.openingHeight, 188);
}

TEST_F(SettingsReadTest, AnUncheckedLockRunsNoClickAndLeavesTheHeightTyped)
{
    WriteSettings("[Indstilling]\nl\xC3\xA5s forhold=0\n\n[Udsk\xC3\xA6ring]\nh\xC3\xB8jde=150\n");
    EventLog log(*window);
    StartUp();

    const std::vector<std::string> expected = {"PpHeight 400", "BWidth 280", "BHeight 150"};
    EXPECT_EQ(log.entries, expected);
    EXPECT_FALSE(window->lockRatioCheck->Checked());
    EXPECT_TRUE(window->openingHeightEdit->Enabled());
    EXPECT_EQ(window->openingHeightEdit->Text(), "150");
    EXPECT_EQ(window->state.openingHeight, 150);
}

// The fields show what the file holds, letters and all; an empty value is an
// empty field, not the default.
TEST_F(SettingsReadTest, FieldTextsComeBackAsStored)
{
    WriteSettings(
        "[Pap]\nbredde=\nh\xC3\xB8jde=12ab\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=2 8 0\nh\xC3\xB8jde=m\xC3\xA5l\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=0\n\n"
        "[Foto]\nbilledfil=/ikke/her/m\xC3\xB8" "de.jpg\n");
    StartUp();

    EXPECT_EQ(window->matWidthEdit->Text(), "");
    EXPECT_EQ(window->matHeightEdit->Text(), "12ab");
    EXPECT_EQ(window->openingWidthEdit->Text(), "2 8 0");
    EXPECT_EQ(window->openingHeightEdit->Text(), QString::fromUtf8("m\xC3\xA5l"));
    EXPECT_EQ(window->state.photoFile, "/ikke/her/m\xC3\xB8" "de.jpg");
    // The missing photo leaves the sample in place.
    EXPECT_EQ(window->state.photoWidth, 600);
}

// Each window value is read on its own: a junk value gives that key's default
// and leaves its neighbours alone.
TEST_F(SettingsReadTest, WindowBoundsAreReadKeyByKey)
{
    const struct {
        const char* top;
        const char* venstre;
        const char* bredde;
        const char* hoejde;
        int32_t expected[4];  // top, left, width, height
    } cases[] = {
        {"0x20", "$20", "x20", "0X20", {32, 32, 32, 32}},
        {"32px", "3 2", "-0x20", "", {100, 380, 720, 630}},
        {"2147483648", "-2147483648", "-$20", "-5", {100, INT32_MIN, 720, -5}},
        {"-7", "-40", "0", "ja", {-7, -40, 0, 630}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.top) + " " + c.venstre + " " + c.bredde + " " + c.hoejde);
        NewStart();
        WriteSettings(std::string("[Form]\ntop=") + c.top + "\nvenstre=" + c.venstre + "\nbredde=" + c.bredde +
                      "\nh\xC3\xB8jde=" + c.hoejde + "\n");
        StartUp();
        EXPECT_EQ(window->Top(), c.expected[0]);
        EXPECT_EQ(window->Left(), c.expected[1]);
        EXPECT_EQ(window->Width(), c.expected[2]);
        EXPECT_EQ(window->Height(), c.expected[3]);
    }
}

TEST_F(SettingsReadTest, TheLockIsOnForEveryNonZeroIntegerAndForJunk)
{
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"$10", true}, {"ja", true},
                 {"", true},  {"0", false}, {"0x0", false}, {"-0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        NewStart();
        WriteSettings(std::string("[Indstilling]\nl\xC3\xA5s forhold=") + c.value + "\n");
        StartUp();
        EXPECT_EQ(window->lockRatioCheck->Checked(), c.on);
        EXPECT_EQ(window->openingHeightEdit->Enabled(), !c.on);
    }
}

class SettingsWriteTest : public WindowTest {
protected:
    void TearDown() override
    {
        SetRewriteStepHook(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(SettingsPath(), ignored);
        WindowTest::TearDown();
    }
};

// A file that the writes create holds its sections in the order of the
// writes; texts verbatim, the computed opening height, the flag as 1 or 0 and
// the bounds as decimal integers, negative ones included.
TEST_F(SettingsWriteTest, StoringAtExitWritesTheWholeFileInItsOrder)
{
    const struct {
        const char* name;
        std::string startFile;
        std::string written;
    } cases[] = {
        {"locked",
         "[Form]\ntop=-7\nvenstre=-40\nbredde=500\nh\xC3\xB8jde=300\n\n"
         "[Pap]\nbredde=500\nh\xC3\xB8jde=4x0\n\n"
         "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=1\n\n"
         "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
         "[Foto]\nbilledfil=/ikke/her/foto.jpg\n",
         "[Pap]\nbredde=500\nh\xC3\xB8jde=4x0\n\n"
         "[Udsk\xC3\xA6ring]\nbredde=300\nh\xC3\xB8jde=201\n\n"
         "[Foto]\nbilledfil=/ikke/her/foto.jpg\n\n"
         "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
         "[Form]\nh\xC3\xB8jde=300\nbredde=500\ntop=-7\nvenstre=-40\n"},
        {"unlocked, empty and odd values",
         "[Form]\ntop=0\nvenstre=2000\nbredde=0\nh\xC3\xB8jde=1\n\n"
         "[Pap]\nbredde=\nh\xC3\xB8jde= 12 mm\n\n"
         "[Udsk\xC3\xA6ring]\nbredde=$1F\nh\xC3\xB8jde=-5\n\n"
         "[Indstilling]\nl\xC3\xA5s forhold=0\n",
         "[Pap]\nbredde=\nh\xC3\xB8jde=12 mm\n\n"
         "[Udsk\xC3\xA6ring]\nbredde=$1F\nh\xC3\xB8jde=-5\n\n"
         "[Foto]\nbilledfil=\n\n"
         "[Indstilling]\nl\xC3\xA5s forhold=0\n\n"
         "[Form]\nh\xC3\xB8jde=1\nbredde=0\ntop=0\nvenstre=2000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewStart();
        WriteSettings(c.startFile);
        StartUp();
        std::filesystem::remove(SettingsPath());
        window->StoreSettingsAtExit(window.get());
        EXPECT_EQ(ReadSettings(), c.written);
    }
}

// What the user changed while the program ran is what is written: the texts
// as they stand at exit, the lock's current state, a path chosen later.
TEST_F(SettingsWriteTest, WritesTheStateAtExitIntoTheExistingFileInItsOwnOrder)
{
    WriteSettings(
        "[Form]\nvenstre=10\ntop=20\nbredde=700\nh\xC3\xB8jde=600\n\n"
        "[Foto]\nbilledfil=gammel.jpg\n\n"
        "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=280\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=1\n");
    StartUp();
    window->matWidthEdit->SetText(QStringLiteral("600"));
    window->lockRatioCheck->SetChecked(false);
    window->openingHeightEdit->SetText(QStringLiteral("ab"));
    window->SetBounds(-3, -4, 800, 500);
    window->state.photoFile = "/ny/sti.jpg";
    window->StoreSettingsAtExit(window.get());

    EXPECT_EQ(ReadSettings(),
              "[Form]\nvenstre=-3\ntop=-4\nbredde=800\nh\xC3\xB8jde=500\n\n"
              "[Foto]\nbilledfil=/ny/sti.jpg\n\n"
              "[Pap]\nbredde=600\nh\xC3\xB8jde=400\n\n"
              "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=ab\n\n"
              "[Indstilling]\nl\xC3\xA5s forhold=0\n");
}

// The bounds written are the window's outer bounds after it has been shown and
// framed by the window system, not only the ones it was asked for.
TEST_F(SettingsWriteTest, BoundsSurviveShowingTheWindow)
{
    WriteSettings("[Form]\ntop=-7\nvenstre=-40\nbredde=500\nh\xC3\xB8jde=300\n");
    StartUp();
    window->Show();
    ProcessEvents();
    std::filesystem::remove(SettingsPath());
    window->StoreSettingsAtExit(window.get());

    EXPECT_EQ(ReadSettings(),
              "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
              "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
              "[Foto]\nbilledfil=\n\n"
              "[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
              "[Form]\nh\xC3\xB8jde=300\nbredde=500\ntop=-7\nvenstre=-40\n");
}

// With Kvadrel.ini a folder, the very first write fails; nothing is written
// and the folder stays as it was.
TEST_F(SettingsWriteTest, AFailingFirstWriteRaisesUnableToWrite)
{
    StartUp();
    ASSERT_TRUE(std::filesystem::create_directory(SettingsPath()));
    try {
        window->StoreSettingsAtExit(window.get());
        FAIL() << "the store at exit did not fail";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + SettingsPath());
    }
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
    EXPECT_TRUE(std::filesystem::is_empty(SettingsPath()));
    EXPECT_TRUE(LeftOverTemporaries(SettingsPath()).empty());
}

// The ten values go to the file together: a write that fails (here the file
// may not grow past its old size) leaves the whole file as it was, none of
// the new values in it.
TEST_F(SettingsWriteTest, AFailingWriteLeavesTheWholeFileAsItWas)
{
    StartUp();  // the defaults: 400, 400, 280 and the computed 188, lock on
    window->state.photoFile = "/foto.jpg";
    const std::string before =
        "[Pap]\nbredde=1\nh\xC3\xB8jde=2\n\n"
        "[Udsk\xC3\xA6ring]\nbredde=3\nh\xC3\xB8jde=4\n\n"
        "[Foto]\nbilledfil=\n\n"
        "[Indstilling]\nl\xC3\xA5s forhold=0\n\n"
        "[Form]\nh\xC3\xB8jde=5\nbredde=6\ntop=7\nvenstre=8\n";
    WriteSettings(before);

    std::string message;
    {
        const FileSizeLimit limit(before.size());
        try {
            window->StoreSettingsAtExit(window.get());
        } catch (const Exception& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "Unable to write to " + SettingsPath());
    EXPECT_EQ(ReadSettings(), before);
    EXPECT_TRUE(LeftOverTemporaries(SettingsPath()).empty());
}

// StoreSettingsAtExit replaces the file once, with all ten values in it; until then
// the file holds what it held.
TEST_F(SettingsWriteTest, StoringAtExitWritesTheFileOnce)
{
    const std::string before = "[Form]\ntop=7\n";
    WriteSettings(before);
    StartUp();
    int replacements = 0;
    std::string seenAtReplacement;
    SetRewriteStepHook([&](TRewriteStep step) {
        if (step == TRewriteStep::Rename) {
            ++replacements;
            seenAtReplacement = ReadSettings();
        }
        return 0;
    });
    window->StoreSettingsAtExit(window.get());
    SetRewriteStepHook(nullptr);
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(seenAtReplacement, before);
    EXPECT_EQ(ReadSettings(),
              "[Form]\ntop=7\nh\xC3\xB8jde=630\nbredde=720\nvenstre=380\n\n"
              "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n"
              "[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
              "[Foto]\nbilledfil=\n\n"
              "[Indstilling]\nl\xC3\xA5s forhold=1\n");
}

// A field text that is no valid UTF-8 shows with replacement characters. As
// long as the user leaves the field alone, its bytes go back unchanged; a
// field the user typed in is written as typed.
TEST_F(SettingsWriteTest, AnUntouchedFieldGoesBackByteForByte)
{
    const std::string latin1 = "4\xF8" "0";  // "4ø0" in Windows-1252
    WriteSettings("[Pap]\nbredde=" + latin1 + "\nh\xC3\xB8jde=" + latin1 + "\n\n"
                  "[Udsk\xC3\xA6ring]\nbredde=\xFF\n");
    StartUp();
    EXPECT_EQ(window->matWidthEdit->Text(), QString::fromUtf8("4\xEF\xBF\xBD" "0"));
    window->matHeightEdit->SetText(QString::fromUtf8("4\xC3\xB8" "0"));  // typed in
    window->StoreSettingsAtExit(window.get());

    const std::string written = ReadSettings();
    EXPECT_NE(written.find("[Pap]\nbredde=" + latin1 + "\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nh\xC3\xB8jde=4\xC3\xB8" "0\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[Udsk\xC3\xA6ring]\nbredde=\xFF\n"), std::string::npos) << written;
}

// Without the program's own path there is no telling where its settings file
// is: both steps fail with the reason, which the main sequence reports before
// it ends with 1, and no file in the root folder is read or made instead.
TEST_F(SettingsWriteTest, WithoutItsOwnPathNeitherStepGuessesAFile)
{
    struct LinkDuringTest {
        std::string old = ExeLink();
        LinkDuringTest() { ExeLink() = "/nonexistent/kvadrel-exe"; }
        ~LinkDuringTest() { ExeLink() = old; }
    };
    // The program's own place for its settings file, as the main sequence
    // gives it: beside the program.
    window = std::make_unique<TMainWindow>(TSettingsPlace{SettingsFilePath, SettingsFilePathToWrite});
    const bool rootFileBefore = std::filesystem::exists("/Kvadrel.ini");
    {
        const LinkDuringTest pointed;
        for (auto step : {&TMainWindow::StartUp, &TMainWindow::StoreSettingsAtExit}) {
            try {
                (window.get()->*step)(window.get());
                ADD_FAILURE() << "the step did not fail";
            } catch (const Exception& error) {
                EXPECT_EQ(std::string(error.what()).rfind(
                              "Unable to find the program's own path (/nonexistent/kvadrel-exe: ", 0),
                          0u)
                    << error.what();
            }
        }
    }
    EXPECT_EQ(std::filesystem::exists("/Kvadrel.ini"), rootFileBefore);
    EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));
}
