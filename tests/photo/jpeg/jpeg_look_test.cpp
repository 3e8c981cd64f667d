// How a JPEG asks to be shown: the EXIF orientation of a camera's portrait
// shots, and the colour profile it was saved in.
#include <gtest/gtest.h>

#include <QFile>

#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "photo_orientation.h"

namespace {

TPhotoOrientation Read(const QByteArray& payload)
{
    return ExifOrientation(reinterpret_cast<const uint8_t*>(payload.constData()), size_t(payload.size()));
}

// A copy with one byte of the TIFF structure (counted from its "II"/"MM") changed.
QByteArray WithTiffByte(QByteArray payload, int offset, char value)
{
    payload[6 + offset] = value;
    return payload;
}

constexpr int kOrientationValueOffset = 8 + 2 + 12 + 8; // header, count, the make's entry, tag/type/count

const char kAdobeRgbProfile[] = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

QByteArray ReadProfile()
{
    QFile file(kAdobeRgbProfile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("missing ") + kAdobeRgbProfile + " (package icc-profiles-free)");
    return file.readAll();
}

} // namespace

TEST(ExifOrientation, EveryValueInEitherByteOrder)
{
    for (bool bigEndian : {false, true})
        for (int value = 1; value <= 8; ++value) {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "MM " : "II ") << value);
            EXPECT_EQ(Read(ExifPayload(value, bigEndian)), TPhotoOrientation(value));
        }
}

// Whatever is wrong, the photo shows as stored.
TEST(ExifOrientation, MissingUnknownOrMalformedIsAsStored)
{
    const QByteArray good = ExifPayload(6, false);
    const QByteArray goodBig = ExifPayload(6, true);
    struct {
        const char* name;
        QByteArray payload;
    } const cases[] = {
        {"empty", QByteArray()},
        {"not EXIF", QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 40)},
        {"header only", good.left(6)},
        {"unknown byte order", WithTiffByte(good, 0, 'X')},
        {"not 42", WithTiffByte(good, 2, 43)},
        {"directory past the end", WithTiffByte(good, 4, char(0xF0))},
        {"cut inside the directory", good.left(6 + 8 + 2 + 12 + 5)},
        {"more entries than there are", WithTiffByte(good.left(6 + 8 + 2 + 12), 8, 9)},
        {"value 0", WithTiffByte(good, kOrientationValueOffset, 0)},
        {"value 9", WithTiffByte(good, kOrientationValueOffset, 9)},
        {"big-endian value 0x0106", WithTiffByte(goodBig, kOrientationValueOffset, 1)},
        {"a LONG, not a SHORT", WithTiffByte(good, 8 + 2 + 12 + 2, 4)},
        {"count 0", WithTiffByte(good, 8 + 2 + 12 + 4, 0)},
        {"no orientation tag", WithTiffByte(good, 8 + 2 + 12, 0x13)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.payload), TPhotoOrientation::AsStored) << c.name;
    EXPECT_EQ(Read(good), TPhotoOrientation::TurnedRight); // the cases above change only what they say
}

// The picture's size is the upright one; the bitmap stays as stored.
TEST(JpegOrientation, SizeIsUprightAndTheBitmapAsStored)
{
    const QByteArray stored = TestJpeg(64, 32, false);
    for (int value = 1; value <= 8; ++value) {
        SCOPED_TRACE(value);
        const auto picture = JpegPicture(WithExif(stored, ExifPayload(value, value % 2 == 0)));
        EXPECT_EQ(picture->Orientation(), TPhotoOrientation(value));
        const bool quarter = value >= 5;
        EXPECT_EQ(picture->Width(), quarter ? 32 : 64);
        EXPECT_EQ(picture->Height(), quarter ? 64 : 32);
        EXPECT_EQ(picture->Whole().size(), QSize(64, 32));
    }
    // A broken EXIF block loads as stored, without an error.
    const auto broken = TJPEGImage::FromBytes(WithExif(stored, ExifPayload(6, false).left(20)));
    EXPECT_EQ(broken->Orientation(), TPhotoOrientation::AsStored);
    EXPECT_EQ(broken->Width(), 64);
}

// A profile Qt can convert from is kept, also in several chunks; a broken
// one, or none, leaves the pixels as sRGB.
TEST(JpegColourProfile, ReadFromItsChunksOrIgnored)
{
    const QByteArray profile = ReadProfile();
    const QByteArray photo = TestJpeg(16, 16, false);
    QByteArray broken = profile;
    broken[0x24] = 'X'; // the "acsp" signature

    struct {
        const char* name;
        QByteArray jpeg;
        bool converted;
    } const cases[] = {
        {"none", photo, false},
        {"Adobe RGB", WithIccProfile(photo, profile), true},
        {"Adobe RGB in chunks of 100 bytes", WithIccProfile(photo, profile, 100), true},
        {"a chunk missing", WithIccProfile(photo, profile, 100).remove(2, 2 + 2 + 14 + 100), false},
        {"broken", WithIccProfile(photo, broken), false},
        {"cut short", WithIccProfile(photo, profile.left(200)), false},
        {"sRGB, which needs nothing", WithIccProfile(photo, QColorSpace(QColorSpace::SRgb).iccProfile()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = TJPEGImage::FromBytes(c.jpeg);
        EXPECT_EQ(picture->ColourSpace().isValid(), c.converted);
        if (c.converted) {
            EXPECT_EQ(picture->ColourSpace(), QColorSpace(QColorSpace::AdobeRgb));
        }
        EXPECT_EQ(picture->Width(), 16);
    }
}
