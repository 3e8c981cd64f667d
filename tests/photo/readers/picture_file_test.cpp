/*
 * Tests for finding a picture's extension, for mapping an extension to a reader kind, and for
 * LoadPictureFile as a whole. The LoadPictureFileTest fixture writes real files, sparse holes,
 * FIFOs and links into a temporary folder. Outcome turns each load into a TLoadFailure and a
 * message, so every failure is checked by its kind and its exact text. Together the tests fix an
 * order: the extension is judged first, then the file is opened, then its size is checked, then
 * its reader runs.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <string_view>

#include "emulation.h"
#include "photo_files.h"
#include "picture_errors.h"
#include "picture_extensions.h"
#include "picture_file.h"
#include "reader_fixtures.h"

namespace {

// The extension is the text after the last dot of the final name. A dot in a folder name
// ("dir.v2/file") or one followed by a colon ("old.jpg:stream", "c:thing") gives none, and a name
// ending in a dot gives an empty extension.
TEST(PictureFileExtension, IsTheTextAfterTheLastDotOfTheFileName)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"a/b.JPG", "JPG"},
        {"x.jpeg", "jpeg"},
        {"/photos/summer.2024/beach.tar.bmp", "bmp"},
        {"dir.v2/file", ""},
        {"c:thing", ""},
        {"old.jpg:stream", ""},
        {"noext", ""},
        {"trailing.", ""},
        {".ico", "ico"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureFileExtension(c.path), c.extension) << c.path;
}

// Every extension a reader takes is found in any letter case, and no other.
TEST(PictureExtensions, EachIsFoundInAnyCaseAndNothingElse)
{
    // Each extension is tried three ways: as listed, in capitals, and with every even index in
    // capitals, so "jpeg" is also tried as "JPEG" and "JpEg".
    for (const TPictureExtension& known : kPictureExtensions) {
        std::string upper = known.extension, mixed = known.extension;
        for (size_t i = 0; i < upper.size(); ++i) {
            upper[i] = char(std::toupper(static_cast<unsigned char>(upper[i])));
            if (i % 2 == 0)
                mixed[i] = upper[i];
        }
        for (const std::string& written : {std::string(known.extension), upper, mixed})
            EXPECT_EQ(PictureKindOf(written), known.kind) << written;
    }
    // Near misses: empty, a prefix, a longer word, an inner space, a trailing dot, and "jpg"
    // followed by a NUL inside a four-byte view, which must not match at the NUL.
    for (const std::string_view other : {std::string_view(), std::string_view("jp"), std::string_view("jpgs"),
                                         std::string_view("p ng"), std::string_view("png."),
                                         std::string_view("heics"), std::string_view("jpg\0", 4)})
        EXPECT_EQ(PictureKindOf(other), std::nullopt) << other;
}

class LoadPictureFileTest : public testing::Test {
protected:
    // Every other helper builds paths inside dir_, so nothing can run without it.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Gives the path of a name in the folder whether or not that file exists.
    std::string PathOf(const char* name) const { return dir_.filePath(name).toStdString(); }

    std::string Write(const char* name, const QByteArray& bytes) const
    {
        // Creates the file, or empties it if it already exists.
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes when this returns, so the bytes are on disk before the path is used.
        return PathOf(name);
    }

    // A file of `size` bytes that takes no room on the disk: all of it a hole.
    std::string WriteHole(const char* name, off_t size) const
    {
        const std::string path = Write(name, QByteArray());
        // Extending an empty file by truncate leaves a hole that reads as zeros.
        EXPECT_EQ(truncate(path.c_str(), size), 0);
        return path;
    }

    // Removed with everything in it when the fixture ends.
    QTemporaryDir dir_;
};

// The message quotes the extension with its dot and its case as written, and shows "(.)" when
// there is none.
TEST_F(LoadPictureFileTest, UnknownExtensionsAreNamedAsWritten)
{
    // The extension is judged before the file is looked for.
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"noext", "Unknown picture file extension (.)"},
        {"", "Unknown picture file extension (.)"},
        {"/missing/photo.Psd", "Unknown picture file extension (.Psd)"},
        {"dir.jpg/file", "Unknown picture file extension (.)"},
        {"picture.jpg2", "Unknown picture file extension (.jpg2)"},
    };
    for (const auto& c : cases) {
        const TLoadOutcome outcome = Outcome([&] { LoadPictureFile(c.path); });
        EXPECT_EQ(outcome.failure, TLoadFailure::InvalidGraphic) << c.path;
        EXPECT_EQ(outcome.message, c.message);
    }
}

// Each path has a reader's extension but names no regular file: a missing path, a FIFO, a folder,
// a link to the endless /dev/zero and a link to nothing. Each must fail as FOpen instead of being
// read.
TEST_F(LoadPictureFileTest, WhatCannotBeOpenedAsAFileFailsToOpen)
{
    const QString fifo = dir_.filePath("pipe.bmp");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.jpg"));
    ASSERT_TRUE(QFile::link("/dev/zero", dir_.filePath("endless.emf")));
    // The link's target nowhere.ico is never created.
    ASSERT_TRUE(QFile::link(dir_.filePath("nowhere.ico"), dir_.filePath("dangling.ico")));

    const std::string paths[] = {
        "/missing/path.jpg", PathOf("pipe.bmp"), PathOf("folder.jpg"), PathOf("endless.emf"), PathOf("dangling.ico"),
    };
    for (const std::string& path : paths) {
        const TLoadOutcome outcome = Outcome([&] { LoadPictureFile(path); });
        EXPECT_EQ(outcome.failure, TLoadFailure::FOpen) << path;
        EXPECT_EQ(outcome.message, "Cannot open file " + path);
    }
}

TEST_F(LoadPictureFileTest, ChoosesTheReaderByExtensionInAnyCase)
{
    QImage photo(48, 32, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    // The same HEIF bytes serve all three HEIF extensions.
    const QByteArray heic = HeifPhotoFile(photo, THeifCodec::Hevc);
    const struct {
        const char* name;
        QByteArray bytes;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"Top.BMP", ReadFixture("top_down_32.bmp"), 2, 3},
        {"red.Ico", ReadFixture("red_16.ico"), 32, 32},
        {"frame.EMF", ReadFixture("frame.emf"), 80, 38},
        {"placeable.wmf", ReadFixture("placeable.wmf"), 96, 48},
        // Metafiles are told apart by content, not by their extension.
        {"placeable.emf", ReadFixture("placeable.wmf"), 96, 48},
        {"empty.jpg", QByteArray(), 0, 0},
        {"empty.JPEG", QByteArray(), 0, 0},
        {"empty.bmp", QByteArray(), 0, 0},
        {"photo.PNG", QtPhotoFile(photo, "png"), 48, 32},
        {"photo.Gif", GifFile({photo}), 48, 32},
        {"photo.webp", QtPhotoFile(photo, "webp"), 48, 32},
        {"photo.TIF", QtPhotoFile(photo, "tiff"), 48, 32},
        {"photo.tiff", QtPhotoFile(photo, "tiff"), 48, 32},
        {"photo.HEIC", heic, 48, 32},
        {"photo.heif", heic, 48, 32},
        {"photo.hif", heic, 48, 32},
        {"photo.Avif", HeifPhotoFile(photo, THeifCodec::Av1), 48, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Write returns the path, so each case loads a file it has just made.
        std::unique_ptr<TPicture> picture = LoadPictureFile(Write(c.name, c.bytes));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
    }
}

TEST_F(LoadPictureFileTest, ContentOfTheWrongKindFailsInItsReader)
{
    // The same bytes go under every extension, so each reader reports its own failure.
    const QByteArray text("just some text, no picture");
    const struct {
        const char* name;
        TLoadFailure failure;
        const char* message;
    } cases[] = {
        {"notes.bmp", TLoadFailure::InvalidGraphic, "Bitmap image is not valid"},
        {"notes.ico", TLoadFailure::InvalidGraphic, "Icon image is not valid"},
        {"notes.wmf", TLoadFailure::InvalidGraphic, "Metafile is not valid"},
        {"notes.png", TLoadFailure::InvalidGraphic, "PNG image is not valid"},
        {"notes.GIF", TLoadFailure::InvalidGraphic, "GIF image is not valid"},
        {"notes.webp", TLoadFailure::InvalidGraphic, "WebP image is not valid"},
        {"notes.tif", TLoadFailure::InvalidGraphic, "TIFF image is not valid"},
        {"notes.heic", TLoadFailure::InvalidGraphic, "HEIF image is not valid"},
        {"notes.hif", TLoadFailure::InvalidGraphic, "HEIF image is not valid"},
        {"notes.avif", TLoadFailure::InvalidGraphic, "AVIF image is not valid"},
        {"notes.jpg", TLoadFailure::Jpeg, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TLoadOutcome outcome = Outcome([&] { LoadPictureFile(Write(c.name, text)); });
        EXPECT_EQ(outcome.failure, c.failure);
        if (c.message != nullptr)
            EXPECT_EQ(outcome.message, c.message);
        else
            EXPECT_EQ(outcome.message.rfind("JPEG error #", 0), 0u) << outcome.message;
    }
    // An icon file this short fails as a read error, not as an invalid graphic like the longer
    // text above.
    const TLoadOutcome shortIcon = Outcome([&] { LoadPictureFile(Write("tiny.ico", QByteArray("\0\0\1", 3))); });
    EXPECT_EQ(shortIcon.failure, TLoadFailure::Read);
    EXPECT_EQ(shortIcon.message, "Stream read error");
}

// A stored path may name a file of many gigabytes; it is refused by its size
// before anything is read, whatever its kind.
TEST_F(LoadPictureFileTest, AFileOverTheLimitIsRefusedUnread)
{
    for (const char* name : {"huge.jpg", "huge.BMP", "huge.ico", "huge.emf", "huge.png", "huge.heic"}) {
        SCOPED_TRACE(name);
        // One byte over the limit. The file is a hole, so it takes no disk space.
        const std::string path = WriteHole(name, kMaxPictureFileBytes + 1);
        const TLoadOutcome outcome = Outcome([&] { LoadPictureFile(path); });
        EXPECT_EQ(outcome.failure, TLoadFailure::Read);
        EXPECT_EQ(outcome.message, "File too large for a photo (over 256 MiB): " + path);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// True under GCC's __SANITIZE_ADDRESS__ or Clang's address_sanitizer feature.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address space this process has mapped now, in bytes.
rlim_t MappedBytes()
{
    // The first field of /proc/self/statm is the process's total mapped size in pages.
    std::ifstream statm("/proc/self/statm");
    // If the read fails this stays 0, and the limit below becomes only 64 MiB.
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Memory that runs out while a file is read fails the load like any other
// failure instead of ending the program. A limit on the address space makes
// the buffer for a 256 MiB file (a hole, so nothing is on disk) impossible.
TEST_F(LoadPictureFileTest, ExhaustedMemoryFailsTheLoad)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer maps far more than any address space limit allows";
    if (kUnderEmulator)
        GTEST_SKIP() << "qemu's user-mode emulation accepts an address space limit but does not apply it";
    // 256 << 20 is 268435456 bytes, exactly the limit, so the size check lets the file through to
    // its buffer.
    const std::string path = WriteHole("big.bmp", off_t{256} << 20);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    // 64 MiB above what is mapped now is room for the test to go on, but not for a 256 MiB buffer.
    tight.rlim_cur = MappedBytes() + (rlim_t{64} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    std::string message;
    try {
        LoadPictureFile(path);
    } catch (const EOutOfMemory& error) {
        message = error.what();
    } catch (...) {
    }
    // The limit is restored before checking, so later tests run unhindered. Since tight kept old's
    // hard limit, raising the soft limit back is allowed.
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(message, "Out of memory while loading " + path);
}

} // namespace
