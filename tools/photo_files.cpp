/*
 * Makes image files in several containers, mostly at the byte level. QImageWriter produces plain
 * files, and the helpers here splice or patch PNG chunks, WebP RIFF chunks and TIFF size tags, or
 * write whole GIFs with uncompressed LZW. HEIF files come from libheif through EncodeHeif.
 * HeifGridFile and HeifDerivedChainFile parse such a single-image file with SingleCodedImage and
 * rebuild its meta box around grid or iden items with DerivedFile. The endian helpers at the top
 * are shared by every format, and errors are thrown as std::runtime_error.
 */
#include "photo_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QHash>
#include <QImageWriter>
#include <libheif/heif.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jpeg_markers.h"

namespace {

// Overwrites size bytes at `at`, most significant first: 300 with size 4 writes 00 00 01 2C. The
// bytes must already exist.
void PutBigEndian(QByteArray& bytes, qsizetype at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char(value >> (8 * (size - 1 - i)) & 0xFF);
}

QByteArray BigEndian(uint32_t value, int size)
{
    QByteArray bytes(size, '\0');
    PutBigEndian(bytes, 0, value, size);
    return bytes;
}

QByteArray LittleEndian(uint32_t value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

// Reads size bytes, at most 4, as an unsigned big-endian number; callers must keep at + size
// inside the array.
uint32_t ReadBigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

uint32_t ReadLittleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// --- PNG -------------------------------------------------------------------

constexpr qsizetype kPngSignatureSize = 8;

QByteArray PngChunk(const char* type, const QByteArray& data)
{
    // The CRC covers type and data but not the length field, as PNG requires.
    const QByteArray typeAndData = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()), uInt(typeAndData.size()));
    return BigEndian(uint32_t(data.size()), 4) + typeAndData + BigEndian(uint32_t(crc), 4);
}

// Where the chunk of this type starts, or -1.
qsizetype FindPngChunk(const QByteArray& png, const char* type)
{
    // Each chunk is 12 bytes of length, type and CRC around its data, so the next one starts 12 +
    // length further on; the walk stops when fewer than 12 bytes remain.
    for (qsizetype at = kPngSignatureSize; at + 12 <= png.size();
         at += 12 + qsizetype(ReadBigEndian(png, at, 4))) {
        if (std::memcmp(png.constData() + at + 4, type, 4) == 0)
            return at;
    }
    return -1;
}

// --- GIF -------------------------------------------------------------------

// LZW codes of `bits` bits, least significant bit first, in sub-blocks of
// at most 255 bytes.
class GifCodeWriter {
public:
    // Appends the code's bits above those still waiting and emits whole bytes from the bottom.
    // Codes 256 then 5 at 9 bits give bytes 00 and 0B, with 2 bits left over. The code must fit in
    // bits.
    void Put(uint32_t code, int bits)
    {
        buffer_ |= code << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            bytes_ += char(buffer_ & 0xFF);
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }

    // Flushes a partly filled last byte, then cuts the stream into blocks, each led by its length,
    // and ends with an empty block: 600 bytes become blocks of 255, 255 and 90, then a 0.
    QByteArray SubBlocks()
    {
        if (filled_ > 0)
            bytes_ += char(buffer_ & 0xFF);
        QByteArray blocks;
        for (qsizetype at = 0; at < bytes_.size(); at += 255) {
            const QByteArray block = bytes_.mid(at, 255);
            blocks += char(block.size());
            blocks += block;
        }
        return blocks + char(0);
    }

private:
    // bytes_ holds the whole bytes so far; buffer_ keeps the filled_ bits, 0 to 7 between calls,
    // that do not yet make a byte.
    QByteArray bytes_;
    uint32_t buffer_ = 0;
    int filled_ = 0;
};

// The frame's pixels as indexes into a palette of at most 256 colours.
struct IndexedFrame {
    QList<QRgb> palette;
    QByteArray indexes;
};

IndexedFrame Indexed(const QImage& frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    IndexedFrame indexed;
    QHash<QRgb, int> known;
    bool fits = true;
    for (int y = 0; y < rgb.height() && fits; ++y)
        for (int x = 0; x < rgb.width() && fits; ++x) {
            // Alpha is forced opaque, so colours that differ only in alpha share an index.
            const QRgb colour = rgb.pixel(x, y) | 0xFF000000u;
            if (!known.contains(colour)) {
                // Meeting a 257th distinct colour clears fits and stops the scan; 256 colours or
                // fewer keep their exact values.
                fits = known.size() < 256;
                known.insert(colour, int(known.size()));
                indexed.palette.append(colour);
            }
        }
    // With too many colours, a 6 × 6 × 6 cube of 216 colours in steps of 51 is used instead.
    if (!fits) {
        indexed.palette.clear();
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    indexed.palette.append(qRgb(r * 51, g * 51, b * 51));
    }
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb colour = rgb.pixel(x, y) | 0xFF000000u;
            // In the cube each channel rounds to its nearest step. Red 200 gives 4, worth 144;
            // green 10 gives 0; blue 255 gives 5; so the index is 149.
            indexed.indexes += char(fits ? known.value(colour)
                                         : (qRed(colour) + 25) / 51 * 36 + (qGreen(colour) + 25) / 51 * 6 +
                                               (qBlue(colour) + 25) / 51);
        }
    return indexed;
}

// --- HEIF ------------------------------------------------------------------

QByteArray Box(const char* type, const QByteArray& body)
{
    // The 32-bit size counts the 8-byte header, so an empty body gives a box of 8 bytes.
    return BigEndian(uint32_t(8 + body.size()), 4) + QByteArray(type, 4) + body;
}

// A full box's body starts with one version byte and 24 bits of flags.
QByteArray FullBox(const char* type, int version, uint32_t flags, const QByteArray& body)
{
    return Box(type, BigEndian(uint32_t(version) << 24 | flags, 4) + body);
}

// whole keeps the header, so a box can be copied unchanged; body is what follows the 8-byte
// header.
struct BoxView {
    QByteArray type;
    QByteArray whole; // with its header
    QByteArray body;
};

QList<BoxView> Children(const QByteArray& bytes)
{
    QList<BoxView> boxes;
    // Walks consecutive boxes. Sizes 0 and 1, which ISO BMFF uses for to-the-end and 64-bit sizes,
    // fall under the size < 8 check and throw, as does a box running past the end. Up to 7
    // trailing bytes are ignored.
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = ReadBigEndian(bytes, at, 4);
        if (size < 8 || at + size > bytes.size())
            throw std::runtime_error("unexpected box layout in libheif's file");
        boxes.append({bytes.mid(at + 4, 4), bytes.mid(at, size), bytes.mid(at + 8, size - 8)});
        at += size;
    }
    return boxes;
}

const BoxView& Child(const QList<BoxView>& boxes, const char* type)
{
    for (const BoxView& box : boxes)
        if (box.type == type)
            return box;
    throw std::runtime_error(std::string("no ") + type + " box in libheif's file");
}

// The single coded image of a file HeifPhotoFile made: its data and the
// properties that describe it.
struct CodedImage {
    // ftyp and hdlr are copied whole into the rebuilt file; data is the image's coded bytes,
    // joined from all of its iloc extents.
    QByteArray ftyp;
    QByteArray hdlr;
    QList<QByteArray> properties; // whole boxes, in ipco's order
    QList<int> associations;      // 1-based indexes into them
    QByteArray data;
};

CodedImage SingleCodedImage(const QByteArray& file)
{
    const QList<BoxView> top = Children(file);
    // meta is a full box, so its 4 bytes of version and flags are skipped before its children.
    const QList<BoxView> meta = Children(Child(top, "meta").body.mid(4));
    CodedImage image{Child(top, "ftyp").whole, Child(meta, "hdlr").whole, {}, {}, {}};
    // The one item that is a coded image.
    uint32_t id = 0;
    const QByteArray iinf = Child(meta, "iinf").body;
    // iinf version 0 has a 2-byte entry count and later versions a 4-byte count, so entries start
    // at 6 or 8. In an infe of version 2 or more, the item id sits at byte 4 and the item type at
    // byte 8; the last hvc1 or av01 item found is kept.
    for (const BoxView& infe : Children(iinf.mid(iinf[0] == 0 ? 6 : 8)))
        if (infe.body[0] >= 2 && (infe.body.mid(8, 4) == "hvc1" || infe.body.mid(8, 4) == "av01"))
            id = ReadBigEndian(infe.body, 4, 2);

    const QList<BoxView> iprp = Children(Child(meta, "iprp").body);
    for (const BoxView& property : Children(Child(iprp, "ipco").body))
        image.properties.append(property.whole);
    const QByteArray ipma = Child(iprp, "ipma").body;
    const int ipmaVersion = ipma[0];
    // Flag bit 0 selects 2-byte associations with a 15-bit property index instead of 1 byte with 7
    // bits; the top bit, which marks a property essential, is masked off below.
    const bool wideIndexes = (ipma[3] & 1) != 0;
    const uint32_t entries = ReadBigEndian(ipma, 4, 4);
    qsizetype at = 8;
    for (uint32_t e = 0; e < entries; ++e) {
        const int idSize = ipmaVersion < 1 ? 2 : 4;
        const uint32_t item = ReadBigEndian(ipma, at, idSize);
        const int count = uint8_t(ipma[at + idSize]);
        at += idSize + 1;
        for (int i = 0; i < count; ++i) {
            const uint32_t association = ReadBigEndian(ipma, at, wideIndexes ? 2 : 1);
            // Every entry is read to keep the position right, but only the coded item's
            // associations are kept.
            if (item == id)
                image.associations.append(int(association & (wideIndexes ? 0x7FFF : 0x7F)));
            at += wideIndexes ? 2 : 1;
        }
    }

    const QByteArray iloc = Child(meta, "iloc").body;
    const int version = iloc[0];
    // Byte 4 packs the offset and length sizes; byte 5 packs the base offset size and, from
    // version 1, the index size, one per nibble.
    const int offsetSize = uint8_t(iloc[4]) >> 4, lengthSize = uint8_t(iloc[4]) & 0xF;
    const int baseOffsetSize = uint8_t(iloc[5]) >> 4, indexSize = version >= 1 ? uint8_t(iloc[5]) & 0xF : 0;
    const int idSize = version < 2 ? 2 : 4;
    const uint32_t items = ReadBigEndian(iloc, 6, idSize);
    at = 6 + idSize;
    for (uint32_t i = 0; i < items; ++i) {
        const uint32_t item = ReadBigEndian(iloc, at, idSize);
        // Skips the item id, the construction method that versions 1 and up carry, and the data
        // reference index.
        at += idSize + (version >= 1 ? 2 : 0) + 2;
        const uint32_t base = baseOffsetSize ? ReadBigEndian(iloc, at, baseOffsetSize) : 0;
        at += baseOffsetSize;
        const uint32_t extents = ReadBigEndian(iloc, at, 2);
        at += 2;
        for (uint32_t e = 0; e < extents; ++e) {
            at += indexSize;
            const uint32_t offset = offsetSize ? ReadBigEndian(iloc, at, offsetSize) : 0;
            at += offsetSize;
            const uint32_t length = lengthSize ? ReadBigEndian(iloc, at, lengthSize) : 0;
            at += lengthSize;
            // Extent offsets are taken as positions in the file plus the base offset; the coded
            // item's extents are appended in order.
            if (item == id)
                image.data += file.mid(base + offset, length);
        }
    }
    if (image.data.isEmpty() || image.associations.isEmpty())
        throw std::runtime_error("no coded image in libheif's file");
    return image;
}

// An item derived from others, with its data kept in the idat box.
struct DerivedItem {
    uint32_t id;
    const char* type;
    QByteArray data;            // may be empty (iden)
    QList<uint32_t> sources;    // its dimg references
    uint32_t width, height;     // its ispe
};

// A file of the coded image (item 1, hidden) and the derived items, the
// first of which is the primary image.
QByteArray DerivedFile(const CodedImage& coded, const QList<DerivedItem>& derived)
{
    constexpr uint32_t kCodedId = 1;
    QByteArray infe;
    // Flags 1 on the coded item's infe mark it hidden. Each infe holds the id, a zero protection
    // index, the four-character type and an empty name.
    infe += FullBox("infe", 2, 1, BigEndian(kCodedId, 2) + BigEndian(0, 2) + QByteArray("hvc1", 4) + QByteArray(1, '\0'));
    for (const DerivedItem& item : derived)
        infe += FullBox("infe", 2, 0, BigEndian(item.id, 2) + BigEndian(0, 2) + QByteArray(item.type, 4) + QByteArray(1, '\0'));
    const QByteArray iinf = FullBox("iinf", 0, 0, BigEndian(uint32_t(1 + derived.size()), 2) + infe);

    QByteArray references;
    for (const DerivedItem& item : derived) {
        // Each dimg reference lists the derived item and then its sources, with 2-byte ids and
        // count, since iref is version 0.
        QByteArray body = BigEndian(item.id, 2) + BigEndian(uint32_t(item.sources.size()), 2);
        for (uint32_t source : item.sources)
            body += BigEndian(source, 2);
        references += Box("dimg", body);
    }
    const QByteArray iref = FullBox("iref", 0, 0, references);

    QByteArray ipco;
    for (const QByteArray& property : coded.properties)
        ipco += property;
    // ipma version 0 with flags 0 means 2-byte item ids and 1-byte entries with 7-bit indexes; the
    // coded item keeps its original associations.
    QByteArray ipma = BigEndian(uint32_t(1 + derived.size()), 4);
    ipma += BigEndian(kCodedId, 2) + char(coded.associations.size());
    for (int index : coded.associations)
        ipma += char(index);
    // Each derived item gets an ispe appended after the copied properties and is linked to it by a
    // 1-based index: with 4 copied properties, the first ispe is 5 and the next 6.
    int next = int(coded.properties.size());
    for (const DerivedItem& item : derived) {
        ipco += FullBox("ispe", 0, 0, BigEndian(item.width, 4) + BigEndian(item.height, 4));
        ipma += BigEndian(item.id, 2) + char(1) + char(++next);
    }
    const QByteArray iprp = Box("iprp", Box("ipco", ipco) + FullBox("ipma", 0, 0, ipma));

    // Every item is located, libheif asks that; one without data has no extent.
    QByteArray idat;
    QByteArray derivedLocations;
    for (const DerivedItem& item : derived) {
        // Each derived location is the id, construction method 1 (data in idat) and data reference
        // 0, then the extent count, since there is no base offset. The single extent's offset
        // counts from the start of idat's body.
        derivedLocations += BigEndian(item.id, 2) + BigEndian(1, 2) + BigEndian(0, 2);
        if (item.data.isEmpty()) {
            derivedLocations += BigEndian(0, 2);
        } else {
            derivedLocations += BigEndian(1, 2) + BigEndian(uint32_t(idat.size()), 4) +
                                BigEndian(uint32_t(item.data.size()), 4);
            idat += item.data;
        }
    }

    // iloc version 1: 4-byte offsets and lengths, no base offsets.
    auto meta = [&](uint32_t codedOffset) {
        // The coded item's extent uses construction method 0, an offset into the whole file, and
        // points at mdat's body.
        QByteArray iloc = BigEndian(0x4400, 2) + BigEndian(uint32_t(1 + derived.size()), 2);
        iloc += BigEndian(kCodedId, 2) + BigEndian(0, 2) + BigEndian(0, 2) + BigEndian(1, 2) +
                BigEndian(codedOffset, 4) + BigEndian(uint32_t(coded.data.size()), 4);
        iloc += derivedLocations;
        return FullBox("meta", 0, 0,
                       coded.hdlr + FullBox("pitm", 0, 0, BigEndian(derived.front().id, 2)) + iinf + iref + iprp +
                           FullBox("iloc", 1, 0, iloc) + Box("idat", idat));
    };
    // The meta size does not depend on the offset, which is always 4 bytes, so a first build with
    // 0 measures it. The coded data then starts after ftyp, meta and mdat's 8-byte header: ftyp 24
    // and meta 600 put it at 632.
    const qsizetype metaSize = meta(0).size();
    return coded.ftyp + meta(uint32_t(coded.ftyp.size() + metaSize + 8)) + Box("mdat", coded.data);
}

// libheif's writer callback: appends each piece to the QByteArray passed as userdata and reports
// success.
heif_error WriteToByteArray(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

// Turns a libheif error into a runtime_error led by `what`; a null message leaves just the prefix.
void Check(const heif_error& error, const char* what)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string(what) + ": " + (error.message ? error.message : ""));
}

} // namespace

// quality goes to QImageWriter unchanged, so its meaning depends on the format's plugin; a failed
// write throws with Qt's error text.
QByteArray QtPhotoFile(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error(std::string("Qt cannot write ") + format + ": " + writer.errorString().toStdString());
    return bytes;
}

QByteArray OrientedTiff(const QImage& image, int orientation)
{
    // Qt's TIFF writer names the EXIF values by the transformation they ask for.
    static const QImageIOHandler::Transformations kTransformations[8] = {
        QImageIOHandler::TransformationNone,          QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,     QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270,
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // Orientation n picks entry n - 1, so 6 gives TransformationRotate90; values outside 1..8 are
    // clamped, so 0 acts as 1 and 9 as 8.
    writer.setTransformation(kTransformations[std::clamp(orientation, 1, 8) - 1]);
    if (!writer.write(image))
        throw std::runtime_error("Qt cannot write TIFF: " + writer.errorString().toStdString());
    return bytes;
}

QByteArray ExifTiff(int orientation, bool bigEndian)
{
    // Drops the 6-byte Exif prefix, leaving the bare TIFF header and directory.
    return ExifPayload(orientation, bigEndian).mid(6);
}

QByteArray WithPngChunk(QByteArray png, const char* type, const QByteArray& data, bool afterPixels)
{
    // Before the pixels means straight after IHDR, which PNG puts first: 8 signature bytes plus
    // its 25-byte chunk give offset 33. After them means just before IEND.
    const qsizetype at = afterPixels ? FindPngChunk(png, "IEND") : kPngSignatureSize + 8 + 13 + 4;
    if (at < 0)
        throw std::runtime_error("no IEND in the PNG");
    return png.insert(at, PngChunk(type, data));
}

QByteArray WithPngSize(QByteArray png, uint32_t width, uint32_t height)
{
    const qsizetype header = kPngSignatureSize;
    // IHDR's data starts 8 bytes into the chunk, with the width and then the height. Its CRC over
    // the type and 13 data bytes is recomputed, so the patched header stays consistent.
    PutBigEndian(png, header + 8, width, 4);
    PutBigEndian(png, header + 12, height, 4);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + header + 4), 4 + 13);
    PutBigEndian(png, header + 8 + 13, uint32_t(crc), 4);
    return png;
}

QByteArray WithWebPChunks(const QByteArray& webp, int width, int height, const QByteArray& exif,
                          const QByteArray& iccProfile)
{
    // A RIFF chunk is a 4-byte type, a little-endian size and the data padded to an even length;
    // the pad byte is not counted in the size.
    auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray bytes = QByteArray(type, 4) + LittleEndian(uint32_t(data.size()), 4) + data;
        if (data.size() % 2 != 0)
            bytes += char(0);
        return bytes;
    };
    // Keep the chunks of the picture itself; an existing VP8X and its
    // profile and EXIF are made anew.
    QByteArray picture;
    bool alpha = false;
    // Chunks start after the 12-byte RIFF header. The alpha bit of an old VP8X is kept, and every
    // chunk other than VP8X, ICCP and EXIF is carried over with its padding.
    for (qsizetype at = 12; at + 8 <= webp.size();) {
        const uint32_t size = ReadLittleEndian(webp, at + 4, 4);
        const QByteArray type = webp.mid(at, 4);
        if (type == "VP8X")
            alpha = (uint8_t(webp[at + 8]) & 0x10) != 0;
        else if (type != "ICCP" && type != "EXIF")
            picture += webp.mid(at, 8 + size + (size & 1));
        at += 8 + size + (size & 1);
    }
    // VP8X flags: 0x10 alpha, 0x20 ICC profile, 0x08 EXIF. The canvas size is stored minus one in
    // 3 bytes each, so 640 × 480 stores 639 and 479.
    uint8_t flags = alpha ? 0x10 : 0;
    if (!iccProfile.isEmpty())
        flags |= 0x20;
    if (!exif.isEmpty())
        flags |= 0x08;
    const QByteArray vp8x = QByteArray(1, char(flags)) + QByteArray(3, '\0') + LittleEndian(uint32_t(width - 1), 3) +
                            LittleEndian(uint32_t(height - 1), 3);
    // The order is VP8X, ICCP, the picture chunks, then EXIF; the RIFF size counts everything
    // after itself.
    QByteArray body = QByteArray("WEBP") + chunk("VP8X", vp8x);
    if (!iccProfile.isEmpty())
        body += chunk("ICCP", iccProfile);
    body += picture;
    if (!exif.isEmpty())
        body += chunk("EXIF", exif);
    return QByteArray("RIFF") + LittleEndian(uint32_t(body.size()), 4) + body;
}

QByteArray WithTiffSize(QByteArray tiff, uint32_t width, uint32_t height)
{
    if (!tiff.startsWith("II"))
        throw std::runtime_error("not a little-endian TIFF");
    // Only the first directory is patched; each of its 12-byte entries is a tag, a type, a count
    // and a value. Tags 256 and 257 hold the width and the length.
    const uint32_t directory = ReadLittleEndian(tiff, 4, 4);
    const uint32_t entries = ReadLittleEndian(tiff, directory, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * qsizetype(i);
        const uint32_t tag = ReadLittleEndian(tiff, entry, 2);
        if (tag != 256 && tag != 257)
            continue;
        // One LONG, which holds any size.
        tiff.replace(entry + 2, 10, LittleEndian(4, 2) + LittleEndian(1, 4) + LittleEndian(tag == 256 ? width : height, 4));
    }
    return tiff;
}

QByteArray GifFile(const QList<QImage>& frames)
{
    if (frames.isEmpty())
        throw std::runtime_error("a GIF needs a frame");
    // The screen and every frame's descriptor use the first frame's size.
    const QSize size = frames.front().size();
    QByteArray gif("GIF89a");
    gif += LittleEndian(uint32_t(size.width()), 2) + LittleEndian(uint32_t(size.height()), 2);
    gif += char(0x70); // no global colour table, 8 bits of colour resolution
    gif += char(0);
    gif += char(0);
    if (frames.size() > 1) // loop forever
        gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage& frame : frames) {
        const IndexedFrame indexed = Indexed(frame);
        gif += QByteArray("\x21\xF9\x04\x00", 4) + LittleEndian(10, 2) + QByteArray("\x00\x00", 2); // 0.1 s
        gif += char(0x2C);
        gif += LittleEndian(0, 2) + LittleEndian(0, 2) + LittleEndian(uint32_t(size.width()), 2) +
               LittleEndian(uint32_t(size.height()), 2);
        gif += char(0x87); // a local colour table of 256 entries
        for (int i = 0; i < 256; ++i) {
            const QRgb colour = i < indexed.palette.size() ? indexed.palette[i] : 0;
            gif += char(qRed(colour));
            gif += char(qGreen(colour));
            gif += char(qBlue(colour));
        }
        // Uncompressed LZW: every index a code of 9 bits, with a clear code
        // often enough that the table never grows past them.
        constexpr uint32_t kClear = 256, kEnd = 257;
        // Minimum code size 8 makes codes start at 9 bits, with clear 256 and end 257. After a
        // clear, a decoder adds a table entry for each code but the first and would widen to 10
        // bits at 512 entries. Clearing every 250 indexes keeps the table at 258 + 249 = 507 at
        // most.
        gif += char(8);
        GifCodeWriter codes;
        for (qsizetype i = 0; i < indexed.indexes.size(); ++i) {
            if (i % 250 == 0)
                codes.Put(kClear, 9);
            codes.Put(uint8_t(indexed.indexes[i]), 9);
        }
        codes.Put(kEnd, 9);
        gif += codes.SubBlocks();
    }
    return gif + char(0x3B);
}

namespace {

using HeifImage = std::unique_ptr<heif_image, void (*)(const heif_image*)>;

// libheif's 8-bit RGB copy of `image`.
HeifImage HeifRgbImage(const QImage& image)
{
    // RGB888 packs 3 bytes per pixel; rows are copied one by one because libheif's stride can
    // differ from the QImage's.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image* raw = nullptr;
    Check(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw),
          "heif_image_create");
    HeifImage picture(raw, heif_image_release);
    Check(heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8), "heif_image_add_plane");
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return picture;
}

struct HeifThumbnail {
    const QImage* image;
    int side;
};

QByteArray EncodeHeif(const QImage& image, THeifCodec codec, int ownOrientation, const QByteArray& exif,
                      const QByteArray& iccProfile, int quality, bool quickly, const HeifThumbnail* thumbnail)
{
    const HeifImage picture = HeifRgbImage(image);
    heif_image* const raw = picture.get();
    if (!iccProfile.isEmpty())
        Check(heif_image_set_raw_color_profile(raw, "prof", iccProfile.constData(), size_t(iccProfile.size())),
              "heif_image_set_raw_color_profile");

    const std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(), heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    Check(heif_context_get_encoder_for_format(
              context.get(), codec == THeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1, &rawEncoder),
          "no encoder");
    const std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, heif_encoder_release);
    Check(heif_encoder_set_lossy_quality(encoder.get(), quality), "quality");
    // quickly trades quality for speed: the preset parameter for HEVC, speed 8 for AV1.
    if (quickly)
        Check(codec == THeifCodec::Hevc ? heif_encoder_set_parameter_string(encoder.get(), "preset", "fast")
                                        : heif_encoder_set_parameter_integer(encoder.get(), "speed", 8),
              "speed");
    const std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
        heif_encoding_options_alloc(), heif_encoding_options_free);
    // The orientation, clamped to 1..8, is passed to libheif as the one the file records for the
    // image.
    options->image_orientation = heif_orientation(std::clamp(ownOrientation, 1, 8));
    // One coded image, not libheif's grid of one tile around it.
    options->macOS_compatibility_workaround = 0;
    heif_image_handle* rawHandle = nullptr;
    Check(heif_context_encode_image(context.get(), raw, encoder.get(), options.get(), &rawHandle), "encode");
    const std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(rawHandle,
                                                                                        heif_image_handle_release);
    // The thumbnail and EXIF attach to the primary handle, so it must be encoded first; a call
    // that succeeds without returning a handle also throws.
    if (thumbnail != nullptr) {
        const HeifImage small = HeifRgbImage(*thumbnail->image);
        heif_image_handle* thumbnailHandle = nullptr;
        Check(heif_context_encode_thumbnail(context.get(), small.get(), handle.get(), encoder.get(), options.get(),
                                            thumbnail->side, &thumbnailHandle),
              "thumbnail");
        if (thumbnailHandle == nullptr)
            throw std::runtime_error("libheif made no thumbnail");
        heif_image_handle_release(thumbnailHandle);
    }
    if (!exif.isEmpty())
        Check(heif_context_add_exif_metadata(context.get(), handle.get(), exif.constData(), int(exif.size())), "exif");
    QByteArray file;
    heif_writer writer{1, WriteToByteArray};
    Check(heif_context_write(context.get(), &writer, &file), "write");
    return file;
}

} // namespace

QByteArray HeifPhotoFile(const QImage& image, THeifCodec codec, int ownOrientation, const QByteArray& exif,
                         const QByteArray& iccProfile, int quality, bool quickly)
{
    return EncodeHeif(image, codec, ownOrientation, exif, iccProfile, quality, quickly, nullptr);
}

QByteArray HeifPhotoFileWithThumbnail(const QImage& image, const QImage& thumbnail, int thumbnailSide,
                                      int ownOrientation)
{
    const HeifThumbnail small{&thumbnail, thumbnailSide};
    // Always HEVC at quality 90 and normal speed, with no EXIF or profile.
    return EncodeHeif(image, THeifCodec::Hevc, ownOrientation, {}, {}, 90, false, &small);
}

QByteArray HeifGridFile(const QByteArray& singleImageFile, int rows, int columns, uint32_t canvasWidth,
                        uint32_t canvasHeight)
{
    // The grid's size fields widen to 4 bytes only when a side exceeds 65535, as for a 70000-wide
    // canvas; flag 1 tells the reader so.
    const bool wide = canvasWidth > 0xFFFF || canvasHeight > 0xFFFF;
    // Rows and columns are stored minus one, so a 2 × 3 grid stores 1 and 2.
    QByteArray grid = QByteArray(1, '\0') + char(wide ? 1 : 0) + char(rows - 1) + char(columns - 1);
    grid += BigEndian(canvasWidth, wide ? 4 : 2) + BigEndian(canvasHeight, wide ? 4 : 2);
    // Every tile references item 1, the single coded image, so a 2 × 3 grid repeats it six times;
    // the grid itself is item 100.
    QList<uint32_t> tiles(qsizetype(rows) * columns, 1);
    return DerivedFile(SingleCodedImage(singleImageFile), {{100, "grid", grid, tiles, canvasWidth, canvasHeight}});
}

QByteArray HeifDerivedChainFile(const QByteArray& singleImageFile, int depth, bool cycle)
{
    const CodedImage coded = SingleCodedImage(singleImageFile);
    uint32_t width = 0, height = 0;
    // ispe is a full box with the width at byte 12 and the height at byte 16 of the whole box; the
    // last ispe found wins, and 0 × 0 remains if there is none.
    for (const QByteArray& property : coded.properties)
        if (property.mid(4, 4) == "ispe") {
            width = ReadBigEndian(property, 12, 4);
            height = ReadBigEndian(property, 16, 4);
        }
    QList<DerivedItem> chain;
    for (int i = 0; i < depth; ++i) {
        // Item 100 + i points at the next item. The last one points back at 100 when cycle is set,
        // otherwise at the coded item 1: depth 3 gives 100 → 101 → 102 → 1.
        const uint32_t next = i + 1 < depth ? uint32_t(101 + i) : (cycle ? 100u : 1u);
        chain.append({uint32_t(100 + i), "iden", {}, {next}, width, height});
    }
    return DerivedFile(coded, chain);
}
