// The limits on what one decode may cost, and how grey photos get their 236
// greys. The files here are a few hundred bytes that promise large pictures.
#include <gtest/gtest.h>

#include <jerror.h>

#include <cstdlib>

#include "jpeg_encode.h"
#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "picture_errors.h"

namespace {

constexpr QRgb kMidGrey = qRgb(128, 128, 128);

int Decode(const QByteArray& jpeg, QImage& bitmap)
{
    return DecodeJpegBitmap(jpeg, kJpegColourFormat, bitmap);
}

// Every pixel of the bitmap is the neutral mid grey.
bool AllMidGrey(const QImage& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (bitmap.pixel(x, y) != kMidGrey)
                return false;
    return true;
}

} // namespace

// Through the picture, as the preview meets it: the failure is thrown once,
// the header's size stays, and the bitmap stays, mid grey where nothing was
// decoded.
TEST(JpegLimits, MoreScansThanTheLimitFailOnceAndKeepTheBitmap)
{
    struct {
        int scans;
        int code;
        const char* message;
    } const cases[] = {
        {kMaxJpegScans, 0, ""},
        {kMaxJpegScans + 1, kJpegTooManyScans, "JPEG image has more than 100 scans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scans);
        const auto picture = TJPEGImage::FromBytes(ManyScanJpeg(64, 48, c.scans));
        int code = 0;
        std::string message;
        try {
            picture->Bitmap();
        } catch (const EJPEG& error) {
            code = error.Code();
            message = error.what();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, c.message);
        const QImage* kept = nullptr;
        ASSERT_NO_THROW(kept = &picture->Bitmap());
        EXPECT_EQ(kept->size(), QSize(64, 48));
        EXPECT_EQ(picture->Width(), 64);
        EXPECT_EQ(picture->Height(), 48);
        if (c.code != 0) {
            EXPECT_TRUE(AllMidGrey(*kept)); // nothing is decoded before the scans are all read
        }
    }
}

// Each scan of this picture walks 750 x 750 blocks: as many scans as fit the
// budget decode, one more fails, both well within the scan limit.
TEST(JpegLimits, ScansTogetherMayVisitABoundedNumberOfBlocks)
{
    const int64_t blocksPerScan = 750 * 750;
    const int allowed = int(kMaxJpegScanBlocks / blocksPerScan);
    ASSERT_LT(allowed, kMaxJpegScans);
    QImage bitmap;
    EXPECT_EQ(Decode(ManyScanJpeg(6000, 6000, allowed), bitmap), 0);
    EXPECT_EQ(Decode(ManyScanJpeg(6000, 6000, allowed + 1), bitmap), kJpegTooMuchScanWork);
    EXPECT_EQ(bitmap.size(), QSize(6000, 6000));
    EXPECT_EQ(JpegLimitMessage(kJpegTooMuchScanWork), "JPEG image has too many scans for its size");
}

// The coefficients of a progressive file are kept whole while its scans are
// read. The largest real photos fit, with libjpeg's standard scans; beyond
// the limit libjpeg refuses at the start, before the buffer is allocated.
TEST(JpegLimits, CoefficientMemoryHoldsA100MegapixelColourPhotoAndNoMore)
{
    struct {
        const char* name;
        QByteArray jpeg;
        int code;
        QSize bitmapSize;
    } const cases[] = {
        {"100 MP colour, 4:4:4", TinyJpeg(11648, 8736, kTinyColour | kTinyProgressive), 0, QSize(5824, 4368)},
        {"144 MP colour, 4:4:4", TinyJpeg(12000, 12000, kTinyColour | kTinyProgressive), JERR_NO_BACKING_STORE,
         QSize(6000, 6000)},
        {"529 MP grey", TinyJpeg(23000, 23000, kTinyProgressive | kTinyFirstScanOnly), JERR_NO_BACKING_STORE,
         QSize(11500, 11500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        EXPECT_EQ(Decode(c.jpeg, bitmap), c.code);
        EXPECT_EQ(bitmap.size(), c.bitmapSize);
    }
}

// A single scan is decoded block by block: 65500 x 65500 at 4:2:0 decodes
// (JpegDecode.HugeHeaderIsDecodedReduced), and a colour picture without
// subsampling as wide may have as many rows of blocks as fit the limit.
TEST(JpegLimits, SingleScanFilesMayHaveABoundedNumberOfBlocks)
{
    const int64_t blocksPerRow = 3 * 8188;
    const int rows = int(kMaxJpegBlocks / blocksPerRow);
    QImage bitmap;
    EXPECT_EQ(Decode(TinyJpeg(65500, rows * 8, kTinyColour), bitmap), 0);
    EXPECT_EQ(bitmap.size(), QSize(8188, rows));
    EXPECT_EQ(Decode(TinyJpeg(65500, rows * 8 + 8, kTinyColour), bitmap), kJpegTooManyBlocks);
    EXPECT_EQ(bitmap.size(), QSize(8188, rows + 1));
    EXPECT_TRUE(AllMidGrey(bitmap));
    EXPECT_EQ(JpegLimitMessage(kJpegTooManyBlocks), "JPEG image is too large to decode");
}

// Arithmetic decoding costs as much without data as with it, so its visits
// count many times: pictures that decode with Huffman tables fail with
// arithmetic coding.
TEST(JpegLimits, ArithmeticCodedVisitsCountMore)
{
    struct {
        const char* name;
        int width;
        int flags;
        int arithmeticCode;
    } const cases[] = {
        // 750 x 750 blocks, 6 scans
        {"progressive", 6000, kTinyProgressive, kJpegTooMuchScanWork},
        // 2875 x 2875 blocks, over a sixteenth of kMaxJpegBlocks
        {"single scan", 23000, 0, kJpegTooManyBlocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        EXPECT_EQ(Decode(TinyJpeg(c.width, c.width, c.flags), bitmap), 0);
        EXPECT_EQ(Decode(TinyJpeg(c.width, c.width, c.flags | kTinyArithmetic), bitmap), c.arithmeticCode);
    }
}

// A grey of every level in its own flat 8 x 8 block, which quality 100 keeps
// exact: each level shows as the nearest grey of the map, the same all over
// its block (no dither), and the levels that fall between two greys go up as
// often as down.
TEST(JpegGrey, EachLevelShowsAsTheNearestGreyWithoutDither)
{
    QImage ramp(256 * 8, 8, QImage::Format_Grayscale8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.scanLine(y)[x] = uchar(x / 8);
    QImage bitmap;
    ASSERT_EQ(Decode(EncodeJpeg(ramp, 100, false), bitmap), 0);
    ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
    EXPECT_LE(bitmap.colorCount(), 236);

    int bias = 0;
    for (int level = 0; level < 256; ++level) {
        SCOPED_TRACE(level);
        const uint index = bitmap.pixelIndex(level * 8, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = level * 8; x < level * 8 + 8; ++x)
                ASSERT_EQ(bitmap.pixelIndex(x, y), index);
        const int shown = qGray(bitmap.color(int(index)));
        for (QRgb entry : bitmap.colorTable())
            ASSERT_LE(std::abs(shown - level), std::abs(qGray(entry) - level));
        EXPECT_LE(std::abs(shown - level), 1);
        bias += shown - level;
    }
    EXPECT_EQ(bias, 0);
}

// Rows decoded before a failure keep their greys; the rest is the map's mid
// grey, not a raw level read as an index.
TEST(JpegGrey, FailureKeepsDecodedGreysAndShowsTheRestMidGrey)
{
    const QImage source = PhotoLikeImage(64, 48).convertToFormat(QImage::Format_Grayscale8);
    const QByteArray baseline = EncodeJpeg(source, 90, false);
    const QByteArray progressive = EncodeJpeg(source, 90, true);
    const int end = FindSegment(baseline, 0xD9);
    struct {
        const char* name;
        QByteArray jpeg;
        bool decoded; // all rows before the failure, or none
    } const cases[] = {
        {"baseline, a second frame after the scan", QByteArray(baseline).insert(end, SecondFrameSegment(baseline)),
         true},
        {"progressive, a second frame after the first scan",
         InsertedAfterFirstScan(progressive, SecondFrameSegment(progressive)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        EXPECT_EQ(Decode(c.jpeg, bitmap), JERR_SOF_DUPLICATE);
        ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
        if (c.decoded)
            EXPECT_LT(MeanAbsDiff(bitmap, source), 3.0);
        else
            EXPECT_TRUE(AllMidGrey(bitmap));
    }
}
