#pragma once
// How a camera's stored pixels turn to show the photo upright: the values of
// the EXIF Orientation tag, which cameras and phones write instead of turning
// the pixels of a portrait shot.
#include <cstddef>
#include <cstdint>

enum class TPhotoOrientation : uint8_t {
    AsStored = 1,
    MirroredLeftRight = 2,
    Turned180 = 3,
    MirroredTopBottom = 4,
    Transposed = 5,    // mirrored left to right, then turned a quarter to the left
    TurnedRight = 6,   // a quarter turn clockwise shows it upright
    Transversed = 7,   // mirrored left to right, then turned a quarter to the right
    TurnedLeft = 8,    // a quarter turn anticlockwise shows it upright
};

// True for the orientations that swap width and height.
constexpr bool SwapsSides(TPhotoOrientation orientation)
{
    return orientation >= TPhotoOrientation::Transposed;
}

// The orientation recorded in the payload of a JPEG APP1 segment (from its
// "Exif\0\0" on): the Orientation tag of the first image directory, in
// either byte order. A payload that is no EXIF, has no such tag, or holds
// anything else than a value from 1 to 8 there, gives AsStored: the photo is
// then shown as its pixels lie, which is never an error.
TPhotoOrientation ExifOrientation(const uint8_t* payload, size_t size);

// The same for the TIFF structure alone, as PNG's eXIf and WebP's EXIF chunks
// hold it, or for a whole TIFF file (`wholeFile`, which may be a BigTIFF).
TPhotoOrientation TiffOrientation(const uint8_t* tiff, size_t size, bool wholeFile = false);
