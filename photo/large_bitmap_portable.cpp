#include "large_bitmap.h"

// Where huge pages cannot be asked for, the ordinary heap serves.
QImage NewLargeBitmap(int width, int height, QImage::Format format) { return QImage(width, height, format); }
