// Paints the built-in sample photo, a lake below hills on a late afternoon, and
// writes it as the progressive JPEG that kvadrel_sample_photo embeds. Run it by
// hand when the picture should change; the build only compiles it.
//
//     make_sample_photo photo/sample_photo/sample_photo.jpg
//
// Everything is drawn here, from a fixed seed, so the same program always
// paints the same picture.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "jpeg_encode.h"
#include "picture_errors.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 402;
constexpr int kWaterLine = 258;  // the far shore; the lake mirrors what is above it
constexpr int kQuality = 88;
constexpr double kPi = 3.14159265358979323846;

// Centre of the sun disc; the glow, the lit shore crowns and the glitter path on the lake are all
// placed relative to it.
const QPointF kSun(438.0, 150.0);

using Random = std::mt19937;

// Draws one value in [low, high) from the shared generator, so every call advances the sequence
// that the rest of the picture depends on.
double Uniform(Random& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// Linear blend of the RGB channels: t 0 gives a, t 1 gives b, 0.5 the midpoint; alpha is not
// blended and the result is opaque.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Rounds to the nearest integer and clamps to 0..255, so grain or tint that pushes a channel past
// either end saturates instead of wrapping.
int ClampByte(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// A ridge line for x = 0 .. width, one height a pixel: a profile through the
// given points, straight between them for peaks or eased for rolling hills,
// roughened by midpoint displacement so that it looks like rock and forest
// rather than a curve.
std::vector<double> Ridge(Random& random, const std::vector<QPointF>& profile, double roughness,
                          bool peaked)
{
    // Midpoint displacement over 1024 intervals. Both ends stay at 0, so the ridge passes exactly
    // through the first and last profile points. Each halving of the step adds a random offset
    // whose amplitude shrinks by 0.68, over ten levels from step 1024 down to 2.
    constexpr int kSpan = 1024;
    std::vector<double> noise(kSpan + 1, 0.0);
    double amplitude = roughness;
    for (int step = kSpan; step > 1; step /= 2) {
        for (int left = 0; left < kSpan; left += step) {
            const int middle = left + step / 2;
            noise[middle] = (noise[left] + noise[left + step]) / 2.0
                + Uniform(random, -amplitude, amplitude);
        }
        amplitude *= 0.68;
    }
    std::vector<double> ridge(kWidth + 1);
    size_t segment = 0;
    // Walks the profile one segment at a time; it needs at least two points, and the last segment
    // also covers any x past its end, where t clamps to 1.
    for (int x = 0; x <= kWidth; ++x) {
        while (segment + 2 < profile.size() && x > profile[segment + 1].x())
            ++segment;
        const QPointF& a = profile[segment];
        const QPointF& b = profile[segment + 1];
        const double t = std::clamp((x - a.x()) / (b.x() - a.x()), 0.0, 1.0);
        // Cosine easing gives a zero slope at every profile point, so hills round off; plain t
        // keeps sharp corners for peaks.
        const double eased = peaked ? t : (1.0 - std::cos(t * kPi)) / 2.0;
        // The noise index maps 0..600 onto 0..1024 by integer division: x 300 reads noise[512], x
        // 600 reads noise[1024].
        ridge[x] = a.y() + (b.y() - a.y()) * eased + noise[x * kSpan / kWidth];
    }
    return ridge;
}

// Closed outline from the bottom-left corner, up along the ridge and back down at the right, so
// filling it paints everything under the ridge line.
QPainterPath AreaBelow(const std::vector<double>& ridge, double bottom)
{
    QPainterPath path;
    path.moveTo(0.0, bottom);
    for (int x = 0; x <= kWidth; ++x)
        path.lineTo(x, ridge[x]);
    path.lineTo(kWidth, bottom);
    path.closeSubpath();
    return path;
}

void PaintSky(QPainter& painter)
{
    QLinearGradient sky(0.0, 0.0, 0.0, kWaterLine);
    sky.setColorAt(0.00, QColor(58, 104, 170));
    sky.setColorAt(0.40, QColor(122, 163, 210));
    sky.setColorAt(0.75, QColor(222, 208, 196));
    sky.setColorAt(1.00, QColor(246, 205, 160));
    painter.fillRect(QRectF(0.0, 0.0, kWidth, kWaterLine), sky);

    // The glow fades to full transparency 190 px from the sun, so it brightens the sky only around
    // it.
    QRadialGradient glow(kSun, 190.0);
    glow.setColorAt(0.00, QColor(255, 246, 220, 235));
    glow.setColorAt(0.10, QColor(255, 238, 196, 190));
    glow.setColorAt(0.35, QColor(255, 222, 170, 70));
    glow.setColorAt(1.00, QColor(255, 214, 160, 0));
    painter.fillRect(QRectF(0.0, 0.0, kWidth, kWaterLine), glow);

    QRadialGradient disc(kSun, 17.0);
    disc.setColorAt(0.0, QColor(255, 252, 240, 255));
    disc.setColorAt(0.8, QColor(255, 246, 218, 255));
    disc.setColorAt(1.0, QColor(255, 240, 205, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(kSun, 17.0, 17.0);
}

// A cloud is a few soft puffs side by side, lit from the sun's side.
void PaintCloud(QPainter& painter, Random& random, QPointF centre, double width, double height)
{
    const int puffs = 7;
    for (int i = 0; i < puffs; ++i) {
        // along runs from about -0.43 to 0.43 for the seven puffs, spacing them evenly across the
        // width; the 1 - |along| factor makes puffs flatter towards both ends.
        const double along = (i + 0.5) / puffs - 0.5;
        const QPointF at(centre.x() + along * width + Uniform(random, -6.0, 6.0),
                         centre.y() + Uniform(random, -0.3, 0.2) * height);
        const double rx = width / puffs * Uniform(random, 1.0, 1.6);
        const double ry = height * Uniform(random, 0.5, 0.9) * (1.0 - std::abs(along));
        QRadialGradient puff(at, 1.0);
        // ObjectMode maps the gradient onto each ellipse's bounding box. Centre 0.5,0.5 is then
        // the puff's middle, and the focal point up and to the right puts the brightest part on
        // the sun's side. The centre and radius given to the constructor are replaced by these.
        puff.setCoordinateMode(QGradient::ObjectMode);
        puff.setCenter(0.5, 0.5);
        puff.setFocalPoint(0.62, 0.35);
        puff.setRadius(0.5);
        puff.setColorAt(0.0, QColor(255, 250, 240, 120));
        puff.setColorAt(0.6, QColor(246, 236, 232, 70));
        puff.setColorAt(1.0, QColor(240, 228, 226, 0));
        painter.setBrush(puff);
        painter.drawEllipse(at, rx, ry);
    }
}

// Distant ranges pale towards the haze at the horizon.
void PaintRange(QPainter& painter, const std::vector<double>& ridge, QColor top, QColor bottom,
                double topY)
{
    // The gradient runs from topY to the water line, so each range fades to its bottom colour near
    // the horizon whatever the height of its ridge.
    QLinearGradient fill(0.0, topY, 0.0, kWaterLine);
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    painter.setBrush(fill);
    painter.drawPath(AreaBelow(ridge, kWaterLine + 1.0));
}

void PaintConifer(QPainter& painter, Random& random, double x, double base, double height,
                  QColor dark, QColor lit)
{
    const double width = height * Uniform(random, 0.30, 0.38);
    // At least four tiers, otherwise one per 9 px of height: a 74 px tree gets 8.
    const int tiers = std::max(4, static_cast<int>(height / 9.0));
    QPainterPath shape;
    shape.moveTo(x, base - height);
    // Goes down the right flank. Each tier reaches out to its tip, then a notch 1 px higher steps
    // back to 55% of that half-width; the lowest tier has no notch. Tiers end at 95% of the
    // height, leaving a 2 px wide stub of trunk at the base.
    for (int i = 1; i <= tiers; ++i) {
        const double y = base - height + height * 0.95 * i / tiers;
        const double half = width / 2.0 * i / tiers;
        shape.lineTo(x + half, y);
        if (i < tiers)
            shape.lineTo(x + half * 0.55, y - 1.0);
    }
    shape.lineTo(x + 1.0, base);
    shape.lineTo(x - 1.0, base);
    // The left flank mirrors the right one, walked upwards so that the outline closes at the top.
    for (int i = tiers; i >= 1; --i) {
        const double y = base - height + height * 0.95 * i / tiers;
        const double half = width / 2.0 * i / tiers;
        if (i < tiers)
            shape.lineTo(x - half * 0.55, y - 1.0);
        shape.lineTo(x - half, y);
    }
    shape.closeSubpath();

    // The sun is on the right, so the right flank is lighter.
    QLinearGradient fill(x - width / 2.0, 0.0, x + width / 2.0, 0.0);
    fill.setColorAt(0.0, dark);
    fill.setColorAt(0.55, dark);
    fill.setColorAt(1.0, lit);
    painter.setBrush(fill);
    painter.drawPath(shape);
}

void PaintShore(QPainter& painter, Random& random)
{
    // The wooded far shore: a dark band with a soft, uneven top.
    const QColor wood(44, 72, 54);
    const QColor woodLit(82, 110, 70);
    // Tree tops ride 10 to 16 px above the water line, with gentle rolling noise.
    std::vector<double> treeTops = Ridge(random, {{0, kWaterLine - 16.0}, {kWidth, kWaterLine - 10.0}}, 6.0, false);
    painter.setBrush(wood);
    painter.drawPath(AreaBelow(treeTops, kWaterLine + 1.0));
    for (int i = 0; i < 160; ++i) {
        const double x = Uniform(random, 0.0, kWidth);
        const double top = treeTops[static_cast<size_t>(x)];
        const double r = Uniform(random, 3.0, 6.5);
        // Light falls off linearly with distance from the sun's x: 1 at x 438 and 0 from 420 px
        // away. The mix then ranges from 0.1 to 0.7 towards the lit colour.
        const double light = std::clamp(1.0 - std::abs(x - kSun.x()) / 420.0, 0.0, 1.0);
        QColor crown = Mix(wood, woodLit, Uniform(random, 0.0, 0.6) * light + 0.1);
        painter.setBrush(crown);
        painter.drawEllipse(QPointF(x, top + r * 0.6), r, r * 0.85);
    }

    // A stand of spruces on the right point, tall enough to show in the water.
    const double stand[][2] = {{470, 44}, {486, 62}, {501, 50}, {516, 74}, {531, 57},
                               {547, 66}, {563, 48}, {578, 58}, {594, 45}};
    // Each pair is an x position and a height in pixels; every base sits one row past the
    // landscape's last row, so no gap shows under the trees.
    for (const auto& tree : stand)
        PaintConifer(painter, random, tree[0], kWaterLine + 1.0, tree[1], QColor(30, 54, 42),
                     QColor(70, 98, 64));
}

// The upper part of the picture: sky, ranges and the far shore.
QImage PaintLandscape(Random& random)
{
    // Only kWaterLine rows tall: PaintLake reads it back row by row as the source of the
    // reflection.
    QImage image(kWidth, kWaterLine, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Every painter below draws from the same generator in this order. Moving, adding or removing
    // a call shifts the random numbers of all later ones and changes the whole picture.
    PaintSky(painter);
    PaintCloud(painter, random, QPointF(140.0, 62.0), 190.0, 30.0);
    PaintCloud(painter, random, QPointF(300.0, 104.0), 150.0, 20.0);
    PaintCloud(painter, random, QPointF(560.0, 80.0), 130.0, 18.0);

    const std::vector<QPointF> farPeaks = {{0, 182},   {70, 150},  {150, 170}, {235, 124},
                                           {300, 158}, {360, 144}, {425, 182}, {520, 138},
                                           {600, 164}};
    const std::vector<QPointF> nearHills = {{0, 204},   {110, 226}, {200, 206}, {310, 230},
                                            {400, 216}, {490, 234}, {600, 214}};
    PaintRange(painter, Ridge(random, farPeaks, 16.0, true), QColor(126, 138, 182),
               QColor(196, 190, 200), 125.0);
    PaintRange(painter, Ridge(random, nearHills, 7.0, false), QColor(92, 120, 140),
               QColor(150, 160, 164), 200.0);
    PaintShore(painter, random);
    return image;
}

// The lake mirrors the landscape, rippled and tinted more deeply towards the
// viewer, with the sun's path glittering on it.
void PaintLake(QImage& image, const QImage& landscape, Random& random)
{
    const QColor water(52, 88, 110);
    for (int y = kWaterLine; y < kHeight; ++y) {
        // depth runs from 0 at the water line to 143/144 at the bottom row.
        const double depth = static_cast<double>(y - kWaterLine) / (kHeight - kWaterLine);
        const double wave = std::sin(y * 0.83) + 0.6 * std::sin(y * 0.37 + 1.3);
        // The ripple sum stays within ±1.6 and is scaled by 0.6 at the shore, up to about 5.6 at
        // the bottom, so rows shift about ±1 px far off and up to ±9 px in front.
        const int shift = static_cast<int>(std::lround(wave * (0.6 + depth * 5.0)));
        // Mirrors about the water line: row 258 reads landscape row 257 and row 401 reads row 115;
        // the max keeps the index from going negative.
        const int sourceY = std::max(0, 2 * kWaterLine - 1 - y);
        // The water colour's share grows from 22% at the shore to about 67% in front, while the
        // mirrored light is also dimmed to 90%.
        const double tint = 0.22 + 0.45 * depth;
        const auto* source = reinterpret_cast<const QRgb*>(landscape.constScanLine(sourceY));
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const QRgb pixel = source[std::clamp(x + shift, 0, kWidth - 1)];
            const double r = qRed(pixel) * 0.9 * (1.0 - tint) + water.red() * tint;
            const double g = qGreen(pixel) * 0.9 * (1.0 - tint) + water.green() * tint;
            const double b = qBlue(pixel) * 0.9 * (1.0 - tint) + water.blue() * tint;
            target[x] = qRgb(ClampByte(r), ClampByte(g), ClampByte(b));
        }
    }

    // The painter opens only after the per-pixel pass, so the strokes below land on top of the
    // finished reflection.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // A thin bright line where the water meets the far shore.
    painter.setBrush(QColor(230, 220, 200, 70));
    painter.drawRect(QRectF(0.0, kWaterLine, kWidth, 1.0));

    // Faint wind streaks across the water.
    for (int i = 0; i < 26; ++i) {
        // Streaks may start up to 60 px left of the image, so some enter from its left edge; they
        // get thicker lower down, one extra pixel per 90 rows.
        const double y = Uniform(random, kWaterLine + 4.0, kHeight);
        const double length = Uniform(random, 60.0, 260.0);
        const double x = Uniform(random, -60.0, kWidth);
        painter.setBrush(QColor(220, 228, 236, static_cast<int>(Uniform(random, 10.0, 26.0))));
        painter.drawRect(QRectF(x, y, length, 1.0 + (y - kWaterLine) / 90.0));
    }

    // The glitter widens and thins out as it comes closer.
    for (int i = 0; i < 900; ++i) {
        // Raising a uniform number to the power 1.6 crowds the flecks towards the far shore, where
        // depth is small.
        const double depth = std::pow(Uniform(random, 0.0, 1.0), 1.6);
        const double y = kWaterLine + 2.0 + depth * (kHeight - kWaterLine - 2.0);
        const double spread = 10.0 + depth * 70.0;
        // Flecks scatter around the sun's x with a spread that grows from 10 px far off to 80 px
        // in front, clipped at twice the spread.
        const double x = kSun.x() + std::clamp(std::normal_distribution<double>(0.0, spread / 2.0)(random),
                                               -2.0 * spread, 2.0 * spread);
        const double brightness = 1.0 - depth * 0.7;
        painter.setBrush(QColor(255, 240, 205, static_cast<int>(Uniform(random, 40.0, 170.0) * brightness)));
        const double length = Uniform(random, 2.0, 7.0) * (1.0 + depth * 1.5);
        painter.drawRect(QRectF(x - length / 2.0, y, length, 0.8 + depth * 0.9));
    }
}

void PaintLeafyTree(QPainter& painter, Random& random, double x, double base, double size)
{
    // The trunk tapers from about 0.19 of size at the base to 0.05 at 95% height, with curved
    // sides.
    QPainterPath trunk;
    trunk.moveTo(x - size * 0.09, base);
    trunk.cubicTo(x - size * 0.05, base - size * 0.4, x - size * 0.05, base - size * 0.7,
                  x - size * 0.02, base - size * 0.95);
    trunk.lineTo(x + size * 0.03, base - size * 0.95);
    trunk.cubicTo(x + size * 0.05, base - size * 0.7, x + size * 0.06, base - size * 0.4,
                  x + size * 0.10, base);
    trunk.closeSubpath();
    QLinearGradient bark(x - size * 0.1, 0.0, x + size * 0.1, 0.0);
    bark.setColorAt(0.0, QColor(52, 40, 32));
    bark.setColorAt(1.0, QColor(112, 88, 62));
    painter.setBrush(bark);
    painter.drawPath(trunk);

    // The crown is a few lobes filled with small dabs of leaves. Dabs facing the
    // sun (upper right) are lighter and are painted last, so the lit side stands
    // out over the shaded one.
    struct Lobe {
        QPointF centre;
        double rx;
        double ry;
    };
    const QPointF crown(x, base - size * 1.1);
    std::vector<Lobe> lobes;
    lobes.push_back({crown, size * 0.40, size * 0.30});
    // Five more lobes at angles of about 1.05π to 1.93π, where the sine is negative, so they sit
    // on an arc above and beside the crown centre, shifted down by 0.14 size.
    for (int i = 0; i < 5; ++i) {
        const double angle = kPi * (1.05 + i * 0.22) + Uniform(random, -0.15, 0.15);
        lobes.push_back({QPointF(crown.x() + std::cos(angle) * size * 0.44,
                                 crown.y() + std::sin(angle) * size * 0.34 + size * 0.14),
                         size * Uniform(random, 0.22, 0.30), size * Uniform(random, 0.18, 0.24)});
    }
    // Each lobe first gets a dark ellipse at 90% of its size, which shows through the gaps between
    // the leaf dabs.
    for (const Lobe& lobe : lobes) {
        painter.setBrush(QColor(30, 52, 30));
        painter.drawEllipse(lobe.centre, lobe.rx * 0.9, lobe.ry * 0.9);
    }

    struct Dab {
        QPointF at;
        double r;
        double light;
    };
    std::vector<Dab> dabs;
    const double reach = size * 0.6;
    // The 2400 dabs go round-robin over the six lobes, 400 each; the square root of a uniform
    // number spreads them evenly over each ellipse's area instead of bunching them at its centre.
    for (int i = 0; i < 2400; ++i) {
        const Lobe& lobe = lobes[static_cast<size_t>(i) % lobes.size()];
        const double angle = Uniform(random, 0.0, 2.0 * kPi);
        const double distance = std::sqrt(Uniform(random, 0.0, 1.0));
        const QPointF at(lobe.centre.x() + std::cos(angle) * distance * lobe.rx,
                         lobe.centre.y() + std::sin(angle) * distance * lobe.ry);
        // facing projects the dab's offset from the crown centre onto the direction right and up,
        // (0.6, -0.8), divided by 0.6 size: dabs to the upper right get light above 0.45, those to
        // the lower left below it.
        const double facing = ((at.x() - crown.x()) * 0.6 - (at.y() - crown.y()) * 0.8) / reach;
        const double light = std::clamp(0.45 + 0.55 * facing + Uniform(random, -0.2, 0.2), 0.0, 1.0);
        dabs.push_back({at, size * Uniform(random, 0.02, 0.045), light});
    }
    std::sort(dabs.begin(), dabs.end(), [](const Dab& a, const Dab& b) { return a.light < b.light; });
    for (const Dab& dab : dabs) {
        // Two ramps meet at light 0.5: dark to mid green below it and mid green to pale
        // yellow-green above it, each rescaled to 0..1.
        QColor leaves = dab.light < 0.5
            ? Mix(QColor(26, 50, 30), QColor(64, 100, 44), dab.light * 2.0)
            : Mix(QColor(64, 100, 44), QColor(168, 186, 96), dab.light * 2.0 - 1.0);
        leaves.setAlpha(230);
        painter.setBrush(leaves);
        painter.drawEllipse(dab.at, dab.r * 1.2, dab.r);
    }
}

// The grassy bank in the front left, with a birch-like tree and young spruces,
// and reeds in the water at the right.
void PaintForeground(QImage& image, Random& random)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath bank;
    // The bank's edge curves from y 312 at the left down past the bottom near x 370; the blades
    // below are clipped to this same path.
    bank.moveTo(0.0, 312.0);
    bank.cubicTo(90.0, 306.0, 180.0, 326.0, 250.0, 352.0);
    bank.cubicTo(300.0, 370.0, 340.0, 390.0, 370.0, kHeight + 1.0);
    bank.lineTo(0.0, kHeight + 1.0);
    bank.closeSubpath();
    QLinearGradient grass(0.0, 306.0, 120.0, kHeight);
    grass.setColorAt(0.0, QColor(118, 146, 68));
    grass.setColorAt(0.5, QColor(78, 112, 52));
    grass.setColorAt(1.0, QColor(46, 74, 36));
    painter.setBrush(grass);
    painter.drawPath(bank);

    // A darker rim where the bank meets the water.
    QPainterPath rim;
    // The rim repeats the bank's curve 4 px lower, as a stroke without fill.
    rim.moveTo(0.0, 316.0);
    rim.cubicTo(90.0, 310.0, 180.0, 330.0, 250.0, 356.0);
    rim.cubicTo(300.0, 374.0, 340.0, 394.0, 364.0, kHeight + 1.0);
    painter.setPen(QPen(QColor(40, 52, 34, 110), 3.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rim);

    PaintConifer(painter, random, 196.0, 338.0, 58.0, QColor(28, 58, 36), QColor(78, 112, 60));
    PaintConifer(painter, random, 222.0, 346.0, 42.0, QColor(28, 58, 36), QColor(78, 112, 60));
    PaintLeafyTree(painter, random, 92.0, 322.0, 96.0);

    // Blades of grass, clipped to the bank.
    painter.setClipPath(bank);
    for (int i = 0; i < 2600; ++i) {
        const double x = Uniform(random, 0.0, 380.0);
        const double y = Uniform(random, 304.0, kHeight + 4.0);
        // Blades get longer lower down: at y 300 the factor is 0.6, at the bottom row about 1.45.
        const double length = Uniform(random, 3.0, 9.0) * (0.6 + (y - 300.0) / 120.0);
        const double lean = Uniform(random, -2.5, 2.5);
        QColor blade = Mix(QColor(50, 82, 38), QColor(170, 184, 96), Uniform(random, 0.0, 1.0));
        blade.setAlpha(150);
        painter.setPen(QPen(blade, 0.9));
        painter.drawLine(QPointF(x, y), QPointF(x + lean, y - length));
    }
    // Clipping is switched off so that the reeds in the water at the right are not cut to the
    // bank.
    painter.setClipping(false);

    for (int i = 0; i < 34; ++i) {
        const double x = Uniform(random, 500.0, 610.0);
        // Reeds grow taller to the right: the factor is 0.5 at x 500 and 1.0 at x 610.
        const double height = Uniform(random, 30.0, 70.0) * (0.5 + (x - 500.0) / 220.0);
        const double bend = Uniform(random, -10.0, 6.0);
        QPainterPath reed;
        reed.moveTo(x, kHeight + 2.0);
        reed.quadTo(x + bend * 0.3, kHeight - height * 0.5, x + bend, kHeight - height);
        painter.setPen(QPen(Mix(QColor(40, 58, 34), QColor(128, 134, 70), Uniform(random, 0.0, 0.8)),
                            Uniform(random, 1.0, 2.2), Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(reed);
    }
}

// Film-like grain and a soft darkening towards the corners, so that the flat
// gradients read as a photograph.
void AddGrainAndVignette(QImage& image, Random& random)
{
    std::normal_distribution<double> grain(0.0, 2.6);
    std::normal_distribution<double> tint(0.0, 0.9);
    const double cx = kWidth / 2.0;
    const double cy = kHeight / 2.0;
    const double reach = std::hypot(cx, cy);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy) / reach;
            // Vignette: shade is 1 at the centre and 0.84 at the corners, where d reaches 1, since
            // reach is the centre-to-corner distance of about 361 px.
            const double shade = 1.0 - 0.16 * d * d;
            // One grain value per pixel goes into all three channels as brightness noise; the
            // smaller per-channel tint adds slight colour noise.
            const double common = grain(random);
            const QRgb pixel = row[x];
            row[x] = qRgb(ClampByte(qRed(pixel) * shade + common + tint(random)),
                          ClampByte(qGreen(pixel) * shade + common + tint(random)),
                          ClampByte(qBlue(pixel) * shade + common + tint(random)));
        }
    }
}

QImage PaintSamplePhoto()
{
    Random random(20240611u);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // The landscape is kept as its own image because PaintLake reads it to build the reflection.
    const QImage landscape = PaintLandscape(random);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, landscape);
    }
    PaintLake(image, landscape, random);
    PaintForeground(image, random);
    // Grain and vignette go last, so they cover the lake and foreground as well.
    AddGrainAndVignette(image, random);
    return image;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    QByteArray jpeg;
    // Only EJPEG is caught and reported, with exit code 1; the usage error above exits with 2.
    try {
        jpeg = EncodeJpeg(PaintSamplePhoto(), kQuality, true);
    } catch (const EJPEG& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    // flush is checked as well, so a write that fails only when buffered data reaches the disk
    // also fails the run.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.flush()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
