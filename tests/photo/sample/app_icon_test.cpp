// The icon must carry both of its sizes, each a whole opaque mat with a
// landscape in its opening, not a blank or half-drawn image.
#include "app_icon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QSize>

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
