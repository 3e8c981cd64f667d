#pragma once
// The size of the picture Qt's GIF reader makes of a GIF. It takes the
// logical screen's size from the header, but where that is far smaller than
// the first frame, or missing, it makes the picture as large as the frame
// reaches instead, up to 131070 pixels a side, whatever the header says.
#include <QByteArray>
#include <QSize>
#include <optional>

// None for a file without the GIF signature ("GIF87a" or "GIF89a"), or
// that ends or breaks off before its first frame's descriptor.
std::optional<QSize> GifCanvas(const QByteArray& gif);
