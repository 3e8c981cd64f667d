/*
 * Reads a TIFF header for byte order, flavour and the first directory's offset, then answers tag
 * lookups from that directory. Find walks the entries, stopping at the first that would cross the
 * data's end; FirstShort and ValueBytes build on it. Every number is read through U16, U32 or U64
 * in the header's byte order.
 */
#include "tiff_directory.h"

namespace {

// The bytes of one value of each TIFF type; 0 for types not known.
size_t TypeSize(uint16_t type)
{
    switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
        return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
        return 2;
    case 4:  // LONG
    case 9:  // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5:  // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
    case 16: // LONG8
    case 17: // SLONG8
    case 18: // IFD8
        return 8;
    default: return 0;
    }
}

constexpr uint16_t kShortType = 3;

} // namespace

TTiffDirectory::TTiffDirectory(const uint8_t* data, size_t size, Flavour flavour) : data_(data), size_(size)
{
    // The classic header takes 8 bytes: byte order, 42, and a 4-byte directory offset; when it is
    // shorter, valid_ stays false and every lookup finds nothing.
    if (data == nullptr || size < 8)
        return;
    if (data[0] == 'M' && data[1] == 'M')
        bigEndian_ = true;
    else if (!(data[0] == 'I' && data[1] == 'I'))
        return;
    // U16 already reads in the order set just above, so the byte order must be known first.
    const uint16_t version = U16(2);
    if (version == 42) {
        directory_ = U32(4);
    } else if (version == 43 && flavour == Flavour::ClassicOrBig && Has(0, 16) && U16(4) == 8 && U16(6) == 0) {
        big_ = true;
        const uint64_t offset = U64(8);
        // Checked while still 64 bits wide, so that narrowing to size_t cannot cut the offset.
        if (offset > size_)
            return;
        directory_ = size_t(offset);
    } else {
        return;
    }
    // The entry count must lie inside: 2 bytes in classic TIFF, 8 in BigTIFF.
    valid_ = Has(directory_, big_ ? 8 : 2);
}

uint16_t TTiffDirectory::U16(size_t offset) const
{
    // No bounds check here: each caller makes sure these bytes lie inside first.
    const unsigned a = data_[offset], b = data_[offset + 1];
    return uint16_t(bigEndian_ ? a << 8 | b : b << 8 | a);
}

uint32_t TTiffDirectory::U32(size_t offset) const
{
    // For little-endian bytes 01 02 03 04, low is 0x0201 and high is 0x0403, giving 0x04030201.
    const uint32_t high = U16(offset + (bigEndian_ ? 0 : 2)), low = U16(offset + (bigEndian_ ? 2 : 0));
    return high << 16 | low;
}

uint64_t TTiffDirectory::U64(size_t offset) const
{
    const uint64_t high = U32(offset + (bigEndian_ ? 0 : 4)), low = U32(offset + (bigEndian_ ? 4 : 0));
    return high << 32 | low;
}

std::optional<TTiffDirectory::Entry> TTiffDirectory::Find(uint16_t tag) const
{
    if (!valid_)
        return std::nullopt;
    const size_t entrySize = big_ ? 20 : 12;
    const uint64_t entries = big_ ? U64(directory_) : U16(directory_);
    const size_t first = directory_ + (big_ ? 8 : 2);
    for (uint64_t i = 0; i < entries; ++i) {
        // Within the data, i is below size_ / entrySize, so this cannot wrap.
        const size_t entry = first + size_t(i) * entrySize;
        if (!Has(entry, entrySize))
            break;
        if (U16(entry) != tag)
            continue;
        // An entry holds the tag, the type, the count (4 bytes, or 8 in BigTIFF), then the value
        // field at 8 (or 12).
        return Entry{U16(entry + 2), big_ ? U64(entry + 4) : U32(entry + 4), entry + (big_ ? 12 : 8)};
    }
    return std::nullopt;
}

std::optional<uint16_t> TTiffDirectory::FirstShort(uint16_t tag) const
{
    const std::optional<Entry> entry = Find(tag);
    // One SHORT or two are held in the entry itself, at the start of the field.
    if (!entry || entry->type != kShortType || entry->count < 1)
        return std::nullopt;
    // More SHORTs than the field holds (2 in 4 bytes, 4 in 8) means the field holds an offset,
    // which ValueBytes follows and checks.
    if (entry->count > (big_ ? 4u : 2u)) {
        const std::optional<Span> bytes = ValueBytes(tag);
        if (!bytes)
            return std::nullopt;
        return U16(bytes->offset);
    }
    return U16(entry->valueField);
}

std::optional<TTiffDirectory::Span> TTiffDirectory::ValueBytes(uint16_t tag) const
{
    const std::optional<Entry> entry = Find(tag);
    if (!entry)
        return std::nullopt;
    const size_t typeSize = TypeSize(entry->type);
    // Rejecting such a count before the multiplication keeps length from overflowing.
    if (typeSize == 0 || entry->count > size_ / typeSize)
        return std::nullopt;
    const size_t length = size_t(entry->count) * typeSize;
    const size_t fieldSize = big_ ? 8 : 4;
    // Values that fit the field lie in it, from its start.
    if (length <= fieldSize)
        return Span{entry->valueField, length};
    const uint64_t offset = big_ ? U64(entry->valueField) : U32(entry->valueField);
    if (offset > size_ || !Has(size_t(offset), length))
        return std::nullopt;
    return Span{size_t(offset), length};
}
