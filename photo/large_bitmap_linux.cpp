#include "large_bitmap.h"

#include <sys/mman.h>

#include <cstddef>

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
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return {};
    const uintptr_t start = (reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
    uchar* const data = reinterpret_cast<uchar*>(start);
    madvise(data, size_t(bytes), MADV_HUGEPAGE); // only advice: small pages still work
    auto* mapping = new Mapping{base, length};
    QImage image(data, width, height, qsizetype(bytesPerLine), format, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}
