#pragma once
// Indexed pictures from other programs' readers.
#include <QImage>

// A picture's pixels may index past its colour table (a bitmap whose palette
// is shorter than its pixels need). Qt's painter and scaler read such an
// index past the end of the table, so the table is filled out to every index
// the picture's depth allows; the added colours are black, as the preview's
// own rows and Qt's conversions read them. Pictures without a colour table
// stay as they are.
void FillOutColourTable(QImage& image);
