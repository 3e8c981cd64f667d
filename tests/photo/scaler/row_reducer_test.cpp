// Shrinking a picture as its rows arrive: each pixel of the result is the
// mean of a block of the picture, the last blocks perhaps smaller.
#include <QImage>
#include <gtest/gtest.h>

#include "row_reducer.h"

namespace {

// A picture whose every byte tells where it lies: x + 10 y in the first
// byte of each pixel, and the channel's number times 40 in the others.
QImage Numbered(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    const int bytes = image.depth() / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytes; ++c)
                image.scanLine(y)[x * bytes + c] = uchar(c == 0 ? x + 10 * y : 40 * c);
    return image;
}

QImage Reduced(const QImage& picture, int across, int down)
{
    QImage target(ReducedSide(picture.width(), across), ReducedSide(picture.height(), down), picture.format());
    TRowReducer reducer(target, picture.width(), picture.height(), picture.depth() / 8, across, down);
    for (int y = 0; y < picture.height(); ++y)
        reducer.AddRow(picture.constScanLine(y));
    EXPECT_EQ(reducer.RowsDone(), target.height());
    return target;
}

}  // namespace

TEST(RowReducer, FactorsLeaveTwiceTheWantedSize)
{
    struct {
        int decoded, wanted, factor;
    } const cases[] = {
        {750, 274, 1}, {1456, 274, 2}, {8188, 182, 22}, {8188, 274, 14},
        {100, 0, 100}, {65500, 1, 256}, // blocks of 256 at most
        {10, 100, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReductionFactor(c.decoded, c.wanted), c.factor) << c.decoded << " for " << c.wanted;
    EXPECT_EQ(ReducedSide(8188, 22), 373);
    EXPECT_EQ(ReducedSide(8, 4), 2);
}

// Each byte of every block averaged on its own, rounded to nearest, in the
// layouts the decoder gives: grey, RGB and RGB with a spare byte.
TEST(RowReducer, AveragesEachBlockByteByByte)
{
    for (const QImage::Format format : {QImage::Format_Grayscale8, QImage::Format_RGB888, QImage::Format_RGB32}) {
        SCOPED_TRACE(format);
        const QImage picture = Numbered(5, 3, format);
        const QImage reduced = Reduced(picture, 2, 2);
        ASSERT_EQ(reduced.size(), QSize(3, 2));
        const int bytes = picture.depth() / 8;
        // Blocks: columns {0,1} {2,3} {4}, rows {0,1} {2}.
        const int firstBytes[2][3] = {{(0 + 1 + 10 + 11 + 2) / 4, (2 + 3 + 12 + 13 + 2) / 4, (4 + 14 + 1) / 2},
                                      {(20 + 21 + 1) / 2, (22 + 23 + 1) / 2, 24}};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(reduced.constScanLine(y)[x * bytes], firstBytes[y][x]) << x << "," << y;
                for (int c = 1; c < bytes; ++c)
                    EXPECT_EQ(reduced.constScanLine(y)[x * bytes + c], 40 * c);
            }
    }
}

// After a failure the rows that came make their row of the result, and the
// rest is the neutral value.
TEST(RowReducer, FillsWhatNoRowReached)
{
    const QImage picture = Numbered(4, 6, QImage::Format_Grayscale8);
    QImage target(2, 3, QImage::Format_Grayscale8);
    TRowReducer reducer(target, 4, 6, 1, 2, 2);
    reducer.AddRow(picture.constScanLine(0));
    reducer.AddRow(picture.constScanLine(1));
    reducer.AddRow(picture.constScanLine(2));
    EXPECT_EQ(reducer.RowsDone(), 1);
    reducer.FillRest(128);
    EXPECT_EQ(reducer.RowsDone(), 3);
    EXPECT_EQ(target.constScanLine(0)[0], (0 + 1 + 10 + 11 + 2) / 4);
    EXPECT_EQ(target.constScanLine(1)[0], (20 + 21 + 1) / 2); // the one row that came
    EXPECT_EQ(target.constScanLine(2)[0], 128);
    EXPECT_EQ(target.constScanLine(2)[1], 128);
}
