#include "gif_canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kScreenDescriptorSize = 7;
constexpr size_t kImageDescriptorSize = 9; // after its introducer
constexpr uint8_t kColourTableFlag = 0x80;

int LittleEndian16(const uint8_t* at) { return at[0] | at[1] << 8; }

// Qt's rule: a screen more than ten times as large as the frame (and than
// 200 pixels) is not believed, and neither is an empty one; the picture
// then reaches as far as the frame.
int CanvasSide(int screen, int frameStart, int frameSide)
{
    if (screen / 10 > std::max(frameSide, 200) || screen <= 0)
        return frameStart + frameSide;
    return screen;
}

} // namespace

std::optional<QSize> GifCanvas(const QByteArray& gif)
{
    const auto* const bytes = reinterpret_cast<const uint8_t*>(gif.constData());
    const size_t size = size_t(gif.size());
    if (size < kHeaderSize + kScreenDescriptorSize ||
        (std::memcmp(bytes, "GIF87a", kHeaderSize) != 0 && std::memcmp(bytes, "GIF89a", kHeaderSize) != 0))
        return std::nullopt;
    const uint8_t* const screen = bytes + kHeaderSize;
    const int screenWidth = LittleEndian16(screen), screenHeight = LittleEndian16(screen + 2);
    size_t at = kHeaderSize + kScreenDescriptorSize;
    if ((screen[4] & kColourTableFlag) != 0)
        at += 3 * (size_t{2} << (screen[4] & 0x7));
    // Extensions (a label, then sub-blocks up to an empty one) until the
    // first frame's descriptor.
    while (at < size) {
        const uint8_t introducer = bytes[at++];
        if (introducer == ',') {
            if (size - at < kImageDescriptorSize)
                return std::nullopt;
            const int left = LittleEndian16(bytes + at), top = LittleEndian16(bytes + at + 2);
            const int width = LittleEndian16(bytes + at + 4), height = LittleEndian16(bytes + at + 6);
            return QSize(CanvasSide(screenWidth, left, width), CanvasSide(screenHeight, top, height));
        }
        if (introducer != '!' || at >= size)
            return std::nullopt;
        ++at; // the label
        while (at < size && bytes[at] != 0)
            at += 1 + size_t(bytes[at]);
        ++at; // the empty sub-block
    }
    return std::nullopt;
}
