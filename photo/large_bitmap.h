#pragma once
// Memory for a large decoded photo.
#include <QImage>

// A width x height image, uninitialised; null when the memory cannot be had.
// Where the system offers huge pages, a large one is placed in them: touching
// a hundred megabytes of fresh memory page by 4 KiB page costs more than
// decoding the photo into it. Each platform has its own file for this
// (large_bitmap_linux.cpp, large_bitmap_portable.cpp), chosen by the build.
QImage NewLargeBitmap(int width, int height, QImage::Format format);
