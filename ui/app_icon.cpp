#include "app_icon.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QRect>

#include "app_icon_scalable.h"

// Each size is drawn on its own pixel grid: a scaled-down 32 x 32 would blur
// the mat's edges and the bevel into the board at 16 x 16.
namespace {

const QColor kBoardEdge(84, 28, 40);
const QColor kBoard(140, 52, 67);
const QColor kBoardLight(168, 78, 92);
const QColor kBoardShade(110, 38, 51);
// The bevel shows the board's pale core; the lower and right cuts face the
// light, as on a mat lit from the top left.
const QColor kBevelShade(222, 208, 178);
const QColor kBevelLight(252, 247, 234);
const QColor kSun(255, 212, 72);
const QColor kMountain(112, 122, 180);
const QColor kFarHill(86, 140, 96);
const QColor kMeadow(96, 160, 68);
const QColor kMeadowShade(64, 122, 48);
const QColor kSpruce(30, 78, 46);

// A one-pixel frame with its top and left lines in one colour and its bottom
// and right lines in another.
void DrawFrame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, topLeft);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), topLeft);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
}

QImage NewIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// 16 x 16: board with a dark edge, margins 3 at the top and sides and 4 at the
// bottom, a one-pixel bevel and an 8 x 7 landscape set row by row.
QImage DrawSmall()
{
    QImage image = NewIconImage(16);
    QPainter painter(&image);
    painter.fillRect(0, 0, 16, 16, kBoardEdge);
    painter.fillRect(1, 1, 14, 14, kBoard);
    DrawFrame(painter, QRect(3, 3, 10, 9), kBevelShade, kBevelLight);

    const QColor sky[] = {QColor(84, 140, 208), QColor(112, 164, 222), QColor(148, 190, 234),
                          QColor(192, 218, 240)};
    for (int row = 0; row < 4; ++row)
        painter.fillRect(4, 4 + row, 8, 1, sky[row]);
    painter.fillRect(5, 5, 2, 2, kSun);
    painter.fillRect(9, 6, 1, 1, kMountain);
    painter.fillRect(8, 7, 4, 1, kMountain);
    painter.fillRect(4, 8, 3, 1, kFarHill);
    painter.fillRect(7, 8, 5, 1, kMeadow);
    painter.fillRect(4, 9, 8, 1, kMeadow);
    painter.fillRect(4, 10, 8, 1, kMeadowShade);
    return image;
}

// 32 x 32: board with a dark edge and a raised inner edge, margins 6 at the
// top and sides and 8 at the bottom, a two-pixel bevel and a 16 x 14
// landscape, its soft shapes antialiased inside the opening only.
QImage DrawLarge()
{
    QImage image = NewIconImage(32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 32, kBoardEdge);
    painter.fillRect(1, 1, 30, 30, kBoard);
    DrawFrame(painter, QRect(1, 1, 30, 30), kBoardLight, kBoardShade);
    DrawFrame(painter, QRect(6, 6, 20, 18), kBevelShade, kBevelLight);
    DrawFrame(painter, QRect(7, 7, 18, 16), kBevelShade, kBevelLight);

    const QRect view(8, 8, 16, 14);
    painter.setClipRect(view);
    QLinearGradient sky(0.0, 8.0, 0.0, 17.0);
    sky.setColorAt(0.0, QColor(70, 128, 204));
    sky.setColorAt(1.0, QColor(200, 222, 240));
    painter.fillRect(view, sky);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 160, 90));
    painter.drawEllipse(QPointF(12.0, 11.5), 3.0, 3.0);
    painter.setBrush(kSun);
    painter.drawEllipse(QPointF(12.0, 11.5), 2.0, 2.0);

    painter.setBrush(kMountain);
    painter.drawPolygon(QPolygonF({QPointF(13, 18), QPointF(18, 12), QPointF(20, 14),
                                   QPointF(21.5, 13), QPointF(25, 16.5), QPointF(25, 18)}));
    QPainterPath farHill;
    farHill.moveTo(8, 16.5);
    farHill.cubicTo(11, 15.5, 14, 16, 17, 18);
    farHill.lineTo(8, 18);
    painter.setBrush(kFarHill);
    painter.drawPath(farHill);

    QPainterPath meadow;
    meadow.moveTo(8, 18.5);
    meadow.cubicTo(13, 17, 18, 17.5, 24, 18.5);
    meadow.lineTo(24, 22);
    meadow.lineTo(8, 22);
    QLinearGradient grass(0.0, 17.0, 0.0, 22.0);
    grass.setColorAt(0.0, kMeadow);
    grass.setColorAt(1.0, kMeadowShade);
    painter.setBrush(grass);
    painter.drawPath(meadow);

    // A spruce on the meadow, set on whole pixels so it stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(21, 13, 1, 1, kSpruce);
    painter.fillRect(20, 14, 3, 2, kSpruce);
    painter.fillRect(19, 16, 5, 2, kSpruce);
    painter.fillRect(21, 18, 1, 1, QColor(72, 50, 36));
    return image;
}

}  // namespace

QImage AppIconImage(int size)
{
    if (size == 16)
        return DrawSmall();
    if (size == 32)
        return DrawLarge();
    return DrawScalableIcon(size);
}

QIcon AppIcon()
{
    QIcon icon;
    for (const int size : kAppIconSizes)
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}
