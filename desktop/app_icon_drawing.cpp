#include "app_icon_drawing.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include "app_icon_landscape.h"
#include "app_icon_palette.h"
#include "app_icon_scalable.h"

// Each size is drawn on its own pixel grid: a scaled-down 32 x 32 would blur
// the mat's edges and the bevel into the board at 16 x 16.
namespace {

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
    DrawFrame(painter, QRect(3, 3, 10, 9), kBevelTop, kBevelBottom);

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
    DrawFrame(painter, QRect(6, 6, 20, 18), kBevelTop, kBevelBottom);
    DrawFrame(painter, QRect(7, 7, 18, 16), kBevelTop, kBevelBottom);

    painter.setClipRect(QRect(8, 8, 16, 14));
    DrawIconSky(painter);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor glow = kSunGlow;
    glow.setAlpha(90);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(12.0, 11.5), 3.0, 3.0);
    DrawIconSun(painter);
    DrawIconMountain(painter);
    DrawIconHillAndMeadow(painter);

    // A spruce on the meadow, set on whole pixels so it stays sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(21, 13, 1, 1, kSpruce);
    painter.fillRect(20, 14, 3, 2, kSpruce);
    painter.fillRect(19, 16, 5, 2, kSpruce);
    painter.fillRect(21, 18, 1, 1, kTrunk);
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
