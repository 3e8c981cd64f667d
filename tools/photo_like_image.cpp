#include "photo_like_image.h"

#include <algorithm>
#include <cstdint>

QImage PhotoLikeImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = int(noise >> 28) - 8;
            const int wave = (x / 40 + y / 30) % 2 * 24;
            row[3 * x] = uchar(std::clamp(30 + 190 * x / width + jitter + wave, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(50 + 170 * y / height + jitter, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(220 - 160 * (x + y) / (width + height) + jitter - wave, 0, 255));
        }
    }
    return image;
}
