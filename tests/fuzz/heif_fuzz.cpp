// Fuzz target: a HEIF or AVIF loaded by its extension, as the new-photo
// command and the start-up load do, drawn as the preview first draws it,
// then decoded whole. The first byte of the input picks the extension
// (fuzz_pictures.h), the rest is the file. libheif is not instrumented;
// what the fuzzer steers by is our reading of the item boxes and the limits
// checked before a decode.
//
// Besides surviving, every picture keeps the promises the preview relies on:
// a load fails only as a load may, a size that is not empty, decodes that
// fail at most once between them and keep what they decoded, a preview's
// copy of the preview's size, and a bitmap within the limits, upright, or
// after a failure a single pixel or the preview's complete copy.
#include <cstdint>
#include <memory>

#include "decode_thread.h"
#include "fuzz_pictures.h"
#include "heif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::unique_ptr<TPicture> picture = LoadFuzzPhoto(data, size, {TPictureKind::Heif, TPictureKind::Avif});
    if (!picture)
        return 0;
    Require(picture->Orientation() == TPhotoOrientation::AsStored, "libheif turns the pixels itself");
    const TFuzzDraws draws = DrawAsThePreviewThenWhole(*picture);
    const QImage& kept = *draws.whole;
    if (draws.failed) {
        Require(kept.size() == QSize(1, 1) || kept.size() == draws.previewDecoded,
                "a failed decode leaves a single pixel, or the preview's complete copy");
    } else {
        Require(int64_t{kept.width()} * kept.height() <= kMaxHeifPixels, "a bitmap is within the limit of pixels");
        Require(kept.format() == QImage::Format_RGB888, "HEIF photos come in 8-bit RGB");
    }
    // A decode out of its time goes on alone: it ends with this input, so that
    // what it costs is this input's.
    WaitForDecodeThreads();
    return 0;
}
