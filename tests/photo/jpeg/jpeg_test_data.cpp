/*
 * Builds the JPEG files the decoder tests feed in: libjpeg-encoded photos and CMYK files, tiny 8 x
 * 8 mid-grey files whose frames are then made to declare a large size, and byte-level variants
 * made by splicing or patching segments. JpegSegments is the walker the rest rely on; FindSegment,
 * FrameOffset and the splicing helpers find a marker through it, then read or write bytes at fixed
 * positions inside that segment. Each TryCompress function sets the error jump before any libjpeg
 * call and returns false if it is taken. Its caller destroys the compressor either way, then
 * copies the output or throws. JpegFixtures builds its list once and keeps it.
 */
#include "jpeg_test_data.h"

#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "jpeg_encode.h"
#include "photo_like_image.h"
#include "jpeg_error_handler.h"

QByteArray TestJpeg(int width, int height, bool progressive, bool grayscale)
{
    const QImage photo = PhotoLikeImage(width, height);
    // Converting to Grayscale8 first makes libjpeg write a single component.
    return EncodeJpeg(grayscale ? photo.convertToFormat(QImage::Format_Grayscale8) : photo, 90, progressive);
}

namespace {

bool TryCompressCmyk(jpeg_compress_struct* info, const uchar* inks, int width, int height, J_COLOR_SPACE jpegSpace,
                     bool adobe, unsigned char** output, unsigned long* size)
{
    // setjmp comes before jpeg_create_compress so that an error in any later libjpeg call returns
    // here. The results leave through the pointers, so the caller's own variables are not changed
    // between the jump and its return.
    if (setjmp(JpegErrorJump(reinterpret_cast<j_common_ptr>(info))))
        return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, output, size);
    info->image_width = JDIMENSION(width);
    info->image_height = JDIMENSION(height);
    info->input_components = 4;
    info->in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space, so it must follow it; jpeg_set_colorspace then picks
    // the stored space, CMYK or YCCK.
    jpeg_set_defaults(info);
    jpeg_set_colorspace(info, jpegSpace);
    // Set after jpeg_set_colorspace, which turns the Adobe marker on for CMYK and YCCK, so that a
    // non-Adobe file really goes without it.
    info->write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(info, 95, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // Rows are 4 bytes a pixel with no padding: with width 16, row 2 starts at byte 2 * 16 * 4
        // = 128.
        JSAMPROW row = const_cast<uchar*>(inks + size_t(info->next_scanline) * size_t(width) * 4);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

QByteArray CmykJpeg(const QImage& rgb, J_COLOR_SPACE jpegSpace, bool adobe)
{
    const QImage source = rgb.convertToFormat(QImage::Format_RGB888);
    std::vector<uchar> inks(size_t(source.width()) * size_t(source.height()) * 4);
    uchar* ink = inks.data();
    for (int y = 0; y < source.height(); ++y) {
        const uchar* pixel = source.constScanLine(y);
        for (int x = 0; x < source.width(); ++x, pixel += 3, ink += 4) {
            // No black ink: each colour ink is the complement of its channel.
            for (int i = 0; i < 3; ++i)
                ink[i] = uchar(adobe ? pixel[i] : 255 - pixel[i]);
            // Black is 255 in the inverted Adobe form and 0 otherwise, so in both forms the black
            // ink adds nothing.
            ink[3] = adobe ? 255 : 0;
        }
    }
    TJpegErrorHandler errors{};
    jpeg_compress_struct info{};
    info.err = InitJpegErrorHandler(errors);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const bool ok = TryCompressCmyk(&info, inks.data(), source.width(), source.height(), jpegSpace, adobe, &output,
                                    &size);
    // The compressor is destroyed on failure too, releasing what libjpeg allocated before the
    // error.
    jpeg_destroy_compress(&info);
    // The bytes are copied into the QByteArray before the libjpeg buffer is freed.
    QByteArray result = ok ? QByteArray(reinterpret_cast<const char*>(output), qsizetype(size)) : QByteArray();
    if (ok)
        std::free(output);
    if (!ok)
        throw std::runtime_error("CMYK test JPEG not written");
    return result;
}

namespace {

// Components, colour space and sampling of the tiny files.
struct TinyLayout {
    int components;
    J_COLOR_SPACE space;
};

TinyLayout LayoutOf(int flags)
{
    // CMYK wins over the colour flags, and kTinySubsampled alone also gives three components.
    if (flags & kTinyCmyk)
        return {4, JCS_CMYK};
    if (flags & (kTinyColour | kTinySubsampled))
        return {3, JCS_RGB};
    return {1, JCS_GRAYSCALE};
}

bool TryCompressTiny(jpeg_compress_struct* info, const uchar* pixels, TinyLayout layout, int flags,
                     unsigned char** output, unsigned long* size)
{
    if (setjmp(JpegErrorJump(reinterpret_cast<j_common_ptr>(info))))
        return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, output, size);
    // Always encoded as 8 x 8; TinyJpeg patches the declared size afterwards.
    info->image_width = 8;
    info->image_height = 8;
    info->input_components = layout.components;
    info->in_color_space = layout.space;
    jpeg_set_defaults(info);
    if (layout.space == JCS_UNKNOWN) // jpeg_set_defaults leaves such files without components
        jpeg_set_colorspace(info, JCS_UNKNOWN);
    // jpeg_set_defaults subsamples the chroma of colour files 2 x 2.
    if (!(flags & kTinySubsampled))
        for (int i = 0; i < info->num_components; ++i) {
            // Sampling 1 x 1 everywhere gives one block per component in each MCU.
            info->comp_info[i].h_samp_factor = 1;
            info->comp_info[i].v_samp_factor = 1;
        }
    else if (layout.components == 4) { // the first ink in 2 x 2 blocks, the others in one each
        // For three components the defaults' 2 x 2 first component already gives 4:2:0, so only
        // the four-component case needs setting here.
        info->comp_info[0].h_samp_factor = 2;
        info->comp_info[0].v_samp_factor = 2;
    }
    info->write_JFIF_header = FALSE;
    // Arithmetic coding uses no Huffman tables, so there is nothing to optimise.
    // kTinyStandardTables also turns optimising off so libjpeg writes its standard tables.
    // Otherwise the tables are fitted to the uniform data, giving the smallest file.
    info->arith_code = flags & kTinyArithmetic ? TRUE : FALSE;
    info->optimize_coding = info->arith_code || (flags & kTinyStandardTables) ? FALSE : TRUE;
    if (flags & kTinyRestartEachBlock)
        info->restart_interval = 1;
    // A scan holds at most four components: more get a scan each.
    jpeg_scan_info scans[MAX_COMPONENTS]{};
    if (flags & kTinyProgressive) {
        jpeg_simple_progression(info);
    } else if (layout.components > MAX_COMPS_IN_SCAN) {
        for (int i = 0; i < layout.components; ++i) {
            // One component per scan with Ss left at 0 and Se at 63, covering every coefficient in
            // a single sequential pass.
            scans[i].comps_in_scan = 1;
            scans[i].component_index[0] = i;
            scans[i].Se = DCTSIZE2 - 1;
        }
        info->scan_info = scans;
        info->num_scans = layout.components;
    }
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // Each row holds 8 samples of every component.
        JSAMPROW row = const_cast<uchar*>(pixels + size_t(info->next_scanline) * 8 * size_t(layout.components));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

QByteArray CompressTiny(TinyLayout layout, int flags)
{
    // Every sample is 128, the level-shift midpoint, so every DCT coefficient is zero and the
    // entropy data stays minimal.
    const std::vector<uchar> pixels(size_t(64 * layout.components), 128);
    TJpegErrorHandler errors{};
    jpeg_compress_struct info{};
    info.err = InitJpegErrorHandler(errors);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const bool ok = TryCompressTiny(&info, pixels.data(), layout, flags, &output, &size);
    jpeg_destroy_compress(&info);
    QByteArray jpeg = ok ? QByteArray(reinterpret_cast<const char*>(output), qsizetype(size)) : QByteArray();
    // output is null if nothing was written; freeing null does nothing.
    std::free(output);
    if (!ok)
        throw std::runtime_error("tiny test JPEG not written: libjpeg code " + std::to_string(errors.manager.msg_code));
    return jpeg;
}

} // namespace

QByteArray TinyJpeg(int width, int height, int flags)
{
    QByteArray jpeg = CompressTiny(LayoutOf(flags), flags);
    if (flags & kTinyFirstScanOnly) {
        for (const TJpegSegment& segment : JpegSegments(jpeg))
            if (segment.marker == 0xDA) {
                // The scan segment from JpegSegments includes its entropy data, so the cut keeps
                // the first scan whole before an EOI is appended.
                jpeg = jpeg.left(segment.offset + segment.size) + QByteArray("\xFF\xD9", 2);
                break;
            }
    }
    // The size is patched last, so the 8 x 8 data now claims width x height.
    return WithFrameSize(jpeg, width, height);
}

QByteArray UnknownComponentsJpeg(int width, int height, int components)
{
    return WithFrameSize(CompressTiny({components, JCS_UNKNOWN}, 0), width, height);
}

QByteArray ManyScanJpeg(int width, int height, int scans)
{
    QByteArray jpeg = TinyJpeg(width, height, kTinyProgressive);
    int present = 0;
    // Counts the SOS segments libjpeg's progression wrote. If `scans` is not above that count, no
    // refinement scans are added.
    for (const TJpegSegment& segment : JpegSegments(jpeg))
        present += segment.marker == 0xDA;
    // A DC refinement scan of component 1 (Ss = Se = 0, Ah = 1, Al = 0) needs
    // no Huffman table; without data libjpeg reads it as zeros.
    const QByteArray refinement("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x10", 10);
    const int end = FindSegment(jpeg, 0xD9);
    QByteArray extra;
    for (int i = present; i < scans; ++i)
        extra += refinement;
    // The refinement scans go just before EOI, after every real scan.
    return jpeg.insert(end, extra);
}

namespace {

int SegmentLength(const QByteArray& jpeg, int offset)
{
    // The big-endian length counts its own two bytes but not the marker. FF DB 00 43 is a segment
    // of 2 + 67 = 69 bytes.
    return (uint8_t(jpeg[offset + 2]) << 8) | uint8_t(jpeg[offset + 3]);
}

// Rounds the quotient up: DivideUp(17, 8) is 3.
int64_t DivideUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The MCUs of the file's first scan: one per block of a scan of one
// component, else one per sampled block of the frame.
int64_t McusOfFirstScan(const QByteArray& jpeg)
{
    // Only SOF0, SOF1 and SOF2 are searched, in that order.
    const int sof = FindSegment(jpeg, 0xC0) >= 0 ? FindSegment(jpeg, 0xC0)
                    : FindSegment(jpeg, 0xC1) >= 0 ? FindSegment(jpeg, 0xC1) : FindSegment(jpeg, 0xC2);
    const int sos = FindSegment(jpeg, 0xDA);
    if (sof < 0 || sos < 0)
        throw std::runtime_error("no frame or scan in the test JPEG");
    const auto byte = [&](int i) { return uint8_t(jpeg[i]); };
    // The frame stores height before width, at bytes 5 to 8 from the marker's 0xFF.
    const int64_t height = (byte(sof + 5) << 8) | byte(sof + 6), width = (byte(sof + 7) << 8) | byte(sof + 8);
    const int components = byte(sof + 9);
    int maxH = 1, maxV = 1;
    for (int i = 0; i < components; ++i) {
        // Each sampling byte holds the horizontal factor in its high nibble and the vertical one
        // in its low nibble.
        maxH = std::max(maxH, byte(sof + 11 + 3 * i) >> 4);
        maxV = std::max(maxV, byte(sof + 11 + 3 * i) & 15);
    }
    if (byte(sos + 4) == 1) {
        const int id = byte(sos + 5);
        for (int i = 0; i < components; ++i)
            if (byte(sof + 10 + 3 * i) == id) {
                const int h = byte(sof + 11 + 3 * i) >> 4, v = byte(sof + 11 + 3 * i) & 15;
                // A non-interleaved scan covers that component's own blocks. For a 4:2:0 frame
                // 65500 wide, a chroma component (h 1, maxH 2) has ceil(65500 / 2) = 32750 samples
                // a row, so ceil(32750 / 8) = 4094 blocks.
                return DivideUp(DivideUp(width * h, maxH), 8) * DivideUp(DivideUp(height * v, maxV), 8);
            }
    }
    // An interleaved MCU spans 8 * maxH by 8 * maxV pixels: 65500 / 16, rounded up, gives 4094 a
    // row.
    return DivideUp(width, 8 * maxH) * DivideUp(height, 8 * maxV);
}

// The file up to the end of its first scan's header.
QByteArray UpToFirstScanData(const QByteArray& jpeg)
{
    const int sos = FindSegment(jpeg, 0xDA);
    return jpeg.left(sos + 2 + SegmentLength(jpeg, sos));
}

} // namespace

QByteArray RestartFloodJpeg(int width, int height, int flags)
{
    QByteArray jpeg = UpToFirstScanData(TinyJpeg(width, height, flags | kTinyRestartEachBlock));
    const int64_t mcus = McusOfFirstScan(jpeg);
    const qsizetype start = jpeg.size();
    // There is one restart marker between each pair of MCUs, plus EOI. A 16 x 16 grey file has 4
    // MCUs and so gets FF D0, FF D1, FF D2, FF D9.
    jpeg.resize(start + 2 * qsizetype(mcus - 1) + 2);
    char* marker = jpeg.data() + start;
    for (int64_t i = 0; i + 1 < mcus; ++i, marker += 2) {
        marker[0] = char(0xFF);
        // Restart markers must run D0 to D7 and then wrap.
        marker[1] = char(0xD0 + i % 8);
    }
    marker[0] = char(0xFF);
    marker[1] = char(0xD9);
    return jpeg;
}

QByteArray WithRestartInterval(QByteArray jpeg, int mcus)
{
    const int dri = FindSegment(jpeg, 0xDD);
    if (dri < 0)
        throw std::runtime_error("no restart interval in the test JPEG");
    // The interval is the 16-bit value after the DRI marker and its length, at bytes 4 and 5.
    jpeg[dri + 4] = char(mcus >> 8);
    jpeg[dri + 5] = char(mcus & 0xFF);
    return jpeg;
}

QByteArray WithSixteenBitCodes(const QByteArray& jpeg)
{
    // Every table keeps its class and number; its symbols all get codes of
    // 16 bits, the first (all zero bits) the one that missing data decodes
    // as: a DC difference of 0, an AC coefficient of one bit.
    QByteArray dcSymbols, acSymbols;
    // DC symbols are the magnitude categories 0 to 11.
    for (int size = 0; size <= 11; ++size)
        dcSymbols += char(size);
    // 0x01 comes first so that it gets the all-zero code. End-of-block (0x00) and the 16-zero run
    // (0xF0) follow, then every other run and size: 162 symbols, which fits in the one count byte.
    acSymbols += char(0x01);
    acSymbols += char(0x00);
    acSymbols += char(0xF0);
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            if (run != 0 || size != 1)
                acSymbols += char(run << 4 | size);
    QByteArray result;
    for (const TJpegSegment& segment : JpegSegments(jpeg)) {
        if (segment.marker != 0xC4) {
            result += jpeg.mid(segment.offset, segment.size);
            continue;
        }
        const int end = segment.offset + 2 + SegmentLength(jpeg, segment.offset);
        // A DHT segment may hold several tables, each 17 bytes of class and counts followed by its
        // symbols. Each table is rewritten as a DHT segment of its own, and other segments are
        // copied unchanged.
        for (int at = segment.offset + 4; at + 17 <= end;) {
            const uint8_t classAndId = uint8_t(jpeg[at]);
            int count = 0;
            for (int i = 1; i <= 16; ++i)
                count += uint8_t(jpeg[at + i]);
            const QByteArray& symbols = classAndId >> 4 ? acSymbols : dcSymbols;
            QByteArray table(1, char(classAndId));
            // The counts for code lengths 1 to 15 are zero, so every symbol falls in the 16-bit
            // count that follows.
            table += QByteArray(15, '\0');
            table += char(symbols.size());
            table += symbols;
            const int length = 2 + int(table.size());
            result += QByteArray("\xFF\xC4", 2) + char(length >> 8) + char(length & 0xFF) + table;
            at += 17 + count;
        }
    }
    return result;
}

QByteArray ZeroScanJpeg(int width, int height, qsizetype dataBytes)
{
    QByteArray jpeg = UpToFirstScanData(TinyJpeg(width, height, kTinyStandardTables));
    const qsizetype start = jpeg.size();
    // The added bytes are zeros; only the last two are overwritten with EOI.
    jpeg.resize(start + dataBytes + 2, '\0');
    jpeg[start + dataBytes] = char(0xFF);
    jpeg[start + dataBytes + 1] = char(0xD9);
    return jpeg;
}

QByteArray WithExifFlood(const QByteArray& jpeg, int count, int payloadBytes, int orientation)
{
    QByteArray segments;
    for (int i = 0; i < count; ++i) {
        QByteArray payload = ExifPayload(i == 0 ? orientation : 1, false);
        // Payloads are padded up to payloadBytes, never shortened.
        payload.resize(std::max<qsizetype>(payload.size(), payloadBytes), '\0');
        const int length = 2 + int(payload.size());
        segments += QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    }
    // The segments go straight after SOI, ahead of all of the file's own segments.
    return QByteArray(jpeg).insert(2, segments);
}

std::vector<TJpegSegment> JpegSegments(const QByteArray& jpeg)
{
    std::vector<TJpegSegment> segments;
    const auto byte = [&](int i) { return uint8_t(jpeg[i]); };
    int at = 0;
    const int end = int(jpeg.size());
    // Each segment must start with 0xFF, with no fill bytes between segments; anything else
    // throws. "FF D8 FF D9" gives {0, D8, 2} and {2, D9, 2}.
    while (at + 1 < end) {
        if (byte(at) != 0xFF)
            throw std::runtime_error("JPEG structure not understood at " + std::to_string(at));
        const uint8_t marker = byte(at + 1);
        int next = at + 2;
        // SOI, EOI, TEM and RST0 to RST7 carry no length field.
        const bool standalone = marker == 0xD8 || marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (!standalone) {
            // If a length field is cut off, the walk stops without recording that segment.
            if (next + 1 >= end)
                break;
            next += (byte(next) << 8) | byte(next + 1);
        }
        if (marker == 0xDA) { // entropy-coded data up to the next marker other than RSTn
            // Stuffed FF 00 pairs and restart markers stay inside the scan; any other marker ends
            // it.
            while (next + 1 < end &&
                   !(byte(next) == 0xFF && byte(next + 1) != 0 && !(byte(next + 1) >= 0xD0 && byte(next + 1) <= 0xD7)))
                ++next;
        }
        // A length running past the end is clipped, so a truncated last segment ends at the file's
        // end.
        next = std::min(next, end);
        segments.push_back({at, marker, next - at});
        at = next;
    }
    return segments;
}

int FindSegment(const QByteArray& jpeg, uint8_t marker, int nth)
{
    for (const TJpegSegment& segment : JpegSegments(jpeg))
        if (segment.marker == marker && nth-- == 0)
            return segment.offset;
    return -1;
}

namespace {

int FrameOffset(const QByteArray& jpeg)
{
    for (const TJpegSegment& segment : JpegSegments(jpeg))
        if (segment.marker >= 0xC0 && segment.marker <= 0xCF && segment.marker != 0xC4 && segment.marker != 0xC8 &&
            segment.marker != 0xCC) // SOFn, not DHT, JPG or DAC
            return segment.offset;
    throw std::runtime_error("no SOF in the test JPEG");
}

} // namespace

QByteArray WithFrameSize(QByteArray jpeg, int width, int height)
{
    // SOF: FF Cn, length (2), precision (1), height (2), width (2), ...
    const int sof = FrameOffset(jpeg);
    // Only the low 16 bits of each dimension are stored.
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

QByteArray WithFrameByte(QByteArray jpeg, int indexInSegment, uint8_t value)
{
    // The index counts from the marker's 0xFF; index 4 is the sample precision, as the twelve-bit
    // fixture uses.
    jpeg[FrameOffset(jpeg) + indexInSegment] = char(value);
    return jpeg;
}

QByteArray CutAfterScanHeader(const QByteArray& jpeg)
{
    const int sos = FindSegment(jpeg, 0xDA);
    const int length = (uint8_t(jpeg[sos + 2]) << 8) | uint8_t(jpeg[sos + 3]);
    return jpeg.left(sos + 2 + length);
}

QByteArray InsertedAfterFirstScan(QByteArray jpeg, const QByteArray& segment)
{
    const int sos = FindSegment(jpeg, 0xDA);
    // The scan's size includes its entropy data, so the segment is inserted after the first scan's
    // data.
    for (const TJpegSegment& s : JpegSegments(jpeg))
        if (s.offset == sos)
            return jpeg.insert(sos + s.size, segment);
    throw std::runtime_error("no scan in the test JPEG");
}

QByteArray SecondFrameSegment(const QByteArray& jpeg)
{
    const int sof = FrameOffset(jpeg);
    const int length = (uint8_t(jpeg[sof + 2]) << 8) | uint8_t(jpeg[sof + 3]);
    // The copy includes the marker and the length field.
    return jpeg.mid(sof, 2 + length);
}

QByteArray BogusHuffmanSegment()
{
    // DC table 0 whose sixteen counts add up to 16 * 255 codes.
    QByteArray dht("\xFF\xC4\x00\x13\x00", 5);
    dht.append(16, char(0xFF));
    return dht;
}

double MeanAbsDiff(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    if (x.size() != y.size())
        throw std::runtime_error("images differ in size");
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row), *q = y.constScanLine(row);
        for (int i = 0; i < 3 * x.width(); ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    // This gives the mean per channel sample, on the 0 to 255 scale.
    return sum / (3.0 * x.width() * x.height());
}

namespace {

QByteArray Small(bool progressive) { return TestJpeg(8, 8, progressive); }

} // namespace

const std::vector<TJpegFixture>& JpegFixtures()
{
    // Load failures expect a size of 0. Draw failures and the header-only files load with their
    // declared size.
    static const std::vector<TJpegFixture> fixtures{
        {"not_a_jpeg.jpg", [] { return QByteArray("GIF89a this is not a JPEG file\n"); }, JERR_NO_SOI, 0, 0, 0},
        {"no_frame.jpg", [] { return QByteArray("\xFF\xD8\xFF\xD9", 4); }, JERR_NO_IMAGE, 0, 0, 0},
        {"cut_before_scan.jpg", [] { const QByteArray j = Small(false); return j.left(FindSegment(j, 0xDA)); },
         JERR_SOF_NO_SOS, 0, 0, 0},
        {"zero_width.jpg", [] { return WithFrameSize(Small(false), 0, 8); }, JERR_EMPTY_IMAGE, 0, 0, 0},
        {"twelve_bit.jpg", [] { return WithFrameByte(Small(false), 4, 12); }, JERR_BAD_PRECISION, 0, 0, 0},
        {"too_wide.jpg", [] { return WithFrameSize(Small(false), 65535, 8); }, JERR_IMAGE_TOO_BIG, 0, 0, 0},
        {"bad_quant_length.jpg",
         [] {
             QByteArray j = Small(false);
             const int dqt = FindSegment(j, 0xDB);
             // A length of 1 is shorter than the two bytes of the length field itself.
             j[dqt + 2] = 0;
             j[dqt + 3] = 1;
             return j;
         },
         JERR_BAD_LENGTH, 0, 0, 0},
        {"header_only.jpg", [] { return CutAfterScanHeader(Small(false)); }, 0, 0, 8, 8},
        {"huge_header_only.jpg", [] { return CutAfterScanHeader(WithFrameSize(Small(false), 65500, 65500)); }, 0, 0,
         65500, 65500},
        {"second_frame_after_first_scan.jpg",
         [] {
             // Progressive, so there are later scans for the inserted segment to stand between.
             const QByteArray j = Small(true);
             return InsertedAfterFirstScan(j, SecondFrameSegment(j));
         },
         0, JERR_SOF_DUPLICATE, 8, 8},
        {"bad_huffman_after_first_scan.jpg", [] { return InsertedAfterFirstScan(Small(true), BogusHuffmanSegment()); },
         0, JERR_BAD_HUFF_TABLE, 8, 8},
    };
    return fixtures;
}
