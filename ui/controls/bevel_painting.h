#pragma once
// The 3-D frames of the window's panels.
#include <QColor>
#include <QSize>

class QPainter;

// Draws `width` nested one-pixel frames along the edge of a w x h area. In
// each, the left line (but its lowest pixel) and the top line (but its
// rightmost pixel) take `topLeft`; the right and bottom lines, corners
// included, take `bottomRight`.
void DrawFrame3D(QPainter& painter, QSize size, const QColor& topLeft, const QColor& bottomRight, int width);
