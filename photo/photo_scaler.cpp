#include "photo_scaler.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads one row of any bitmap as 0xffRRGGBB values.
class RowReader {
public:
    explicit RowReader(const QImage& image) : image_(image), table_(image.colorTable())
    {
        switch (image.format()) {
        case QImage::Format_RGB888:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
            break;
        default:
            converted_ = image.convertToFormat(QImage::Format_RGB32);
            image_ = converted_;
        }
        if (image_.format() == QImage::Format_Indexed8)
            table_.resize(256, qRgb(0, 0, 0));  // indices past the table read as black
    }

    void Read(int y, QRgb* out) const
    {
        const uchar* row = image_.constScanLine(y);
        const int width = image_.width();
        switch (image_.format()) {
        case QImage::Format_RGB888:
            for (int x = 0; x < width; ++x, row += 3)
                out[x] = qRgb(row[0], row[1], row[2]);
            break;
        case QImage::Format_Indexed8:
            for (int x = 0; x < width; ++x)
                out[x] = table_[row[x]];
            break;
        case QImage::Format_Grayscale8:
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[x], row[x], row[x]);
            break;
        default:  // RGB32 and ARGB32 (alpha is dropped: photos are opaque)
            std::memcpy(out, row, static_cast<size_t>(width) * sizeof(QRgb));
            break;
        }
    }

private:
    QImage image_;
    QImage converted_;
    QList<QRgb> table_;
};

}  // namespace

QImage HalveImage(const QImage& image)
{
    if (image.isNull())
        return QImage();
    const int width = std::max(1, image.width() / 2);
    const int height = std::max(1, image.height() / 2);
    QImage result(width, height, QImage::Format_RGB32);
    if (result.isNull())
        return result;

    const RowReader reader(image);
    std::vector<QRgb> upper(static_cast<size_t>(image.width()));
    std::vector<QRgb> lower(upper.size());
    // A side of 1 pixel stays 1 pixel: its single row or column is used twice.
    const int stepX = image.width() > 1 ? 1 : 0;
    const int stepY = image.height() > 1 ? 1 : 0;
    for (int y = 0; y < height; ++y) {
        reader.Read(2 * y * stepY, upper.data());
        reader.Read(2 * y * stepY + stepY, lower.data());
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int x0 = 2 * x * stepX;
            const QRgb a = upper[x0], b = upper[x0 + stepX], c = lower[x0], d = lower[x0 + stepX];
            out[x] = qRgb((qRed(a) + qRed(b) + qRed(c) + qRed(d) + 2) / 4,
                          (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d) + 2) / 4,
                          (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d) + 2) / 4);
        }
    }
    return result;
}

bool PhotoScaler::CanCache(QSize size)
{
    return size.width() > 0 && size.height() > 0 &&
           static_cast<qint64>(size.width()) * size.height() <= kMaxCachedPixels;
}

void PhotoScaler::Adopt(const QImage& source)
{
    if (!levels_.empty() && source.cacheKey() == sourceKey_)
        return;
    sourceKey_ = source.cacheKey();
    levels_.assign(1, source);
    scaled_ = QImage();
}

const QImage& PhotoScaler::Source(const QImage& source, QSize size)
{
    Adopt(source);
    // Go down while the next level still covers the size both ways.
    for (size_t level = 0;; ++level) {
        const QImage& current = levels_[level];
        const bool nextCovers = current.width() >= 2 && current.height() >= 2 &&
                                current.width() / 2 >= size.width() && current.height() / 2 >= size.height();
        if (!nextCovers)
            return levels_[level];
        if (level + 1 == levels_.size()) {
            QImage half = HalveImage(current);
            levels_.push_back(std::move(half));
        }
    }
}

const QImage& PhotoScaler::Scaled(const QImage& source, QSize size)
{
    Adopt(source);
    if (scaled_.size() == size && !scaled_.isNull())
        return scaled_;
    const QImage& base = Source(source, size);
    scaled_ = base.size() == size ? base : base.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled_;
}
