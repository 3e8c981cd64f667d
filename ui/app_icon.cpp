#include "app_icon.h"

#include <QImage>
#include <QPixmap>
#include <QResource>
#include <cstring>

#include "app_icon_sizes.h"

// The resources come in a static library, so the program asks for them by
// name, once; outside any namespace, as Qt's macro must be.
static void LoadAppIconResources()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(app_icon);
        return true;
    }();
    (void)loaded;
}

// Each size is stored uncompressed, as the pixels of the image itself: the
// icon costs a copy, and no drawing and no decoding at the start.
QIcon AppIcon()
{
    LoadAppIconResources();
    QIcon icon;
    for (const int size : kAppIconSizes) {
        if (size > kWindowIconLargestSize)
            break;
        const QResource stored(QStringLiteral(":/app_icon/%1").arg(size));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        const qsizetype rowBytes = qsizetype{size} * 4;
        if (image.isNull() || stored.compressionAlgorithm() != QResource::Compression::NoCompression ||
            stored.size() != rowBytes * size)
            continue;
        for (int y = 0; y < size; ++y)
            std::memcpy(image.scanLine(y), stored.data() + rowBytes * y, static_cast<size_t>(rowBytes));
        icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}
