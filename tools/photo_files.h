#pragma once
// Photo files in the formats besides JPEG, made the way cameras, phones,
// editors and browsers save them, for the tests, the fuzz seeds and the
// benchmarks: Qt's writers for PNG, WebP and TIFF, a GIF writer of our own,
// libheif's encoders for HEIF and AVIF, and the chunks, tags and boxes
// around the pixels that say how a photo is to be shown.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <cstdint>

// Qt's writer of "png", "webp" or "tiff" at `quality` (-1 the writer's own;
// a WebP of quality 100 is lossless), the image's colour space as the
// file's colour profile. Throws std::runtime_error when Qt cannot write it.
QByteArray QtPhotoFile(const QImage& image, const char* format, int quality = -1);

// A TIFF whose Orientation tag holds the EXIF value `orientation` (1 to 8);
// the pixels are stored as they are.
QByteArray OrientedTiff(const QImage& image, int orientation);

// The TIFF structure of a camera's EXIF block holding `orientation`, without
// the "Exif\0\0" that a JPEG's segment puts in front of it.
QByteArray ExifTiff(int orientation, bool bigEndian = false);

// The PNG with a chunk of `type` (4 letters) and `data` inserted right after
// its IHDR, or right before its IEND when `afterPixels`; its CRC made.
QByteArray WithPngChunk(QByteArray png, const char* type, const QByteArray& data, bool afterPixels = false);

// The PNG's header made to declare width x height (its CRC made again).
QByteArray WithPngSize(QByteArray png, uint32_t width, uint32_t height);

// A simple WebP made extended (VP8X) with an EXIF chunk and an ICC profile
// chunk where these are not empty. `width` and `height` are the picture's.
QByteArray WithWebPChunks(const QByteArray& webp, int width, int height, const QByteArray& exif,
                          const QByteArray& iccProfile);

// The little-endian TIFF's first directory made to declare width x height.
QByteArray WithTiffSize(QByteArray tiff, uint32_t width, uint32_t height);

// An animated GIF of these frames (all of one size), each at most 256
// colours or else reduced to a 6 x 6 x 6 colour cube.
QByteArray GifFile(const QList<QImage>& frames);

enum class THeifCodec { Hevc, Av1 };

// A HEIF (HEVC) or AVIF (AV1) of `image` at libheif's lossy quality
// (0..100), with the file's own turn and mirror (irot, imir) for the EXIF
// value `ownOrientation`, and where given an EXIF block (as ExifTiff gives)
// and an ICC profile. `quickly` trades the encoder's care for its speed, for
// photos of many megapixels. Throws std::runtime_error when libheif cannot.
QByteArray HeifPhotoFile(const QImage& image, THeifCodec codec, int ownOrientation = 1,
                         const QByteArray& exif = {}, const QByteArray& iccProfile = {}, int quality = 90,
                         bool quickly = false);

// A HEIF (HEVC) of `image` as HeifPhotoFile makes it, with an embedded
// thumbnail made from `thumbnail` (which may show something else), scaled
// to fit `thumbnailSide` both ways, and turned as the photo is.
QByteArray HeifPhotoFileWithThumbnail(const QImage& image, const QImage& thumbnail, int thumbnailSide,
                                      int ownOrientation = 1);

// A HEIF whose primary image is a grid of rows x columns tiles, every one
// the single coded image of `singleImageFile` (as HeifPhotoFile makes it),
// on a canvas its grid item declares to be canvasWidth x canvasHeight.
QByteArray HeifGridFile(const QByteArray& singleImageFile, int rows, int columns, uint32_t canvasWidth,
                        uint32_t canvasHeight);

// The same single coded image made a chain of `depth` identity items, each
// derived from the next, the last deriving from the first when `cycle`.
QByteArray HeifDerivedChainFile(const QByteArray& singleImageFile, int depth, bool cycle);
