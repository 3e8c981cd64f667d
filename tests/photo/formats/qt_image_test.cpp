// PNG, GIF, WebP and TIFF photos through Qt's readers: the figures from the
// header, the orientation and colour profile beside the pixels, the pixels
// decoded at the first draw, and files that are damaged or declare more than
// can be decoded within the limits.
#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include "format_test_data.h"
#include "gif_canvas.h"
#include "jpeg_markers.h"
#include "photo_files.h"
#include "picture_errors.h"
#include "qt_image.h"

namespace {

constexpr int kAsStored[4] = {0, 1, 2, 3};

struct FormatFile {
    const char* name;
    TQtImageFormat format;
    QByteArray bytes;
};

// The quadrant photo in every format and flavour Qt writes, and a GIF.
std::vector<FormatFile> QuadrantFiles()
{
    const QImage photo = QuadrantImage();
    return {
        {"PNG", TQtImageFormat::Png, QtPhotoFile(photo, "png")},
        {"TIFF", TQtImageFormat::Tiff, QtPhotoFile(photo, "tiff")},
        {"WebP lossless", TQtImageFormat::WebP, QtPhotoFile(photo, "webp", 100)},
        {"WebP lossy", TQtImageFormat::WebP, QtPhotoFile(photo, "webp", 90)},
        {"GIF", TQtImageFormat::Gif, GifFile({photo})},
    };
}

bool PreviewReadsAsItIs(QImage::Format format)
{
    return format == QImage::Format_RGB888 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8;
}

QImage WithColourSpace(QImage image, QColorSpace space)
{
    image.setColorSpace(space);
    return image;
}

// What Qt's own reader makes of the file's colours, for comparison.
QColorSpace QtReadColourSpace(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).read().colorSpace();
}

} // namespace

TEST(QtImage, EachFormatGivesItsSizeAtLoadAndItsPixelsAtTheFirstDraw)
{
    for (const FormatFile& file : QuadrantFiles()) {
        SCOPED_TRACE(file.name);
        std::unique_ptr<TPicture> picture = QtPicture(file.bytes, file.format);
        EXPECT_EQ(picture->Width(), 64);
        EXPECT_EQ(picture->Height(), 32);
        EXPECT_EQ(picture->Orientation(), TPhotoOrientation::AsStored);
        EXPECT_FALSE(picture->ColourSpace().isValid());
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, "");
        EXPECT_EQ(draw.bitmap.size(), QSize(64, 32));
        EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 24));
        EXPECT_EQ(&picture->Whole(), &picture->Whole());
    }
}

// Qt reads 16-bit samples, one-bit pictures and premultiplied alpha into
// formats the preview would convert on every new bitmap; they come as 8-bit.
TEST(QtImage, PixelsComeInAFormatThePreviewReads)
{
    const QImage photo = QuadrantImage();
    const struct {
        const char* name;
        QByteArray bytes;
        TQtImageFormat format;
        bool colour;
    } cases[] = {
        {"16-bit RGB PNG", QtPhotoFile(photo.convertToFormat(QImage::Format_RGBX64), "png"), TQtImageFormat::Png, true},
        {"16-bit RGBA PNG", QtPhotoFile(photo.convertToFormat(QImage::Format_RGBA64), "png"), TQtImageFormat::Png, true},
        {"16-bit grey PNG", QtPhotoFile(photo.convertToFormat(QImage::Format_Grayscale16), "png"), TQtImageFormat::Png,
         false},
        {"one-bit PNG", QtPhotoFile(photo.convertToFormat(QImage::Format_Mono), "png"), TQtImageFormat::Png, false},
        {"16-bit TIFF", QtPhotoFile(photo.convertToFormat(QImage::Format_RGBA64), "tiff"), TQtImageFormat::Tiff, true},
        {"premultiplied TIFF", QtPhotoFile(photo.convertToFormat(QImage::Format_ARGB32_Premultiplied), "tiff"),
         TQtImageFormat::Tiff, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPicture> picture = QtPicture(c.bytes, c.format);
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, "");
        EXPECT_TRUE(PreviewReadsAsItIs(draw.bitmap.format())) << draw.bitmap.format();
        ASSERT_EQ(draw.bitmap.size(), QSize(64, 32));
        if (c.colour) {
            EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 2));
        } else { // the quadrants' greys: the left ones darker than the right
            const QImage grey = draw.bitmap.convertToFormat(QImage::Format_Grayscale8);
            EXPECT_NE(grey.pixel(0, 0), grey.pixel(63, 31));
        }
    }
}

// A camera's portrait shot stays on its side in the file, with an EXIF
// orientation: in PNG's eXIf chunk (before or after the pixels, with or
// without the header a JPEG's segment has), WebP's EXIF chunk or TIFF's own
// tag. The size is the upright one, the pixels stay as stored.
TEST(QtImage, OrientationFromEachFormatsOwnTag)
{
    const QImage photo = QuadrantImage();
    const QByteArray png = QtPhotoFile(photo, "png");
    const QByteArray webp = QtPhotoFile(photo, "webp", 100);
    for (int value = 1; value <= 8; ++value) {
        const bool bigEndian = value % 2 == 0;
        const FormatFile files[] = {
            {"PNG", TQtImageFormat::Png, WithPngChunk(png, "eXIf", ExifTiff(value, bigEndian))},
            {"PNG, after the pixels, with a header", TQtImageFormat::Png,
             WithPngChunk(png, "eXIf", ExifPayload(value, bigEndian), true)},
            {"WebP", TQtImageFormat::WebP, WithWebPChunks(webp, 64, 32, ExifTiff(value, bigEndian), {})},
            {"WebP, with a header", TQtImageFormat::WebP, WithWebPChunks(webp, 64, 32, ExifPayload(value, false), {})},
            {"TIFF", TQtImageFormat::Tiff, OrientedTiff(photo, value)},
        };
        for (const FormatFile& file : files) {
            SCOPED_TRACE(testing::Message() << file.name << ", orientation " << value);
            std::unique_ptr<TPicture> picture = QtPicture(file.bytes, file.format);
            EXPECT_EQ(picture->Orientation(), TPhotoOrientation(value));
            EXPECT_EQ(picture->Width(), value >= 5 ? 32 : 64);
            EXPECT_EQ(picture->Height(), value >= 5 ? 64 : 32);
            const TFirstDraw draw = FirstDraw(*picture);
            EXPECT_EQ(draw.failure, "");
            EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 0));
        }
    }
}

// The colour profile a photo was saved with is read at load, and agrees
// with what Qt's own reader makes of it; sRGB, or a profile that cannot be
// used, needs no conversion.
TEST(QtImage, ColourProfileOfEachFormat)
{
    const QImage photo = QuadrantImage();
    const QImage adobe = WithColourSpace(photo, QColorSpace::AdobeRgb);
    const QImage srgb = WithColourSpace(photo, QColorSpace::SRgb);
    const QByteArray profile = AdobeRgbProfile();
    const QByteArray png = QtPhotoFile(photo, "png");
    QByteArray iccp("Adobe RGB\0\0", 11);
    iccp += qCompress(profile).mid(4); // a zlib stream, without Qt's size in front
    QByteArray brokenIccp = iccp;
    brokenIccp.chop(40);
    const struct {
        const char* name;
        TQtImageFormat format;
        QByteArray bytes;
        QColorSpace space;
    } cases[] = {
        {"PNG, Adobe RGB", TQtImageFormat::Png, QtPhotoFile(adobe, "png"), QColorSpace::AdobeRgb},
        {"WebP, Adobe RGB", TQtImageFormat::WebP, QtPhotoFile(adobe, "webp", 100), QColorSpace::AdobeRgb},
        {"TIFF, Adobe RGB", TQtImageFormat::Tiff, QtPhotoFile(adobe, "tiff"), QColorSpace::AdobeRgb},
        {"PNG, sRGB", TQtImageFormat::Png, QtPhotoFile(srgb, "png"), {}},
        {"WebP, sRGB", TQtImageFormat::WebP, QtPhotoFile(srgb, "webp", 100), {}},
        {"TIFF, sRGB", TQtImageFormat::Tiff, QtPhotoFile(srgb, "tiff"), {}},
        {"PNG, a profile file's", TQtImageFormat::Png, WithPngChunk(png, "iCCP", iccp),
         QColorSpace::fromIccProfile(profile)},
        {"PNG, a profile and an sRGB chunk", TQtImageFormat::Png,
         WithPngChunk(WithPngChunk(png, "iCCP", iccp), "sRGB", QByteArray(1, '\0')), {}},
        {"PNG, a profile cut short", TQtImageFormat::Png, WithPngChunk(png, "iCCP", brokenIccp), {}},
        {"WebP, a profile file's", TQtImageFormat::WebP,
         WithWebPChunks(QtPhotoFile(photo, "webp", 100), 64, 32, {}, profile), QColorSpace::fromIccProfile(profile)},
        {"WebP, half a profile", TQtImageFormat::WebP,
         WithWebPChunks(QtPhotoFile(photo, "webp", 100), 64, 32, {}, profile.left(profile.size() / 2)), {}},
    };
    static const char* const kNames[] = {"png", "gif", "webp", "tiff"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPicture> picture = QtPicture(c.bytes, c.format);
        EXPECT_EQ(picture->ColourSpace(), c.space);
        if (c.space.isValid()) {
            EXPECT_EQ(picture->ColourSpace(), QtReadColourSpace(c.bytes, kNames[int(c.format)]));
        }
        // The pixels themselves are as stored; the preview converts them.
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, "");
        EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 0));
    }
}

TEST(QtImage, GifShowsItsFirstFrame)
{
    QImage second = QuadrantImage();
    second.fill(Qt::black);
    std::unique_ptr<TPicture> picture = QtPicture(GifFile({QuadrantImage(), second}), TQtImageFormat::Gif);
    const TFirstDraw draw = FirstDraw(*picture);
    EXPECT_EQ(draw.failure, "");
    EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 0));
}

// A header Qt's reader of the format does not take fails the load with the
// format's name; the extension picks the reader, so a photo of another kind
// under it is no exception.
TEST(QtImage, ContentOfAnotherKindIsNotValid)
{
    const QImage photo = QuadrantImage();
    const QByteArray png = QtPhotoFile(photo, "png");
    const struct {
        TQtImageFormat format;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {TQtImageFormat::Png, "This is a letter, not a photo.", "PNG image is not valid"},
        {TQtImageFormat::Png, QByteArray(), "PNG image is not valid"},
        {TQtImageFormat::Png, png.left(20), "PNG image is not valid"},
        {TQtImageFormat::Gif, png, "GIF image is not valid"},
        {TQtImageFormat::Gif, QByteArray("GIF89a"), "GIF image is not valid"},
        {TQtImageFormat::WebP, png, "WebP image is not valid"},
        {TQtImageFormat::WebP, QByteArray("RIFF\4\0\0\0WEBP", 12), "WebP image is not valid"},
        {TQtImageFormat::Tiff, png, "TIFF image is not valid"},
        {TQtImageFormat::Tiff, QByteArray("II*\0\x08\0\0\0\0\0", 10), "TIFF image is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            TQtImage::FromBytes(c.bytes, c.format);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// A TIFF whose strips are compressed (LZW), the way scanners save them,
// with its strips' data overwritten: the directory, at the end, stays sound.
QByteArray DamagedLzwTiff(const QImage& image)
{
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(1);
    writer.write(image);
    return tiff.replace(100, tiff.size() / 2, QByteArray(tiff.size() / 2, '\xFF'));
}

// Damage after the header shows at the first draw, once; the picture keeps
// what was decoded, or else a mid-grey pixel, for every later draw. (Qt's
// GIF reader shows what it has of a cut file, without a word.)
TEST(QtImage, DamagedPixelsFailAtTheFirstDrawOnce)
{
    const QImage photo = QuadrantImage(640, 480);
    const QByteArray png = QtPhotoFile(photo, "png");
    const QByteArray webp = QtPhotoFile(photo, "webp", 90);
    const struct {
        const char* name;
        TQtImageFormat format;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"PNG cut in half", TQtImageFormat::Png, png.left(png.size() / 2), "PNG image is not valid"},
        {"WebP cut in half", TQtImageFormat::WebP, webp.left(webp.size() / 2), "WebP image is not valid"},
        {"TIFF of damaged strips", TQtImageFormat::Tiff, DamagedLzwTiff(photo), "TIFF image is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPicture> picture = QtPicture(c.bytes, c.format);
        EXPECT_EQ(picture->Width(), 640);
        EXPECT_EQ(picture->Height(), 480);
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, c.message);
        EXPECT_FALSE(draw.bitmap.isNull());
        EXPECT_NO_THROW(picture->Whole());
        EXPECT_EQ(picture->Whole(), draw.bitmap);
    }
}

// A header may declare far more pixels than its file holds. Such a photo
// loads with the size it declares, but is never decoded: its first draw
// fails at once, before any memory is taken for it.
TEST(QtImage, DeclaredSizeBeyondTheLimitsLoadsButIsNotDecoded)
{
    const QImage photo = QuadrantImage();
    QImage withAlpha = photo.convertToFormat(QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(1, 2, 3, 4)); // a writer may drop an alpha channel that is all opaque
    const QByteArray lossless = QtPhotoFile(photo, "webp", 100);
    const QByteArray lossy = QtPhotoFile(photo, "webp", 90);
    const struct {
        const char* name;
        TQtImageFormat format;
        QByteArray bytes;
        int width, height;
        const char* failure;
    } cases[] = {
        {"PNG claiming 65535 x 65535", TQtImageFormat::Png, WithPngSize(QtPhotoFile(photo, "png"), 65535, 65535),
         65535, 65535, "PNG image is too large to show (65535 x 65535 pixels)"},
        {"TIFF claiming 65535 x 65535", TQtImageFormat::Tiff, WithTiffSize(QtPhotoFile(photo, "tiff"), 65535, 65535),
         65535, 65535, "TIFF image is too large to show (65535 x 65535 pixels)"},
        {"WebP claiming 16383 x 16383", TQtImageFormat::WebP, WithWebPChunks(lossless, 16383, 16383, {}, {}), 16383,
         16383, "WebP image is too large to show (16383 x 16383 pixels)"},
        // Just over the limit of the pixels that cost the most...
        {"PNG with alpha", TQtImageFormat::Png, WithPngSize(QtPhotoFile(withAlpha, "png"), 4097, 4096), 4097, 4096,
         "PNG image is too large to show (4097 x 4096 pixels)"},
        {"16-bit PNG", TQtImageFormat::Png,
         WithPngSize(QtPhotoFile(photo.convertToFormat(QImage::Format_RGBX64), "png"), 4097, 4096), 4097, 4096,
         "PNG image is too large to show (4097 x 4096 pixels)"},
        {"WebP with alpha", TQtImageFormat::WebP,
         WithWebPChunks(QtPhotoFile(withAlpha, "webp", 90), 4097, 4096, {}, {}), 4097, 4096,
         "WebP image is too large to show (4097 x 4096 pixels)"},
        // ...which others of the size may have: these are decoded, and fail
        // only because their data is not of that size.
        {"PNG", TQtImageFormat::Png, WithPngSize(QtPhotoFile(photo, "png"), 4097, 4096), 4097, 4096,
         "PNG image is not valid"},
        {"lossless WebP", TQtImageFormat::WebP, WithWebPChunks(lossless, 4097, 4096, {}, {}), 4097, 4096,
         "WebP image is not valid"},
        {"lossy WebP", TQtImageFormat::WebP, WithWebPChunks(lossy, 4097, 4096, {}, {}), 4097, 4096,
         "WebP image is not valid"},
        {"PNG at the limit of all pixels", TQtImageFormat::Png, WithPngSize(QtPhotoFile(photo, "png"), 8193, 4096),
         8193, 4096, "PNG image is too large to show (8193 x 4096 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPicture> picture = QtPicture(c.bytes, c.format);
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, c.failure);
        EXPECT_FALSE(draw.bitmap.isNull());
    }
}

// Asked to stop, a decode gives up without pixels and without a failure:
// before it starts, or as the reader takes more of the file.
TEST(QtImage, ADecodeStopsWhenTold)
{
    const QImage photo = QuadrantImage(256, 256);
    const QByteArray file = QtPhotoFile(photo, "png");
    std::unique_ptr<TQtImage> png = TQtImage::FromBytes(file, TQtImageFormat::Png);
    TDecodeStop stopAtOnce([] { return true; });
    const TDecodedPixels atOnce = png->Decode(file, QSize(256, 256), stopAtOnce);
    EXPECT_TRUE(atOnce.stopped);
    EXPECT_TRUE(atOnce.image.isNull());
    EXPECT_FALSE(atOnce.failure);

    int asked = 0;
    TDecodeStop stopLater([&] { return ++asked > 2; });
    const TDecodedPixels later = png->Decode(file, QSize(256, 256), stopLater);
    EXPECT_TRUE(later.stopped);
    EXPECT_TRUE(later.image.isNull());
    EXPECT_GT(asked, 2);

    TDecodeStop never([] { return false; });
    const TDecodedPixels whole = png->Decode(file, QSize(256, 256), never);
    EXPECT_FALSE(whole.stopped);
    EXPECT_EQ(whole.image.size(), QSize(256, 256));
}

namespace {

// A GIF of one frame of `frame` (its pixels cut or repeated as needed) whose
// header declares a screen of `screen` and a frame of frameWidth x
// frameHeight at `left`, `top`.
QByteArray GifWithSizes(QSize screen, int left, int top, int frameWidth, int frameHeight)
{
    QByteArray gif = GifFile({QuadrantImage(16, 16)});
    auto put16 = [&gif](qsizetype at, int value) {
        gif[at] = char(value & 0xFF);
        gif[at + 1] = char(value >> 8 & 0xFF);
    };
    put16(6, screen.width());
    put16(8, screen.height());
    const qsizetype descriptor = gif.indexOf(',') + 1;
    put16(descriptor, left);
    put16(descriptor + 2, top);
    put16(descriptor + 4, frameWidth);
    put16(descriptor + 6, frameHeight);
    return gif;
}

} // namespace

// Qt's GIF reader does not believe a logical screen far smaller than the
// first frame, and makes the picture as large as the frame reaches: that is
// the photo's size, and what its limits are checked against.
TEST(GifCanvas, IsTheScreenUnlessTheFrameReachesFarBeyondIt)
{
    const struct {
        const char* name;
        QByteArray gif;
        std::optional<QSize> canvas;
    } cases[] = {
        {"as written", GifFile({QuadrantImage(40, 30)}), QSize(40, 30)},
        {"a frame inside its screen", GifWithSizes({640, 480}, 10, 20, 16, 16), QSize(640, 480)},
        {"a frame beyond a small screen", GifWithSizes({100, 100}, 0, 0, 300, 300), QSize(100, 100)},
        {"a screen ten times as wide as the frame", GifWithSizes({3000, 50}, 5, 0, 300, 16), QSize(3000, 50)},
        {"a screen more than ten times as wide", GifWithSizes({3010, 50}, 5, 0, 300, 16), QSize(305, 50)},
        {"a screen more than ten times as high", GifWithSizes({4, 5000}, 7, 0, 16, 300), QSize(4, 300)},
        {"an empty screen", GifWithSizes({0, 0}, 65535, 65535, 65535, 65535), QSize(131070, 131070)},
        {"no signature", GifFile({QuadrantImage()}).replace(0, 3, "JIF"), std::nullopt},
        {"cut before the frame", GifFile({QuadrantImage()}).left(13 + 5), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GifCanvas(c.gif), c.canvas);
    }
}

TEST(QtImage, AGifIsAsLargeAsThePictureQtMakesOfIt)
{
    // Each decode sets Qt's limit on images anew: an earlier, larger one
    // leaves no room for this one.
    const QImage photo = QuadrantImage();
    FirstDraw(*QtPicture(QtPhotoFile(photo, "png"), TQtImageFormat::Png));

    std::unique_ptr<TPicture> wide = QtPicture(GifWithSizes({0, 16}, 0, 0, 16, 16), TQtImageFormat::Gif);
    EXPECT_EQ(wide->Width(), 16);
    EXPECT_EQ(FirstDraw(*wide).bitmap.size(), QSize(16, 16));

    std::unique_ptr<TPicture> huge = QtPicture(GifWithSizes({0, 0}, 65535, 65535, 65535, 65535), TQtImageFormat::Gif);
    EXPECT_EQ(huge->Width(), 131070);
    EXPECT_EQ(huge->Height(), 131070);
    EXPECT_EQ(FirstDraw(*huge).failure, "GIF image is too large to show (131070 x 131070 pixels)");

    // Where Qt's reader would make a larger picture than its rules seem to
    // say (here the full height of the screen, of a frame of no height), the
    // limit on its images holds it to the size shown.
    std::unique_ptr<TPicture> taller = QtPicture(GifWithSizes({0, 37898}, 0, 26484, 1121, 0), TQtImageFormat::Gif);
    EXPECT_EQ(taller->Height(), 26484);
    const TFirstDraw draw = FirstDraw(*taller);
    EXPECT_EQ(draw.failure, "GIF image is not valid");
    EXPECT_EQ(draw.bitmap.size(), QSize(1, 1));
}
