#include "large_bitmap.h"

#include <sys/mman.h>

#include <cstddef>
#include <memory>

#include "bitmap_rows.h"

namespace {

constexpr size_t kHugePage = size_t{2} * 1024 * 1024;
// Smaller bitmaps come from the ordinary heap: a huge page would be mostly
// slack, and the first touch of a few small pages costs little.
constexpr int64_t kHugePageThresholdBytes = 2 * int64_t{kHugePage};

struct Mapping {
    void* base;
    size_t length;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}

} // namespace

QImage NewLargeBitmap(int width, int height, QImage::Format format)
{
    const int64_t bytesPerLine = BitmapRowBytes(width, QImage::toPixelFormat(format).bitsPerPixel());
    const int64_t bytes = bytesPerLine * height;
    if (width <= 0 || height <= 0 || bytes < kHugePageThresholdBytes)
        return QImage(width, height, format);

    // Over-allocated by one huge page so that the image can start on a
    // huge-page boundary; the slack is never touched.
    const size_t length = size_t(bytes) + kHugePage;
    // Made before the mapping, so that nothing after it can throw before
    // its owner holds it.
    auto mapping = std::make_unique<Mapping>(Mapping{nullptr, length});
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return {};
    mapping->base = base;
    // From here the mapping is released on every path: by the image once it
    // holds it, otherwise here, also when the image's own allocation throws.
    std::unique_ptr<Mapping, void (*)(Mapping*)> owned(mapping.release(), [](Mapping* m) { Unmap(m); });
    const uintptr_t start = (reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
    uchar* const data = reinterpret_cast<uchar*>(start);
    madvise(data, size_t(bytes), MADV_HUGEPAGE); // only advice: small pages still work
    QImage image(data, width, height, qsizetype(bytesPerLine), format, Unmap, owned.get());
    if (image.isNull())
        return {};
    owned.release();
    return image;
}
