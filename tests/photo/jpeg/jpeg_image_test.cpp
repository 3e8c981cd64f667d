#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <jerror.h>

#include "jpeg_encode.h"
#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "picture_errors.h"

namespace {

// Throws when libjpeg refuses the header; otherwise returns the picture.
std::unique_ptr<TPicture> Load(const QByteArray& bytes)
{
    return JpegPicture(bytes);
}

int LoadCode(const QByteArray& bytes)
{
    try {
        Load(bytes);
    } catch (const EJPEG& error) {
        return error.Code();
    }
    return 0;
}

QByteArray ReadFixture(const char* name)
{
    QFile file(QStringLiteral(JPEG_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing fixture ") + name);
    return file.readAll();
}

} // namespace

TEST(JpegScale, LeastReductionThatFits)
{
    const int64_t fourMiB = 4 * 1024 * 1024;
    struct {
        int32_t width, height;
        int bytesPerPixel;
        int64_t maxBytes;
        int denominator;
    } const cases[] = {
        {6000, 4000, 4, kMaxJpegBitmapBytes, 1},
        {20000, 15000, 3, kMaxJpegBitmapBytes, 2}, // 900 MB at full size, 225 MB at 1/2
        {65500, 65500, 1, kMaxJpegBitmapBytes, 4},
        {65500, 65500, 3, kMaxJpegBitmapBytes, 8},
        {65500, 65500, 4, kMaxJpegBitmapBytes, 8},
        {1024, 1024, 4, fourMiB, 1}, // exactly at the cap
        {1024, 1024, 4, fourMiB - 1, 2},
        {1025, 1, 3, 3076, 1}, // 3075 bytes padded to 3076
        {1025, 1, 3, 3075, 2},
        {100, 100, 4, 1, 8}, // nothing fits: the smallest scale
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegScaleDenominator(c.width, c.height, c.bytesPerPixel, c.maxBytes), c.denominator)
            << c.width << " x " << c.height << " x " << c.bytesPerPixel << " within " << c.maxBytes;
    EXPECT_EQ(ScaledJpegSide(65500, 8), 8188); // rounded up, as libjpeg does
    EXPECT_EQ(ScaledJpegSide(7, 2), 4);
}

TEST(JpegLoad, SizeComesFromTheHeaderAlone)
{
    for (bool progressive : {false, true}) {
        const QByteArray jpeg = TestJpeg(37, 23, progressive);
        const auto whole = Load(jpeg);
        const auto headerOnly = Load(CutAfterScanHeader(jpeg));
        EXPECT_EQ(whole->Width(), 37);
        EXPECT_EQ(whole->Height(), 23);
        EXPECT_EQ(headerOnly->Width(), 37);
        EXPECT_EQ(headerOnly->Height(), 23);
    }
    const auto huge = Load(CutAfterScanHeader(WithFrameSize(TestJpeg(8, 8, false), 65500, 40000)));
    EXPECT_EQ(huge->Width(), 65500);
    EXPECT_EQ(huge->Height(), 40000);
}

TEST(JpegLoad, EmptyDataIsAnEmptyPicture)
{
    const auto empty = Load(QByteArray());
    EXPECT_EQ(empty->Width(), 0);
    EXPECT_EQ(empty->Height(), 0);
    EXPECT_NO_THROW(EXPECT_TRUE(empty->Whole().isNull()));
}

TEST(JpegLoad, RefusedHeaderThrowsLibjpegsCode)
{
    const auto error = [] {
        try {
            Load(QByteArray("not a picture"));
        } catch (const EJPEG& e) {
            return std::string(e.what());
        }
        return std::string();
    }();
    EXPECT_EQ(error, "JPEG error #" + std::to_string(JERR_NO_SOI));
}

// The damaged files of fixtures/, each loaded and, when it loads, drawn twice.
TEST(JpegFixtures, EachGivesAPictureOrLibjpegsCode)
{
    for (const TJpegFixture& fixture : JpegFixtures()) {
        SCOPED_TRACE(fixture.name);
        const QByteArray bytes = ReadFixture(fixture.name);
        EXPECT_LT(bytes.size(), 1024);
        EXPECT_EQ(LoadCode(bytes), fixture.loadCode);
        if (fixture.loadCode != 0)
            continue;
        const auto picture = Load(bytes);
        EXPECT_EQ(picture->Width(), fixture.width);
        EXPECT_EQ(picture->Height(), fixture.height);
        if (int64_t{fixture.width} * fixture.height > 1'000'000)
            continue; // drawn in JpegDecode.HugeHeaderIsDecodedReduced
        int drawCode = 0;
        try {
            picture->Whole();
        } catch (const EJPEG& error) {
            drawCode = error.Code();
        }
        EXPECT_EQ(drawCode, fixture.drawCode);
        const QImage* first = nullptr;
        EXPECT_NO_THROW(first = &picture->Whole());
        // The damaged fixtures fail as the decode starts: nothing decoded, one
        // mid-grey pixel.
        EXPECT_EQ(first->size(), fixture.drawCode == 0 ? QSize(fixture.width, fixture.height) : QSize(1, 1));
        EXPECT_EQ(&picture->Whole(), first); // kept, not decoded again
    }
}

struct ColourCase {
    const char* name;
    bool progressive;
    QImage::Format format;
};

class JpegColourDecode : public testing::TestWithParam<ColourCase> {};

TEST_P(JpegColourDecode, MatchesTheSourcePhoto)
{
    const ColourCase& c = GetParam();
    const QImage source = PhotoLikeImage(203, 131); // odd sizes: partial MCUs
    const QByteArray jpeg = EncodeJpeg(source, 90, c.progressive);
    QImage bitmap;
    ASSERT_EQ(DecodeJpegBitmap(jpeg, c.format, bitmap), 0);
    ASSERT_EQ(bitmap.format(), c.format);
    ASSERT_EQ(bitmap.size(), source.size());
    EXPECT_LT(MeanAbsDiff(bitmap, source), 2.5);
    if (c.format == QImage::Format_RGB32) { // Qt takes RGB32's padding byte to be 0xFF
        for (int y = 0; y < bitmap.height(); y += 13) {
            for (int x = 0; x < bitmap.width(); x += 7) {
                ASSERT_EQ(qAlpha(reinterpret_cast<const QRgb*>(bitmap.constScanLine(y))[x]), 255);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, JpegColourDecode,
                         testing::Values(ColourCase{"BaselineRgb32", false, QImage::Format_RGB32},
                                         ColourCase{"ProgressiveRgb32", true, QImage::Format_RGB32},
                                         ColourCase{"BaselineRgb888", false, QImage::Format_RGB888},
                                         ColourCase{"ProgressiveRgb888", true, QImage::Format_RGB888}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(JpegDecode, PictureDrawsInTheChosenFormatOnce)
{
    const QImage source = PhotoLikeImage(64, 48);
    const auto picture = Load(EncodeJpeg(source, 90, true));
    const QImage& bitmap = picture->Whole();
    EXPECT_EQ(bitmap.format(), kJpegColourFormat);
    EXPECT_LT(MeanAbsDiff(bitmap, source), 2.5);
    EXPECT_EQ(&picture->Whole(), &bitmap);
}

TEST(JpegDecode, LargePhotoInHugePageMemoryMatchesTheSource)
{
    // Above a few megabytes the bitmap lives in memory of its own mapping.
    const QImage source = PhotoLikeImage(1600, 1200);
    const auto picture = Load(EncodeJpeg(source, 90, false));
    const QImage& bitmap = picture->Whole();
    ASSERT_EQ(bitmap.size(), source.size());
    EXPECT_LT(MeanAbsDiff(bitmap, source), 2.5);
    QImage copy = bitmap; // writing to a copy leaves the picture's bitmap alone
    copy.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_NE(bitmap.pixel(0, 0), qRgb(1, 2, 3));
}

TEST(JpegDecode, GrayscaleGivesAtMost236Greys)
{
    for (bool progressive : {false, true}) {
        const QImage source = PhotoLikeImage(120, 80).convertToFormat(QImage::Format_Grayscale8);
        const auto picture = Load(EncodeJpeg(source, 90, progressive));
        const QImage& bitmap = picture->Whole();
        ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
        EXPECT_LE(bitmap.colorCount(), 236);
        EXPECT_GE(bitmap.colorCount(), 200);
        for (QRgb entry : bitmap.colorTable())
            EXPECT_TRUE(qRed(entry) == qGreen(entry) && qGreen(entry) == qBlue(entry));
        EXPECT_LT(MeanAbsDiff(bitmap, source), 3.0);
    }
}

TEST(JpegDecode, FourComponentInksBecomeRgb)
{
    const QImage source = PhotoLikeImage(48, 40);
    struct {
        const char* name;
        J_COLOR_SPACE space;
        bool adobe;
    } const cases[] = {{"Adobe CMYK", JCS_CMYK, true}, {"Adobe YCCK", JCS_YCCK, true}, {"plain CMYK", JCS_CMYK, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
            QImage bitmap;
            ASSERT_EQ(DecodeJpegBitmap(CmykJpeg(source, c.space, c.adobe), format, bitmap), 0);
            EXPECT_EQ(bitmap.format(), format);
            EXPECT_LT(MeanAbsDiff(bitmap, source), 2.5);
        }
    }
}

// libjpeg reads the markers after the first scan of a progressive file only
// when drawing, so damage there passes the load and fails the drawing.
TEST(JpegDecode, FailureWhileDrawingThrowsOnceAndKeepsTheBitmap)
{
    const QByteArray progressive = TestJpeg(40, 30, true);
    const auto picture = Load(InsertedAfterFirstScan(progressive, SecondFrameSegment(progressive)));
    EXPECT_EQ(picture->Width(), 40);
    try {
        picture->Whole();
        ADD_FAILURE() << "no failure while drawing";
    } catch (const EJPEG& error) {
        EXPECT_EQ(error.Code(), JERR_SOF_DUPLICATE);
    }
    const QImage* kept = nullptr;
    ASSERT_NO_THROW(kept = &picture->Whole());
    // Nothing was decoded, and no bitmap of the photo's size was made for
    // it: one pixel of the neutral grey stands for it.
    EXPECT_EQ(kept->size(), QSize(1, 1));
    EXPECT_EQ(kept->pixel(0, 0), qRgb(128, 128, 128));
}

TEST(JpegDecode, PixelsDecodedBeforeAFailureStay)
{
    // A single-scan file has all its rows decoded before libjpeg reads the
    // markers behind the scan.
    const QImage source = PhotoLikeImage(64, 48);
    const QByteArray baseline = EncodeJpeg(source, 90, false);
    const int end = FindSegment(baseline, 0xD9);
    const QByteArray damaged = QByteArray(baseline).insert(end, SecondFrameSegment(baseline));
    const auto picture = Load(damaged);
    EXPECT_THROW(picture->Whole(), EJPEG);
    EXPECT_LT(MeanAbsDiff(picture->Whole(), source), 2.5);
}

TEST(JpegDecode, HugeHeaderIsDecodedReduced)
{
    // 65500 x 65500 promised, 8 x 8 present: the rest decodes as blank data.
    const auto picture = Load(WithFrameSize(TestJpeg(8, 8, false), 65500, 65500));
    const QImage& bitmap = picture->Whole();
    EXPECT_EQ(bitmap.size(), QSize(8188, 8188));
    EXPECT_LE(bitmap.sizeInBytes(), kMaxJpegBitmapBytes);
    EXPECT_EQ(picture->Width(), 65500);
    EXPECT_EQ(picture->Height(), 65500);
}

// The preview's scale: the least eighth that gives twice the preview's size
// both ways, or the whole picture; never past what the limits allow.
TEST(JpegScale, PreviewTakesTheLeastEighthThatGivesTwiceItsSize)
{
    struct {
        const char* name;
        int32_t width, height;
        QSize wanted;
        int largest;
        int eighths;
    } const cases[] = {
        {"24 MP in the default opening", 6000, 4000, {274, 182}, 8, 1},
        {"24 MP on a screen scaled twice", 6000, 4000, {548, 364}, 8, 2},
        {"24 MP, wanted 751 wide", 6000, 4000, {751, 100}, 8, 3},
        {"100 MP in the default opening", 11648, 8736, {274, 182}, 8, 1},
        {"the sample photo: nothing less gives twice", 600, 402, {274, 182}, 8, 8},
        {"the sample photo, small", 600, 402, {100, 60}, 8, 3},
        {"wanted larger than the picture", 640, 480, {2000, 2000}, 8, 8},
        {"wanted larger than the limits allow", 20000, 15000, {20000, 15000}, 4, 4},
        {"4 GP at its only scale", 65500, 65500, {274, 182}, 1, 1},
        {"nothing wanted", 6000, 4000, {0, 0}, 8, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegPreviewEighths(c.width, c.height, c.wanted, c.largest), c.eighths) << c.name;
    EXPECT_EQ(JpegSideInEighths(6000, 3), 2250);
    EXPECT_EQ(JpegSideInEighths(601, 1), 76); // rounded up, as libjpeg does
}

// Decoded for the preview, a photo comes at the least scale that gives twice
// the size asked for, averaged down as its rows come where that still
// leaves twice the size, and looks like the whole photo scaled down.
TEST(JpegDecode, ForThePreviewAtTheScaleItNeeds)
{
    const QImage colour = PhotoLikeImage(3200, 2400);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    struct {
        const char* name;
        QByteArray jpeg;
        QImage source;
        QSize wanted;
        QSize copy;
        bool largest;
    } const cases[] = {
        {"at 1/4", EncodeJpeg(colour, 90, false), colour, {274, 182}, {800, 600}, false},
        {"at 1/8, averaged 2 x 2", EncodeJpeg(colour, 90, true), colour, {80, 60}, {200, 150}, false},
        {"grey at 1/8, averaged 3 x 2", EncodeJpeg(grey, 90, false), grey, {60, 70}, {134, 150}, false},
        {"CMYK at 1/8, averaged 2 x 2", CmykJpeg(colour, JCS_CMYK, true), colour, {80, 60}, {200, 150}, false},
        {"whole", EncodeJpeg(colour, 90, false), colour, {3200, 2400}, {3200, 2400}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDecodeStop stop;
        const TDecodedPixels decoded = DecodeJpeg(c.jpeg, c.wanted, stop);
        ASSERT_FALSE(decoded.failure);
        ASSERT_EQ(decoded.image.size(), c.copy);
        EXPECT_EQ(decoded.largest, c.largest);
        EXPECT_EQ(decoded.image.format(), c.source.format() == QImage::Format_Grayscale8 ? QImage::Format_Indexed8
                                                                                          : kJpegColourFormat);
        const QImage expected = c.source.scaled(c.copy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanAbsDiff(decoded.image, expected), 3.0);
    }
}

namespace {

int FailureCode(const TDecodedPixels& decoded)
{
    try {
        if (decoded.failure)
            std::rethrow_exception(decoded.failure);
    } catch (const EJPEG& error) {
        return error.Code();
    }
    return 0;
}

} // namespace

// A progressive photo wanted at an eighth of its size or less is decoded
// from its DC coefficients alone. Its blocks' means are libjpeg's own at
// that scale, as a baseline file of the same photo shows them: exactly in
// grey; in colour libjpeg gives the chroma of a 4:2:0 photo four pixels of
// each block where this spreads its mean, a level or so apart.
TEST(JpegDecode, AProgressivePhotoFromItsDcCoefficientsLooksAsLibjpegShowsIt)
{
    const QImage colour = PhotoLikeImage(3200, 2400);
    for (const bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        const QImage photo = grey ? colour.convertToFormat(QImage::Format_Grayscale8) : colour;
        TDecodeStop stop;
        const TDecodedPixels fromDc = DecodeJpeg(EncodeJpeg(photo, 90, true), QSize(200, 150), stop);
        const TDecodedPixels byLibjpeg = DecodeJpeg(EncodeJpeg(photo, 90, false), QSize(200, 150), stop);
        ASSERT_FALSE(fromDc.failure);
        ASSERT_EQ(fromDc.image.size(), QSize(400, 300));
        ASSERT_EQ(byLibjpeg.image.size(), QSize(400, 300));
        if (grey)
            EXPECT_EQ(fromDc.image, byLibjpeg.image);
        else
            EXPECT_LT(MeanAbsDiff(fromDc.image, byLibjpeg.image), 1.0);
    }
}

// libjpeg still judges a progressive file that is shown from its DC
// coefficients: damage to its markers fails with libjpeg's code, and a limit
// with ours, as in libjpeg's own decode at a larger scale; nothing is shown
// but a mid-grey pixel.
TEST(JpegDecode, DamageFailsAsLibjpegJudgesItAlsoFromTheDcCoefficients)
{
    const QByteArray progressive = TestJpeg(2400, 1600, true);
    struct {
        const char* name;
        QByteArray jpeg;
        int code;
    } const cases[] = {
        {"a table of more codes than can be", InsertedAfterFirstScan(progressive, BogusHuffmanSegment()),
         JERR_BAD_HUFF_TABLE},
        {"a second frame", InsertedAfterFirstScan(progressive, SecondFrameSegment(progressive)), JERR_SOF_DUPLICATE},
        {"101 scans", ManyScanJpeg(2400, 1600, 101), kJpegTooManyScans},
        {"sound", progressive, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QSize wanted : {QSize(274, 182), QSize(1200, 800)}) {
            TDecodeStop stop;
            const TDecodedPixels decoded = DecodeJpeg(c.jpeg, wanted, stop);
            EXPECT_EQ(FailureCode(decoded), c.code) << wanted.width();
            if (c.code != 0) {
                EXPECT_EQ(decoded.image.size(), QSize(1, 1));
            }
        }
    }
}
