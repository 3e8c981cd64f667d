#include "jpeg_image.h"

#include <jerror.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jpeg_error_handler.h"
#include "bitmap_rows.h"
#include "large_bitmap.h"
#include "photo_scaler.h"
#include "picture_errors.h"

namespace {

// libjpeg hands out at most one row of iMCUs per call: the largest vertical
// sampling factor times the scaled block height, at most 4 x 8 rows.
constexpr int kMaxRowsPerRead = 32;

// Grayscale photos get an 8-bit colour map of this many greys.
constexpr int kGrayLevels = 236;

// What is not decoded (after a failure) shows as mid grey.
constexpr uchar kNeutralGray = 128;
constexpr int kNeutralGrayIndex = 118; // the map's entry for 128

j_common_ptr Common(jpeg_decompress_struct* info)
{
    return reinterpret_cast<j_common_ptr>(info);
}

// One step of libjpeg's work, with what it needs in *context.
using JpegStep = void (*)(jpeg_decompress_struct* info, void* context);

// Runs step under setjmp: false when libjpeg reported an error. Neither this
// function nor a step holds a C++ object with a destructor, so libjpeg's
// longjmp back here skips none.
bool TryStep(jpeg_decompress_struct* info, JpegStep step, void* context)
{
    if (setjmp(JpegErrorJump(Common(info))))
        return false;
    step(info, context);
    return true;
}

bool TryCreate(jpeg_decompress_struct* info)
{
    return TryStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_create_decompress(i); }, nullptr);
}

struct HeaderSource {
    const unsigned char* data;
    unsigned long size;
    bool keepProfiles;
};

bool TryReadHeader(jpeg_decompress_struct* info, const unsigned char* data, unsigned long size, bool keepProfiles)
{
    HeaderSource source{data, size, keepProfiles};
    return TryStep(
        info,
        [](jpeg_decompress_struct* i, void* context) {
            const auto* from = static_cast<const HeaderSource*>(context);
            jpeg_mem_src(i, from->data, from->size);
            if (from->keepProfiles) { // EXIF in APP1, the ICC profile in APP2
                jpeg_save_markers(i, JPEG_APP0 + 1, 0xFFFF);
                jpeg_save_markers(i, JPEG_APP0 + 2, 0xFFFF);
            }
            jpeg_read_header(i, TRUE);
        },
        &source);
}

struct IccProfile {
    JOCTET** data;
    unsigned int* size;
    bool found;
};

// The profile's bytes in *data (malloc'ed, for the caller to free), or
// false when there is none or its chunks do not fit together.
bool TryReadIccProfile(jpeg_decompress_struct* info, JOCTET** data, unsigned int* size)
{
    IccProfile profile{data, size, false};
    return TryStep(
               info,
               [](jpeg_decompress_struct* i, void* context) {
                   auto* to = static_cast<IccProfile*>(context);
                   to->found = jpeg_read_icc_profile(i, to->data, to->size) != FALSE;
               },
               &profile) &&
           profile.found;
}

bool TryHasMultipleScans(jpeg_decompress_struct* info, bool* multiple)
{
    return TryStep(
        info,
        [](jpeg_decompress_struct* i, void* context) {
            *static_cast<bool*>(context) = jpeg_has_multiple_scans(i) != FALSE;
        },
        multiple);
}

bool TryCalcOutputDimensions(jpeg_decompress_struct* info)
{
    return TryStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_calc_output_dimensions(i); }, nullptr);
}

bool TryStart(jpeg_decompress_struct* info)
{
    return TryStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_start_decompress(i); }, nullptr);
}

struct RowRead {
    JSAMPARRAY rows;
    JDIMENSION count;
    JDIMENSION* read;
};

bool TryReadRows(jpeg_decompress_struct* info, JSAMPARRAY rows, JDIMENSION count, JDIMENSION* read)
{
    RowRead rowRead{rows, count, read};
    return TryStep(
        info,
        [](jpeg_decompress_struct* i, void* context) {
            auto* into = static_cast<RowRead*>(context);
            *into->read = jpeg_read_scanlines(i, into->rows, into->count);
        },
        &rowRead);
}

bool TryAbort(jpeg_decompress_struct* info)
{
    return TryStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_abort_decompress(i); }, nullptr);
}

bool TryFinish(jpeg_decompress_struct* info)
{
    return TryStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_finish_decompress(i); }, nullptr);
}

// Counts the scans as libjpeg reads them, each before it is walked, with the
// blocks it will visit and the restart markers between them, and stops the
// decode through libjpeg's error exit when a limit is passed.
struct ScanBudget {
    jpeg_progress_mgr manager; // first, so that libjpeg's pointer is ours
    int scansSeen;
    int64_t blocksLeft;
    int costPerVisit;
    int overrun; // the code for running out of blocks
    int exceeded; // 0, or the code of the limit passed
};

int64_t DivideRoundingUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// The restart markers the current scan may hold: one after each interval of
// MCUs. A scan of one component has an MCU per block, an interleaved scan
// one per 8 x 8 block of its most sampled component.
int64_t RestartsInScan(const jpeg_decompress_struct* info)
{
    if (info->restart_interval == 0 || info->comps_in_scan <= 0)
        return 0;
    int64_t units = 0;
    if (info->comps_in_scan == 1) {
        const jpeg_component_info* const component = info->cur_comp_info[0];
        units = int64_t{component->width_in_blocks} * int64_t{component->height_in_blocks};
    } else {
        units = DivideRoundingUp(info->image_width, int64_t{info->max_h_samp_factor} * DCTSIZE) *
                DivideRoundingUp(info->image_height, int64_t{info->max_v_samp_factor} * DCTSIZE);
    }
    return units / info->restart_interval;
}

// Takes the scan libjpeg is at from the budget, once per scan; false when
// that passes a limit (the code is then in `exceeded`).
bool ChargeScan(const jpeg_decompress_struct* info, ScanBudget* budget)
{
    if (budget->exceeded != 0)
        return false;
    if (info->input_scan_number == budget->scansSeen)
        return true;
    budget->scansSeen = info->input_scan_number;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* const component = info->cur_comp_info[i];
        budget->blocksLeft -=
            int64_t{component->width_in_blocks} * int64_t{component->height_in_blocks} * budget->costPerVisit;
    }
    budget->blocksLeft -= RestartsInScan(info) * kJpegRestartVisitCost * budget->costPerVisit;
    if (budget->scansSeen > kMaxJpegScans)
        budget->exceeded = kJpegTooManyScans;
    else if (budget->blocksLeft < 0)
        budget->exceeded = budget->overrun;
    return budget->exceeded == 0;
}

// libjpeg calls this before each step of reading the scans of a multi-scan
// file (a row of blocks, or the markers up to the next scan), and before each
// batch of rows it hands out. Holds no C++ object, as libjpeg's error exit
// leaves it by longjmp.
void CheckScanBudget(j_common_ptr common)
{
    auto* const info = reinterpret_cast<j_decompress_ptr>(common);
    if (!ChargeScan(info, reinterpret_cast<ScanBudget*>(common->progress)))
        common->err->error_exit(common);
}

// The memory libjpeg's coefficient buffer takes for a multi-scan file: each
// component's blocks, padded to whole MCUs, of 64 two-byte coefficients.
int64_t CoefficientBytes(const jpeg_decompress_struct* info)
{
    int64_t bytes = 0;
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& component = info->comp_info[i];
        const int64_t columns = DivideRoundingUp(component.width_in_blocks, component.h_samp_factor) *
                                component.h_samp_factor;
        const int64_t rows = DivideRoundingUp(component.height_in_blocks, component.v_samp_factor) *
                             component.v_samp_factor;
        bytes += columns * rows * int64_t{sizeof(JBLOCK)};
    }
    return bytes;
}

// One libjpeg decompressor, destroyed on every path out of its owner.
class Decompressor {
public:
    Decompressor() { info_.err = InitJpegErrorHandler(errors_); }
    ~Decompressor() { jpeg_destroy_decompress(&info_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    jpeg_decompress_struct* Info() { return &info_; }
    // libjpeg's message code, or ours for a limit passed.
    int Code() const { return budget_.exceeded != 0 ? budget_.exceeded : errors_.manager.msg_code; }

    // After a failure: frees the picture's working memory (the coefficients
    // of a multi-scan file) before what was not decoded is filled in, and
    // returns the code of the failure.
    int Abandon()
    {
        const int code = Code();
        TryAbort(&info_);
        return code;
    }

    // Puts the scans under their limits; after the header, before the
    // decode starts. Returns whether the file has several scans.
    bool LimitScans()
    {
        bool multiple = false;
        if (!TryHasMultipleScans(&info_, &multiple))
            return false;
        budget_.manager.progress_monitor = CheckScanBudget;
        budget_.blocksLeft = multiple ? kMaxJpegScanBlocks : kMaxJpegBlocks;
        budget_.overrun = multiple ? kJpegTooMuchScanWork : kJpegTooManyBlocks;
        budget_.costPerVisit = info_.arith_code ? kJpegArithmeticVisitCost : 1;
        info_.progress = &budget_.manager;
        return multiple;
    }

    // Takes the scan libjpeg is at from the budget now, before its rows are
    // asked for; false when that passes a limit. libjpeg itself checks only
    // as the rows are read, and a single-scan file is read only then.
    bool ChargeCurrentScan() { return ChargeScan(&info_, &budget_); }

    // libjpeg's share of the decode's memory.
    void LimitMemory(int64_t bytes) { info_.mem->max_memory_to_use = long(std::max<int64_t>(bytes, 1)); }

    // Reads the markers up to the first scan, with the EXIF and ICC
    // segments before it when asked. False when libjpeg refused them.
    bool ReadHeader(const QByteArray& compressed, bool keepProfiles = false)
    {
        if (!TryCreate(&info_))
            return false;
        // Until the decode's scale is known, libjpeg may have the whole budget.
        LimitMemory(kJpegDecodeBudget);
        return TryReadHeader(&info_, reinterpret_cast<const unsigned char*>(compressed.constData()),
                             static_cast<unsigned long>(compressed.size()), keepProfiles);
    }

private:
    // jpeg_destroy_decompress is safe on a zeroed struct, also after a failed
    // create, so the struct starts zeroed.
    jpeg_decompress_struct info_{};
    TJpegErrorHandler errors_{};
    ScanBudget budget_{};
};

void FillNeutral(QImage& bitmap, int fromRow, int toRow)
{
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    for (int y = fromRow; y < toRow; ++y) {
        uchar* const row = bits + stride * y;
        switch (bitmap.format()) {
        case QImage::Format_Indexed8: std::memset(row, kNeutralGrayIndex, size_t(stride)); break;
        case QImage::Format_RGB32:
            std::fill_n(reinterpret_cast<QRgb*>(row), bitmap.width(), qRgb(kNeutralGray, kNeutralGray, kNeutralGray));
            break;
        default: std::memset(row, kNeutralGray, size_t(stride)); break;
        }
    }
}

// The map of evenly spaced greys, the one libjpeg's one-pass quantizer
// builds, set before decoding so that a failed start still shows grey.
void SetGrayColourTable(QImage& bitmap)
{
    QList<QRgb> table(kGrayLevels);
    for (int i = 0; i < kGrayLevels; ++i) {
        const int gray = (i * 255 + (kGrayLevels - 1) / 2) / (kGrayLevels - 1);
        table[i] = qRgb(gray, gray, gray);
    }
    bitmap.setColorTable(table);
}

// Each of the 256 levels libjpeg decodes goes to the nearest grey of the map:
// 236 levels come out exact, the other 20 one level off, half of them up and
// half down. Dithering would spread that one level as noise over the whole
// picture, and took more than twice as long as the rest of the decode.
const std::array<uchar, 256>& GrayIndex()
{
    static const std::array<uchar, 256> index = [] {
        std::array<uchar, 256> table{};
        for (int level = 0; level < 256; ++level)
            table[size_t(level)] = uchar((level * (kGrayLevels - 1) + 127) / 255);
        return table;
    }();
    return index;
}

// Turns decoded grey levels in these rows into indexes of the map.
void MapGrays(QImage& bitmap, int fromRow, int toRow)
{
    const uchar* const index = GrayIndex().data();
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    const int width = bitmap.width();
    for (int y = fromRow; y < toRow; ++y) {
        uchar* const row = bits + stride * y;
        for (int x = 0; x < width; ++x)
            row[x] = index[row[x]];
    }
}

// libjpeg's CMYK rows (YCCK already converted) to RGB. Adobe's writers store
// the inks inverted, which is what their marker says.
void CmykToRgb(const uchar* cmyk, uchar* out, int width, QImage::Format format, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const int r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        if (format == QImage::Format_RGB32) {
            reinterpret_cast<QRgb*>(out)[x] = qRgb(r, g, b);
        } else {
            out[3 * x] = uchar(r);
            out[3 * x + 1] = uchar(g);
            out[3 * x + 2] = uchar(b);
        }
    }
}

} // namespace

std::string JpegLimitMessage(int code)
{
    if (code == kJpegTooManyScans)
        return "JPEG image has more than " + std::to_string(kMaxJpegScans) + " scans";
    if (code == kJpegTooMuchScanWork)
        return "JPEG image has too many scans for its size";
    return "JPEG image is too large to decode";
}

int64_t BitmapBytes(int64_t width, int64_t height, int bytesPerPixel)
{
    return BitmapRowBytes(width, 8 * bytesPerPixel) * height;
}

int32_t ScaledJpegSide(int32_t side, int denominator)
{
    return int32_t((int64_t{side} + denominator - 1) / denominator);
}

int JpegScaleDenominator(int32_t width, int32_t height, int bytesPerPixel, int64_t maxBytes)
{
    for (int denominator : {1, 2, 4})
        if (BitmapBytes(ScaledJpegSide(width, denominator), ScaledJpegSide(height, denominator), bytesPerPixel) <=
            maxBytes)
            return denominator;
    return 8;
}

int JpegDecodeScale(int32_t width, int32_t height, bool grey, int64_t coefficientBytes)
{
    const int bytesPerPixel = grey ? 1 : (kJpegColourFormat == QImage::Format_RGB32 ? 4 : 3);
    for (int denominator = JpegScaleDenominator(width, height, bytesPerPixel); denominator < 8; denominator *= 2) {
        const int32_t scaledWidth = ScaledJpegSide(width, denominator);
        const int32_t scaledHeight = ScaledJpegSide(height, denominator);
        const int64_t bitmap = BitmapBytes(scaledWidth, scaledHeight, bytesPerPixel);
        const int64_t preview = PreviewImagesBytes(scaledWidth, scaledHeight, grey);
        if (int64_t{scaledWidth} * scaledHeight <= kMaxJpegBitmapPixels &&
            bitmap + preview + kJpegWorkingMemory + coefficientBytes <= kJpegDecodeBudget)
            return denominator;
    }
    return 8;
}

namespace {

// What stands for a photo of which nothing was decoded: one mid-grey pixel.
QImage NeutralPixel(QImage::Format format)
{
    QImage pixel(1, 1, format);
    if (format == QImage::Format_Indexed8)
        SetGrayColourTable(pixel);
    FillNeutral(pixel, 0, 1);
    return pixel;
}

} // namespace

int DecodeJpegBitmap(const QByteArray& compressed, QImage::Format colourFormat, QImage& bitmap)
{
    bitmap = QImage();
    if (compressed.isEmpty())
        return 0;
    Decompressor decompressor;
    jpeg_decompress_struct* const info = decompressor.Info();
    if (!decompressor.ReadHeader(compressed))
        return decompressor.Code();
    const bool multipleScans = decompressor.LimitScans();

    // The same quality as djpeg's defaults.
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;

    const bool gray = info->jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    const QImage::Format format = gray ? QImage::Format_Indexed8 : colourFormat;
    int bytesPerPixel = format == QImage::Format_RGB32 ? 4 : 3;
    if (gray) {
        bytesPerPixel = 1;
        info->out_color_space = JCS_GRAYSCALE;
    } else if (cmyk) {
        info->out_color_space = JCS_CMYK;
    } else {
        info->out_color_space = format == QImage::Format_RGB32 ? JCS_EXT_BGRX : JCS_EXT_RGB;
    }
    // The scale leaves room for the coefficients a multi-scan file keeps;
    // libjpeg gets what the bitmap and the preview leave of the budget.
    const int32_t imageWidth = int32_t(info->image_width), imageHeight = int32_t(info->image_height);
    const int denominator =
        JpegDecodeScale(imageWidth, imageHeight, gray, multipleScans ? CoefficientBytes(info) : 0);
    const int64_t bitmapBytes = BitmapBytes(ScaledJpegSide(imageWidth, denominator),
                                            ScaledJpegSide(imageHeight, denominator), bytesPerPixel);
    decompressor.LimitMemory(kJpegDecodeBudget - bitmapBytes -
                             PreviewImagesBytes(ScaledJpegSide(imageWidth, denominator),
                                                ScaledJpegSide(imageHeight, denominator), gray));
    info->scale_num = 1;
    info->scale_denom = unsigned(denominator);
    if (!TryCalcOutputDimensions(info))
        return decompressor.Code();

    // A file that libjpeg refuses as it starts (components it cannot show,
    // coefficients beyond its share, a limit passed while the scans of a
    // multi-scan file are read), or a single scan beyond the limits, gets no
    // bitmap of its size.
    if (!TryStart(info) || !decompressor.ChargeCurrentScan()) {
        const int code = decompressor.Abandon();
        bitmap = NeutralPixel(format);
        return code;
    }

    const int width = int(info->output_width), height = int(info->output_height);
    bitmap = NewLargeBitmap(width, height, format);
    if (bitmap.isNull()) {
        decompressor.Abandon();
        bitmap = NeutralPixel(format);
        return JERR_OUT_OF_MEMORY;
    }
    if (gray)
        SetGrayColourTable(bitmap);

    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    const int rowsPerRead =
        std::clamp(info->max_v_samp_factor * (DCTSIZE / int(info->scale_denom)), 1, kMaxRowsPerRead);
    std::vector<uchar> cmykRows(cmyk ? size_t(width) * 4 * size_t(rowsPerRead) : 0);
    JSAMPROW rows[kMaxRowsPerRead];
    while (int(info->output_scanline) < height) {
        const int top = int(info->output_scanline);
        const int count = std::min(rowsPerRead, height - top);
        // Filled first: a failure inside the call may leave some rows unwritten.
        // Grey rows take the level of the neutral grey, which is mapped below
        // like the decoded ones.
        if (gray)
            std::memset(bits + stride * top, kNeutralGray, size_t(stride) * size_t(count));
        else
            FillNeutral(bitmap, top, top + count);
        for (int i = 0; i < count; ++i)
            rows[i] = cmyk ? cmykRows.data() + size_t(width) * 4 * size_t(i) : bits + stride * (top + i);
        JDIMENSION read = 0;
        if (!TryReadRows(info, rows, JDIMENSION(count), &read)) {
            const int code = decompressor.Abandon();
            if (gray)
                MapGrays(bitmap, top, top + count);
            FillNeutral(bitmap, top + count, height);
            return code;
        }
        if (gray)
            MapGrays(bitmap, top, top + int(read));
        if (cmyk)
            for (JDIMENSION i = 0; i < read; ++i)
                CmykToRgb(rows[i], bits + stride * (top + int(i)), width, format, info->saw_Adobe_marker);
        if (read == 0) { // only a suspending data source does this; ours never suspends
            FillNeutral(bitmap, top, height);
            return 0;
        }
    }
    if (!TryFinish(info))
        return decompressor.Code();
    return 0;
}

namespace {

// The orientation of the first EXIF segment saved with the header.
TPhotoOrientation SavedOrientation(const jpeg_decompress_struct* info)
{
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return ExifOrientation(marker->data, marker->data_length);
    return TPhotoOrientation::AsStored;
}

// The colour space of the ICC profile saved with the header, when Qt can
// convert from it to sRGB; invalid for none, a broken one, one of another
// kind (a CMYK or grey profile, or one of lookup tables), and for sRGB itself,
// whose pixels need no conversion.
QColorSpace SavedColourSpace(jpeg_decompress_struct* info, bool colour)
{
    JOCTET* data = nullptr;
    unsigned int size = 0;
    if (!TryReadIccProfile(info, &data, &size) || data == nullptr)
        return {};
    const QByteArray profile(reinterpret_cast<const char*>(data), qsizetype(size));
    std::free(data);
    if (!colour)
        return {};
    QColorSpace space = QColorSpace::fromIccProfile(profile);
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb))
        return {};
    return space;
}

} // namespace

std::unique_ptr<TJPEGImage> TJPEGImage::FromBytes(QByteArray compressed)
{
    int32_t width = 0, height = 0;
    TPhotoOrientation orientation = TPhotoOrientation::AsStored;
    QColorSpace colourSpace;
    if (!compressed.isEmpty()) {
        Decompressor decompressor;
        if (!decompressor.ReadHeader(compressed, true))
            throw EJPEG(decompressor.Code());
        jpeg_decompress_struct* const info = decompressor.Info();
        width = int32_t(info->image_width);
        height = int32_t(info->image_height);
        orientation = SavedOrientation(info);
        // The preview shows colour photos through RGB; the profile describes
        // those values only when the file holds them as YCbCr or RGB.
        colourSpace = SavedColourSpace(info, info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB);
    }
    return std::unique_ptr<TJPEGImage>(
        new TJPEGImage(std::move(compressed), width, height, orientation, std::move(colourSpace)));
}

TJPEGImage::TJPEGImage(QByteArray compressed, int32_t width, int32_t height, TPhotoOrientation orientation,
                       QColorSpace colourSpace)
    : compressed_(std::move(compressed)), width_(width), height_(height), orientation_(orientation),
      colourSpace_(std::move(colourSpace))
{
}

const QImage& TJPEGImage::Bitmap()
{
    if (!decoded_) {
        decoded_ = true;
        const int code = DecodeJpegBitmap(compressed_, kJpegColourFormat, bitmap_);
        if (code != 0)
            throw code < 0 ? EJPEG(code, JpegLimitMessage(code)) : EJPEG(code);
    }
    return bitmap_;
}
