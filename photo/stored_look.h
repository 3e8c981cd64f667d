#pragma once
// How a picture file asks for its photo to be shown, in the chunks or tags
// beside its pixels: the EXIF orientation of a camera's portrait shot, and
// the ICC profile of the colours it was saved in. Read at load, without
// decoding the pixels. Whatever is missing, broken or of an unknown kind is
// left out: the photo then shows as stored, in sRGB, which is never an error.
#include <QByteArray>
#include <cstdint>

#include "photo_orientation.h"

struct TStoredLook {
    TPhotoOrientation orientation = TPhotoOrientation::AsStored;
    QByteArray iccProfile; // empty: none, or the file says sRGB
};

// Profiles are a few kilobytes, those of printers a few megabytes; a PNG's
// is compressed, so one that inflates beyond this is left out unread.
constexpr int64_t kMaxIccProfileBytes = int64_t{8} * 1024 * 1024;

// A PNG's eXIf chunk and its iCCP chunk, unless an sRGB chunk says the
// colours are sRGB's.
TStoredLook PngStoredLook(const QByteArray& png);

// An extended WebP's EXIF and ICCP chunks.
TStoredLook WebPStoredLook(const QByteArray& webp);

// True for a WebP with an alpha channel, lossy or lossless, or animated: a
// decode that costs more per pixel than that of an opaque photo.
bool WebPHasAlphaOrFrames(const QByteArray& webp);

// The Orientation and ICC profile tags of a TIFF file's first directory.
TStoredLook TiffStoredLook(const QByteArray& tiff);
