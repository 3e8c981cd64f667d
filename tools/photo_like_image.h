#pragma once
// A large synthetic photo for the benchmarks.
#include <QImage>

// Smooth gradients with sensor-like noise: compresses like a real photo.
QImage PhotoLikeImage(int width, int height);
