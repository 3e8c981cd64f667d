#include "large_bitmap.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdint>

namespace {

#ifdef __linux__
constexpr size_t kHugePage = size_t{2} * 1024 * 1024;
constexpr int64_t kSmallBitmapBytes = 2 * int64_t{kHugePage};

struct TMapping {
    void* base;
    size_t length;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<TMapping*>(info);
    munmap(mapping->base, mapping->length);
    delete mapping;
}
#endif

} // namespace

QImage NewLargeBitmap(int width, int height, QImage::Format format)
{
#ifdef __linux__
    const int64_t depth = QImage::toPixelFormat(format).bitsPerPixel();
    const int64_t bytesPerLine = (int64_t{width} * depth + 31) / 32 * 4; // as QImage pads
    const int64_t bytes = bytesPerLine * height;
    if (width > 0 && height > 0 && bytes >= kSmallBitmapBytes) {
        // Over-allocated by one huge page so that the image can start on a
        // huge-page boundary; the slack is never touched.
        const size_t length = size_t(bytes) + kHugePage;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            return {};
        const uintptr_t start = (reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
        uchar* const data = reinterpret_cast<uchar*>(start);
        madvise(data, size_t(bytes), MADV_HUGEPAGE); // only advice: small pages still work
        auto* mapping = new TMapping{base, length};
        QImage image(data, width, height, qsizetype(bytesPerLine), format, Unmap, mapping);
        if (image.isNull())
            Unmap(mapping);
        return image;
    }
#endif
    return QImage(width, height, format);
}
