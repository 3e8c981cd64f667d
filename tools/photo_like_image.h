#pragma once
// A synthetic photo for the tests and the benchmarks.
#include <QImage>
#include <cstdint>

// Smooth RGB888 gradients with a little sensor-like noise, different for each
// seed: it compresses and decodes like a real photo, and any size can be had.
QImage PhotoLikeImage(int width, int height, uint32_t seed = 1);

// Every pixel a random colour: what a codec spends the most on, per pixel.
QImage NoiseImage(int width, int height, uint32_t seed = 1);
