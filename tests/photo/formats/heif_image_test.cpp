// HEIF and AVIF photos through libheif: the figures from the boxes, the
// file's own turn applied once, the colour profile, and files that are
// damaged or promise more work than the limits allow.
#include <gtest/gtest.h>

#include <limits>

#include "format_test_data.h"
#include "heif_image.h"
#include "jpeg_markers.h"
#include "photo_files.h"
#include "photo_like_image.h"
#include "picture_errors.h"

namespace {

constexpr int kAsStored[4] = {0, 1, 2, 3};

// Photos made once: encoding costs more than reading.
const QByteArray& Heic()
{
    static const QByteArray file = HeifPhotoFile(QuadrantImage(), THeifCodec::Hevc);
    return file;
}

// A coded image of 64 x 64 for grids, whose tiles are all this one.
const QByteArray& Tile()
{
    static const QByteArray file = HeifPhotoFile(QuadrantImage(64, 64), THeifCodec::Hevc);
    return file;
}

// 512 x 512 pixels of noise at the highest quality: the dearest coded data
// there is, per pixel.
const QByteArray& DenseTile()
{
    static const QByteArray file = HeifPhotoFile(NoiseImage(512, 512), THeifCodec::Hevc, 1, {}, {}, 100);
    return file;
}

QByteArray BigEndian(uint32_t value, int size)
{
    QByteArray bytes;
    for (int i = size - 1; i >= 0; --i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

QByteArray Box(const char* type, const QByteArray& body)
{
    return BigEndian(uint32_t(8 + body.size()), 4) + QByteArray(type, 4) + body;
}

QByteArray FullBox(const char* type, const QByteArray& body) { return Box(type, QByteArray(4, '\0') + body); }

QByteArray ItemEntry(uint16_t id, const char* type)
{
    return Box("infe", QByteArray("\2\0\0\0", 4) + BigEndian(id, 2) + BigEndian(0, 2) + QByteArray(type, 4) +
                           QByteArray(1, '\0'));
}

QByteArray DerivedReference(uint16_t from, uint16_t to) { return Box("dimg", BigEndian(from, 2) + BigEndian(1, 2) + BigEndian(to, 2)); }

// A file of nothing but a meta box: the primary item, the items' entries,
// and what else is given.
QByteArray MetaOnly(uint16_t primary, const QByteArray& entries, int entryCount, const QByteArray& more = {})
{
    return Box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16)) +
           FullBox("meta", FullBox("pitm", BigEndian(primary, 2)) +
                               FullBox("iinf", BigEndian(uint32_t(entryCount), 2) + entries) + more);
}

std::string Failure(const std::function<void()>& load)
{
    try {
        load();
    } catch (const EInvalidGraphic& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(HeifImage, HeicAndAvifGiveTheirSizeAtLoadAndTheirPixelsAtTheFirstDraw)
{
    const struct {
        const char* kind;
        QByteArray bytes;
    } cases[] = {
        {"HEIF", Heic()},
        {"AVIF", HeifPhotoFile(QuadrantImage(), THeifCodec::Av1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TPicture> picture = HeifPicture(c.bytes, c.kind);
        EXPECT_EQ(picture->Width(), 64);
        EXPECT_EQ(picture->Height(), 32);
        EXPECT_EQ(picture->Orientation(), TPhotoOrientation::AsStored);
        EXPECT_FALSE(picture->ColourSpace().isValid());
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, "");
        EXPECT_EQ(draw.bitmap.size(), QSize(64, 32));
        EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 24));
    }
}

// A phone stores a portrait shot on its side with a turn of its own (irot,
// imir), often with an EXIF orientation that says the same. libheif applies
// the file's own turn; the EXIF tag is never applied on top.
TEST(HeifImage, TheFilesOwnTurnIsAppliedOnce)
{
    for (int value = 1; value <= 8; ++value) {
        for (bool withExif : {false, true}) {
            SCOPED_TRACE(testing::Message() << "orientation " << value << (withExif ? ", with EXIF" : ""));
            const QByteArray file = HeifPhotoFile(QuadrantImage(), THeifCodec::Hevc, value,
                                                  withExif ? ExifTiff(value) : QByteArray());
            std::unique_ptr<TPicture> picture = HeifPicture(file, "HEIF");
            EXPECT_EQ(picture->Orientation(), TPhotoOrientation::AsStored);
            EXPECT_EQ(picture->Width(), value >= 5 ? 32 : 64);
            EXPECT_EQ(picture->Height(), value >= 5 ? 64 : 32);
            const TFirstDraw draw = FirstDraw(*picture);
            EXPECT_EQ(draw.failure, "");
            EXPECT_EQ(draw.bitmap.size(), value >= 5 ? QSize(32, 64) : QSize(64, 32));
            EXPECT_TRUE(CornersAre(draw.bitmap, kShownQuadrants[value - 1], 24));
        }
    }
}

TEST(HeifImage, ColourProfile)
{
    const QByteArray profile = AdobeRgbProfile();
    std::unique_ptr<TPicture> adobe = HeifPicture(HeifPhotoFile(QuadrantImage(), THeifCodec::Hevc, 1, {}, profile), "HEIF");
    EXPECT_EQ(adobe->ColourSpace(), QColorSpace::fromIccProfile(profile));
    std::unique_ptr<TPicture> broken = HeifPicture(
        HeifPhotoFile(QuadrantImage(), THeifCodec::Av1, 1, {}, profile.left(profile.size() / 2)), "AVIF");
    EXPECT_FALSE(broken->ColourSpace().isValid());
}

TEST(HeifImage, ContentOfAnotherKindIsNotValid)
{
    const struct {
        const char* kind;
        QByteArray bytes;
    } cases[] = {
        {"HEIF", "This is a letter, not a photo."},
        {"HEIF", QByteArray()},
        {"AVIF", Heic().left(40)},
        {"HEIF", QtPhotoFile(QuadrantImage(), "png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Failure([&] { THeifImage::FromBytes(c.bytes, c.kind); }), std::string(c.kind) + " image is not valid");
}

// The coded data wiped, the boxes kept: the figures are read, the decode
// fails at the first draw, once, and a mid-grey pixel stands for the photo.
TEST(HeifImage, DamagedCodedDataFailsAtTheFirstDrawOnce)
{
    QByteArray wiped = Heic();
    const qsizetype data = wiped.indexOf("mdat") + 4;
    wiped.replace(data, wiped.size() - data, QByteArray(wiped.size() - data, '\0'));
    std::unique_ptr<TPicture> picture = HeifPicture(wiped, "HEIF");
    EXPECT_EQ(picture->Width(), 64);
    EXPECT_EQ(picture->Height(), 32);
    const TFirstDraw draw = FirstDraw(*picture);
    EXPECT_EQ(draw.failure.rfind("HEIF image could not be decoded (", 0), 0u) << draw.failure;
    EXPECT_EQ(draw.bitmap.size(), QSize(1, 1));
    EXPECT_NO_THROW(picture->Whole());
}

// A phone's photo is a grid of tiles; here four, all one tile.
TEST(HeifImage, AGridShowsItsTiles)
{
    std::unique_ptr<TPicture> picture = HeifPicture(HeifGridFile(Tile(), 2, 2, 128, 128), "HEIF");
    EXPECT_EQ(picture->Width(), 128);
    EXPECT_EQ(picture->Height(), 128);
    const TFirstDraw draw = FirstDraw(*picture);
    EXPECT_EQ(draw.failure, "");
    EXPECT_EQ(draw.bitmap.size(), QSize(128, 128));
    EXPECT_TRUE(CornersAre(draw.bitmap, kAsStored, 24));
    EXPECT_TRUE(CornersAre(draw.bitmap.copy(32, 32, 64, 64), {3, 2, 1, 0}, 24)); // where four tiles meet
}

// Grids that promise more than any photo is: too many pixels on their
// canvas, a canvas larger than the image it makes, or too many tiles to
// decode. Each loads with the size its boxes declare, or fails at once; none
// is decoded.
TEST(HeifImage, HugeGridsAreNotDecoded)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* loadFailure;
        int width, height;
        const char* drawFailure;
    } cases[] = {
        {"65535 x 65535", HeifGridFile(Tile(), 1, 1, 65535, 65535), "HEIF image is too large to show (a side over 32768 pixels)",
         0, 0, ""},
        {"16384 x 16384", HeifGridFile(Tile(), 1, 1, 16384, 16384), "", 16384, 16384,
         "HEIF image is too large to show (16384 x 16384 pixels)"},
        {"255 x 256 tiles", HeifGridFile(Tile(), 255, 256, 16320, 16384), "", 16320, 16384,
         "HEIF image is too large to show (16320 x 16384 pixels)"},
        {"1025 tiles on a small canvas", HeifGridFile(Tile(), 25, 41, 2560, 1600), "", 2560, 1600,
         "HEIF image is too large to show (2560 x 1600 pixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TPicture> picture;
        EXPECT_EQ(Failure([&] { picture = HeifPicture(c.bytes, "HEIF"); }), c.loadFailure);
        if (!picture)
            continue;
        EXPECT_EQ(picture->Width(), c.width);
        EXPECT_EQ(picture->Height(), c.height);
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, c.drawFailure);
        EXPECT_EQ(draw.bitmap.size(), QSize(1, 1));
    }
}

TEST(HeifImage, DerivedImagesAreFollowedOnlySoDeep)
{
    // An image derived through three identities is the tile itself.
    std::unique_ptr<TPicture> three = HeifPicture(HeifDerivedChainFile(Tile(), 3, false), "HEIF");
    const TFirstDraw shown = FirstDraw(*three);
    EXPECT_EQ(shown.failure, "");
    EXPECT_TRUE(CornersAre(shown.bitmap, kAsStored, 24));

    // A chain deeper than any real file's, and one that closes on itself,
    // which libheif would follow for ever.
    for (const QByteArray& file :
         {HeifDerivedChainFile(Tile(), kMaxHeifDerivationDepth + 2, false), HeifDerivedChainFile(Tile(), 3, true)}) {
        std::unique_ptr<TPicture> picture;
        const std::string loadFailure = Failure([&] { picture = HeifPicture(file, "HEIF"); });
        if (!picture) {
            EXPECT_EQ(loadFailure, "HEIF image is not valid");
            continue;
        }
        const TFirstDraw draw = FirstDraw(*picture);
        EXPECT_EQ(draw.failure, "HEIF image is not valid");
    }
}

TEST(HeifDecodeWork, CountsEveryCodedImageOnce)
{
    const THeifDecodeWork single = HeifDecodeWork(Heic());
    EXPECT_TRUE(single.readable);
    EXPECT_EQ(single.codedImages, 1);
    EXPECT_EQ(single.largestCanvasPixels, 0);
    EXPECT_EQ(single.codedPixels, 64 * 32);
    EXPECT_GT(single.codedBytes, 0);
    EXPECT_LT(single.codedBytes, Heic().size());

    const THeifDecodeWork grid = HeifDecodeWork(HeifGridFile(Tile(), 3, 5, 320, 192));
    EXPECT_TRUE(grid.readable);
    EXPECT_EQ(grid.codedImages, 15);
    EXPECT_EQ(grid.largestCanvasPixels, 320 * 192);
    // The one tile is decoded for every place the grid names it.
    const THeifDecodeWork tile = HeifDecodeWork(Tile());
    EXPECT_EQ(grid.codedPixels, 15 * 64 * 64);
    EXPECT_EQ(grid.codedBytes, 15 * tile.codedBytes);

    const THeifDecodeWork wide = HeifDecodeWork(HeifGridFile(Tile(), 1, 1, 70000, 3));
    EXPECT_EQ(wide.largestCanvasPixels, 210000); // 32-bit sizes
    const THeifDecodeWork largest = HeifDecodeWork(HeifGridFile(Tile(), 1, 1, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_EQ(largest.largestCanvasPixels, std::numeric_limits<int64_t>::max()); // not a number that overflowed

    for (const QByteArray& broken : {QByteArray(), Heic().left(30), QByteArray("This is no HEIF at all.")})
        EXPECT_FALSE(HeifDecodeWork(broken).readable);
}

// Boxes that libheif would read otherwise than we do, or that would make us
// do much for nothing, are not followed.
TEST(HeifDecodeWork, FollowsOnlyWhatLibheifReadsAlike)
{
    const QByteArray coded = ItemEntry(1, "hvc1");
    // 65535 items of 65535 extents that hold no bytes.
    QByteArray emptyExtents = BigEndian(0x0000, 2) + BigEndian(0xFFFF, 2);
    for (uint32_t id = 1; id <= 0xFFFF; ++id)
        emptyExtents += BigEndian(id, 2) + BigEndian(0, 2) + BigEndian(0xFFFF, 2); // its data reference, extents
    QByteArray falseSize = DerivedReference(2, 1);
    falseSize[3] = char(falseSize[3] + 2);
    const struct {
        const char* name;
        QByteArray file;
        bool readable;
    } cases[] = {
        {"one coded image", MetaOnly(1, coded, 1), true},
        {"an identity of it", MetaOnly(2, coded + ItemEntry(2, "iden"), 2, FullBox("iref", DerivedReference(2, 1))),
         true},
        {"an identity of metadata", MetaOnly(2, ItemEntry(1, "Exif") + ItemEntry(2, "iden"), 2,
                                             FullBox("iref", DerivedReference(2, 1))),
         false},
        {"an identity of nothing", MetaOnly(2, ItemEntry(2, "iden"), 1, FullBox("iref", DerivedReference(2, 1))),
         false},
        {"a reference of a false size", MetaOnly(2, coded + ItemEntry(2, "iden"), 2, FullBox("iref", falseSize)),
         false},
        {"an item of two entries", MetaOnly(1, coded + ItemEntry(1, "Exif"), 2), false},
        {"an item entry that does not fit", MetaOnly(1, coded + coded.left(10), 2), false},
        {"extents of no bytes", MetaOnly(1, coded, 1, FullBox("iloc", emptyExtents)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const THeifDecodeWork work = HeifDecodeWork(c.file);
        EXPECT_EQ(work.readable, c.readable);
        if (c.readable) {
            EXPECT_EQ(work.codedImages, 1);
        }
    }
}

// A decode is estimated from its coded pixels and bytes before it starts:
// a grid that names dense coded data as often as a photo has tiles costs
// more than any photo, while the same data in a photo's grid still shows.
TEST(HeifImage, ADecodeDearerThanAnyPhotoIsRefusedBeforeItStarts)
{
    const THeifDecodeWork tile = HeifDecodeWork(DenseTile());
    ASSERT_GT(tile.codedBytes, 150000) << "noise that HEVC codes densely";

    std::unique_ptr<TPicture> dear = HeifPicture(HeifGridFile(DenseTile(), 16, 8, 4096, 8192), "HEIF");
    EXPECT_EQ(dear->Width(), 4096);
    EXPECT_EQ(dear->Height(), 8192);
    const TFirstDraw refused = FirstDraw(*dear);
    EXPECT_EQ(refused.failure, "HEIF image takes too long to decode (4096 x 8192 pixels)");
    EXPECT_EQ(refused.bitmap.size(), QSize(1, 1));

    std::unique_ptr<TPicture> photo = HeifPicture(HeifGridFile(DenseTile(), 2, 2, 1024, 1024), "HEIF");
    const TFirstDraw shown = FirstDraw(*photo);
    EXPECT_EQ(shown.failure, "");
    EXPECT_EQ(shown.bitmap.size(), QSize(1024, 1024));
}

// A thumbnail that covers the size wanted is decoded in place of the photo,
// turned as the photo is; a larger size decodes the photo itself. The
// thumbnail here shows a plain colour, so that which was decoded can be seen.
TEST(HeifImage, AThumbnailCoveringTheWantedSizeIsDecodedInstead)
{
    QImage plain(128, 64, QImage::Format_RGB32);
    plain.fill(qRgb(200, 0, 200));
    for (const int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        const bool turned = orientation == 6;
        std::unique_ptr<TPicture> picture =
            HeifPicture(HeifPhotoFileWithThumbnail(QuadrantImage(256, 128), plain, 32, orientation), "HEIF");
        const QSize upright = turned ? QSize(128, 256) : QSize(256, 128);
        ASSERT_EQ(QSize(picture->Width(), picture->Height()), upright);

        const QImage small = picture->Decoded(turned ? QSize(8, 16) : QSize(16, 8));
        EXPECT_LT(small.width(), upright.width());
        EXPECT_EQ(small.width() > small.height(), !turned) << "turned as the photo";
        EXPECT_EQ(QColor(small.pixel(small.width() / 2, small.height() / 2)).rgb() & 0xF0F0F0, 0xC000C0u);
        EXPECT_GT(picture->BytesKept(), 0) << "the photo may still be wanted";

        const QImage& whole = picture->Decoded(upright);
        EXPECT_EQ(whole.size(), upright);
        EXPECT_TRUE(CornersAre(whole, kShownQuadrants[orientation - 1], 24));
        EXPECT_EQ(picture->BytesKept(), 0);
    }
}
