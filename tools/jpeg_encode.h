#pragma once
// Writing a JPEG in memory: the sample photo's generator, tests and benchmarks
// make their photos with it.
#include <QByteArray>
#include <QImage>

// Compresses `image` at libjpeg quality 0..100: a Format_Grayscale8 image as a
// one-component grayscale JPEG, any other as three 8-bit YCbCr components
// (alpha dropped). Progressive files use libjpeg's standard scan script. A
// restart interval other than 0 puts a restart marker after that many MCUs,
// as some cameras do. A null image gives empty data. Throws EJPEG when
// libjpeg fails.
QByteArray EncodeJpeg(const QImage& image, int quality, bool progressive, int restartInterval = 0);
