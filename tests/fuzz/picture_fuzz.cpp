// Fuzz target: a JPEG, bitmap, icon or metafile loaded by its extension, as
// the new-photo command and the start-up load do, and drawn once, as the
// preview does. The first byte of the input picks the extension
// (fuzz_pictures.h), the rest is the file.
//
// Besides surviving, every picture must keep the promises the preview relies
// on: failures are of the kinds a load may raise, a JPEG's decode fails at
// most once and keeps its bitmap, and that bitmap has the size and form the
// header asks for. A broken promise aborts, which the fuzzer reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_files.h"
#include "fuzz_pictures.h"
#include "graphic.h"
#include "jpeg_image.h"
#include "picture_errors.h"
#include "picture_file.h"

namespace {

// A JPEG's bitmap is the header's size (as stored, before it is turned
// upright) at 1/1, 1/2, 1/4 or 1/8, within the bitmap limits unless it is
// 1/8, in colour or in at most 236 greys; or, when the decode failed as it
// started, a single pixel.
void CheckJpegBitmap(const TGraphic& picture, const QImage& bitmap, bool drawFailed)
{
    if (picture.Width() == 0) {
        Require(bitmap.isNull(), "an empty JPEG has no bitmap");
        return;
    }
    const bool swapped = SwapsSides(picture.Orientation());
    const int32_t width = swapped ? picture.Height() : picture.Width();
    const int32_t height = swapped ? picture.Width() : picture.Height();
    bool sized = drawFailed && bitmap.size() == QSize(1, 1);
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

void CheckBitmap(TPictureKind kind, const TGraphic& picture, const QImage& bitmap, bool drawFailed)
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

    std::unique_ptr<TGraphic> picture;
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

    // The first drawing may fail, for a JPEG only and only once; the bitmap
    // stays and serves every later drawing.
    const QImage* first = nullptr;
    bool drawFailed = false;
    try {
        first = &picture->Bitmap();
    } catch (const EJPEG&) {
        Require(file.kind == TPictureKind::Jpeg, "only a JPEG's drawing fails");
        drawFailed = true;
    }
    const QImage* kept = &picture->Bitmap();
    Require(first == nullptr || first == kept, "the bitmap is made once");
    Require(&picture->Bitmap() == kept, "the bitmap is kept");
    CheckBitmap(file.kind, *picture, *kept, drawFailed);
    return 0;
}
