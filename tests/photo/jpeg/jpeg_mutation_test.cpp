// Randomly damaged JPEGs, from a fixed seed: each loads and draws to a picture
// or fails with EJPEG, and never crashes or hangs (the sanitizer build also
// checks the memory accesses).
#include <gtest/gtest.h>

#include <random>

#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "picture_errors.h"

namespace {

// Headers that promise more pixels are drawn only by the dedicated test:
// decoding megapixels of blank data thousands of times would take minutes.
constexpr int64_t kMaxDrawnPixels = 1'000'000;

QByteArray Mutated(QByteArray jpeg, std::mt19937& random)
{
    const auto pick = [&](int below) { return int(random() % uint32_t(below)); };
    const int edits = 1 + pick(4);
    for (int i = 0; i < edits && !jpeg.isEmpty(); ++i) {
        const int at = pick(int(jpeg.size()));
        switch (pick(4)) {
        case 0: jpeg[at] = char(jpeg[at] ^ (1 << pick(8))); break;
        case 1: jpeg[at] = char(pick(256)); break;
        case 2: jpeg.insert(at, char(pick(2) ? 0xFF : pick(256))); break;
        default: jpeg.truncate(at); break;
        }
    }
    return jpeg;
}

} // namespace

TEST(JpegMutation, DamagedFilesGiveAPictureOrEJPEG)
{
    const QByteArray seeds[] = {
        TestJpeg(16, 16, false),
        TestJpeg(24, 17, true),
        TestJpeg(16, 8, true, true),
        CmykJpeg(PhotoLikeImage(16, 16), JCS_YCCK, true),
    };
    std::mt19937 random(20240611);
    int loaded = 0, drawn = 0, refused = 0;
    for (int n = 0; n < 4000; ++n) {
        const QByteArray bytes = Mutated(seeds[n % 4], random);
        std::unique_ptr<TPicture> picture;
        try {
            picture = JpegPicture(bytes);
        } catch (const EJPEG&) {
            ++refused;
            continue;
        }
        ++loaded;
        ASSERT_GE(picture->Width(), 0) << "case " << n;
        ASSERT_GE(picture->Height(), 0) << "case " << n;
        if (int64_t{picture->Width()} * picture->Height() > kMaxDrawnPixels)
            continue;
        bool failed = false;
        try {
            picture->Whole();
        } catch (const EJPEG&) {
            failed = true;
        }
        const QImage& bitmap = picture->Whole(); // never throws a second time
        ++drawn;
        if (!bytes.isEmpty()) {
            // The header's size, or for a decode refused as it started one
            // mid-grey pixel.
            const QSize stored = SwapsSides(picture->Orientation()) ? QSize(picture->Height(), picture->Width())
                                                                      : QSize(picture->Width(), picture->Height());
            ASSERT_TRUE(bitmap.size() == stored || (failed && bitmap.size() == QSize(1, 1))) << "case " << n;
        }
    }
    // The mix must exercise both outcomes to mean anything.
    EXPECT_GT(refused, 400);
    EXPECT_GT(drawn, 400);
    RecordProperty("loaded", loaded);
}
