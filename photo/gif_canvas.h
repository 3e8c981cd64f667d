#pragma once
// The size of the picture Qt's GIF reader makes of a GIF, as far as its
// rules can be told from the header: it takes the logical screen's size,
// but where that is far larger than the first frame, or missing, it makes
// the picture as large as the frame reaches instead, up to 131070 pixels a
// side. The reader's limit on images (qt_image.cpp) holds it to this size.
#include <QByteArray>
#include <QSize>
#include <optional>

// None for a file without the GIF signature ("GIF87a" or "GIF89a"), or
// that ends or breaks off before its first frame's descriptor.
std::optional<QSize> GifCanvas(const QByteArray& gif);
