/*
 * Reads JPEG streams with its own segment parser, in two ways. JpegSkeleton copies a file's
 * segments but drops each scan's entropy-coded data and caps the frame's sides at 16, and gives an
 * empty array for a malformed stream or one with no scan. DecodeJpegDcPreview accepts only
 * progressive frames. In it, DcDecoder walks the segments, keeps the DC quantizers and DC Huffman
 * tables, decodes the DC first and refinement scans into one grid per component, and passes over
 * AC scans. Each block's DC becomes a level, and levels are spread linearly between block centres,
 * converted from YCbCr when asked, and handed row by row to TDecodedRows.
 */
#include "jpeg_dc_preview.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>

#include "decoded_rows.h"
#include "jpeg_image.h"
#include "jpeg_segments.h"
#include "large_bitmap.h"
#include "photo_scaler.h"
#include "row_reducer.h"

namespace {

// Marker codes, each being the byte that follows 0xFF.
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kQuantTables = 0xDB;
constexpr uint8_t kHuffmanTables = 0xC4;
constexpr uint8_t kRestartInterval = 0xDD;
constexpr uint8_t kProgressiveFrame = 0xC2;
// The largest height or width a frame keeps in the skeleton.
constexpr int kSkeletonSide = 16;

// RST0 to RST7 carry no length and may sit inside a scan's data.
bool IsRestart(uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Start of frame: SOF0 to SOF15 but for DHT, JPG and DAC.
bool IsFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers with no length field after them: SOI, EOI, TEM (0x01) and the restarts.
bool StandsAlone(uint8_t marker)
{
    return marker == kStartOfImage || marker == kEndOfImage || marker == 0x01 || IsRestart(marker);
}

// The file's bytes, read as JPEG lays out its segments.
class Bytes {
public:
    explicit Bytes(const QByteArray& bytes)
        : data_(reinterpret_cast<const uint8_t*>(bytes.constData())), size_(size_t(bytes.size()))
    {
    }

    size_t Size() const { return size_; }
    uint8_t At(size_t i) const { return data_[i]; }
    // Big-endian 16-bit value at i; callers make sure i + 1 lies inside the data.
    int Word(size_t i) const { return data_[i] << 8 | data_[i + 1]; }

    // Where the next marker starts at or after `from` (jpeg_segments.h).
    size_t NextMarker(size_t from, bool passRestarts) const { return NextJpegMarker(data_, size_, from, passRestarts); }

private:
    // Borrows the QByteArray's buffer, so that array must outlive this object and stay unchanged.
    const uint8_t* data_;
    size_t size_;
};

} // namespace

QByteArray JpegSkeleton(const QByteArray& compressed)
{
    const Bytes bytes(compressed);
    // Anything not opening with SOI gives an empty skeleton.
    if (bytes.Size() < 2 || bytes.At(0) != 0xFF || bytes.At(1) != kStartOfImage)
        return {};
    QByteArray skeleton("\xFF\xD8", 2);
    bool scanSeen = false;
    size_t at = 2;
    for (;;) {
        const size_t marker = bytes.NextMarker(at, false);
        if (marker == bytes.Size())
            break; // libjpeg takes the file's end as its end marker
        const uint8_t code = bytes.At(marker + 1);
        at = marker + 2;
        // Standalone markers are copied as their two bytes. EOI ends the copy, which is valid only
        // if a scan header came before it.
        if (StandsAlone(code)) {
            skeleton += char(0xFF);
            skeleton += char(code);
            if (code == kEndOfImage)
                return scanSeen ? skeleton : QByteArray();
            continue;
        }
        // The length counts its own two bytes but not the marker, so a length below 2, or one that
        // runs past the file, makes the stream malformed.
        if (at + 2 > bytes.Size())
            return {};
        const size_t end = at + size_t(bytes.Word(at));
        if (end < at + 2 || end > bytes.Size())
            return {};
        QByteArray segment = compressed.mid(qsizetype(marker), qsizetype(end - marker));
        // Counted from the marker, a frame header holds FF, code, two length bytes, precision,
        // then height at 5 and 6 and width at 7 and 8. For example, width 4000 becomes 0x0010.
        // Sides of 16 or less, including 0, stay as they are.
        if (IsFrame(code) && segment.size() >= 9) {
            // Height and width, each at most 16: tiny coefficient buffers.
            for (const int field : {5, 7}) {
                const int side = uint8_t(segment[field]) << 8 | uint8_t(segment[field + 1]);
                if (side > kSkeletonSide) {
                    segment[field] = 0;
                    segment[field + 1] = char(kSkeletonSide);
                }
            }
        }
        skeleton += segment;
        at = end;
        // After a scan header the entropy-coded data, with any restarts in it, is skipped up to
        // the next other marker, so only headers reach the skeleton.
        if (code == kStartOfScan) {
            scanSeen = true;
            at = bytes.NextMarker(at, true);
        }
    }
    // A stream that ends without EOI still gives a skeleton when a scan was seen, with EOI
    // appended.
    return scanSeen ? skeleton + QByteArray("\xFF\xD9", 2) : QByteArray();
}

namespace {

// A Huffman table as libjpeg builds it from the counts of codes of each
// length: the largest code of each length and where its symbols start.
struct HuffmanTable {
    bool defined = false;
    // Indexed by code length 1 to 16, with -1 where no code has that length; Symbol stops at 16
    // and never reads entry 17.
    std::array<int32_t, 18> largestCode{};
    // Added to a code of that length, this gives the index of that code's symbol in `symbols`.
    std::array<int32_t, 17> symbolOffset{};
    std::array<uint8_t, 256> symbols{};
    int count = 0;
};

// Expands the 16 counts into one length per code, gives codes canonical values (consecutive within
// a length, doubled with a zero bit appended on moving to the next length), then records each
// length's largest code and offset. It fails on more than 256 codes or on lengths whose codes
// cannot fit.
bool BuildHuffmanTable(const uint8_t* counts, const uint8_t* symbols, HuffmanTable& table)
{
    table = HuffmanTable();
    std::array<int, 257> lengths{};
    int codes = 0;
    for (int length = 1; length <= 16; ++length)
        for (int i = 0; i < counts[length - 1]; ++i) {
            // A 257th code would overrun `lengths`, `code` and `symbols`.
            if (codes == 256)
                return false;
            lengths[size_t(codes++)] = length;
        }
    std::array<int32_t, 256> code{};
    int32_t next = 0;
    // Codes start at the shortest length in use; with no codes the loop below does nothing and
    // size stays unused.
    int size = codes > 0 ? lengths[0] : 1;
    for (int p = 0; p < codes;) {
        while (p < codes && lengths[size_t(p)] == size)
            code[size_t(p++)] = next++;
        // Codes of this length must fit in `size` bits, so next may reach 2^size but not pass it.
        if (next > (int32_t{1} << size))
            return false;
        next <<= 1;
        ++size;
    }
    int p = 0;
    for (int length = 1; length <= 16; ++length) {
        if (counts[length - 1] == 0) {
            table.largestCode[size_t(length)] = -1;
            continue;
        }
        // Example: one unused length 1, three codes of length 2 and one of length 3 give codes 0,
        // 1, 2 and 6. So largestCode[1] is -1, largestCode[2] is 2 with offset 0, and
        // largestCode[3] is 6 with offset 3 - 6 = -3, mapping code 6 to symbol index 3.
        table.symbolOffset[size_t(length)] = p - code[size_t(p)];
        p += counts[length - 1];
        table.largestCode[size_t(length)] = code[size_t(p - 1)];
    }
    table.largestCode[17] = INT32_MAX;
    std::memcpy(table.symbols.data(), symbols, size_t(codes));
    table.count = codes;
    table.defined = true;
    return true;
}

// The entropy-coded data of a scan, bit by bit. Where the data meets a
// marker, zero bits follow, as libjpeg gives, and the data counts as run out
// once a bit beyond it has been asked for.
class BitReader {
public:
    BitReader(const Bytes& bytes, size_t at) : bytes_(bytes), at_(at) {}

    // Tops the 64-bit buffer up a byte at a time. Callers ask for at most 16 bits, so it never
    // holds more than 23. A count of 0 reads nothing and returns 0.
    uint32_t Bits(int count)
    {
        while (buffered_ < count)
            Load();
        // Fewer data bits than requested means zeros from past the data are being returned.
        if (count > real_)
            starved_ = true;
        // real_ keeps counting only the data's bits among those still buffered, never going below
        // zero.
        real_ = std::max(0, real_ - count);
        buffered_ -= count;
        return uint32_t(buffer_ >> buffered_) & ((uint32_t{1} << count) - 1);
    }

    // Grows the code one bit at a time until it is no larger than the largest code of its length.
    // With the table in the example above, bits 1, 1, 0 give codes 1 (over -1), 3 (over 2) and
    // then 6 at length 3, hence symbol index 3.
    int Symbol(const HuffmanTable& table)
    {
        int32_t code = int32_t(Bits(1));
        int length = 1;
        while (code > table.largestCode[size_t(length)]) {
            if (++length > 16)
                return 0; // no such code: libjpeg warns and takes 0
            code = code << 1 | int32_t(Bits(1));
        }
        const int index = code + table.symbolOffset[size_t(length)];
        // An index outside the defined symbols also gives 0.
        return index >= 0 && index < table.count ? table.symbols[size_t(index)] : 0;
    }

    bool Starved() const { return starved_; }

    // At a restart: the bits left are dropped and the next marker read. A
    // restart marker lets the data go on; another stays for the scan's end.
    void Restart()
    {
        buffered_ = real_ = 0;
        buffer_ = 0;
        if (!marker_) {
            const size_t marker = bytes_.NextMarker(at_, false);
            marker_ = true;
            markerAt_ = marker;
        }
        // Only an RST marker resumes reading after it and clears the starved state. At any other
        // marker the reader stays there, so every later bit is a zero.
        if (markerAt_ + 1 < bytes_.Size() && IsRestart(bytes_.At(markerAt_ + 1))) {
            at_ = markerAt_ + 2;
            marker_ = starved_ = false;
        }
    }

    // Where the segments go on after the scan's data.
    size_t End() const { return marker_ ? markerAt_ : bytes_.NextMarker(at_, true); }

private:
    // Adds one byte to the buffer. That byte is a data byte, a stuffed FF 00 read as 0xFF, or a
    // zero once a marker or the end of the file has been met; zeros add no real bits.
    void Load()
    {
        uint32_t byte = 0;
        if (!marker_) {
            if (at_ >= bytes_.Size()) {
                marker_ = true;
                markerAt_ = bytes_.Size();
            } else if (bytes_.At(at_) != 0xFF) {
                byte = bytes_.At(at_++);
                real_ += 8;
            } else {
                // A run of 0xFF is fill before a marker; only FF followed by 00 is data.
                size_t next = at_ + 1;
                while (next < bytes_.Size() && bytes_.At(next) == 0xFF)
                    ++next;
                if (next < bytes_.Size() && bytes_.At(next) == 0) {
                    byte = 0xFF;
                    at_ = next + 1;
                    real_ += 8;
                } else {
                    marker_ = true;
                    // markerAt_ is the last FF before the marker's code byte; at the file's end it
                    // is the final byte.
                    markerAt_ = next - 1;
                }
            }
        }
        buffer_ = buffer_ << 8 | byte;
        buffered_ += 8;
    }

    const Bytes& bytes_;
    size_t at_;
    uint64_t buffer_ = 0;
    int buffered_ = 0;
    int real_ = 0; // of the bits buffered, those from the data
    bool marker_ = false;
    size_t markerAt_ = 0;
    bool starved_ = false;
};

struct Component {
    int id = 0;
    int across = 1; // sampling factors
    int down = 1;
    int quantTable = 0;
    int quant = 0; // the DC quantizer, latched at the component's first scan
    bool latched = false;
    int blocksAcross = 0; // of the picture
    int blocksDown = 0;
    int stride = 0; // blocks in a row of the grid, padded to whole MCUs
    // One DC value per block of the padded grid, row by row with `stride` blocks each. Values are
    // stored already shifted left by the scan's low bit position.
    std::vector<int16_t> dc;
};

struct Frame {
    int width = 0;
    int height = 0;
    int maxAcross = 1;
    int maxDown = 1;
    // MCUs covering the picture, rounded up: width 100 with a largest horizontal factor of 2 gives
    // 7 across.
    int mcusAcross = 0;
    int mcusDown = 0;
    std::vector<Component> components;
};

// Rounds up for a non-negative a and a positive b.
int64_t DivideUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The DC coefficient's value from its difference's bits.
int32_t Extended(uint32_t bits, int size)
{
    if (size == 0)
        return 0;
    return bits < (uint32_t{1} << (size - 1)) ? int32_t(bits) - (int32_t{1} << size) + 1 : int32_t(bits);
}

// A scan's components and its spectral band and bit positions.
struct Scan {
    std::vector<int> components; // indexes into the frame's
    std::vector<int> dcTables;
    // Ss, Se, Ah and Al from the scan header: first and last coefficient, and the previous and
    // current bit position.
    int start = 0;
    int end = 0;
    int high = 0;
    int low = 0;
};

// Parses a progressive JPEG's segments and decodes only its DC coefficients into each component's
// grid. Read must run before Decoded, Code or Stopped mean anything, and GoOn is shared with the
// drawing that follows.
class DcDecoder {
public:
    // The DC coefficients kept may take `gridBytes`.
    DcDecoder(const QByteArray& compressed, TDecodeStop* stop, int64_t gridBytes)
        : bytes_(compressed), stop_(stop), gridBytes_(gridBytes)
    {
    }

    // Reads every segment; false for what it does not read. A limit passed
    // or a stop ends it early, as read.
    bool Read()
    {
        // The first two bytes are skipped unchecked, as SOI.
        size_t at = 2;
        for (;;) {
            const size_t marker = bytes_.NextMarker(at, false);
            // A stream that ends without EOI still counts as read once its frame was.
            if (marker == bytes_.Size())
                return frameRead_;
            const uint8_t code = bytes_.At(marker + 1);
            at = marker + 2;
            if (code == kEndOfImage)
                return frameRead_;
            if (StandsAlone(code))
                continue;
            if (at + 2 > bytes_.Size())
                return false;
            const size_t content = at + 2, end = at + size_t(bytes_.Word(at));
            if (end < content || end > bytes_.Size())
                return false;
            at = end;
            bool read = true;
            // Only SOF2 is decoded; any other frame type, or a second SOF2, makes Read fail. Other
            // segments, such as APPn and COM, are passed with read still true.
            if (code == kQuantTables)
                read = ReadQuantTables(content, end);
            else if (code == kHuffmanTables)
                read = ReadHuffmanTables(content, end);
            else if (code == kRestartInterval)
                read = ReadRestartInterval(content, end);
            else if (code == kProgressiveFrame)
                read = !frameRead_ && ReadFrame(content, end);
            else if (IsFrame(code))
                read = false;
            else if (code == kStartOfScan) {
                Scan scan;
                read = frameRead_ && ReadScanHeader(content, end, scan);
                if (!read)
                    return false;
                // Scans are counted only once their headers are valid. Passing kMaxJpegScans ends
                // reading with a code rather than a failure.
                if (++scans_ > kMaxJpegScans) {
                    code_ = kJpegTooManyScans;
                    return true;
                }
                // AC scans (start above 0) are passed up to the next marker that is not a restart,
                // without decoding.
                at = scan.start == 0 ? DecodeDcScan(scan, end) : bytes_.NextMarker(end, true);
                // A limit or a stop ends reading but returns true, so the caller sees Code or
                // Stopped instead of a refusal.
                if (code_ != 0 || stopped_)
                    return true;
            }
            if (!read)
                return false;
        }
    }

    const Frame& Decoded() const { return frame_; }
    int Code() const { return code_; }
    bool Stopped() const { return stopped_; }

    // Checks the stop; false once it says to end.
    bool GoOn()
    {
        // Without a stop object, decoding never ends early. When Now() is true, Requested() picks
        // between a stop and recording kJpegTooSlow.
        if (stop_ == nullptr || !stop_->Now())
            return true;
        if (stop_->Requested())
            stopped_ = true;
        else
            code_ = kJpegTooSlow;
        return false;
    }

private:
    // Keeps only each table's first entry, the DC quantizer. A precision-0 table holds 64 bytes
    // and a precision-1 table 64 big-endian words; table numbers 0 to 3 only.
    bool ReadQuantTables(size_t at, size_t end)
    {
        while (at < end) {
            const int precision = bytes_.At(at) >> 4, number = bytes_.At(at) & 15;
            const size_t size = precision == 0 ? 64 : 128;
            if (number > 3 || precision > 1 || at + 1 + size > end)
                return false;
            quant_[size_t(number)] = precision == 0 ? bytes_.At(at + 1) : bytes_.Word(at + 1);
            at += 1 + size;
        }
        return true;
    }

    bool ReadRestartInterval(size_t at, size_t end)
    {
        // The content must be exactly the two-byte interval; an interval of 0 turns restarts off.
        if (end - at != 2)
            return false;
        restartInterval_ = bytes_.Word(at);
        return true;
    }

    bool ReadHuffmanTables(size_t at, size_t end)
    {
        while (at < end) {
            // Each table is a class-and-number byte, 16 counts, then as many symbols as the counts
            // add up to.
            if (at + 17 > end)
                return false;
            const int kind = bytes_.At(at) >> 4, number = bytes_.At(at) & 15;
            uint8_t counts[16];
            int total = 0;
            for (int i = 0; i < 16; ++i)
                total += counts[i] = bytes_.At(at + 1 + size_t(i));
            if (number > 3 || kind > 1 || total > 256 || at + 17 + size_t(total) > end)
                return false;
            uint8_t symbols[256];
            for (int i = 0; i < total; ++i)
                symbols[i] = bytes_.At(at + 17 + size_t(i));
            // Only the DC tables are used; the others need only be passed.
            if (kind == 0 && !BuildHuffmanTable(counts, symbols, dcTables_[size_t(number)]))
                return false;
            at += 17 + size_t(total);
        }
        return true;
    }

    // Accepts only 8-bit precision, one or three components, and sampling factors of 1 to 4. Grids
    // are sized and allocated here, so scans before a frame are refused.
    bool ReadFrame(size_t at, size_t end)
    {
        if (end - at < 6 || bytes_.At(at) != 8)
            return false;
        frame_.height = bytes_.Word(at + 1);
        frame_.width = bytes_.Word(at + 3);
        const int count = bytes_.At(at + 5);
        if ((count != 1 && count != 3) || end - at != 6 + 3 * size_t(count) || frame_.width == 0 || frame_.height == 0)
            return false;
        for (int i = 0; i < count; ++i) {
            Component component;
            const size_t field = at + 6 + 3 * size_t(i);
            component.id = bytes_.At(field);
            component.across = bytes_.At(field + 1) >> 4;
            component.down = bytes_.At(field + 1) & 15;
            component.quantTable = bytes_.At(field + 2);
            if (component.across < 1 || component.across > 4 || component.down < 1 || component.down > 4 ||
                component.quantTable > 3)
                return false;
            frame_.maxAcross = std::max(frame_.maxAcross, component.across);
            frame_.maxDown = std::max(frame_.maxDown, component.down);
            frame_.components.push_back(component);
        }
        frame_.mcusAcross = int(DivideUp(frame_.width, 8 * int64_t{frame_.maxAcross}));
        frame_.mcusDown = int(DivideUp(frame_.height, 8 * int64_t{frame_.maxDown}));
        int64_t bytes = 0;
        for (Component& component : frame_.components) {
            // libjpeg shows components of fewer samples only in whole steps.
            if (frame_.maxAcross % component.across != 0 || frame_.maxDown % component.down != 0)
                return false;
            // Example: width 100, Y at 2 across and chroma at 1, so the largest is 2. Y gets
            // ceil(100 / 8) = 13 blocks with stride 7 * 2 = 14, and chroma gets ceil(50 / 8) = 7
            // blocks with stride 7. Stride covers the padded MCU grid.
            component.blocksAcross =
                int(DivideUp(DivideUp(int64_t{frame_.width} * component.across, frame_.maxAcross), 8));
            component.blocksDown =
                int(DivideUp(DivideUp(int64_t{frame_.height} * component.down, frame_.maxDown), 8));
            component.stride = frame_.mcusAcross * component.across;
            // Two bytes per int16_t coefficient, summed for every grid and checked against the
            // budget before anything is allocated.
            bytes += int64_t{component.stride} * frame_.mcusDown * component.down * 2;
        }
        if (bytes > gridBytes_)
            return false;
        try {
            for (Component& component : frame_.components)
                component.dc.assign(size_t(component.stride) * size_t(frame_.mcusDown * component.down), 0);
        } catch (const std::bad_alloc&) {
            return false; // libjpeg, which needs more, refuses it with its code
        }
        // Set only once the grids exist, which scans require.
        frameRead_ = true;
        return true;
    }

    // Maps each component id to its index in the frame and takes its DC table from the high
    // nibble. The header must list 1 to 4 known components and be exactly 4 + 2n bytes.
    bool ReadScanHeader(size_t at, size_t end, Scan& scan)
    {
        if (end - at < 1)
            return false;
        const int count = bytes_.At(at);
        if (count < 1 || count > 4 || end - at != 4 + 2 * size_t(count))
            return false;
        for (int i = 0; i < count; ++i) {
            const int id = bytes_.At(at + 1 + 2 * size_t(i));
            const auto found = std::find_if(frame_.components.begin(), frame_.components.end(),
                                            [id](const Component& c) { return c.id == id; });
            if (found == frame_.components.end())
                return false;
            scan.components.push_back(int(found - frame_.components.begin()));
            scan.dcTables.push_back(bytes_.At(at + 2 + 2 * size_t(i)) >> 4);
        }
        const size_t band = at + 1 + 2 * size_t(count);
        scan.start = bytes_.At(band);
        scan.end = bytes_.At(band + 1);
        scan.high = bytes_.At(band + 2) >> 4;
        scan.low = bytes_.At(band + 2) & 15;
        if (scan.low > 13)
            return false;
        for (size_t i = 0; i < scan.components.size(); ++i) {
            Component& component = frame_.components[size_t(scan.components[i])];
            // A component's quantizer is the one current at its first scan; later DQT segments
            // leave it unchanged.
            if (!component.latched) {
                component.quant = quant_[size_t(component.quantTable)];
                component.latched = true;
            }
            // A first DC scan needs a defined DC table 0 to 3; refinement scans read raw bits and
            // need none.
            if (scan.start == 0 && scan.high == 0 &&
                (scan.dcTables[i] > 3 || !dcTables_[size_t(scan.dcTables[i])].defined))
                return false;
        }
        // A scan starting at coefficient 0 must end there too. A scan starting later is AC and is
        // accepted only to be skipped.
        return scan.start != 0 || scan.end == 0;
    }

    // Decodes a DC scan from `at`; returns where the segments go on.
    size_t DecodeDcScan(const Scan& scan, size_t at)
    {
        // A single-component scan visits each block of that component's own picture area. An
        // interleaved one visits whole MCUs, with across x down blocks per component.
        const bool single = scan.components.size() == 1;
        int64_t blocks = 0;
        for (const int index : scan.components) {
            const Component& component = frame_.components[size_t(index)];
            blocks += single ? int64_t{component.blocksAcross} * component.blocksDown
                             : int64_t{frame_.mcusAcross} * frame_.mcusDown * component.across * component.down;
        }
        // visitsLeft_ is shared by all DC scans, bounding the total blocks visited; passing it
        // sets kJpegTooMuchScanWork and decodes nothing more.
        visitsLeft_ -= blocks;
        if (visitsLeft_ < 0) {
            code_ = kJpegTooMuchScanWork;
            return at;
        }
        BitReader reader(bytes_, at);
        std::array<int32_t, 4> predictions{};
        const int across = single ? frame_.components[size_t(scan.components[0])].blocksAcross : frame_.mcusAcross;
        const int down = single ? frame_.components[size_t(scan.components[0])].blocksDown : frame_.mcusDown;
        int toRestart = restartInterval_;
        for (int row = 0; row < down; ++row) {
            if (!GoOn())
                return at;
            // Past the end of its data a scan changes nothing more, unless
            // a restart brings new data.
            if (reader.Starved() && restartInterval_ == 0)
                break;
            for (int column = 0; column < across; ++column) {
                // Each restart interval begins by resynchronising at its marker and resetting the
                // DC predictors to zero.
                if (restartInterval_ > 0 && toRestart == 0) {
                    reader.Restart();
                    predictions = {};
                    toRestart = restartInterval_;
                }
                --toRestart;
                // libjpeg leaves the MCUs after its data ran out as they are.
                const bool skip = reader.Starved() && scan.high == 0;
                for (size_t i = 0; i < scan.components.size(); ++i) {
                    Component& component = frame_.components[size_t(scan.components[i])];
                    const int blocksAcross = single ? 1 : component.across, blocksDown = single ? 1 : component.down;
                    for (int v = 0; v < blocksDown; ++v)
                        for (int h = 0; h < blocksAcross; ++h) {
                            // Example: interleaved, a component 2 x 2 with stride 14, MCU at row 1
                            // and column 3, block v = 1 and h = 0, lies in block row 3 and column
                            // 6, index 3 * 14 + 6 = 48.
                            const size_t block = size_t(row * blocksDown + v) * size_t(component.stride) +
                                                 size_t(column * blocksAcross + h);
                            int16_t& dc = component.dc[block];
                            if (scan.high == 0) {
                                if (skip)
                                    continue;
                                const int size = reader.Symbol(dcTables_[size_t(scan.dcTables[i])]);
                                const int32_t difference = Extended(reader.Bits(std::min(size, 16)), size);
                                // Unsigned arithmetic lets the running sum wrap instead of
                                // overflowing int.
                                predictions[i] = int32_t(uint32_t(predictions[i]) + uint32_t(difference));
                                dc = int16_t(uint16_t(uint32_t(predictions[i]) << scan.low));
                            } else if (reader.Bits(1) != 0) {
                                // A refinement scan gives one bit per block, set at the scan's low
                                // position.
                                dc = int16_t(uint16_t(dc) | uint16_t(1u << scan.low));
                            }
                        }
                }
            }
        }
        // The caller's segment walk goes on from here.
        return reader.End();
    }

    Bytes bytes_;
    TDecodeStop* stop_;
    int64_t gridBytes_;
    // A block budget spent across every DC scan of the file.
    int64_t visitsLeft_ = kMaxJpegScanBlocks;
    // The DC quantizer of each of the four tables, 0 until a DQT sets it.
    std::array<int, 4> quant_{};
    std::array<HuffmanTable, 4> dcTables_{};
    int restartInterval_ = 0;
    Frame frame_;
    bool frameRead_ = false;
    int scans_ = 0;
    int code_ = 0;
    bool stopped_ = false;
};

} // namespace

namespace {

// A component's level at one block: its mean, the DC coefficient times its
// quantizer over 8, around mid grey, as libjpeg's 1 x 1 inverse DCT gives it.
uint8_t Level(int16_t dc, int quant)
{
    // Adding 4 and then dividing with rounding toward minus infinity rounds to the nearest eighth.
    // Example: dc -3 with quant 10 gives -26, floor(-26 / 8) = -4, level 124.
    const int64_t value = int64_t{dc} * quant + 4;
    const int64_t eighth = value >= 0 ? value / 8 : -((-value + 7) / 8);
    return uint8_t(std::clamp<int64_t>(128 + eighth, 0, 255));
}

// Where each pixel along one side takes a component's levels from: the two
// nearest blocks' centres and the second's weight in 256ths, so that a
// component of fewer blocks than pixels is spread linearly between them.
struct Spread {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<int> weight;
};

// Example with factor 2: pixel 0 lies before the first centre and takes block 0 alone, pixel 1
// takes 64/256 of block 1, pixel 2 takes 192/256, and pixel 3 takes 64/256 of block 2. With factor
// 1 each pixel takes its own block, clamped to the last.
Spread SpreadOver(int pixels, int blocks, int factor)
{
    Spread spread;
    for (int x = 0; x < pixels; ++x) {
        // The block centres lie at (i + 1/2) * factor - 1/2 pixels.
        const int twice = 2 * x + 1 - factor;
        const int step = 2 * factor;
        const int index = twice >= 0 ? twice / step : -((-twice + step - 1) / step);
        const int rest = twice - index * step;
        const int first = std::clamp(index, 0, blocks - 1), second = std::clamp(index + 1, 0, blocks - 1);
        spread.first.push_back(first);
        spread.second.push_back(second);
        spread.weight.push_back(index < 0 ? 0 : rest * 256 / step);
    }
    return spread;
}

// libjpeg's conversion of YCbCr to RGB, in its fixed point of 16 bits.
void ToRgb(int y, int cb, int cr, uchar* rgb)
{
    constexpr int64_t kHalf = 1 << 15;
    const int64_t blue = cb - 128, red = cr - 128;
    // Shifts down by 16 bits, rounding toward minus infinity; kHalf in each sum makes the whole
    // rounding to nearest.
    const auto down = [](int64_t value) { return value >= 0 ? value >> 16 : -((-value + 65535) >> 16); };
    rgb[0] = uchar(std::clamp<int64_t>(y + down(91881 * red + kHalf), 0, 255));
    rgb[1] = uchar(std::clamp<int64_t>(y + down(-22554 * blue - 46802 * red + kHalf), 0, 255));
    rgb[2] = uchar(std::clamp<int64_t>(y + down(116130 * blue + kHalf), 0, 255));
}

} // namespace

TDcPreview DecodeJpegDcPreview(const QByteArray& compressed, QSize wanted, TDecodeStop* stop, bool ycc,
                               QImage::Format colourFormat)
{
    TDcPreview result;
    // Room for the file, libjpeg's own judgement and the preview's images
    // besides the coefficients.
    DcDecoder decoder(compressed, stop, kJpegDecodeBudget - compressed.size() - 2 * kJpegWorkingMemory -
                                            PreviewImagesBytes(0, 0, false));
    // When Read refuses the file, handled stays false and no image is given.
    if (!decoder.Read())
        return result;
    result.handled = true;
    const Frame& frame = decoder.Decoded();
    const bool grey = frame.components.size() == 1;
    const QImage::Format format = grey ? QImage::Format_Indexed8 : colourFormat;
    if (decoder.Stopped()) {
        result.stopped = true;
        return result;
    }
    // A limit hit while reading gives the code and a neutral pixel, not a partial picture.
    if (decoder.Code() != 0) {
        result.code = decoder.Code();
        result.image = NeutralPixel(format);
        return result;
    }

    // The preview is laid out at the sizes JpegSideInEighths gives, then reduced toward `wanted`
    // by TDecodedRows as rows are written.
    const int width = JpegSideInEighths(frame.width, 1), height = JpegSideInEighths(frame.height, 1);
    const int factorAcross = ReductionFactor(width, wanted.width()), factorDown = ReductionFactor(height, wanted.height());
    QImage copy = NewLargeBitmap(ReducedSide(width, factorAcross), ReducedSide(height, factorDown), format);
    if (copy.isNull()) {
        result.code = JERR_OUT_OF_MEMORY;
        result.image = NeutralPixel(format);
        return result;
    }
    if (grey)
        SetGrayColourTable(copy);
    // Format_RGB32 takes one QRgb per pixel and other colour formats packed 3-byte RGB; grey takes
    // one palette index.
    const int bytesPerPixel = grey ? 1 : format == QImage::Format_RGB32 ? 4 : 3;
    TDecodedRows rows(copy, width, height, factorAcross, factorDown, bytesPerPixel, false, grey);

    struct Plane {
        const Component* component;
        Spread across, down;
        std::vector<uint8_t> upper, lower; // the levels of the two block rows a pixel row lies between
        // -1 makes the first pixel row fill both rows of levels.
        int upperRow = -1, lowerRow = -1;
        std::vector<uint8_t> row; // the component's levels along the pixel row
    };
    std::vector<Plane> planes;
    for (const Component& component : frame.components) {
        Plane plane;
        plane.component = &component;
        plane.across = SpreadOver(width, component.blocksAcross, frame.maxAcross / component.across);
        plane.down = SpreadOver(height, component.blocksDown, frame.maxDown / component.down);
        plane.upper.resize(size_t(component.blocksAcross));
        plane.lower.resize(size_t(component.blocksAcross));
        plane.row.resize(size_t(width));
        planes.push_back(std::move(plane));
    }
    // Fills `into` with the levels of one block row. Its size is blocksAcross, so padding blocks
    // beyond the picture are never read.
    const auto levels = [](const Component& component, int blockRow, std::vector<uint8_t>& into) {
        const int16_t* dc = component.dc.data() + size_t(blockRow) * size_t(component.stride);
        for (size_t i = 0; i < into.size(); ++i)
            into[i] = Level(dc[i], component.quant);
    };

    for (int y = 0; y < height; ++y) {
        // Checked once per row. A stop gives no image, while a limit fills the remaining rows with
        // FillRest and keeps the partial image with its code.
        if (!decoder.GoOn()) {
            if (decoder.Stopped()) {
                result.stopped = true;
                return result;
            }
            rows.FillRest(y);
            result.code = decoder.Code();
            result.image = std::move(copy);
            return result;
        }
        for (Plane& plane : planes) {
            const int upper = plane.down.first[size_t(y)], lower = plane.down.second[size_t(y)];
            const int down = plane.down.weight[size_t(y)];
            // Levels are recomputed only when the pair of block rows changes, which neighbouring
            // pixel rows mostly share.
            if (upper != plane.upperRow) {
                levels(*plane.component, upper, plane.upper);
                plane.upperRow = upper;
            }
            if (lower != plane.lowerRow) {
                levels(*plane.component, lower, plane.lower);
                plane.lowerRow = lower;
            }
            for (int x = 0; x < width; ++x) {
                const size_t first = size_t(plane.across.first[size_t(x)]);
                const size_t second = size_t(plane.across.second[size_t(x)]);
                const int across = plane.across.weight[size_t(x)];
                const int top = plane.upper[first] * (256 - across) + plane.upper[second] * across;
                const int bottom = plane.lower[first] * (256 - across) + plane.lower[second] * across;
                // Both weights are in 256ths, so the product is in 65536ths, and adding 32768
                // rounds it. Example: levels 100 and 200 with 64 across give top = 125 * 256.
                plane.row[size_t(x)] = uint8_t((top * (256 - down) + bottom * down + 32768) >> 16);
            }
        }
        unsigned char* row = nullptr;
        rows.Prepare(y, 1, &row);
        if (grey) {
            std::memcpy(row, planes[0].row.data(), size_t(width));
        } else {
            // Planes follow the frame's component order, read as Y, Cb and Cr when ycc is set and
            // as R, G and B otherwise.
            const uint8_t *first = planes[0].row.data(), *second = planes[1].row.data(), *third = planes[2].row.data();
            for (int x = 0; x < width; ++x) {
                uchar rgb[3] = {first[x], second[x], third[x]};
                if (ycc)
                    ToRgb(first[x], second[x], third[x], rgb);
                if (bytesPerPixel == 4)
                    reinterpret_cast<QRgb*>(row)[x] = qRgb(rgb[0], rgb[1], rgb[2]);
                else
                    std::memcpy(row + 3 * x, rgb, 3);
            }
        }
        rows.Take(y, 1, &row, false, format);
    }
    result.image = std::move(copy);
    return result;
}
