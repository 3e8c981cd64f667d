/*
 * Checks the icon reader: a 16-pixel fixture is reported as a 32-by-32 picture whose image keeps
 * the icon's own 16-by-16 pixels when Qt's icon plugin is installed, and an icon too short to
 * decode shows as a transparent 32-by-32 square. The six-byte header is checked: cut short it
 * gives the read failure, and a wrong reserved word, type or cursor type gives the invalid
 * failure.
 */
#include <QImageReader>
#include <gtest/gtest.h>

#include "icon_image.h"
#include "reader_fixtures.h"

namespace {

TEST(IconImage, ReportsTheStandardSizeAndDecodesItsImage)
{
    auto icon = Picture<TIconImage>(ReadFixture("red_16.ico"));
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    const QImage& pixels = icon->Whole();
    // The skip comes after Whole, so the reported size and the decode call run even without the
    // plugin.
    if (!QImageReader::supportedImageFormats().contains("ico"))
        GTEST_SKIP() << "Qt's icon reader is not installed";
    ASSERT_EQ(pixels.size(), QSize(16, 16));
    EXPECT_EQ(pixels.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(pixels.pixel(15, 15)), 0);
}

TEST(IconImage, UndecodableIconShowsAsATransparentStandardSquare)
{
    QByteArray bytes = ReadFixture("red_16.ico");
    bytes.truncate(10);
    auto icon = Picture<TIconImage>(bytes);
    const QImage& first = icon->Whole();
    ASSERT_EQ(first.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(first.pixel(31, 31)), 0);
    // The same address: the square is made once and kept.
    EXPECT_EQ(&icon->Whole(), &first);
}

TEST(IconImage, RefusesShortOrForeignHeaders)
{
    const QByteArray icon = ReadFixture("red_16.ico");
    for (int size = 0; size < 6; ++size) {
        SCOPED_TRACE(size);
        const TLoadOutcome outcome = Outcome([&] { TIconImage::FromBytes(icon.left(size)); });
        EXPECT_EQ(outcome.failure, TLoadFailure::Read);
        EXPECT_EQ(outcome.message, "Stream read error");
    }
    struct Field {
        int at;
        uint16_t value;
        TLoadFailure failure;
    };
    // Type 2 is a cursor; type 0 is an old stock icon, still an icon.
    const Field fields[] = {
        {2, 2, TLoadFailure::InvalidGraphic},
        {2, 0x100, TLoadFailure::InvalidGraphic},
        {0, 1, TLoadFailure::InvalidGraphic},
        {2, 0, TLoadFailure::None},
    };
    for (const Field& f : fields) {
        // The trace packs offset and value: offset 2 with value 0x100 shows as 131328.
        SCOPED_TRACE(f.at * 0x10000 + f.value);
        QByteArray bytes = icon.left(6);
        PutU16(bytes, f.at, f.value);
        const TLoadOutcome outcome = Outcome([&] { TIconImage::FromBytes(bytes); });
        EXPECT_EQ(outcome.failure, f.failure);
        EXPECT_EQ(outcome.message, f.failure == TLoadFailure::None ? "" : "Icon image is not valid");
    }
}

} // namespace
