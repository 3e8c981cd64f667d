// Writes the seed corpus of the fuzz targets: our reader fixtures, pictures
// of every format made here, settings files like the program's own, and the
// number texts of the number rules. Run by hand when the seeds change:
//   make_fuzz_seeds tests/fuzz
// Seeds go to corpus/<target>, except pictures that declare a large size:
// those go to large/<target>, which the tests replay but fuzzing runs leave
// out, as each costs seconds there. Inputs found by fuzzing are added by
// hand, named by what they found, and never rewritten here.
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jpeg_encode.h"
#include "jpeg_test_data.h"
#include "photo_files.h"

namespace {

QString fuzzFolder;
int failures = 0;

void WriteTo(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(fuzzFolder + "/" + folder + "/seed-" + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        ++failures;
    }
}

void Write(const QString& target, const QString& name, const QByteArray& bytes)
{
    WriteTo("corpus/" + target, name, bytes);
}

void WriteLarge(const QString& target, const QString& name, const QByteArray& bytes)
{
    WriteTo("large/" + target, name, bytes);
}

// The picture target's first byte picks the extension (see picture_fuzz.cpp).
QByteArray Picture(char extension, const QByteArray& file)
{
    return QByteArray(1, extension) + file;
}

constexpr char kJpg = 0, kBmp = 2, kIco = 3, kWmf = 4, kEmf = 5;

void WritePictures()
{
    // The fixtures of the reader tests, each under its own extension.
    const struct {
        const char* folder;
        const char* suffix;
        char extension;
    } fixtureKinds[] = {
        {KVADREL_JPEG_FIXTURES, "jpg", kJpg}, {KVADREL_READER_FIXTURES, "bmp", kBmp},
        {KVADREL_READER_FIXTURES, "ico", kIco}, {KVADREL_READER_FIXTURES, "wmf", kWmf},
        {KVADREL_READER_FIXTURES, "emf", kEmf},
    };
    for (const auto& kind : fixtureKinds) {
        const QDir folder(kind.folder);
        for (const QString& name : folder.entryList({QString("*.") + kind.suffix}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                ++failures;
                continue;
            }
            const QString seed = QString(kind.suffix) + "-" + QFileInfo(name).completeBaseName();
            if (name.startsWith("huge"))
                WriteLarge("picture", seed, Picture(kind.extension, file.readAll()));
            else
                Write("picture", seed, Picture(kind.extension, file.readAll()));
        }
    }

    // Small photos of each kind libjpeg reads.
    const QImage photo = PhotoLikeImage(24, 16);
    Write("picture", "jpg-baseline", Picture(kJpg, TestJpeg(24, 16, false)));
    Write("picture", "jpg-progressive", Picture(kJpg, TestJpeg(24, 16, true)));
    Write("picture", "jpg-grey", Picture(kJpg, TestJpeg(24, 16, false, true)));
    Write("picture", "jpg-grey-progressive", Picture(kJpg, TestJpeg(24, 16, true, true)));
    Write("picture", "jpg-cmyk-adobe", Picture(kJpg, CmykJpeg(photo, JCS_CMYK, true)));
    Write("picture", "jpg-ycck", Picture(kJpg, CmykJpeg(photo, JCS_YCCK, true)));
    Write("picture", "jpg-arithmetic", Picture(kJpg, TinyJpeg(8, 8, kTinyArithmetic | kTinyColour)));
    Write("picture", "jpg-arithmetic-progressive", Picture(kJpg, TinyJpeg(8, 8, kTinyArithmetic | kTinyProgressive)));

    // Few bytes that promise much work: each must stay within the limits.
    Write("picture", "jpg-101-scans", Picture(kJpg, ManyScanJpeg(64, 48, 101)));
    Write("picture", "jpg-progressive-23000",
          Picture(kJpg, TinyJpeg(23000, 23000, kTinyProgressive | kTinyFirstScanOnly)));
    Write("picture", "jpg-colour-444-65500", Picture(kJpg, TinyJpeg(65500, 65500, kTinyColour)));
    Write("picture", "jpg-arithmetic-65500", Picture(kJpg, TinyJpeg(65500, 65500, kTinyArithmetic)));
    WriteLarge("picture", "jpg-1000-scans-16384", Picture(kJpg, ManyScanJpeg(16384, 16384, 1000)));
    WriteLarge("picture", "jpg-grey-16384", Picture(kJpg, TinyJpeg(16384, 16384)));
    WriteLarge("picture", "jpg-grey-65500", Picture(kJpg, TinyJpeg(65500, 65500)));
    WriteLarge("picture", "jpg-arithmetic-progressive-16384",
               Picture(kJpg, TinyJpeg(16384, 16384, kTinyArithmetic | kTinyProgressive)));

    // Files that libjpeg refuses as the decode starts: its coefficients would
    // pass the decode's memory budget, or its components make no colours.
    Write("picture", "jpg-cmyk-progressive-9088", Picture(kJpg, TinyJpeg(9088, 9088, kTinyCmyk | kTinyProgressive)));
    Write("picture", "jpg-colour-444-progressive-9472x9440",
          Picture(kJpg, TinyJpeg(9472, 9440, kTinyColour | kTinyProgressive)));
    Write("picture", "jpg-grey-progressive-16384-one-scan",
          Picture(kJpg, TinyJpeg(16384, 16384, kTinyProgressive | kTinyFirstScanOnly)));
    Write("picture", "jpg-two-components-65500", Picture(kJpg, UnknownComponentsJpeg(65500, 65500, 2)));
    Write("picture", "jpg-ten-components-16384", Picture(kJpg, UnknownComponentsJpeg(16384, 16384, 10)));
    // A restart marker after every block makes each block dearer.
    Write("picture", "jpg-grey-restart-each-block-65500", Picture(kJpg, TinyJpeg(65500, 65500, kTinyRestartEachBlock)));

    // Data that costs far more than its picture shows: a real restart marker
    // after every MCU, each making libjpeg decode the next from zero bits,
    // with the standard tables or with codes of 16 bits; zero bytes that
    // fill every block; segments by the thousand in front of the picture.
    // Small ones decode; the large ones are refused before their work.
    Write("picture", "jpg-restart-flood-420-2048",
          Picture(kJpg, RestartFloodJpeg(2048, 2048, kTinySubsampled | kTinyStandardTables)));
    Write("picture", "jpg-restart-flood-16-bit-codes-420-1024",
          Picture(kJpg, WithSixteenBitCodes(RestartFloodJpeg(1024, 1024, kTinySubsampled))));
    Write("picture", "jpg-zero-scan-grey-1024", Picture(kJpg, ZeroScanJpeg(1024, 1024, 40000)));
    Write("picture", "jpg-exif-flood", Picture(kJpg, WithExifFlood(TestJpeg(24, 16, false), 20, 2000, 6)));
    Write("picture", "jpg-cmyk-seven-blocks-65500", Picture(kJpg, TinyJpeg(65500, 65500, kTinyCmyk | kTinySubsampled)));
    WriteLarge("picture", "jpg-restart-flood-420-16384",
               Picture(kJpg, RestartFloodJpeg(16384, 16384, kTinySubsampled | kTinyStandardTables)));
    WriteLarge("picture", "jpg-restart-flood-16-bit-codes-420-8192",
               Picture(kJpg, WithSixteenBitCodes(RestartFloodJpeg(8192, 8192, kTinySubsampled))));
    WriteLarge("picture", "jpg-colour-420-65500", Picture(kJpg, TinyJpeg(65500, 65500, kTinySubsampled)));

    // Progressive pictures the preview shows from their DC coefficients.
    Write("picture", "jpg-progressive-grey-4096", Picture(kJpg, TinyJpeg(4096, 4096, kTinyProgressive)));
    Write("picture", "jpg-progressive-420-4096",
          Picture(kJpg, TinyJpeg(4096, 4096, kTinySubsampled | kTinyProgressive)));
    WriteLarge("picture", "jpg-progressive-420-65500",
               Picture(kJpg, TinyJpeg(65500, 65500, kTinySubsampled | kTinyProgressive)));

    // A bitmap as Qt writes it.
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "BMP");
    }
    Write("picture", "bmp-qt-24", Picture(kBmp, bmp));
}

// The Qt reader target's first byte picks png, gif, webp, tif or tiff, in
// lower case, or upper case from 5 on (see fuzz_pictures.h).
constexpr char kPng = 0, kGif = 1, kWebP = 2, kTif = 3, kTiffUpper = 9;

void WriteQtImages()
{
    const QImage photo = PhotoLikeImage(24, 16);
    const QByteArray png = QtPhotoFile(photo, "png");
    const QByteArray lossless = QtPhotoFile(photo, "webp", 100);
    QImage adobe = photo;
    adobe.setColorSpace(QColorSpace::AdobeRgb);
    QImage translucent = photo.convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(0, 0, qRgba(10, 20, 30, 40));
    QImage second = photo;
    second.fill(Qt::darkBlue);

    Write("qt_image", "png", Picture(kPng, png));
    Write("qt_image", "png-exif-icc", Picture(kPng, WithPngChunk(QtPhotoFile(adobe, "png"), "eXIf", ExifTiff(6))));
    Write("qt_image", "png-exif-after-pixels", Picture(kPng, WithPngChunk(png, "eXIf", ExifPayload(8, true), true)));
    Write("qt_image", "png-16-bit", Picture(kPng, QtPhotoFile(photo.convertToFormat(QImage::Format_RGBA64), "png")));
    Write("qt_image", "png-alpha", Picture(kPng, QtPhotoFile(translucent, "png")));
    Write("qt_image", "png-grey", Picture(kPng, QtPhotoFile(photo.convertToFormat(QImage::Format_Grayscale8), "png")));
    Write("qt_image", "png-one-bit", Picture(kPng, QtPhotoFile(photo.convertToFormat(QImage::Format_Mono), "png")));
    Write("qt_image", "gif-two-frames", Picture(kGif, GifFile({photo, second})));
    Write("qt_image", "webp-lossless", Picture(kWebP, lossless));
    Write("qt_image", "webp-lossy", Picture(kWebP, QtPhotoFile(photo, "webp", 80)));
    Write("qt_image", "webp-alpha", Picture(kWebP, QtPhotoFile(translucent, "webp", 80)));
    Write("qt_image", "webp-exif-icc",
          Picture(kWebP, WithWebPChunks(lossless, 24, 16, ExifTiff(5, true), adobe.colorSpace().iccProfile())));
    Write("qt_image", "tif", Picture(kTif, QtPhotoFile(adobe, "tiff")));
    Write("qt_image", "tiff-oriented", Picture(kTiffUpper, OrientedTiff(photo, 7)));

    // Headers that declare more than any decode may take.
    Write("qt_image", "png-65535", Picture(kPng, WithPngSize(png, 65535, 65535)));
    Write("qt_image", "tif-65535", Picture(kTif, WithTiffSize(QtPhotoFile(photo, "tiff"), 65535, 65535)));
    Write("qt_image", "webp-16383", Picture(kWebP, WithWebPChunks(lossless, 16383, 16383, {}, {})));
}

// The HEIF target's first byte picks heic, heif, hif or avif, in lower case,
// or upper case from 4 on.
constexpr char kHeic = 0, kHif = 2, kAvif = 3, kHeicUpper = 4;

void WriteHeifImages()
{
    const QImage photo = PhotoLikeImage(64, 32);
    const QByteArray heic = HeifPhotoFile(photo, THeifCodec::Hevc, 1, {}, {}, 50);
    const QByteArray tile = HeifPhotoFile(PhotoLikeImage(64, 64), THeifCodec::Hevc, 1, {}, {}, 50);
    QImage adobe = photo;
    adobe.setColorSpace(QColorSpace::AdobeRgb);

    Write("heif", "heic", Picture(kHeic, heic));
    Write("heif", "heic-turned-exif-icc",
          Picture(kHeicUpper, HeifPhotoFile(photo, THeifCodec::Hevc, 6, ExifTiff(6), adobe.colorSpace().iccProfile(), 50)));
    Write("heif", "hif-mirrored", Picture(kHif, HeifPhotoFile(photo, THeifCodec::Hevc, 5, {}, {}, 50)));
    Write("heif", "avif", Picture(kAvif, HeifPhotoFile(photo, THeifCodec::Av1, 8, {}, {}, 50)));
    Write("heif", "heic-grid-2x2", Picture(kHeic, HeifGridFile(tile, 2, 2, 128, 128)));
    Write("heif", "heic-identities", Picture(kHeic, HeifDerivedChainFile(tile, 2, false)));

    // Boxes that promise more than any decode may take.
    Write("heif", "heic-grid-canvas-16384", Picture(kHeic, HeifGridFile(tile, 1, 1, 16384, 16384)));
    Write("heif", "heic-grid-canvas-65535", Picture(kHeic, HeifGridFile(tile, 1, 1, 65535, 65535)));
    Write("heif", "heic-grid-255x256-tiles", Picture(kHeic, HeifGridFile(tile, 255, 256, 16320, 16384)));
    Write("heif", "heic-grid-1025-tiles", Picture(kHeic, HeifGridFile(tile, 25, 41, 2560, 1600)));
    Write("heif", "heic-identities-deep", Picture(kHeic, HeifDerivedChainFile(tile, 12, false)));
    Write("heif", "heic-identities-cycle", Picture(kHeic, HeifDerivedChainFile(tile, 3, true)));
}

// The settings target's input: section, key, value length, value, file (see
// settings_fuzz.cpp).
QByteArray Settings(uint8_t section, uint8_t key, const QByteArray& value, const QByteArray& file)
{
    QByteArray input;
    input += char(section);
    input += char(key);
    input += char(value.size());
    return input + value + file;
}

void WriteSettings()
{
    // What the program writes at exit, in the order of its writes.
    const QByteArray own = "[Pap]\nbredde=400\nh\xC3\xB8jde=400\n\n[Udsk\xC3\xA6ring]\nbredde=280\nh\xC3\xB8jde=188\n\n"
                           "[Foto]\nbilledfil=/home/framer/photos/mat 1.jpg\n\n[Indstilling]\nl\xC3\xA5s forhold=1\n\n"
                           "[Form]\nh\xC3\xB8jde=630\nbredde=720\ntop=100\nvenstre=380\n";
    QByteArray crlf = own;
    crlf.replace("\n", "\r\n");
    Write("settings", "own", Settings(4, 0, "-12", own));
    Write("settings", "own-crlf", Settings(1, 3, "420", crlf));
    Write("settings", "own-bom", Settings(2, 2, "0x20", "\xEF\xBB\xBF" + own));
    Write("settings", "empty", Settings(0, 1, "380", ""));
    Write("settings", "named-key", Settings(0x80, 0x81, "new value", own));
    Write("settings", "duplicates",
          Settings(0, 0, "7", "[Form]\ntop=1\nTOP=2\n[form]\ntop=3\nventre=4\n[Form]\nvenstre=5\n"));
    Write("settings", "comments-and-blanks",
          Settings(3, 4, "0", "; made by hand\n\n  [ Indstilling ]  \n  l\xC3\xA5s forhold =  1  \n# last\n"));
    Write("settings", "before-first-section",
          Settings(6, 5, "a.jpg", "billedfil=before.jpg\nother=1\n[Foto]\nbilledfil=after.jpg\n"));
    Write("settings", "quotes-and-odd-lines",
          Settings(4, 5, "\"quoted\"", "[Foto]\nbilledfil=\"c:\\a b.jpg\"\nno equals sign\n=no key\n[]\nx=1\n[open\n"));
    Write("settings", "long-value",
          Settings(4, 5, QByteArray(200, 'v'), "[Foto]\nbilledfil=" + QByteArray(3000, 'x') + "\n"));
    // Files that are not 8-bit text: read, never rewritten.
    const char utf16[] = "\xFF\xFE[\0F\0o\0r\0m\0]\0\n\0t\0o\0p\0=\0\x31\0\n\0";
    Write("settings", "utf16", Settings(0, 0, "2", QByteArray(utf16, sizeof utf16 - 1)));
    const char nul[] = "[Form]\ntop=1\n\0\0[Pap]\nbredde=\0x\n";
    Write("settings", "nul-bytes", Settings(4, 0, "3", QByteArray(nul, sizeof nul - 1)));
}

// The number target reads its input as a text, and its first bytes as
// numbers: a width and a count of decimals, then a 64-bit float or two
// 64-bit integers (see number_text_fuzz.cpp).
QByteArray Real(int8_t width, int8_t decimals, double value)
{
    QByteArray input(2 + sizeof value, '\0');
    input[0] = char(width);
    input[1] = char(decimals);
    std::memcpy(input.data() + 2, &value, sizeof value);
    return input;
}

QByteArray Quotient(int8_t width, int8_t decimals, int64_t numerator, int64_t denominator)
{
    QByteArray input(2 + 2 * sizeof(int64_t), '\0');
    input[0] = char(width);
    input[1] = char(decimals);
    std::memcpy(input.data() + 2, &numerator, sizeof numerator);
    std::memcpy(input.data() + 10, &denominator, sizeof denominator);
    return input;
}

void WriteNumbers()
{
    const char* const texts[] = {"120",       "  120",      "120 ",        "-35",         "+35",   "-35mm",
                                 "12.7",      "12,7",       "1e3",         "abc",         "-",     "- 3",
                                 "-$10",      "$",          "0x",          "0",           "-0",    "007",
                                 "$1F",       "0x1f",       "x1F",         "$FFFFFFFF",   "$100000000",
                                 "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999"};
    int i = 0;
    for (const char* text : texts)
        Write("number_text", QString("text-%1").arg(i++, 2, 10, QChar('0')), text);
    Write("number_text", "real-6.35", Real(5, 1, 6.35));
    Write("number_text", "real-minus-0.04", Real(5, 1, -0.04));
    Write("number_text", "real-1.125", Real(4, 2, 1.125));
    Write("number_text", "real-2.5", Real(0, 0, 2.5));
    Write("number_text", "real-1e40", Real(5, 1, 1e40));
    Write("number_text", "real-half-to-even", Real(5, 0, 50.5));
    Write("number_text", "quotient-495-13", Quotient(5, 1, 495, 13));
    Write("number_text", "quotient-600-402", Quotient(4, 2, 600, 402));
    Write("number_text", "quotient-75-25.4-300", Quotient(5, 1, 75 * 254, 3000));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <tests/fuzz folder>\n");
        return 2;
    }
    fuzzFolder = QString::fromLocal8Bit(argv[1]);
    for (const char* folder :
         {"corpus/picture", "corpus/qt_image", "corpus/heif", "corpus/settings", "corpus/number_text", "large/picture"})
        QDir(fuzzFolder).mkpath(folder);
    WritePictures();
    WriteQtImages();
    WriteHeifImages();
    WriteSettings();
    WriteNumbers();
    return failures == 0 ? 0 : 1;
}
