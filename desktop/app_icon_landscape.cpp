/*
 * Draws the icon's landscape in the 32 x 32 image's units: a sky gradient over the whole opening,
 * the sun's disc, the mountain polygon, then the far hill and meadow paths. Later shapes cover
 * earlier ones, so callers run these steps in this order. The shapes use the painter's current pen
 * and set their own brushes.
 */
#include "app_icon_landscape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include "app_icon_palette.h"

void DrawIconSky(QPainter& painter)
{
    // The gradient runs down only to y 17, near the hills' tops; below that the fill stays
    // kSkyLow.
    QLinearGradient sky(0.0, 8.0, 0.0, 17.0);
    sky.setColorAt(0.0, kSkyHigh);
    sky.setColorAt(1.0, kSkyLow);
    painter.fillRect(QRectF(8.0, 8.0, 16.0, 14.0), sky);
}

void DrawIconSun(QPainter& painter)
{
    painter.setBrush(kSun);
    painter.drawEllipse(QPointF(12.0, 11.5), 2.0, 2.0);
}

void DrawIconMountain(QPainter& painter)
{
    painter.setBrush(kMountain);
    painter.drawPolygon(QPolygonF({QPointF(13, 18), QPointF(18, 12), QPointF(20, 14), QPointF(21.5, 13),
                                   QPointF(25, 16.5), QPointF(25, 18)}));
}

void DrawIconHillAndMeadow(QPainter& painter)
{
    QPainterPath farHill;
    farHill.moveTo(8, 16.5);
    farHill.cubicTo(11, 15.5, 14, 16, 17, 18);
    farHill.lineTo(8, 18);
    painter.setBrush(kFarHill);
    painter.drawPath(farHill);

    QPainterPath meadow;
    meadow.moveTo(8, 18.5);
    // The meadow's top starts and ends at y 18.5 and bows up to about 17.6, over the foot of the
    // mountain and the far hill.
    meadow.cubicTo(13, 17, 18, 17.5, 24, 18.5);
    meadow.lineTo(24, 22);
    meadow.lineTo(8, 22);
    QLinearGradient grass(0.0, 17.0, 0.0, 22.0);
    grass.setColorAt(0.0, kMeadow);
    grass.setColorAt(1.0, kMeadowShade);
    painter.setBrush(grass);
    painter.drawPath(meadow);
}
