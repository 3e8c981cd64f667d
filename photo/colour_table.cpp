/*
 * Pads a short colour table of an indexed picture with black, up to every index its depth can
 * address.
 */
#include "colour_table.h"

#include <QList>

void FillOutColourTable(QImage& image)
{
    if (image.colorCount() == 0 || image.depth() > 8)
        return;
    const int entries = 1 << image.depth();
    if (image.colorCount() >= entries)
        return;
    QList<QRgb> table = image.colorTable();
    table.resize(entries, qRgb(0, 0, 0));
    image.setColorTable(table);
}
