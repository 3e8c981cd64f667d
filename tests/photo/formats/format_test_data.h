#pragma once
// Photos for the tests of the formats besides JPEG: four coloured quadrants,
// so that which corner lies where can be seen after any turn, and plain
// colours; and how a decoded bitmap's corners are checked.
#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "picture.h"
#include "qt_image.h"

// Top left, top right, bottom left, bottom right.
extern const QRgb kQuadrants[4];

// width x height in four quadrants of kQuadrants.
QImage QuadrantImage(int width = 64, int height = 32);

// Which stored quadrant shows in each corner (top left, top right, bottom
// left, bottom right) of the upright photo, for EXIF values 1 to 8.
extern const int kShownQuadrants[8][4];

// The four corners of `image` hold the colours of these quadrants, within
// `tolerance` on each channel.
testing::AssertionResult CornersAre(const QImage& image, const int (&quadrants)[4], int tolerance);

// The Adobe RGB (1998) profile of the icc-profiles-free package.
QByteArray AdobeRgbProfile();

// The picture of a file of Qt's formats, or of HEIF or AVIF (`kind` "HEIF"
// or "AVIF"), read as a loaded file is.
std::unique_ptr<TPicture> QtPicture(const QByteArray& bytes, TQtImageFormat format);
std::unique_ptr<TPicture> HeifPicture(const QByteArray& bytes, const std::string& kind);

// The picture's whole bitmap, and the message of the failure its first
// decode threw ("" when none).
struct TFirstDraw {
    QImage bitmap;
    std::string failure;
};
TFirstDraw FirstDraw(TPicture& picture);
