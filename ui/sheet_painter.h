#pragma once
// Painting on paper in millimetres: on a printer or a PDF writer, whatever
// its resolution, 0, 0 is the top-left corner of the printable area and one
// unit is one millimetre on the paper. Text is real text, sized in points.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include "cutting_template.h"

class QPagedPaintDevice;

class TSheetPainter {
public:
    // Begins painting the first page; throws Exception when the device
    // cannot be painted on.
    explicit TSheetPainter(QPagedPaintDevice& device);
    ~TSheetPainter();
    TSheetPainter(const TSheetPainter&) = delete;
    TSheetPainter& operator=(const TSheetPainter&) = delete;

    // The printable area's size.
    double Width() const { return width_; }
    double Height() const { return height_; }

    void NewPage();
    // Ends the painting; throws Exception when the device fails.
    void Finish();

    void Line(TMmPoint from, TMmPoint to, double widthMm, const QColor& colour, Qt::PenStyle style = Qt::SolidLine);
    void Frame(const TMmRect& rect, double widthMm, const QColor& colour);
    void Fill(const TMmRect& rect, const QColor& colour);
    void Arrow(TMmPoint from, TMmPoint to, double widthMm, const QColor& colour);
    void Cross(TMmPoint centre, double radiusMm, double widthMm, const QColor& colour);
    void Image(const TMmRect& rect, const QImage& image);

    // Text in `box`, aligned within it by `flags` (Qt::AlignmentFlag), on
    // one line.
    void Text(const TMmRect& box, const QString& text, double points, bool bold = false,
              int flags = Qt::AlignLeft | Qt::AlignTop, const QColor& colour = Qt::black);
    // The same at `points`, or smaller where it would not fit the box's width.
    void FittedText(const TMmRect& box, const QString& text, double points, bool bold = false,
                    int flags = Qt::AlignLeft | Qt::AlignTop);
    // The width and the height of a line of this text, in millimetres.
    double TextWidth(const QString& text, double points, bool bold = false) const;
    double LineHeight(double points, bool bold = false) const;

    // Nothing is painted outside `rect` until Unclip.
    void Clip(const TMmRect& rect);
    void Unclip();

private:
    QPointF Device(TMmPoint at) const;
    QRectF Device(const TMmRect& rect) const;
    QPen Pen(double widthMm, const QColor& colour, Qt::PenStyle style = Qt::SolidLine) const;
    QFont Font(double points, bool bold) const;

    QPagedPaintDevice& device_;
    QPainter painter_;
    double unitsPerMm_;
    double width_, height_;
};
