#include "sheet_painter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <cmath>

#include "exception.h"

namespace {

constexpr double kMmPerInch = 25.4;

}  // namespace

// Maps millimetres onto a printer or PDF device: every drawing call takes millimetre points and
// rectangles, and Device multiplies them by one factor taken from the device's horizontal logical
// resolution. Each call sets its own pen, brush and font, so no drawing style carries from one
// call to the next. Only the clip, set by Clip, lasts until Unclip. The needed order is to
// construct (which begins page one), paint, call NewPage between pages and call Finish at the end;
// the destructor ends the painting only if Finish was never reached, for instance when an
// exception cut the printout short.
TSheetPainter::TSheetPainter(QPagedPaintDevice& device)
    : device_(device), unitsPerMm_(device.logicalDpiX() / kMmPerInch)
{
    // Printers and the PDF writer have one resolution both ways.
    width_ = device.width() / unitsPerMm_;
    height_ = device.height() / unitsPerMm_;
    // The size is read from the device before painting begins; a failed begin throws, so no object
    // that exists is left without an active painter.
    if (!painter_.begin(&device))
        throw Exception("Unable to start the printout");
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

TSheetPainter::~TSheetPainter()
{
    // Inactive after a successful Finish, so end is never called twice; this path never throws.
    if (painter_.isActive())
        painter_.end();
}

void TSheetPainter::NewPage()
{
    // newPage reports failure by returning false, which is turned into an exception so a
    // half-written printout is never taken for a whole one.
    if (!device_.newPage())
        throw Exception("Unable to start a new page of the printout");
}

void TSheetPainter::Finish()
{
    // After this the painter is inactive, which the destructor relies on.
    if (!painter_.end())
        throw Exception("Unable to finish the printout");
}

QPointF TSheetPainter::Device(TMmPoint at) const { return QPointF(at.x * unitsPerMm_, at.y * unitsPerMm_); }

QRectF TSheetPainter::Device(const TMmRect& rect) const
{
    return QRectF(rect.left * unitsPerMm_, rect.top * unitsPerMm_, rect.width * unitsPerMm_, rect.height * unitsPerMm_);
}

QPen TSheetPainter::Pen(double widthMm, const QColor& colour, Qt::PenStyle style) const
{
    // Flat caps end a line exactly at its end points and mitre joins keep rectangle corners
    // square, so measured lengths on the paper are not stretched by the pen.
    QPen pen(colour, widthMm * unitsPerMm_, style, Qt::FlatCap, Qt::MiterJoin);
    // Dashes of 2 mm with gaps of 1.5 mm, whatever the line's width; Qt
    // counts them in widths.
    if (style == Qt::DashLine && widthMm > 0)
        pen.setDashPattern({2 / widthMm, 1.5 / widthMm});
    return pen;
}

QFont TSheetPainter::Font(double points, bool bold) const
{
    QFont font(QStringLiteral("Liberation Sans"));
    // The sans-serif hint lets Qt pick a similar face where the named one is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void TSheetPainter::Line(TMmPoint from, TMmPoint to, double widthMm, const QColor& colour, Qt::PenStyle style)
{
    painter_.setPen(Pen(widthMm, colour, style));
    painter_.drawLine(Device(from), Device(to));
}

void TSheetPainter::Frame(const TMmRect& rect, double widthMm, const QColor& colour)
{
    painter_.setPen(Pen(widthMm, colour));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(Device(rect));
}

void TSheetPainter::Fill(const TMmRect& rect, const QColor& colour) { painter_.fillRect(Device(rect), colour); }

void TSheetPainter::Arrow(TMmPoint from, TMmPoint to, double widthMm, const QColor& colour)
{
    Line(from, to, widthMm, colour);
    const double dx = to.x - from.x, dy = to.y - from.y;
    // A zero-length arrow gives 0 here and returns below before any division by the length.
    const double length = std::hypot(dx, dy);
    constexpr double kHeadLength = 2.0, kHeadHalfWidth = 0.7;
    // Too short for two heads: the line alone.
    if (!(length > 2.2 * kHeadLength))
        return;
    // Unit vector along the line; (-uy, ux) is perpendicular to it.
    const double ux = dx / length, uy = dy / length;
    QPainterPath heads;
    for (const auto& [tip, sign] : {std::pair<TMmPoint, double>{from, 1.0}, std::pair<TMmPoint, double>{to, -1.0}}) {
        // Each head's base lies 2 mm from its tip towards the middle of the line: sign +1 steps
        // from `from` towards `to`, and −1 steps from `to` back.
        const TMmPoint base{tip.x + sign * ux * kHeadLength, tip.y + sign * uy * kHeadLength};
        heads.moveTo(Device(tip));
        // The two base corners sit 0.7 mm either side of the line, so each head is 1.4 mm wide.
        heads.lineTo(Device(TMmPoint{base.x - uy * kHeadHalfWidth, base.y + ux * kHeadHalfWidth}));
        heads.lineTo(Device(TMmPoint{base.x + uy * kHeadHalfWidth, base.y - ux * kHeadHalfWidth}));
        heads.closeSubpath();
    }
    // Heads are filled with no outline, so the pen width set by Line does not thicken them.
    painter_.fillPath(heads, colour);
}

void TSheetPainter::Cross(TMmPoint centre, double radiusMm, double widthMm, const QColor& colour)
{
    painter_.setPen(Pen(widthMm, colour));
    painter_.setBrush(Qt::NoBrush);
    // The circle's radius is 0.6 of the arms' reach: with radius 3.5 mm it is 2.1 mm, and each arm
    // runs 3.5 mm out from the centre.
    painter_.drawEllipse(Device(centre), radiusMm * 0.6 * unitsPerMm_, radiusMm * 0.6 * unitsPerMm_);
    painter_.drawLine(Device(TMmPoint{centre.x - radiusMm, centre.y}), Device(TMmPoint{centre.x + radiusMm, centre.y}));
    painter_.drawLine(Device(TMmPoint{centre.x, centre.y - radiusMm}), Device(TMmPoint{centre.x, centre.y + radiusMm}));
}

void TSheetPainter::Image(const TMmRect& rect, const QImage& image) { painter_.drawImage(Device(rect), image); }

void TSheetPainter::Text(const TMmRect& box, const QString& text, double points, bool bold, int flags,
                         const QColor& colour)
{
    painter_.setFont(Font(points, bold));
    painter_.setPen(colour);
    // Single line is always forced, so any line breaks in `text` do not start new lines.
    painter_.drawText(Device(box), flags | Qt::TextSingleLine, text);
}

void TSheetPainter::FittedText(const TMmRect& box, const QString& text, double points, bool bold, int flags)
{
    const double width = TextWidth(text, points, bold);
    // The size shrinks in proportion to the overflow: 120 mm of text at 11 pt in a 100 mm box is
    // drawn at 11 × 100 / 120 ≈ 9.2 pt. A box of zero or negative width leaves the size as asked.
    if (width > box.width && box.width > 0)
        points *= box.width / width;
    Text(box, text, points, bold, flags);
}

double TSheetPainter::TextWidth(const QString& text, double points, bool bold) const
{
    // Metrics taken for the device itself match its resolution; dividing by the factor turns them
    // back into millimetres.
    return QFontMetricsF(Font(points, bold), &device_).horizontalAdvance(text) / unitsPerMm_;
}

double TSheetPainter::LineHeight(double points, bool bold) const
{
    // The height is the font's ascent plus its descent, with no leading.
    return QFontMetricsF(Font(points, bold), &device_).height() / unitsPerMm_;
}

void TSheetPainter::Clip(const TMmRect& rect) { painter_.setClipRect(Device(rect)); }

// Turns off clipping entirely, so a clip set before Clip is not restored.
void TSheetPainter::Unclip() { painter_.setClipping(false); }
