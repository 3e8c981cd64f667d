/*
 * Checks the metafile reader on an enhanced and a placeable fixture. The frame or box in the
 * header is turned into a size in screen pixels, which may be zero or negative, while the page
 * that Whole renders stays between 1 and 1024 pixels a side. After each box change the placeable
 * checksum is recomputed, so only the intended field is wrong. Content of neither kind, or with a
 * broken header, must fail with the invalid failure and its message.
 */
#include <cstdint>
#include <gtest/gtest.h>

#include "metafile_image.h"
#include "reader_fixtures.h"

namespace {

TEST(MetafileImage, FixturesReportTheirFrameInScreenPixels)
{
    // The frame is in hundredths of a millimetre at 96 pixels an inch: 21.17 mm is 80.01 pixels,
    // and 10 mm is 37.8, rounded to 38.
    auto emf = Picture<TMetafileImage>(ReadFixture("frame.emf"));
    EXPECT_EQ(emf->Width(), 80);  // 2117 x 0.01 mm
    EXPECT_EQ(emf->Height(), 38); // 1000 x 0.01 mm
    const QImage& page = emf->Whole();
    EXPECT_EQ(page.size(), QSize(80, 38));
    EXPECT_EQ(page.pixel(79, 37), qRgb(255, 255, 255));

    auto wmf = Picture<TMetafileImage>(ReadFixture("placeable.wmf"));
    EXPECT_EQ(wmf->Width(), 96); // 1440 units at 1440 an inch
    EXPECT_EQ(wmf->Height(), 48);
}

// Frame corners written at offsets 24 to 36, with the expected reported size and rendered page
// size.
struct FrameCase {
    int32_t left, top, right, bottom;
    int32_t width, height;
    QSize page;
};

TEST(MetafileImage, EnhancedFrameArithmeticIsExactAndBounded)
{
    // 2540 hundredths is one inch and so 96 pixels; 13 gives 0.49 and so 0, and 14 gives 0.53 and
    // so 1. The span from INT32_MIN to INT32_MAX needs more than 32 bits yet must give 162329473.
    // A negative or zero size still renders a 1 by 1 page, and a huge one is capped at 1024.
    const FrameCase cases[] = {
        {0, 0, 2540, 5080, 96, 192, {96, 192}},
        {0, 0, 13, 14, 0, 1, {1, 1}},                 // 0.49 and 0.53 pixels
        {5000, 300, 2460, 300, -96, 0, {1, 1}},       // drawn right to left
        {INT32_MIN, INT32_MIN, INT32_MAX, 0, 162329473, 81164736, {1024, 1024}},
        {INT32_MAX, 0, INT32_MIN, 1, -162329473, 0, {1, 1}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        QByteArray bytes = ReadFixture("frame.emf");
        PutU32(bytes, 24, static_cast<uint32_t>(c.left));
        PutU32(bytes, 28, static_cast<uint32_t>(c.top));
        PutU32(bytes, 32, static_cast<uint32_t>(c.right));
        PutU32(bytes, 36, static_cast<uint32_t>(c.bottom));
        auto emf = Picture<TMetafileImage>(bytes);
        EXPECT_EQ(emf->Width(), c.width);
        EXPECT_EQ(emf->Height(), c.height);
        EXPECT_EQ(emf->Whole().size(), c.page);
    }
}

TEST(MetafileImage, PlaceableBoxArithmeticRoundsHalvesAwayFromZero)
{
    // Box sides are 16-bit, and so is units per inch. One unit at 192 an inch is exactly half a
    // pixel and rounds to 1, or to -1 when the box runs upward. 65535 units at 1 an inch give
    // 65535 times 96, which is 6291360.
    const struct {
        int16_t left, top, right, bottom;
        uint16_t unitsPerInch;
        int32_t width, height;
    } cases[] = {
        {0, 0, 1, -1, 192, 1, -1},                       // exactly half a pixel each way
        {0, 0, 3, 5, 1000, 0, 0},
        {-32768, 32767, 32767, -32768, 1, 6291360, -6291360},
        {100, 100, 1100, 600, 65535, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right - c.left << " units at " << c.unitsPerInch);
        QByteArray bytes = ReadFixture("placeable.wmf");
        PutU16(bytes, 6, static_cast<uint16_t>(c.left));
        PutU16(bytes, 8, static_cast<uint16_t>(c.top));
        PutU16(bytes, 10, static_cast<uint16_t>(c.right));
        PutU16(bytes, 12, static_cast<uint16_t>(c.bottom));
        PutU16(bytes, 14, c.unitsPerInch);
        // Without a recomputed checksum, the patched box would be refused as a bad checksum.
        FixPlaceableChecksum(bytes);
        auto wmf = Picture<TMetafileImage>(bytes);
        EXPECT_EQ(wmf->Width(), c.width);
        EXPECT_EQ(wmf->Height(), c.height);
        const QSize page = wmf->Whole().size();
        // Only the bounds of the page are checked, since the reported sizes here run as far as
        // 6291360.
        EXPECT_TRUE(page.width() >= 1 && page.width() <= 1024 && page.height() >= 1 && page.height() <= 1024);
    }
}

TEST(MetafileImage, RefusesContentThatIsNeitherKind)
{
    const QByteArray emf = ReadFixture("frame.emf");
    const QByteArray wmf = ReadFixture("placeable.wmf");
    // Each lambda takes its own copy, so every case starts from the untouched fixture.
    auto patched = [](QByteArray bytes, int at, uint32_t value) {
        PutU32(bytes, at, value);
        return bytes;
    };
    auto withChecksum = [](QByteArray bytes) {
        FixPlaceableChecksum(bytes);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("this is not a metafile at all, only some words to read")},
        {"bitmap", ReadFixture("bottom_up_24.bmp")},
        {"enhanced, short", emf.left(87)},
        {"enhanced, wrong signature", patched(emf, 40, 0x464D4521)},
        {"enhanced, record type 2", patched(emf, 0, 2)},
        {"enhanced, header record of 84 bytes", patched(emf, 4, 84)},
        {"enhanced, claims more bytes than it has", patched(emf, 48, 109)},
        {"enhanced, header longer than the whole", patched(emf, 4, 112)},
        {"placeable, bad checksum", patched(wmf, 16, 1)},
        {"placeable, 0 units per inch", withChecksum(patched(wmf, 14, 0))},
        {"placeable, header only", wmf.left(22)},
        {"placeable, half the metafile header", wmf.left(22 + 17)},
        {"placeable, metafile type 3", patched(wmf, 22, 0x00090003)},
        {"placeable, metafile header of 8 words", patched(wmf, 22, 0x00080001)},
        {"placeable, metafile version 2", patched(wmf, 26, 0x00060200)},
        {"wrong key", withChecksum(patched(wmf, 0, 0x9AC6CDD6))},
    };
    // Text and a bitmap are refused like broken metafiles, with the same failure and message. So
    // is a placeable file whose key is changed by one even though its checksum is right.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TLoadOutcome outcome = Outcome([&] { TMetafileImage::FromBytes(c.bytes); });
        EXPECT_EQ(outcome.failure, TLoadFailure::InvalidGraphic);
        EXPECT_EQ(outcome.message, "Metafile is not valid");
    }
}

} // namespace
