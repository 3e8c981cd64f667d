// The chunks and tags beside a photo's pixels that say how it is shown, read
// without trusting a byte of them: whatever is cut, overlong or of an
// unknown kind leaves the photo as stored and in sRGB.
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include "format_test_data.h"
#include "jpeg_markers.h"
#include "photo_files.h"
#include "stored_look.h"

namespace {

// The base file for every PNG case; the "none" case expects it to read as stored with no profile.
QByteArray Png() { return QtPhotoFile(QuadrantImage(), "png"); }

QByteArray BigEndian32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    // Writes the most significant byte first, as PNG stores chunk lengths: 1000 becomes 00 00 03
    // E8.
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A chunk whose length field says `length` whatever data follows; no CRC is
// checked here.
QByteArray RawPngChunk(uint32_t length, const char* type, const QByteArray& data)
{
    // Adds 12 bytes around the data: four of length, four of type, and four zero bytes in the
    // CRC's place.
    return BigEndian32(length) + QByteArray(type, 4) + data + QByteArray(4, '\0');
}

QByteArray Compressed(const QByteArray& data)
{
    // compressBound is the most compress2 can need. compress2 writes the size it used back into
    // size, and the resize trims the spare bytes. Level 9 is the strongest.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
              uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// The iCCP body is the 7-byte name, its zero terminator, a zero compression-method byte and then
// the zlib stream, so 9 bytes come before the compressed profile.
QByteArray Iccp(const QByteArray& profile) { return QByteArray("profile\0\0", 9) + Compressed(profile); }

QByteArray LittleEndian(uint64_t value, int size)
{
    QByteArray bytes;
    // Lowest byte first: LittleEndian(0x0112, 2) gives 12 01, and a size of 8 pads with zeros up
    // to the eighth byte.
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

// A little-endian TIFF structure whose first directory holds an Orientation
// and an ICC profile of `iccCount` bytes (the profile follows the directory),
// classic or BigTIFF.
QByteArray TiffWithTags(bool big, int orientation, const QByteArray& profile, uint64_t iccCount)
{
    // Classic count and value fields take 4 bytes and BigTIFF's take 8, so an entry (tag 2, type
    // 2, count, value) is 12 or 20 bytes.
    const int offsetSize = big ? 8 : 4, countSize = big ? 8 : 4;
    const int headerSize = big ? 16 : 8, entrySize = big ? 20 : 12;
    // Entry count, two entries and the next-directory offset: 2 + 24 + 4 = 30 classic and 8 + 40 +
    // 8 = 56 BigTIFF, so the profile starts at 38 or 72.
    const int directorySize = (big ? 8 : 2) + 2 * entrySize + offsetSize;
    // Both headers place the first directory straight after themselves, at 8 or 16. BigTIFF's
    // header adds version 43, offset size 8 and a reserved zero.
    QByteArray tiff = big ? QByteArray("II+\0\x08\0\0\0", 8) + LittleEndian(uint64_t(headerSize), 8)
                          : QByteArray("II*\0", 4) + LittleEndian(uint64_t(headerSize), 4);
    tiff += LittleEndian(2, big ? 8 : 2);
    // Orientation, type SHORT, count 1. The value sits in the entry's own value field, lowest
    // bytes first.
    tiff += LittleEndian(0x0112, 2) + LittleEndian(3, 2) + LittleEndian(1, countSize) +
            LittleEndian(uint64_t(orientation), offsetSize);
    // ICC profile tag, type UNDEFINED. The count is iccCount rather than the profile's size, so a
    // caller can make it claim more bytes than follow.
    tiff += LittleEndian(34675, 2) + LittleEndian(7, 2) + LittleEndian(iccCount, countSize) +
            LittleEndian(uint64_t(headerSize + directorySize), offsetSize);
    // A next offset of zero ends the directory chain.
    tiff += LittleEndian(0, offsetSize);
    return tiff + profile;
}

} // namespace

TEST(PngStoredLook, ReadsTheFirstOfEachChunkWhereverItIs)
{
    const QByteArray profile = AdobeRgbProfile();
    const struct {
        const char* name;
        QByteArray png;
        TPhotoOrientation orientation;
        bool profile;
    } cases[] = {
        {"none", Png(), TPhotoOrientation::AsStored, false},
        {"eXIf and iCCP", WithPngChunk(WithPngChunk(Png(), "eXIf", ExifTiff(6)), "iCCP", Iccp(profile)),
         TPhotoOrientation::TurnedRight, true},
        {"the first eXIf counts", WithPngChunk(WithPngChunk(Png(), "eXIf", ExifTiff(3)), "eXIf", ExifTiff(8)),
         TPhotoOrientation::TurnedLeft, false},
        {"eXIf after IEND is not read", Png() + RawPngChunk(uint32_t(ExifTiff(6).size()), "eXIf", ExifTiff(6)),
         TPhotoOrientation::AsStored, false},
        {"a broken eXIf", WithPngChunk(Png(), "eXIf", ExifTiff(6).left(20)), TPhotoOrientation::AsStored, false},
        {"sRGB overrides iCCP", WithPngChunk(WithPngChunk(Png(), "iCCP", Iccp(profile)), "sRGB", QByteArray(1, '\0')),
         TPhotoOrientation::AsStored, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TStoredLook look = PngStoredLook(c.png);
        EXPECT_EQ(look.orientation, c.orientation);
        // A case without a profile expects an empty array, which means sRGB.
        EXPECT_EQ(look.iccProfile, c.profile ? profile : QByteArray());
    }
}

TEST(PngStoredLook, ChunksThatDoNotFitAreLeftOut)
{
    const QByteArray png = Png();
    // The 8-byte PNG signature alone, so in each case built on it the chunk follows with no IHDR
    // or IEND.
    const QByteArray signature = png.left(8);
    const QByteArray profile = AdobeRgbProfile();
    // Zeros compress to a few bytes but inflate to one byte past kMaxIccProfileBytes, so only a
    // limit on the inflated size turns this case away.
    QByteArray bomb(int(kMaxIccProfileBytes) + 1, '\0');
    const struct {
        const char* name;
        QByteArray png;
    } cases[] = {
        {"no signature", WithPngChunk(Png(), "eXIf", ExifTiff(6)).mid(8)},
        {"a length past the end", signature + RawPngChunk(1000, "eXIf", ExifTiff(6))},
        {"the largest length", signature + RawPngChunk(0xFFFFFFFF, "eXIf", ExifTiff(6))},
        {"cut inside a chunk header", signature + QByteArray("\0\0\0\x12" "eX", 6)},
        {"a name without its zero", signature + RawPngChunk(5, "iCCP", "named")},
        {"a name of 80 bytes", WithPngChunk(png, "iCCP", QByteArray(80, 'n') + QByteArray(2, '\0') + Compressed(profile))},
        {"another compression method", WithPngChunk(png, "iCCP", QByteArray("p\0\1", 3) + Compressed(profile))},
        {"not zlib", WithPngChunk(png, "iCCP", QByteArray("p\0\0", 3) + profile)},
        {"zlib cut short", WithPngChunk(png, "iCCP", Iccp(profile).chopped(30))},
        {"inflating past the limit", WithPngChunk(png, "iCCP", Iccp(bomb))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TStoredLook look = PngStoredLook(c.png);
        EXPECT_EQ(look.orientation, TPhotoOrientation::AsStored);
        EXPECT_TRUE(look.iccProfile.isEmpty());
    }
    // A profile of exactly the limit is still read.
    QByteArray largest(int(kMaxIccProfileBytes), 'p');
    // The limit is inclusive: a profile of exactly kMaxIccProfileBytes inflates and comes back
    // whole.
    EXPECT_EQ(PngStoredLook(WithPngChunk(png, "iCCP", Iccp(largest))).iccProfile, largest);
}

TEST(WebPStoredLook, ReadsTheChunksOfAnExtendedFile)
{
    const QImage photo = QuadrantImage();
    const QByteArray lossless = QtPhotoFile(photo, "webp", 100);
    const QByteArray profile = AdobeRgbProfile();
    const QByteArray odd = profile.left(profile.size() | 1); // an odd size is padded
    // EXIF orientation 5 reads as Transposed, and the profile comes back byte for byte.
    const TStoredLook both = WebPStoredLook(WithWebPChunks(lossless, 64, 32, ExifTiff(5, true), odd));
    EXPECT_EQ(both.orientation, TPhotoOrientation::Transposed);
    EXPECT_EQ(both.iccProfile, odd);

    // An extended file with only an EXIF chunk, the base for the damaged cases below.
    const QByteArray cut = WithWebPChunks(lossless, 64, 32, ExifTiff(6), {});
    // The plain lossless file has no such chunks. The others cut the chunk's end, change the RIFF
    // tag, or claim a size of 2^32 - 1 right after the 12-byte RIFF header.
    const QByteArray cases[] = {
        lossless,
        cut.left(cut.size() - 10),                 // the EXIF chunk runs past the end
        QByteArray("RIFX") + cut.mid(4),           // not RIFF
        cut.left(12) + QByteArray("EXIF\xFF\xFF\xFF\xFF", 8) + ExifTiff(6), // the largest size
    };
    for (const QByteArray& webp : cases) {
        const TStoredLook look = WebPStoredLook(webp);
        EXPECT_EQ(look.orientation, TPhotoOrientation::AsStored);
        EXPECT_TRUE(look.iccProfile.isEmpty());
    }
}

TEST(WebPStoredLook, AlphaCostsMore)
{
    const QImage photo = QuadrantImage();
    QImage translucent = photo.convertToFormat(QImage::Format_ARGB32);
    // An alpha of 4 in a single pixel is enough to make the image translucent.
    translucent.setPixel(0, 0, qRgba(1, 2, 3, 4));
    const QByteArray lossless = QtPhotoFile(photo, "webp", 100);
    EXPECT_FALSE(WebPHasAlphaOrFrames(lossless));
    // Wrapping the file in an EXIF chunk adds neither alpha nor frames.
    EXPECT_FALSE(WebPHasAlphaOrFrames(WithWebPChunks(lossless, 64, 32, ExifTiff(6), {})));
    EXPECT_FALSE(WebPHasAlphaOrFrames(QtPhotoFile(photo, "webp", 90)));
    EXPECT_TRUE(WebPHasAlphaOrFrames(QtPhotoFile(translucent, "webp", 100))); // in the lossless header
    EXPECT_TRUE(WebPHasAlphaOrFrames(QtPhotoFile(translucent, "webp", 80)));  // in an extended file
}

TEST(TiffStoredLook, ClassicAndBigTiffInEitherCase)
{
    const QByteArray profile = AdobeRgbProfile();
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "BigTIFF" : "classic");
        // Orientation 8 is TurnedLeft. The count matches the profile exactly, so the profile is
        // read in both layouts.
        const TStoredLook look = TiffStoredLook(TiffWithTags(big, 8, profile, uint64_t(profile.size())));
        EXPECT_EQ(look.orientation, TPhotoOrientation::TurnedLeft);
        EXPECT_EQ(look.iccProfile, profile);

        // A profile said to be longer than the file, or so long that its
        // bytes overflow any count, is left out; the orientation stays.
        for (uint64_t count : {uint64_t(profile.size()) + 1, big ? ~uint64_t{0} : uint64_t{0xFFFFFFFF}}) {
            // A count of size + 1 ends one byte past the file. The all-ones count added to offset
            // 38 or 72 wraps past any bound.
            const TStoredLook cut = TiffStoredLook(TiffWithTags(big, 8, profile, count));
            EXPECT_EQ(cut.orientation, TPhotoOrientation::TurnedLeft);
            EXPECT_TRUE(cut.iccProfile.isEmpty());
        }
    }
    // Inside an EXIF block a BigTIFF header is not taken.
    const QByteArray big = TiffWithTags(true, 6, {}, 0);
    // TiffOrientation reads the raw bytes and gives AsStored here, although tag 0x0112 holds 6.
    EXPECT_EQ(TiffOrientation(reinterpret_cast<const uint8_t*>(big.constData()), size_t(big.size())),
              TPhotoOrientation::AsStored);
}
