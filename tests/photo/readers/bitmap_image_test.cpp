/*
 * Checks the bitmap reader against fixture files: each header and pixel format decodes to its
 * reported size with row 0 on top, palette indices beyond a short colour table come out black in
 * both the bitmap and its scaled preview, an empty input gives an empty picture, and the longer
 * version 3 headers load. Damaged copies of one 24-bit fixture, patched in place with PutU16 and
 * PutU32 at header offsets, must fail with the read failure when cut inside the headers and with
 * the invalid-graphic failure otherwise.
 */
#include <cstdlib>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "bitmap_image.h"
#include "reader_fixtures.h"

namespace {

// One fixture's expected size and two sample pixels, compared through NearColour so that channels
// widened from fewer bits still match.
struct BitmapCase {
    const char* fixture;
    int32_t width;
    int32_t height;
    // Two pixels in display order (row 0 on top) and their colours.
    QPoint first;
    QRgb firstColour;
    QPoint second;
    QRgb secondColour;
};

const BitmapCase kDecoded[] = {
    {"bottom_up_24.bmp", 3, 2, {0, 0}, qRgb(255, 0, 0), {2, 1}, qRgb(128, 128, 128)},
    {"top_down_32.bmp", 2, 3, {0, 0}, qRgb(255, 0, 0), {1, 2}, qRgb(0, 0, 255)},
    {"paletted_8.bmp", 4, 2, {0, 0}, qRgb(255, 255, 0), {0, 1}, qRgb(0, 0, 0)},
    {"rle_8.bmp", 4, 2, {0, 0}, qRgb(255, 255, 0), {3, 1}, qRgb(255, 255, 0)},
    {"core_1.bmp", 8, 2, {0, 0}, qRgb(0, 0, 0), {0, 1}, qRgb(255, 255, 255)},
    {"v5_565.bmp", 2, 2, {0, 0}, qRgb(0, 0, 255), {0, 1}, qRgb(255, 0, 0)},
};

// Channels of fewer than 8 bits are widened; how is Qt's choice.
::testing::AssertionResult NearColour(QRgb actual, QRgb expected)
{
    // Each channel may be off by up to 8 either way; a failure prints both colours in hex.
    if (std::abs(qRed(actual) - qRed(expected)) <= 8 && std::abs(qGreen(actual) - qGreen(expected)) <= 8
        && std::abs(qBlue(actual) - qBlue(expected)) <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
}

TEST(BitmapImage, DecodesEachHeaderAndPixelFormatRightSideUp)
{
    for (const BitmapCase& c : kDecoded) {
        SCOPED_TRACE(c.fixture);
        auto bitmap = Picture<TBitmapImage>(ReadFixture(c.fixture));
        EXPECT_EQ(bitmap->Width(), c.width);
        EXPECT_EQ(bitmap->Height(), c.height);
        const QImage& pixels = bitmap->Whole();
        // ASSERT ends the test before pixel() is called on an image of the wrong size.
        ASSERT_EQ(pixels.size(), QSize(c.width, c.height));
        EXPECT_TRUE(NearColour(pixels.pixel(c.first), c.firstColour));
        EXPECT_TRUE(NearColour(pixels.pixel(c.second), c.secondColour));
    }
}

// Pixels that index past a short palette are black, in the bitmap and on
// screen alike: the colour table covers every index the depth allows, so
// that neither Qt's scaler nor its painter reads past its end.
TEST(BitmapImage, PixelsPastThePaletteAreBlack)
{
    const QRgb black = qRgb(0, 0, 0), yellow = qRgb(255, 255, 0);
    const struct {
        const char* fixture;
        std::vector<std::pair<QPoint, QRgb>> pixels;
    } cases[] = {
        {"past_palette_8.bmp", {{{1, 0}, yellow}, {{0, 0}, black}, {{2, 0}, black}, {{3, 1}, black}}},
        {"past_palette_rle_8.bmp", {{{1, 0}, yellow}, {{2, 0}, black}, {{0, 1}, black}, {{2, 1}, black}}},
        {"past_palette_1.bmp", {{{0, 0}, yellow}, {{3, 0}, yellow}, {{4, 0}, black}, {{7, 0}, black}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto bitmap = Picture<TBitmapImage>(ReadFixture(c.fixture));
        const QImage& pixels = bitmap->Whole();
        ASSERT_FALSE(pixels.isNull());
        // The colour table must have one entry for every index the depth allows: 256 for an 8-bit
        // image and 2 for a 1-bit one, however few colours the file lists.
        EXPECT_EQ(pixels.colorCount(), 1 << pixels.depth());
        for (const auto& [at, colour] : c.pixels)
            EXPECT_EQ(pixels.pixel(at), colour) << at.x() << "," << at.y();
        // Forty screen pixels a bitmap pixel: each one's middle keeps its colour.
        const QSize shown = pixels.size() * 40;
        // At 40 screen pixels per bitmap pixel, bitmap pixel (3,1) is checked at screen point
        // (140,60), the middle of its block, away from edges where scaling may blend neighbours.
        const QImage& preview = bitmap->Shown(shown, 1.0);
        ASSERT_EQ(preview.size(), shown);
        for (const auto& [at, colour] : c.pixels)
            EXPECT_TRUE(NearColour(preview.pixel(at * 40 + QPoint(20, 20)), colour)) << at.x() << "," << at.y();
    }
}

TEST(BitmapImage, EmptyFileIsAnEmptyBitmap)
{
    // An empty byte array does not throw: the picture has size zero and Whole gives a null image.
    auto bitmap = Picture<TBitmapImage>(QByteArray());
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_EQ(bitmap->Height(), 0);
    EXPECT_TRUE(bitmap->Whole().isNull());
}

// The 52- and 56-byte headers add colour masks to the 40-byte one.
TEST(BitmapImage, ReadsTheLongerVersion3Headers)
{
    for (const int extra : {12, 16}) {
        SCOPED_TRACE(extra);
        QByteArray bytes = ReadFixture("top_down_32.bmp");
        // Zero bytes go in after the 40-byte info header at offset 54; the pixel offset at 10 and
        // the info size at 14 grow by the same amount, so the pixels are still found.
        bytes.insert(14 + 40, QByteArray(extra, '\0'));
        PutU32(bytes, 10, static_cast<uint32_t>(14 + 40 + extra));
        PutU32(bytes, 14, static_cast<uint32_t>(40 + extra));
        auto bitmap = Picture<TBitmapImage>(bytes);
        EXPECT_EQ(bitmap->Height(), 3);
        // Only the low 24 bits are compared, so whatever alpha the 32-bit pixel gets does not
        // matter.
        EXPECT_EQ(bitmap->Whole().pixel(1, 2) & 0xFFFFFF, qRgb(0, 0, 255) & 0xFFFFFF);
    }
}

// A named way to damage a copy of the fixture and the failure it must cause.
struct BadBitmap {
    const char* what;
    std::function<void(QByteArray&)> damage;
    TLoadFailure failure;
};

const char* const kInvalid = "Bitmap image is not valid";

// A file cut at 14 bytes with a wrong signature gives the invalid failure, not the read failure,
// so the signature is checked before the info header is read. Pixel data one byte short, a height
// of 3 on a 2-row file, or a pixel offset outside the file give the invalid failure too.
TEST(BitmapImage, RefusesDamagedFilesWithTheRightFailure)
{
    // Offsets are those of a 40-byte info header after the 14-byte file header.
    const BadBitmap cases[] = {
        {"one byte", [](QByteArray& b) { b.truncate(1); }, TLoadFailure::Read},
        {"13 bytes", [](QByteArray& b) { b.truncate(13); }, TLoadFailure::Read},
        {"no info size", [](QByteArray& b) { b.truncate(16); }, TLoadFailure::Read},
        {"half an info header", [](QByteArray& b) { b.truncate(14 + 39); }, TLoadFailure::Read},
        {"not BM", [](QByteArray& b) { b[0] = 'X'; }, TLoadFailure::InvalidGraphic},
        {"short file without BM", [](QByteArray& b) { b[1] = 'A'; b.truncate(14); }, TLoadFailure::InvalidGraphic},
        {"info size 41", [](QByteArray& b) { PutU32(b, 14, 41); }, TLoadFailure::InvalidGraphic},
        {"two planes", [](QByteArray& b) { PutU16(b, 26, 2); }, TLoadFailure::InvalidGraphic},
        {"no planes", [](QByteArray& b) { PutU16(b, 26, 0); }, TLoadFailure::InvalidGraphic},
        {"2 bits", [](QByteArray& b) { PutU16(b, 28, 2); }, TLoadFailure::InvalidGraphic},
        {"width 0", [](QByteArray& b) { PutU32(b, 18, 0); }, TLoadFailure::InvalidGraphic},
        {"width -3", [](QByteArray& b) { PutU32(b, 18, static_cast<uint32_t>(-3)); }, TLoadFailure::InvalidGraphic},
        {"width 65501", [](QByteArray& b) { PutU32(b, 18, 65501); }, TLoadFailure::InvalidGraphic},
        {"height 0", [](QByteArray& b) { PutU32(b, 22, 0); }, TLoadFailure::InvalidGraphic},
        {"height minimum", [](QByteArray& b) { PutU32(b, 22, 0x80000000u); }, TLoadFailure::InvalidGraphic},
        {"JPEG compression", [](QByteArray& b) { PutU32(b, 30, 4); }, TLoadFailure::InvalidGraphic},
        {"last pixel byte missing", [](QByteArray& b) { b.chop(1); }, TLoadFailure::InvalidGraphic},
        {"more rows than stored", [](QByteArray& b) { PutU32(b, 22, 3); }, TLoadFailure::InvalidGraphic},
        {"pixels past the end", [](QByteArray& b) { PutU32(b, 10, 1000); }, TLoadFailure::InvalidGraphic},
        {"pixels inside the header", [](QByteArray& b) { PutU32(b, 10, 20); }, TLoadFailure::InvalidGraphic},
    };
    for (const BadBitmap& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = ReadFixture("bottom_up_24.bmp");
        c.damage(bytes);
        // FromBytes alone must throw; no decode through Whole is asked for.
        const TLoadOutcome outcome = Outcome([&] { TBitmapImage::FromBytes(bytes); });
        // Comparing names makes a mismatch print readable failure names.
        EXPECT_STREQ(FailureName(outcome.failure), FailureName(c.failure));
        EXPECT_EQ(outcome.message, c.failure == TLoadFailure::Read ? "Stream read error" : kInvalid);
    }
}

TEST(BitmapImage, RefusesRunLengthCodesThatDoNotFitTheBitCount)
{
    QByteArray bytes = ReadFixture("rle_8.bmp");
    // Compression 2 on an 8-bit bitmap must be refused with the invalid message.
    PutU32(bytes, 30, 2); // RLE4 on an 8-bit bitmap
    EXPECT_EQ(Outcome([&] { TBitmapImage::FromBytes(bytes); }).message, kInvalid);
}

} // namespace
