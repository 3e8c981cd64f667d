// The limits on what one decode may cost, and how grey photos get their 236
// greys. The files here are a few hundred bytes that promise large pictures.
#include <gtest/gtest.h>

#include <jerror.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "emulation.h"
#include "jpeg_encode.h"
#include "jpeg_header.h"
#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "photo_scaler.h"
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
// the header's size stays, and the bitmap stays: the scans are all read as
// the decode starts, so nothing is decoded, and one mid-grey pixel stands
// for the photo.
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
        const auto picture = JpegPicture(ManyScanJpeg(64, 48, c.scans));
        int code = 0;
        std::string message;
        try {
            picture->Whole();
        } catch (const EJPEG& error) {
            code = error.Code();
            message = error.what();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, c.message);
        const QImage* kept = nullptr;
        ASSERT_NO_THROW(kept = &picture->Whole());
        EXPECT_EQ(kept->size(), c.code == 0 ? QSize(64, 48) : QSize(1, 1));
        EXPECT_EQ(picture->Width(), 64);
        EXPECT_EQ(picture->Height(), 48);
        if (c.code != 0) {
            EXPECT_TRUE(AllMidGrey(*kept));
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
    EXPECT_EQ(bitmap.size(), QSize(1, 1));
    EXPECT_EQ(JpegLimitMessage(kJpegTooMuchScanWork), "JPEG image has too many scans for its size");
}

// The coefficients of a progressive file are kept whole while its scans are
// read, and they share the decode's budget with the bitmap and the preview's
// images: a 100-megapixel colour photo fits at the usual 4:2:0, decoded at
// half size, and one of some 70 without subsampling; beyond, libjpeg refuses
// as the decode starts, before the buffer or the bitmap is allocated.
TEST(JpegBudget, CoefficientsOfTheLargestRealPhotosFitAndNoMore)
{
    struct {
        const char* name;
        QByteArray jpeg;
        int code;
        QSize bitmapSize;
    } const cases[] = {
        {"100 MP colour, 4:2:0", TinyJpeg(11648, 8736, kTinySubsampled | kTinyProgressive), 0, QSize(5824, 4368)},
        {"71 MP colour, 4:4:4", TinyJpeg(10328, 6888, kTinyColour | kTinyProgressive), 0, QSize(2582, 1722)},
        {"100 MP colour, 4:4:4", TinyJpeg(11648, 8736, kTinyColour | kTinyProgressive), JERR_NO_BACKING_STORE,
         QSize(1, 1)},
        {"529 MP grey", TinyJpeg(23000, 23000, kTinyProgressive | kTinyFirstScanOnly), JERR_NO_BACKING_STORE,
         QSize(1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        EXPECT_EQ(Decode(c.jpeg, bitmap), c.code);
        EXPECT_EQ(bitmap.size(), c.bitmapSize);
    }
}

// The picture shows what libjpeg cannot decode within the budget at any
// scale from the DC coefficients at an eighth of its size, as the largest
// copy it will have; libjpeg alone refuses it (above).
TEST(JpegBudget, ProgressivePhotosBeyondLibjpegsBudgetShowAtAnEighth)
{
    struct {
        const char* name;
        QByteArray jpeg;
        QSize eighth;
    } const cases[] = {
        {"100 MP colour, 4:4:4", TinyJpeg(11648, 8736, kTinyColour | kTinyProgressive), QSize(1456, 1092)},
        {"529 MP grey", TinyJpeg(23000, 23000, kTinyProgressive | kTinyFirstScanOnly), QSize(2875, 2875)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = JpegPicture(c.jpeg);
        const QImage* whole = nullptr;
        ASSERT_NO_THROW(whole = &picture->Whole());
        EXPECT_EQ(whole->size(), c.eighth);
        EXPECT_EQ(&picture->Decoded(QSize(20000, 20000)), whole); // nothing larger is tried
    }
}

// Files of a few hundred bytes that promised hundreds of megabytes of bitmap
// and coefficients, or that libjpeg cannot turn into colours: each fails as
// the decode starts, and no bitmap of the size it declares is made.
TEST(JpegBudget, FilesRefusedAsTheDecodeStartsCostNoBitmap)
{
    struct {
        const char* name;
        QByteArray jpeg;
        int code;
    } const cases[] = {
        // 630 MiB of coefficients.
        {"progressive CMYK, 9088 x 9088", TinyJpeg(9088, 9088, kTinyCmyk | kTinyProgressive), JERR_NO_BACKING_STORE},
        // 512 MiB of coefficients: the whole budget.
        {"progressive 4:4:4, 9472 x 9440", TinyJpeg(9472, 9440, kTinyColour | kTinyProgressive),
         JERR_NO_BACKING_STORE},
        {"progressive grey, 16384 x 16384, one scan",
         TinyJpeg(16384, 16384, kTinyProgressive | kTinyFirstScanOnly), JERR_NO_BACKING_STORE},
        // Refused for its 512 MiB of coefficients before its scans are read.
        {"1000 scans, 16384 x 16384", ManyScanJpeg(16384, 16384, 1000), JERR_NO_BACKING_STORE},
        {"two components", UnknownComponentsJpeg(65500, 65500, 2), JERR_CONVERSION_NOTIMPL},
        {"ten components", UnknownComponentsJpeg(16384, 16384, 10), JERR_CONVERSION_NOTIMPL},
        // 67 million blocks and as many restart markers.
        {"grey with a restart after every block, 65500 x 65500", TinyJpeg(65500, 65500, kTinyRestartEachBlock),
         kJpegTooManyBlocks},
        // Four inks, the first in 2 x 2 blocks: 117 million blocks, some 1.5 s,
        // and with a restart after every second MCU 2.1 s.
        {"CMYK of seven blocks an MCU, 65500 x 65500", TinyJpeg(65500, 65500, kTinyCmyk | kTinySubsampled),
         kJpegTooManyBlocks},
        {"the same with a restart after every second MCU",
         WithRestartInterval(TinyJpeg(65500, 65500, kTinyCmyk | kTinySubsampled | kTinyRestartEachBlock), 2),
         kJpegTooManyBlocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap;
        EXPECT_EQ(Decode(c.jpeg, bitmap), c.code);
        EXPECT_EQ(bitmap.size(), QSize(1, 1));
        EXPECT_TRUE(AllMidGrey(bitmap));
    }
}

// Restart markers count against the work limit as block visits: a grey
// picture with just over half the blocks the limit allows decodes, and fails
// with a restart after every block.
TEST(JpegBudget, RestartMarkersCountAsBlockVisits)
{
    const int64_t blocksPerRow = 8188;
    const int rows = int(kMaxJpegBlocks / blocksPerRow) / 2 + 1; // of a grey picture 65500 wide
    QImage bitmap;
    EXPECT_EQ(Decode(TinyJpeg(65500, 8 * rows, kTinyRestartEachBlock), bitmap), kJpegTooManyBlocks);
    EXPECT_EQ(Decode(TinyJpeg(65500, 8 * rows), bitmap), 0);
}

// The scale of a decode: the bitmap within its own limits, and with the
// preview's images, libjpeg's working memory, the coefficients of a
// multi-scan file and the file's own bytes within the budget.
TEST(JpegBudget, DecodeScaleLeavesRoomForEverything)
{
    const int64_t MiB = 1024 * 1024;
    struct {
        const char* name;
        int32_t width, height;
        bool grey;
        int64_t coefficients;
        int denominator;
        int64_t fileBytes = 0;
    } const cases[] = {
        {"24 MP colour", 6000, 4000, false, 0, 1},
        {"24 MP colour, progressive 4:4:4", 6000, 4000, false, 141 * MiB, 1},
        {"89 MP colour: the bitmap at its limit", 9472, 9440, false, 0, 1},
        {"100 MP colour", 11648, 8736, false, 0, 2},
        {"100 MP colour, progressive 4:2:0", 11648, 8736, false, 291 * MiB, 2},
        {"100 MP colour, progressive 4:4:4: nothing fits", 11648, 8736, false, 582 * MiB, 8},
        {"110 MP grey", 11000, 10000, true, 0, 1},
        {"268 MP grey: more pixels than the limit", 16384, 16384, true, 0, 2},
        {"4.3 GP grey", 65500, 65500, true, 0, 8},
        {"4.3 GP colour", 65500, 65500, false, 0, 8},
        {"100 MP colour, progressive 4:2:0, from 100 MiB", 11648, 8736, false, 291 * MiB, 4, 100 * MiB},
        {"100 MP colour, progressive 4:2:0, from 200 MiB: nothing fits", 11648, 8736, false, 291 * MiB, 8, 200 * MiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegDecodeScale(c.width, c.height, c.grey, c.coefficients, c.fileBytes), c.denominator) << c.name;
}

// A grey photo is decoded and halved in 8 bits a pixel: its first halved
// level takes a quarter of its bitmap, not as much again.
TEST(JpegBudget, GreyPhotosStayEightBitInThePreviewsLevels)
{
    QImage bitmap;
    ASSERT_EQ(Decode(TestJpeg(640, 480, false, true), bitmap), 0);
    ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
    const QImage half = HalveImage(bitmap);
    EXPECT_EQ(half.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(half.sizeInBytes(), bitmap.sizeInBytes() / 4);
    EXPECT_EQ(half.pixel(100, 100), HalveImage(bitmap.convertToFormat(QImage::Format_RGB32)).pixel(100, 100));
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
    EXPECT_EQ(bitmap.size(), QSize(1, 1)); // refused before a bitmap is made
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

// What the data holds costs what decoding it costs, counted before the
// work starts: restart markers that make libjpeg decode an MCU from zero bits
// each, Huffman codes of 16 bits, and data enough to fill every block. Each
// file below took libjpeg 1 to 20 s; each is refused at once, and a camera's
// photo with a restart marker after every MCU still decodes.
TEST(JpegBudget, DataAndRestartMarkersCountAsWhatTheyCost)
{
    const QImage photo = PhotoLikeImage(2048, 1536);
    struct {
        const char* name;
        QByteArray jpeg;
        int code;
    } const cases[] = {
        {"a restart marker after each of a million MCUs, standard tables",
         RestartFloodJpeg(16384, 16384, kTinySubsampled | kTinyStandardTables), kJpegTooManyBlocks},
        {"a restart marker after each of 262144 MCUs, codes of 16 bits",
         WithSixteenBitCodes(RestartFloodJpeg(8192, 8192, kTinySubsampled)), kJpegTooManyBlocks},
        {"60 MB of zero bytes filling 4 million grey blocks", ZeroScanJpeg(16384, 16384, 60'000'000),
         kJpegTooManyBlocks},
        {"a photo with a restart marker after every MCU", EncodeJpeg(photo, 90, false, 1), 0},
        {"a photo of 6 MB of zero bytes", ZeroScanJpeg(2048, 1536, 6'000'000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDecodeStop stop;
        const TDecodedPixels decoded = DecodeJpeg(c.jpeg, QSize(274, 182), stop);
        int code = 0;
        try {
            if (decoded.failure)
                std::rethrow_exception(decoded.failure);
        } catch (const EJPEG& error) {
            code = error.Code();
        }
        EXPECT_EQ(code, c.code);
        if (c.code != 0) {
            EXPECT_EQ(decoded.image.size(), QSize(1, 1)); // refused before a copy is made
        } else {
            EXPECT_FALSE(decoded.image.isNull());
        }
    }
    QImage bitmap;
    ASSERT_EQ(DecodeJpegBitmap(EncodeJpeg(photo, 90, false, 1), kJpegColourFormat, bitmap), 0);
    EXPECT_LT(MeanAbsDiff(bitmap, photo), 2.5);
}

// A decode that runs out of processor time fails as a damaged file does: its
// own message, once, and the rows it decoded stay, the rest mid grey. One
// asked to stop keeps nothing and reports nothing.
TEST(JpegLimits, ProcessorTimeEndsADecodeLikeDamage)
{
    const QByteArray jpeg = TestJpeg(640, 480, false, true);
    TDecodeStop outOfTime({}, 0.0);
    const TDecodedPixels late = DecodeJpeg(jpeg, QSize(640, 480), outOfTime);
    ASSERT_TRUE(late.failure);
    EXPECT_TRUE(outOfTime.OutOfTime());
    try {
        std::rethrow_exception(late.failure);
    } catch (const EJPEG& error) {
        EXPECT_EQ(error.Code(), kJpegTooSlow);
        EXPECT_STREQ(error.what(), "JPEG image takes too long to decode");
    }
    ASSERT_EQ(late.image.size(), QSize(640, 480));
    EXPECT_TRUE(AllMidGrey(late.image));

    int asked = 0;
    TDecodeStop requested([&asked] { return ++asked > 3; });
    const TDecodedPixels stopped = DecodeJpeg(jpeg, QSize(640, 480), requested);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(requested.Requested());
    EXPECT_FALSE(stopped.failure);
    EXPECT_TRUE(stopped.image.isNull());
    EXPECT_EQ(asked, 4); // it ended as soon as it was asked to
}

// The header keeps only what the program uses: the first EXIF segment of
// thousands, and no others; a profile larger than any real one is dropped.
TEST(JpegHeader, KeepsTheFirstExifSegmentAndAProfileOfSensibleSize)
{
    const QByteArray photo = TestJpeg(64, 48, false);
    const QByteArray flooded = WithExifFlood(photo, 300, 60000, 6);
    const TJpegHeader header = ReadJpegHeader(flooded);
    EXPECT_EQ(header.code, 0);
    EXPECT_EQ(header.exif.size(), 60000);
    EXPECT_EQ(JpegPicture(flooded)->Orientation(), TPhotoOrientation::TurnedRight);

    const QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    QByteArray huge = profile;
    huge.resize(kMaxIccProfileBytes + 1);
    EXPECT_EQ(ReadJpegHeader(WithIccProfile(photo, profile)).iccProfile, profile);
    EXPECT_TRUE(ReadJpegHeader(WithIccProfile(photo, huge)).iccProfile.isEmpty());
}

#if defined(__SANITIZE_ADDRESS__)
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
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// A file of 2000 EXIF segments, 131 MB, loads in 64 MiB besides its bytes:
// the segments are passed over, not kept in memory.
TEST(JpegHeader, ThousandsOfSegmentsLoadWithoutTheirCopies)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer maps far more than any address space limit allows";
    if (kUnderEmulator)
        GTEST_SKIP() << "qemu's user-mode emulation accepts an address space limit but does not apply it";
    const QByteArray flooded = WithExifFlood(TestJpeg(64, 48, false), 2000, 65533, 6);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = MappedBytes() + (rlim_t{64} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    std::string failure;
    TPhotoOrientation orientation = TPhotoOrientation::AsStored;
    try {
        orientation = JpegPicture(flooded)->Orientation();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(orientation, TPhotoOrientation::TurnedRight);
}

// A progressive file of a hundred scans, each walking 3 million blocks:
// wanted for the preview, its scans are read for their DC coefficients in a
// few megabytes and refused once they pass the limit, where libjpeg kept
// 392 MB of coefficients for them first.
TEST(JpegBudget, AProgressiveFileOfManyScansIsRefusedInLittleMemory)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer maps far more than any address space limit allows";
    if (kUnderEmulator)
        GTEST_SKIP() << "qemu's user-mode emulation accepts an address space limit but does not apply it";
    const QByteArray jpeg = ManyScanJpeg(14000, 14000, 100);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = MappedBytes() + (rlim_t{64} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    int code = 0;
    try {
        JpegPicture(jpeg)->Decoded(QSize(274, 182));
    } catch (const EJPEG& error) {
        code = error.Code();
    }
    setrlimit(RLIMIT_AS, &old);
    EXPECT_EQ(code, kJpegTooMuchScanWork);
}
