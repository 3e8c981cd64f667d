/*
 * Two deterministic image generators: each steps a linear congruential sequence from `seed` pixel
 * by pixel, row by row, so a given size and seed always give the same image.
 */
#include "photo_like_image.h"

#include <algorithm>

QImage PhotoLikeImage(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    // Scrambling the seed this way, plus 1, keeps seed 0 from starting the sequence at 0.
    uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = int(noise >> 29) - 4; // -4..3
            // std::max avoids dividing by zero for width 1; with width 100, x 0 gives red 40 and x
            // 99 gives 210, before jitter.
            const int r = 40 + 170 * x / std::max(1, width - 1) + jitter;
            const int g = 60 + 150 * y / std::max(1, height - 1) + jitter;
            const int b = 200 - 120 * (x + y) / std::max(1, width + height - 2) + jitter;
            row[3 * x] = uchar(std::clamp(r, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(g, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(b, 0, 255));
        }
    }
    return image;
}

QImage NoiseImage(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The state's top 24 bits become the RGB, with alpha forced to opaque.
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return image;
}
