// The photo scaler behind the preview: one scaled copy kept while nothing
// changes, and the halving that builds its pyramid.
#include <QImage>
#include <gtest/gtest.h>

#include "photo_scaler.h"

namespace {

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A 4 x 2 grey picture whose 2 x 2 blocks average to 25.5 and 114.
constexpr uchar kGreys[2][4] = {{10, 20, 100, 101}, {30, 42, 0, 255}};

QImage GreyAs(QImage::Format format)
{
    QImage image(4, 2, format);
    if (format == QImage::Format_Indexed8) {
        // Indices that differ from the greys they stand for.
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.push_back(qRgb(255 - i, 255 - i, 255 - i));
        image.setColorTable(table);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                image.scanLine(y)[x] = uchar(255 - kGreys[y][x]);
        return image;
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(kGreys[y][x], kGreys[y][x], kGreys[y][x]));
    return image;
}

}  // namespace

TEST(PhotoScaler, KeepsTheScaledCopyUntilBitmapOrSizeChanges)
{
    TPhotoScaler scaler;
    const QImage photo = Solid(64, 48, qRgb(200, 10, 10));
    const qint64 first = scaler.Scaled(photo, QSize(30, 20)).cacheKey();
    EXPECT_EQ(scaler.Scaled(photo, QSize(30, 20)).cacheKey(), first);
    const QImage sameBitmap = photo;  // shares the pixels and their key
    EXPECT_EQ(scaler.Scaled(sameBitmap, QSize(30, 20)).cacheKey(), first);

    const QImage& wider = scaler.Scaled(photo, QSize(31, 20));
    EXPECT_EQ(wider.size(), QSize(31, 20));
    const qint64 widerKey = wider.cacheKey();
    EXPECT_NE(widerKey, first);

    QImage repainted = photo;
    repainted.fill(qRgb(10, 10, 200));  // detaches: a new bitmap
    const QImage& fresh = scaler.Scaled(repainted, QSize(31, 20));
    EXPECT_NE(fresh.cacheKey(), widerKey);
    EXPECT_EQ(fresh.pixel(15, 10), qRgb(10, 10, 200));

    // Back to the first bitmap: made anew from it.
    EXPECT_EQ(scaler.Scaled(photo, QSize(31, 20)).pixel(15, 10), qRgb(200, 10, 10));
}

TEST(PhotoScaler, DrawsFromTheSmallestLevelThatCoversTheSize)
{
    TPhotoScaler scaler;
    const QImage photo = Solid(600, 402, qRgb(1, 2, 3));
    struct Case {
        QSize wanted, level;
    };
    const Case cases[] = {{{274, 182}, {300, 201}}, {{300, 201}, {300, 201}}, {{301, 201}, {600, 402}},
                          {{600, 402}, {600, 402}}, {{900, 100}, {600, 402}}, {{150, 1}, {150, 100}},
                          {{1, 1}, {2, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(scaler.Source(photo, c.wanted).size(), c.level) << c.wanted.width() << "x" << c.wanted.height();
    EXPECT_EQ(scaler.Scaled(photo, QSize(274, 182)).size(), QSize(274, 182));

    EXPECT_TRUE(TPhotoScaler::CanCache(QSize(4096, 4096)));
    EXPECT_FALSE(TPhotoScaler::CanCache(QSize(4097, 4096)));
    EXPECT_FALSE(TPhotoScaler::CanCache(QSize(0, 10)));
    EXPECT_FALSE(TPhotoScaler::CanCache(QSize(10, -1)));
}

TEST(HalveImage, AveragesEachTwoByTwoBlockInEverySourceFormat)
{
    const QImage::Format formats[] = {QImage::Format_RGB32,      QImage::Format_ARGB32, QImage::Format_RGB888,
                                      QImage::Format_Grayscale8, QImage::Format_Indexed8, QImage::Format_RGBX8888};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(format);
        const QImage half = HalveImage(GreyAs(format));
        ASSERT_EQ(half.size(), QSize(2, 1));
        // A grey photo's levels stay 8-bit.
        const bool grey = format == QImage::Format_Grayscale8 || format == QImage::Format_Indexed8;
        EXPECT_EQ(half.format(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        EXPECT_EQ(half.pixel(0, 0), qRgb(26, 26, 26));  // 25.5, rounded up
        EXPECT_EQ(half.pixel(1, 0), qRgb(114, 114, 114));
    }

    // The channels are averaged apart.
    QImage colour(2, 2, QImage::Format_RGB888);
    colour.setPixel(0, 0, qRgb(255, 0, 0));
    colour.setPixel(1, 0, qRgb(0, 255, 0));
    colour.setPixel(0, 1, qRgb(0, 0, 255));
    colour.setPixel(1, 1, qRgb(1, 1, 1));
    EXPECT_EQ(HalveImage(colour).pixel(0, 0), qRgb(64, 64, 64));

    // A colour map of more than greys is halved in colour.
    QImage paletted = GreyAs(QImage::Format_Indexed8);
    paletted.setColor(0, qRgb(255, 0, 0));
    EXPECT_EQ(HalveImage(paletted).format(), QImage::Format_RGB32);
}

TEST(HalveImage, OddAndOnePixelSides)
{
    // 1 x 4: each output pixel averages two rows of the single column.
    QImage column(1, 4, QImage::Format_RGB32);
    const int greys[] = {10, 21, 200, 200};
    for (int y = 0; y < 4; ++y)
        column.setPixel(0, y, qRgb(greys[y], 0, 255));
    const QImage halfColumn = HalveImage(column);
    ASSERT_EQ(halfColumn.size(), QSize(1, 2));
    EXPECT_EQ(halfColumn.pixel(0, 0), qRgb(16, 0, 255));  // 15.5
    EXPECT_EQ(halfColumn.pixel(0, 1), qRgb(200, 0, 255));

    // 4 x 1 the same way across.
    QImage row(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x)
        row.setPixel(x, 0, column.pixel(0, x));
    const QImage halfRow = HalveImage(row);
    ASSERT_EQ(halfRow.size(), QSize(2, 1));
    EXPECT_EQ(halfRow.pixel(0, 0), qRgb(16, 0, 255));

    // 1 x 1 stays itself; 3 x 3 keeps the top-left block.
    EXPECT_EQ(HalveImage(Solid(1, 1, qRgb(7, 8, 9))).pixel(0, 0), qRgb(7, 8, 9));
    QImage odd = Solid(3, 3, qRgb(250, 250, 250));
    odd.setPixel(0, 0, qRgb(2, 2, 2));
    const QImage halfOdd = HalveImage(odd);
    ASSERT_EQ(halfOdd.size(), QSize(1, 1));
    EXPECT_EQ(halfOdd.pixel(0, 0), qRgb(188, 188, 188));  // (2 + 3 * 250) / 4
}
