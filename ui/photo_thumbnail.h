#pragma once
// A small copy of the photo the window shows, for the cutting sheet.
#include <QImage>

class TMainWindow;

// The photo upright, in sRGB, its longer side `longestSide` pixels (less for a
// smaller photo); null when there is no picture with an area.
QImage PhotoThumbnail(TMainWindow& window, int longestSide);
