/*
 * Draws a bevel as nested one-pixel rings, the outermost first, and stops once a ring would have
 * no room left.
 */
#include "bevel_painting.h"

#include <QPainter>

void DrawFrame3D(QPainter& painter, QSize size, const QColor& topLeft, const QColor& bottomRight, int width)
{
    for (int ring = 0; ring < width; ++ring) {
        const int left = ring;
        const int top = ring;
        const int right = size.width() - 1 - ring;
        const int bottom = size.height() - 1 - ring;
        if (right < left || bottom < top)
            return;
        // The left line stops one short of the bottom and the top line one short of the right, so
        // the bottomRight lines own both far corners.
        painter.fillRect(left, top, 1, bottom - top, topLeft);
        painter.fillRect(left, top, right - left, 1, topLeft);
        painter.fillRect(right, top, 1, bottom - top + 1, bottomRight);
        painter.fillRect(left, bottom, right - left + 1, 1, bottomRight);
    }
}
