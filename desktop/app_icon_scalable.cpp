#include "app_icon_scalable.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "app_icon_landscape.h"
#include "app_icon_palette.h"

// The shapes follow the 32 x 32 image, in its units: the mat fills the
// square, the opening has margins of 6 at the top and sides and 8 at the
// bottom, and a bevel 2 wide. The mat's outline, the opening and the bevel
// fall on whole pixels at every size, so they stay sharp where the landscape
// inside may be soft.
namespace {

// The landscape in the 32 x 32 image's units, inside its opening
// (8, 8)-(24, 22); the caller maps that rectangle onto the opening.
void DrawLandscape(QPainter& painter)
{
    DrawIconSky(painter);

    painter.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(12.0, 11.5), 3.6);
    QColor glowEdge = kSunGlow;
    glowEdge.setAlpha(0);
    QColor glowMiddle = kSunGlow;
    glowMiddle.setAlpha(170);
    glow.setColorAt(0.0, glowMiddle);
    glow.setColorAt(1.0, glowEdge);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(12.0, 11.5), 3.6, 3.6);
    DrawIconSun(painter);

    DrawIconMountain(painter);
    painter.setBrush(kSnow);
    painter.drawPolygon(QPolygonF({QPointF(17.1, 13.1), QPointF(18, 12), QPointF(18.9, 12.9),
                                   QPointF(18.4, 13.3), QPointF(17.9, 12.9), QPointF(17.5, 13.4)}));
    DrawIconHillAndMeadow(painter);

    // A spruce on the meadow, three tiers on a short trunk.
    painter.setBrush(kTrunk);
    painter.drawRect(QRectF(21.2, 17.6, 0.6, 1.2));
    painter.setBrush(kSpruce);
    painter.drawPolygon(QPolygonF({QPointF(21.5, 12.4), QPointF(22.7, 14.6), QPointF(20.3, 14.6)}));
    painter.drawPolygon(QPolygonF({QPointF(21.5, 13.6), QPointF(23.3, 16.3), QPointF(19.7, 16.3)}));
    painter.drawPolygon(QPolygonF({QPointF(21.5, 15.0), QPointF(23.9, 18.0), QPointF(19.1, 18.0)}));
}

}  // namespace

QImage DrawScalableIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const double unit = size / 32.0;
    const auto pixels = [unit](double units) { return std::round(units * unit); };

    // From 48 pixels up the mat lies a little inside the square, with its
    // shadow below it; smaller, like the 16 and 32 pixel images, it fills the
    // square, as a shadow of a pixel or two would only blur its edge.
    const bool roomForShadow = size >= 48;
    const double inset = roomForShadow ? pixels(1.0) : 0.0;
    const double lift = std::floor(inset * 0.5);
    const QRectF board(inset, inset - lift, size - 2.0 * inset, size - 2.0 * inset);
    const double corner = roomForShadow ? unit * 0.8 : 0.0;
    const int shadowSteps = static_cast<int>(inset);
    for (int step = shadowSteps; step >= 1; --step) {
        QColor shade = kShadow;
        shade.setAlpha(90 / shadowSteps);
        painter.setBrush(shade);
        painter.drawRoundedRect(board.adjusted(-step * 0.5, 0.0, step * 0.5, step), corner + step, corner + step);
    }
    painter.setBrush(kBoardEdge);
    painter.drawRoundedRect(board, corner, corner);
    const double edge = std::max(1.0, pixels(0.5));
    QLinearGradient surface(board.topLeft(), board.bottomRight());
    surface.setColorAt(0.0, kBoardLight);
    surface.setColorAt(0.45, kBoard);
    surface.setColorAt(1.0, kBoardShade);
    painter.setBrush(surface);
    painter.drawRoundedRect(board.adjusted(edge, edge, -edge, -edge), corner * 0.7, corner * 0.7);

    // The opening: its outer edge where the bevel starts, its inner edge
    // where the photo shows.
    const double bevel = std::max(1.0, pixels(2.0));
    const QRectF outer(QPointF(pixels(6.0), pixels(6.0) - lift), QPointF(size - pixels(6.0), size - pixels(8.0) - lift));
    const QRectF inner = outer.adjusted(bevel, bevel, -bevel, -bevel);

    // The left cut fills the whole opening first, so no board shows through
    // where the softened mitres of the other three meet it.
    painter.fillRect(outer, kBevelLeft);
    const auto cut = [&painter](const QColor& colour, const QPolygonF& shape) {
        painter.setBrush(colour);
        painter.drawPolygon(shape);
    };
    cut(kBevelTop, QPolygonF({outer.topLeft(), outer.topRight(), inner.topRight(), inner.topLeft()}));
    cut(kBevelRight, QPolygonF({outer.topRight(), outer.bottomRight(), inner.bottomRight(), inner.topRight()}));
    cut(kBevelBottom,
        QPolygonF({outer.bottomLeft(), inner.bottomLeft(), inner.bottomRight(), outer.bottomRight()}));

    painter.save();
    painter.setClipRect(inner);
    QTransform toOpening;
    toOpening.translate(inner.left(), inner.top());
    toOpening.scale(inner.width() / 16.0, inner.height() / 14.0);
    toOpening.translate(-8.0, -8.0);
    painter.setTransform(toOpening);
    DrawLandscape(painter);

    // The top and left cuts shade the photo's edge a little.
    QLinearGradient fromTop(0.0, 8.0, 0.0, 8.6);
    fromTop.setColorAt(0.0, QColor(0, 0, 0, 60));
    fromTop.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(8.0, 8.0, 16.0, 0.6), fromTop);
    QLinearGradient fromLeft(8.0, 0.0, 8.6, 0.0);
    fromLeft.setColorAt(0.0, QColor(0, 0, 0, 45));
    fromLeft.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(8.0, 8.0, 0.6, 14.0), fromLeft);
    painter.restore();
    return image;
}
