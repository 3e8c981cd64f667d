// The icon must carry both of its sizes, each a whole opaque mat with a
// landscape in its opening, not a blank or half-drawn image; and every size
// the desktop's menus use must read as the same mat with its window.
#include "app_icon.h"
#include "app_icon_drawing.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QSize>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(AppIcon, CarriesAMatWithALandscapeAtBothSizes)
{
    const QIcon icon = AppIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 32}) {
        SCOPED_TRACE(side);
        ASSERT_TRUE(sizes.contains(QSize(side, side)));
        const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
        ASSERT_EQ(image.size(), QSize(side, side));

        QSet<QRgb> colours;
        bool opaque = true;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb pixel = image.pixel(x, y);
                opaque = opaque && qAlpha(pixel) == 255;
                colours.insert(pixel);
            }
        }
        EXPECT_TRUE(opaque);
        EXPECT_GE(colours.size(), 8);

        // The board shows beside the opening, the bevel's pale core at its
        // top edge, and the sky above the middle of the opening.
        const QRgb board = image.pixel(side / 8, side / 2);
        const QRgb bevel = image.pixel(side / 2, side * 3 / 16);
        const QRgb sky = image.pixel(side / 2, side * 5 / 16);
        EXPECT_GT(qRed(board), qBlue(board));
        EXPECT_GT(qGray(bevel), 180);
        EXPECT_GT(qBlue(sky), qRed(sky));
    }
}

// What a pixel shows, told apart by colour alone: the board is a deep red,
// the bevel a pale cream, the sky and the mountain bluish, the meadow green.
// Soft edges and the shadow fit none and are passed over.
char Kind(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (qAlpha(pixel) < 255)
        return ' ';
    if (r > g + 40 && r > b + 30)
        return 'M';  // mat board
    if (qGray(pixel) > 180 && r > b)
        return 'B';  // bevel
    if (b > r && b > g)
        return 'S';  // sky
    if (g > r && g > b)
        return 'G';  // meadow
    return ' ';
}

// The kinds met along a line of pixels, each run once, with the length of
// every run.
std::pair<std::string, std::vector<int>> Runs(const QImage& image, bool down, int at)
{
    std::string kinds;
    std::vector<int> lengths;
    for (int i = 0; i < image.width(); ++i) {
        const char kind = Kind(down ? image.pixel(at, i) : image.pixel(i, at));
        if (kind == ' ')
            continue;
        if (!kinds.empty() && kinds.back() == kind) {
            ++lengths.back();
        } else {
            kinds += kind;
            lengths.push_back(1);
        }
    }
    return {kinds, lengths};
}

// Down the middle: board, bevel, sky, meadow, bevel, board, with more board
// below the opening than above it, as on a mat. Across the middle: board,
// bevel, the picture, bevel, board, as much board on the left as on the right.
// The bevel is as wide on every side, so the picture fills the opening.
TEST(AppIcon, EverySizeReadsAsAMatWithAWindowOntoALandscape)
{
    for (const int side : kAppIconSizes) {
        SCOPED_TRACE(side);
        const QImage image = AppIconImage(side);
        ASSERT_EQ(image.size(), QSize(side, side));

        const auto [down, heights] = Runs(image, true, side / 2);
        ASSERT_EQ(down, "MBSGBM");
        EXPECT_GT(heights.back(), heights.front());
        EXPECT_EQ(heights[1], heights[4]);

        const auto [across, widths] = Runs(image, false, side / 2);
        ASSERT_GE(across.size(), 5u) << across;
        EXPECT_EQ(across.substr(0, 2), "MB") << across;
        EXPECT_EQ(across.substr(across.size() - 2), "BM") << across;
        EXPECT_EQ(across.find('M', 1), across.size() - 1) << across;
        EXPECT_EQ(widths.front(), widths.back());
        EXPECT_EQ(widths[1], widths[widths.size() - 2]);
    }
}

// The window's icon holds every size up to its largest, each the image that
// is installed for the menus, and none larger.
TEST(AppIcon, TheWindowsIconHoldsTheInstalledSizesUpToItsLargest)
{
    const QIcon icon = AppIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : kAppIconSizes) {
        SCOPED_TRACE(side);
        if (side > kWindowIconLargestSize) {
            EXPECT_FALSE(sizes.contains(QSize(side, side)));
            continue;
        }
        ASSERT_TRUE(sizes.contains(QSize(side, side)));
        const QImage shown = icon.pixmap(QSize(side, side), 1.0).toImage();
        EXPECT_TRUE(shown.convertToFormat(QImage::Format_ARGB32) ==
                    AppIconImage(side).convertToFormat(QImage::Format_ARGB32));
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no window system; running them needs an
    // application object for the pixmaps, and no screen.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
