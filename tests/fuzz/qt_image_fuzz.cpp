// Fuzz target: a PNG, GIF, WebP or TIFF loaded by its extension, as the
// new-photo command and the start-up load do, drawn as the preview first
// draws it, then decoded whole. The first byte of the input picks the
// extension (fuzz_pictures.h), the rest is the file. Qt's readers are not
// instrumented; what the fuzzer steers by is our reading of the chunks and
// tags beside the pixels, and the limits checked before a decode.
//
// Besides surviving, every picture keeps the promises the preview relies on:
// a load fails only as a load may, a size that is not empty, decodes that
// fail at most once between them and keep what they decoded, a preview's
// copy of the preview's size, and a bitmap within the limits, in a format
// the preview reads as it is.
#include <cstdint>
#include <memory>

#include "fuzz_pictures.h"
#include "qt_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::unique_ptr<TPicture> picture =
        LoadFuzzPhoto(data, size, {TPictureKind::Png, TPictureKind::Gif, TPictureKind::WebP, TPictureKind::Tiff});
    if (!picture)
        return 0;

    const TFuzzDraws draws = DrawAsThePreviewThenWhole(*picture);
    const QImage& kept = *draws.whole;
    Require(!kept.isNull(), "something is always drawn");
    Require(!draws.failed || kept.size() == QSize(1, 1) || kept.size() == draws.previewDecoded,
            "a failed decode leaves a single pixel, or the preview's complete copy");
    Require(int64_t{kept.width()} * kept.height() <= kMaxQtPixels, "a bitmap is within the limit of pixels");
    const QImage::Format format = kept.format();
    Require(format == QImage::Format_RGB888 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                format == QImage::Format_Indexed8 || format == QImage::Format_Grayscale8,
            "the bitmap is in a format the preview reads as it is");
    return 0;
}
