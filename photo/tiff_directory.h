#pragma once
// The first image directory of a TIFF structure: a TIFF file, or the EXIF
// block that cameras put beside a JPEG's, PNG's or WebP's pixels. Read in the
// structure's byte order and never past its end.
#include <cstddef>
#include <cstdint>
#include <optional>

class TTiffDirectory {
public:
    // Classic TIFF ("II"/"MM", 42) always; BigTIFF (43, 64-bit offsets) only
    // where a whole file may be one, not in an EXIF block.
    enum class Flavour { Classic, ClassicOrBig };

    TTiffDirectory(const uint8_t* data, size_t size, Flavour flavour = Flavour::Classic);

    // The value of the first entry with this tag when it is a single SHORT
    // or more (the first of them); none when the entry is missing, of
    // another type, or the directory is cut before it.
    std::optional<uint16_t> FirstShort(uint16_t tag) const;

    // Where the bytes of the first entry with this tag lie in the data, when
    // all of them lie inside it: any type, `count` values of its size.
    struct Span {
        size_t offset;
        size_t length;
    };
    std::optional<Span> ValueBytes(uint16_t tag) const;

private:
    struct Entry {
        uint16_t type;
        uint64_t count;
        size_t valueField; // where the value, or its offset, is
    };
    std::optional<Entry> Find(uint16_t tag) const;

    bool Has(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }
    uint16_t U16(size_t offset) const;
    uint32_t U32(size_t offset) const;
    uint64_t U64(size_t offset) const;

    const uint8_t* data_;
    size_t size_;
    bool bigEndian_ = false;
    bool big_ = false;       // BigTIFF
    bool valid_ = false;
    size_t directory_ = 0;   // of the first directory's entry count
};
