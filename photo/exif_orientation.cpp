#include "photo_orientation.h"

#include <cstring>

namespace {

constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kEntrySize = 12;

// The TIFF structure that follows the EXIF header, read in its byte order
// and never past its end.
class TiffReader {
public:
    TiffReader(const uint8_t* data, size_t size, bool bigEndian) : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool Has(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }

    uint16_t U16(size_t offset) const
    {
        const unsigned a = data_[offset], b = data_[offset + 1];
        return uint16_t(bigEndian_ ? a << 8 | b : b << 8 | a);
    }

    uint32_t U32(size_t offset) const
    {
        const uint32_t high = U16(offset + (bigEndian_ ? 0 : 2)), low = U16(offset + (bigEndian_ ? 2 : 0));
        return high << 16 | low;
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool bigEndian_;
};

} // namespace

TPhotoOrientation ExifOrientation(const uint8_t* payload, size_t size)
{
    if (payload == nullptr || size < sizeof kExifHeader || std::memcmp(payload, kExifHeader, sizeof kExifHeader) != 0)
        return TPhotoOrientation::AsStored;
    const uint8_t* const tiff = payload + sizeof kExifHeader;
    const size_t tiffSize = size - sizeof kExifHeader;
    if (tiffSize < 8)
        return TPhotoOrientation::AsStored;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return TPhotoOrientation::AsStored;
    const TiffReader reader(tiff, tiffSize, bigEndian);
    if (reader.U16(2) != 42)
        return TPhotoOrientation::AsStored;

    const size_t directory = reader.U32(4);
    if (!reader.Has(directory, 2))
        return TPhotoOrientation::AsStored;
    const size_t entries = reader.U16(directory);
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + i * kEntrySize;
        if (!reader.Has(entry, kEntrySize))
            break;
        if (reader.U16(entry) != kOrientationTag)
            continue;
        // One SHORT, stored in the first two bytes of the value field.
        if (reader.U16(entry + 2) != kShortType || reader.U32(entry + 4) < 1)
            break;
        const uint16_t value = reader.U16(entry + 8);
        if (value >= 1 && value <= 8)
            return TPhotoOrientation(value);
        break;
    }
    return TPhotoOrientation::AsStored;
}
