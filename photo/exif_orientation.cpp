/*
 * Reads how a photo is turned, from an Exif payload or a bare TIFF stream: ExifOrientation checks
 * and strips the six-byte Exif header, then TiffOrientation takes the directory's first
 * orientation tag, falling back to AsStored.
 */
#include "photo_orientation.h"

#include <cstring>

#include "tiff_directory.h"

namespace {

constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kOrientationTag = 0x0112;

} // namespace

TPhotoOrientation ExifOrientation(const uint8_t* payload, size_t size)
{
    if (payload == nullptr || size < sizeof kExifHeader || std::memcmp(payload, kExifHeader, sizeof kExifHeader) != 0)
        return TPhotoOrientation::AsStored;
    return TiffOrientation(payload + sizeof kExifHeader, size - sizeof kExifHeader);
}

TPhotoOrientation TiffOrientation(const uint8_t* tiff, size_t size, bool wholeFile)
{
    // Only a whole file may be BigTIFF; an Exif payload is read as classic TIFF.
    const TTiffDirectory directory(tiff, size,
                                   wholeFile ? TTiffDirectory::Flavour::ClassicOrBig : TTiffDirectory::Flavour::Classic);
    const std::optional<uint16_t> value = directory.FirstShort(kOrientationTag);
    // Only values 1 to 8 are kept; 0 or 9 gives AsStored.
    if (value && *value >= 1 && *value <= 8)
        return TPhotoOrientation(*value);
    return TPhotoOrientation::AsStored;
}
