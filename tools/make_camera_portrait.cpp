// Paints a portrait photo as a camera stores it: the pixels on their side
// (landscape, 1800 x 1200) with an EXIF orientation that turns them upright
// (1200 x 1800), the way cameras and phones save a shot taken upright. A
// lighthouse on a cliff under the sky, the word OP and an arrow at the top,
// and a plaque of fine print, so that which way is up, and how sharp the
// preview shows it, can be seen at a glance. Run by hand, for screenshots;
// with --upright the same picture is stored upright, without EXIF:
//
//     make_camera_portrait [--upright] portrait.jpg
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cstdio>

#include "jpeg_encode.h"
#include "jpeg_markers.h"

namespace {

constexpr int kWidth = 1200;   // upright
constexpr int kHeight = 1800;
constexpr int kTurnedRight = 6; // EXIF: a quarter turn clockwise shows it upright

QImage UprightPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kHeight * 0.7);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(190, 215, 235));
    painter.fillRect(image.rect(), sky);

    // The sea and the cliff below.
    painter.fillRect(QRectF(0, kHeight * 0.7, kWidth, kHeight * 0.3), QColor(30, 80, 110));
    QPainterPath cliff;
    cliff.moveTo(0, kHeight * 0.62);
    cliff.cubicTo(kWidth * 0.3, kHeight * 0.6, kWidth * 0.55, kHeight * 0.66, kWidth * 0.7, kHeight);
    cliff.lineTo(0, kHeight);
    cliff.closeSubpath();
    painter.fillPath(cliff, QColor(70, 110, 50));

    // The lighthouse, red and white, standing up.
    const double base = kHeight * 0.62, top = kHeight * 0.28, x = kWidth * 0.3;
    for (int band = 0; band < 6; ++band) {
        const double y0 = top + (base - top) * band / 6, y1 = top + (base - top) * (band + 1) / 6;
        painter.fillRect(QRectF(x - 60 - band * 4, y0, 120 + band * 8, y1 - y0),
                         band % 2 ? QColor(240, 240, 235) : QColor(200, 40, 40));
    }
    painter.fillRect(QRectF(x - 75, top - 90, 150, 90), QColor(40, 40, 45));
    painter.fillRect(QRectF(x - 55, top - 80, 110, 60), QColor(255, 230, 120));

    // Up: an arrow and the word.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF arrow[] = {{kWidth * 0.75, 80}, {kWidth * 0.75 - 90, 230}, {kWidth * 0.75 + 90, 230}};
    painter.drawPolygon(arrow, 3);
    painter.fillRect(QRectF(kWidth * 0.75 - 35, 230, 70, 220), Qt::white);
    QFont big("Liberation Sans");
    big.setPixelSize(180);
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(kWidth * 0.5, 460, kWidth * 0.5, 220), Qt::AlignCenter, QStringLiteral("OP"));

    // A plaque of fine print.
    const QRectF plaque(kWidth * 0.52, kHeight * 0.74, kWidth * 0.42, kHeight * 0.2);
    painter.fillRect(plaque, QColor(245, 240, 225));
    QFont small("Liberation Sans");
    small.setPixelSize(22);
    painter.setFont(small);
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 12; ++line)
        painter.drawText(QPointF(plaque.left() + 14, plaque.top() + 30 + line * 28),
                         QStringLiteral("Kvadrel %1 passepartout 0123456789").arg(line + 1));
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    const bool upright = argc == 3 && QByteArray(argv[1]) == "--upright";
    if (argc != 2 && !upright) {
        std::fprintf(stderr, "usage: make_camera_portrait [--upright] OUT.jpg\n");
        return 2;
    }
    const char* const out = argv[argc - 1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Stored turned a quarter to the left, as the camera's sensor saw it.
    const QByteArray jpeg =
        upright ? EncodeJpeg(UprightPicture(), 92, false)
                : WithExif(EncodeJpeg(UprightPicture().transformed(QTransform().rotate(270)), 92, false),
                           ExifPayload(kTurnedRight, true));
    QFile file(QString::fromLocal8Bit(out));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}
