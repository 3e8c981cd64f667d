// The preview on a scaled screen (Qt's scale factor, set for this program by
// the test runner: 2, 1.25 or 1.5): the photo is stretched straight to the
// screen's pixels, so its fine detail shows as sharply as the screen can, and
// the mat and its bevels stay crisp, without blended edges.
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QSet>
#include <cmath>

#include "controls/image.h"
#include "jpeg_encode.h"
#include "jpeg_image.h"
#include "jpeg_test_data.h"
#include "window_fixture.h"

namespace {

// A grey photo of fine print and one-pixel lines, as a framer's scan of a
// certificate might hold.
QImage FinePrint(QSize size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("Liberation Sans");
    font.setPixelSize(7);
    painter.setFont(font);
    for (int y = 8; y < size.height(); y += 9)
        for (int x = 2; x < size.width(); x += 130)
            painter.drawText(x, y, QStringLiteral("Kvadrel 0123456789 passepartout"));
    for (int x = 0; x < size.width(); x += 5)
        painter.fillRect(x, size.height() / 2, 1, 20, Qt::black);
    return image;
}

// The part of `shot` of `size` at `origin`, or null when it does not fit.
QImage Part(const QImage& shot, QPoint origin, QSize size)
{
    const QRect part(origin, size);
    return shot.rect().contains(part) ? shot.copy(part) : QImage();
}

}  // namespace

class ScaledPreviewTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        ASSERT_GT(ratio, 1.0) << "run with QT_SCALE_FACTOR set above 1";
        StartUp();
        window->Show();
        // The offscreen screen is 800 pixels square, so at these ratios the
        // shown window is fitted to less than the preview needs; it is given
        // its full size again, as a larger screen would leave it.
        window->SetBounds(window->Left(), window->Top(), 720, 630);
        ProcessEvents();
        ASSERT_EQ(window->photoImage->Widget()->devicePixelRatioF(), ratio);
    }

    // The visible client area in the screen's pixels.
    QImage Shot() const
    {
        const QImage shot = window->ScrollArea()->viewport()->grab().toImage();
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    QRect InClient(const QWidget* widget) const
    {
        return QRect(widget->mapTo(window->Client(), QPoint(0, 0)), widget->size());
    }

    qreal ratio = 1.0;
};

TEST_F(ScaledPreviewTest, PhotoIsStretchedStraightToTheScreensPixels)
{
    const QRect photo = InClient(window->photoImage->Widget());
    ASSERT_EQ(photo.size(), QSize(274, 182));
    const QSize pixels = DevicePixels(photo.size(), ratio);
    // Larger than the screen's pixels by an odd factor, so that the preview
    // scales it in one step, as the straight scaling below does.
    const QImage print = FinePrint(QSize(pixels.width() * 13 / 10, pixels.height() * 13 / 10));
    const QByteArray jpeg = EncodeJpeg(print, 100, false);
    const QImage bitmap = JpegPicture(jpeg)->Whole();
    window->SetPhoto(JpegPicture(jpeg));

    const QImage straight = bitmap.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // As it was drawn before: stretched to the layout's pixels, then enlarged.
    const QImage enlarged = bitmap.scaled(photo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage shot = Shot();

    // The photo starts on the screen pixel under its corner, give or take
    // Qt's rounding of a fractional place; the edge pixels are left out.
    const QSize inner = pixels - QSize(4, 4);
    const QPoint corner(int(std::floor(photo.left() * ratio)) + 2, int(std::floor(photo.top() * ratio)) + 2);
    double best = 1e9;
    QPoint bestAt;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QImage shown = Part(shot, corner + QPoint(dx, dy), inner);
            if (shown.isNull())
                continue;
            const double difference = MeanAbsDiff(shown, straight.copy(QRect(QPoint(2, 2), inner)));
            if (difference < best) {
                best = difference;
                bestAt = corner + QPoint(dx, dy);
            }
        }
    EXPECT_LT(best, 1.0);
    // The fine print is what tells them apart.
    const QImage shown = Part(shot, bestAt, inner);
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(MeanAbsDiff(shown, enlarged.copy(QRect(QPoint(2, 2), inner))), 10 * std::max(best, 1.0));
}

// Every screen pixel of the mat and the opening's bevel has one of their
// colours exactly: no edge is smeared across pixels.
TEST_F(ScaledPreviewTest, MatAndBevelsStayCrisp)
{
    const QPalette colors = window->matPanel->Widget()->palette();
    const QSet<QRgb> own = {colors.color(QPalette::Light).rgb(), colors.color(QPalette::Dark).rgb(),
                            colors.color(QPalette::Shadow).rgb()};
    const QRect mat = InClient(window->matPanel->Widget());
    const QRect photo = InClient(window->photoImage->Widget());
    const QImage shot = Shot();
    const auto device = [&](const QRect& r) {
        return QRect(QPoint(int(std::floor(r.left() * ratio)), int(std::floor(r.top() * ratio))),
                     QPoint(int(std::ceil((r.right() + 1) * ratio)) - 1, int(std::ceil((r.bottom() + 1) * ratio)) - 1));
    };
    // Less the outermost pixels, where the place of a fractional edge is
    // Qt's to round.
    const QRect matPixels = device(mat).adjusted(1, 1, -1, -1) & shot.rect();
    const QRect photoPixels = device(photo).adjusted(-1, -1, 1, 1);
    int checked = 0, stray = 0;
    for (int y = matPixels.top(); y <= matPixels.bottom(); ++y)
        for (int x = matPixels.left(); x <= matPixels.right(); ++x) {
            if (photoPixels.contains(x, y))
                continue;
            ++checked;
            stray += own.contains(shot.pixel(x, y)) ? 0 : 1;
        }
    EXPECT_GT(checked, 400 * 400);
    EXPECT_EQ(stray, 0);
}
