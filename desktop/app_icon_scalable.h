#pragma once
// The icon's drawing for the larger sizes of the desktop's menus and software
// centres; the 16 and 32 pixel images are set pixel by pixel in app_icon_drawing.cpp.
#include <QImage>

// The mat with its bevelled opening onto the landscape, drawn in shapes on a
// size x size grid, with its edges on whole pixels. Needs no application object.
QImage DrawScalableIcon(int size);
