#include "app_icon_scalable.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

// The shapes follow the 32 x 32 image, in its units: the mat fills the
// square, the opening has margins of 6 at the top and sides and 8 at the
// bottom, and a bevel 2 wide. The mat's outline, the opening and the bevel
// fall on whole pixels at every size, so they stay sharp where the landscape
// inside may be soft.
namespace {

const QColor kShadow(40, 16, 22);
const QColor kBoardEdge(84, 28, 40);
const QColor kBoard(140, 52, 67);
const QColor kBoardLight(172, 82, 96);
const QColor kBoardShade(108, 36, 50);
// The bevel shows the board's pale core. Lit from the top left, the lower
// and right cuts catch the light; the mitres show where the cuts meet.
const QColor kBevelTop(222, 208, 178);
const QColor kBevelLeft(204, 188, 156);
const QColor kBevelBottom(252, 247, 234);
const QColor kBevelRight(238, 229, 207);
const QColor kSkyHigh(70, 128, 204);
const QColor kSkyLow(200, 222, 240);
const QColor kSun(255, 212, 72);
const QColor kMountain(112, 122, 180);
const QColor kSnow(236, 240, 250);
const QColor kFarHill(86, 140, 96);
const QColor kMeadow(96, 160, 68);
const QColor kMeadowShade(64, 122, 48);
const QColor kSpruce(30, 78, 46);
const QColor kTrunk(72, 50, 36);

// The landscape in the 32 x 32 image's units, inside its opening
// (8, 8)-(24, 22); the caller maps that rectangle onto the opening.
void DrawLandscape(QPainter& painter)
{
    QLinearGradient sky(0.0, 8.0, 0.0, 17.0);
    sky.setColorAt(0.0, kSkyHigh);
    sky.setColorAt(1.0, kSkyLow);
    painter.fillRect(QRectF(8.0, 8.0, 16.0, 14.0), sky);

    painter.setPen(Qt::NoPen);
    QRadialGradient glow(QPointF(12.0, 11.5), 3.6);
    glow.setColorAt(0.0, QColor(255, 240, 170, 170));
    glow.setColorAt(1.0, QColor(255, 240, 170, 0));
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(12.0, 11.5), 3.6, 3.6);
    painter.setBrush(kSun);
    painter.drawEllipse(QPointF(12.0, 11.5), 2.0, 2.0);

    painter.setBrush(kMountain);
    painter.drawPolygon(QPolygonF({QPointF(13, 18), QPointF(18, 12), QPointF(20, 14), QPointF(21.5, 13),
                                   QPointF(25, 16.5), QPointF(25, 18)}));
    painter.setBrush(kSnow);
    painter.drawPolygon(QPolygonF({QPointF(17.1, 13.1), QPointF(18, 12), QPointF(18.9, 12.9),
                                   QPointF(18.4, 13.3), QPointF(17.9, 12.9), QPointF(17.5, 13.4)}));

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
