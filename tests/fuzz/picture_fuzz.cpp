// Fuzz target: a picture file loaded by its extension, as the new-photo
// command and the start-up load do, drawn as the preview first draws it,
// then decoded whole. The first byte of the input picks the extension
// (fuzz_pictures.h), the rest is the file.
//
// Besides surviving, every picture must keep the promises the preview relies
// on: failures are of the kinds a load may raise, a JPEG's decodes fail at
// most once between them and keep what they decoded, the preview's copy has
// the preview's size, and the whole picture has the size and form the header
// asks for. A broken promise aborts, which the fuzzer reports.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_files.h"
#include "fuzz_pictures.h"
#include "jpeg_image.h"
#include "picture.h"
#include "picture_errors.h"
#include "picture_file.h"

namespace {

// A JPEG's whole bitmap is the header's size (as stored, before it is
// turned upright) at 1/1, 1/2, 1/4 or 1/8, within the bitmap limits unless
// it is 1/8, in colour or in at most 236 greys. After a failed decode it is
// what that decode left: a single pixel when it failed as it started, else
// no larger than the header's size.
void CheckJpegBitmap(TPicture& picture, const QImage& bitmap, bool drawFailed)
{
    if (picture.Width() == 0) {
        Require(bitmap.isNull(), "an empty JPEG has no bitmap");
        return;
    }
    const int32_t width = picture.StoredSize().width();
    const int32_t height = picture.StoredSize().height();
    bool sized = drawFailed && !bitmap.isNull() && bitmap.width() <= width && bitmap.height() <= height;
    for (int denominator : {1, 2, 4, 8})
        sized = sized || (bitmap.width() == ScaledJpegSide(width, denominator) &&
                          bitmap.height() == ScaledJpegSide(height, denominator) &&
                          (denominator == 8 || (bitmap.sizeInBytes() <= kMaxJpegBitmapBytes &&
                                                int64_t{bitmap.width()} * bitmap.height() <= kMaxJpegBitmapPixels)));
    Require(sized, "a JPEG's bitmap is its header's size at one of libjpeg's scales");
    if (bitmap.format() == QImage::Format_Indexed8) {
        Require(bitmap.colorCount() <= 236, "a grey JPEG has at most 236 greys");
        // Every index has its colour; rows at both ends and in the middle.
        for (int y : {0, bitmap.height() / 2, bitmap.height() - 1}) {
            const uchar* row = bitmap.constScanLine(y);
            for (int x = 0; x < bitmap.width(); ++x)
                Require(row[x] < bitmap.colorCount(), "a grey JPEG's pixels index its greys");
        }
    } else {
        Require(bitmap.format() == kJpegColourFormat, "a colour JPEG is decoded in its colour format");
    }
}

void CheckBitmap(TPictureKind kind, TPicture& picture, const QImage& bitmap, bool drawFailed)
{
    switch (kind) {
    case TPictureKind::Jpeg: CheckJpegBitmap(picture, bitmap, drawFailed); break;
    case TPictureKind::Bitmap:
        Require(bitmap.width() == picture.Width() && bitmap.height() == picture.Height(),
                "a bitmap's pixels are the size it reports");
        break;
    default: Require(!bitmap.isNull(), "icons and metafiles always draw"); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TFuzzPicture file =
        FuzzPicture(data[0], {TPictureKind::Jpeg, TPictureKind::Bitmap, TPictureKind::Icon, TPictureKind::Metafile});
    const std::string& path = file.path;
    WriteFuzzFile(path, data + 1, size - 1);

    std::unique_ptr<TPicture> picture;
    try {
        picture = LoadPictureFile(path);
    } catch (const EInvalidGraphic&) { // EJPEG included
        return 0;
    } catch (const EReadError&) {
        return 0;
    } // anything else, an EFOpenError for the file just written too, escapes and aborts
    Require(picture != nullptr, "a load that does not fail gives a picture");
    // A metafile's frame may run backwards, and its size with it.
    Require(file.kind == TPictureKind::Metafile || (picture->Width() >= 0 && picture->Height() >= 0),
            "a picture's size is not negative");

    // A decode may fail, for a JPEG only and only once; the preview then
    // shows what was decoded, at its size.
    const TFuzzDraws draws = DrawAsThePreviewThenWhole(*picture);
    Require(!draws.failed || (file.kind == TPictureKind::Jpeg && draws.failedAsJpeg), "only a JPEG's decode fails");
    CheckBitmap(file.kind, *picture, *draws.whole, draws.failed);
    return 0;
}
