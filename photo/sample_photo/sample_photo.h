#pragma once
// The photo shown until the framer loads one of their own.
#include <QByteArray>

// The built-in sample photo: a progressive JPEG of 600 x 402 pixels.
QByteArray SamplePhotoJpeg();
