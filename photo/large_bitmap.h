#pragma once
// Memory for a large decoded photo.
#include <QImage>

// A width x height image, uninitialised. Above a few megabytes its memory is
// asked for in huge pages where the system offers them: touching a hundred
// megabytes of fresh memory page by 4 KiB page costs more than decoding the
// photo into it. Null when the memory cannot be had.
QImage NewLargeBitmap(int width, int height, QImage::Format format);
