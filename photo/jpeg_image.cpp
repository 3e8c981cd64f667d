#include "jpeg_image.h"

#include <jerror.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bitmap_rows.h"
#include "decoded_rows.h"
#include "jpeg_dc_preview.h"
#include "jpeg_error_handler.h"
#include "jpeg_header.h"
#include "jpeg_segments.h"
#include "jpeg_steps.h"
#include "large_bitmap.h"
#include "photo_scaler.h"
#include "picture_errors.h"

namespace {

// A decode ended because it was asked to; never reported.
constexpr int kJpegStopped = -100;

bool TryCreate(jpeg_decompress_struct* info)
{
    return TryJpegStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_create_decompress(i); }, nullptr);
}

struct HeaderSource {
    const unsigned char* data;
    unsigned long size;
};

bool TryReadHeader(jpeg_decompress_struct* info, const unsigned char* data, unsigned long size)
{
    HeaderSource source{data, size};
    return TryJpegStep(
        info,
        [](jpeg_decompress_struct* i, void* context) {
            const auto* from = static_cast<const HeaderSource*>(context);
            jpeg_mem_src(i, from->data, from->size);
            jpeg_read_header(i, TRUE);
        },
        &source);
}

bool TryHasMultipleScans(jpeg_decompress_struct* info, bool* multiple)
{
    return TryJpegStep(
        info,
        [](jpeg_decompress_struct* i, void* context) {
            *static_cast<bool*>(context) = jpeg_has_multiple_scans(i) != FALSE;
        },
        multiple);
}

bool TryCalcOutputDimensions(jpeg_decompress_struct* info)
{
    return TryJpegStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_calc_output_dimensions(i); }, nullptr);
}

bool TryStart(jpeg_decompress_struct* info)
{
    return TryJpegStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_start_decompress(i); }, nullptr);
}

struct RowRead {
    JSAMPARRAY rows;
    JDIMENSION count;
    JDIMENSION* read;
};

bool TryReadRows(jpeg_decompress_struct* info, JSAMPARRAY rows, JDIMENSION count, JDIMENSION* read)
{
    RowRead rowRead{rows, count, read};
    return TryJpegStep(
        info,
        [](jpeg_decompress_struct* i, void* context) {
            auto* into = static_cast<RowRead*>(context);
            *into->read = jpeg_read_scanlines(i, into->rows, into->count);
        },
        &rowRead);
}

bool TryAbort(jpeg_decompress_struct* info)
{
    return TryJpegStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_abort_decompress(i); }, nullptr);
}

bool TryFinish(jpeg_decompress_struct* info)
{
    return TryJpegStep(info, [](jpeg_decompress_struct* i, void*) { jpeg_finish_decompress(i); }, nullptr);
}

int64_t DivideRoundingUp(int64_t a, int64_t b) { return (a + b - 1) / b; }

// What a decode may still do, charged scan by scan as libjpeg reads the scans
// (before it walks each), and checked with the decode's stop as libjpeg goes;
// libjpeg's error exit ends the decode when a limit is passed or the stop
// says so.
struct ScanBudget {
    jpeg_progress_mgr manager; // first, so that libjpeg's pointer is ours
    int scansSeen;
    int64_t visitsLeft;
    int64_t workLeft;
    int costPerVisit;
    bool multipleScans;
    const uint8_t* file; // the bytes libjpeg reads
    size_t fileSize;
    int overrun;        // the code for running out of visits or work
    int exceeded;       // 0, or the code of the limit passed
    TDecodeStop* stop;
};

// The MCUs of the current scan: one per block of a scan of one component,
// else one per MCU of the frame.
int64_t McusInScan(const jpeg_decompress_struct* info)
{
    if (info->comps_in_scan == 1) {
        const jpeg_component_info* const component = info->cur_comp_info[0];
        return int64_t{component->width_in_blocks} * int64_t{component->height_in_blocks};
    }
    return DivideRoundingUp(info->image_width, int64_t{info->max_h_samp_factor} * DCTSIZE) *
           DivideRoundingUp(info->image_height, int64_t{info->max_v_samp_factor} * DCTSIZE);
}

// What a Huffman code of all zero bits costs libjpeg to decode, in
// hundredths of a visit: the codes of up to 8 bits come from one table
// look-up, longer ones bit by bit. A missing table counts as the dearest.
int64_t ZeroCodeCost(const JHUFF_TBL* table)
{
    if (table == nullptr)
        return kJpegSlowCodeCost;
    for (int length = 1; length <= 16; ++length)
        if (table->bits[length] > 0)
            return length <= 8 ? kJpegFastCodeCost : kJpegSlowCodeCost;
    return kJpegSlowCodeCost;
}

// The AC codes that zero bits decode as in a band of `band` coefficients:
// the code of all zero bits stands for a run of zeros and a coefficient, an
// end of block (or of a run of blocks), or a run of 16 zeros.
int64_t ZeroFillAcCodes(const JHUFF_TBL* table, int band)
{
    if (table == nullptr)
        return band;
    const int symbol = table->huffval[0], run = symbol >> 4, size = symbol & 15;
    if (size == 0)
        return run == 15 ? DivideRoundingUp(band, 16) : 1;
    return DivideRoundingUp(band, run + 1);
}

// What libjpeg spends on one block of `component` in the current scan when
// the scan's data has run out right before it and a restart has told it to
// read on: it decodes the block from zero bits. In hundredths of a visit.
int64_t ZeroFillBlockCost(const jpeg_decompress_struct* info, const jpeg_component_info* component)
{
    int64_t cost = 0;
    if (info->Ss == 0) // the DC coefficient, or in a refinement one bit of it
        cost += info->Ah == 0 ? ZeroCodeCost(info->dc_huff_tbl_ptrs[component->dc_tbl_no]) : kJpegFastCodeCost;
    if (info->Se > 0) {
        const JHUFF_TBL* const table = info->ac_huff_tbl_ptrs[component->ac_tbl_no];
        const int band = info->Se - std::max(info->Ss, 1) + 1;
        cost += info->Ah == 0 ? ZeroFillAcCodes(table, band) * ZeroCodeCost(table) : band * kJpegSlowCodeCost;
    }
    return cost;
}

// The bytes of the current scan's data, from where libjpeg reads to the
// next marker other than a restart marker.
int64_t ScanDataBytes(const jpeg_decompress_struct* info, const ScanBudget* budget)
{
    if (info->src == nullptr || budget->file == nullptr)
        return 0;
    const size_t at = size_t(info->src->next_input_byte - budget->file);
    if (at >= budget->fileSize)
        return 0;
    return int64_t(NextJpegMarker(budget->file, budget->fileSize, at, true) - at);
}

// The scan's cost in visits, and in work: each restart interval costs a
// visit, and each real restart marker (its data can hold one per two
// bytes) makes libjpeg decode the MCU after it from zero bits. The data of
// a single scan costs what decoding it can cost, up to its blocks all
// decoded densely; that of each of several scans more.
void ChargeScanWork(const jpeg_decompress_struct* info, ScanBudget* budget)
{
    int64_t visits = 0;
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const jpeg_component_info* const component = info->cur_comp_info[i];
        visits += int64_t{component->width_in_blocks} * int64_t{component->height_in_blocks};
    }
    const int64_t dataBytes = ScanDataBytes(info, budget);
    int64_t work = visits * budget->costPerVisit;
    work += budget->multipleScans ? dataBytes * kJpegScanByteCost
                                  : std::min(dataBytes * kJpegByteCost, visits * kJpegDataBlockCost);
    if (info->restart_interval > 0 && info->comps_in_scan > 0) {
        const int64_t intervals = McusInScan(info) / info->restart_interval;
        const int64_t markers = std::min(intervals, dataBytes / 2);
        work += intervals * kJpegRestartVisitCost * budget->costPerVisit;
        visits += intervals * kJpegRestartVisitCost;
        if (!info->arith_code) { // whose visits are all dense already
            int64_t mcuCost = 0;
            if (info->comps_in_scan == 1)
                mcuCost = ZeroFillBlockCost(info, info->cur_comp_info[0]);
            for (int i = 0; info->comps_in_scan > 1 && i < info->comps_in_scan; ++i)
                mcuCost += ZeroFillBlockCost(info, info->cur_comp_info[i]) * info->cur_comp_info[i]->h_samp_factor *
                           info->cur_comp_info[i]->v_samp_factor;
            work += DivideRoundingUp(markers * mcuCost, 100);
        }
    }
    budget->visitsLeft -= visits * budget->costPerVisit;
    budget->workLeft -= work;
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
    ChargeScanWork(info, budget);
    if (budget->scansSeen > kMaxJpegScans)
        budget->exceeded = kJpegTooManyScans;
    else if (budget->visitsLeft < 0 || budget->workLeft < 0)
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
    auto* const budget = reinterpret_cast<ScanBudget*>(common->progress);
    if (budget->exceeded == 0 && budget->stop != nullptr && budget->stop->Now())
        budget->exceeded = budget->stop->Requested() ? kJpegStopped : kJpegTooSlow;
    if (!ChargeScan(info, budget))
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
    // libjpeg's message code, or ours for a limit passed or a stop.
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

    // Puts the scans under their limits, and the decode under `stop`; after
    // the header, before the decode starts. Returns whether the file has
    // several scans.
    bool LimitScans(const QByteArray& compressed, TDecodeStop* stop)
    {
        bool multiple = false;
        if (!TryHasMultipleScans(&info_, &multiple))
            return false;
        budget_.manager.progress_monitor = CheckScanBudget;
        budget_.visitsLeft = multiple ? kMaxJpegScanBlocks : kMaxJpegBlocks;
        budget_.workLeft = multiple ? kMaxJpegWork : kMaxJpegBlocks;
        budget_.overrun = multiple ? kJpegTooMuchScanWork : kJpegTooManyBlocks;
        budget_.costPerVisit = info_.arith_code ? kJpegArithmeticVisitCost : 1;
        budget_.multipleScans = multiple;
        budget_.file = reinterpret_cast<const uint8_t*>(compressed.constData());
        budget_.fileSize = size_t(compressed.size());
        budget_.stop = stop;
        info_.progress = &budget_.manager;
        return multiple;
    }

    // Takes the scan libjpeg is at from the budget now, before its rows are
    // asked for; false when that passes a limit. libjpeg itself checks only
    // as the rows are read, and a single-scan file is read only then.
    bool ChargeCurrentScan() { return ChargeScan(&info_, &budget_); }

    // libjpeg's share of the decode's memory.
    void LimitMemory(int64_t bytes) { info_.mem->max_memory_to_use = long(std::max<int64_t>(bytes, 1)); }

    // Reads the markers up to the first scan, skipping every application
    // segment. False when libjpeg refused them.
    bool ReadHeader(const QByteArray& compressed)
    {
        if (!TryCreate(&info_))
            return false;
        // Until the decode's scale is known, libjpeg may have what the
        // budget leaves beside the file.
        LimitMemory(kJpegDecodeBudget - compressed.size());
        return TryReadHeader(&info_, reinterpret_cast<const unsigned char*>(compressed.constData()),
                             static_cast<unsigned long>(compressed.size()));
    }

    // The bytes from the first scan's data to the file's end, after
    // ReadHeader.
    int64_t BytesAfterHeader() const { return info_.src != nullptr ? int64_t(info_.src->bytes_in_buffer) : 0; }

private:
    // jpeg_destroy_decompress is safe on a zeroed struct, also after a failed
    // create, so the struct starts zeroed.
    jpeg_decompress_struct info_{};
    TJpegErrorHandler errors_{};
    ScanBudget budget_{};
};

// A decode's outcome: its code (0, libjpeg's, or ours), and what it leaves.
struct Outcome {
    int code = 0;
    QImage image;
    bool largest = false;
};

// Whether the file can be shown from its DC coefficients alone
// (jpeg_dc_preview.h): progressive, Huffman-coded, of 8-bit grey or colour
// samples.
bool DcAloneCanShow(const jpeg_decompress_struct* info)
{
    const bool layout = (info->num_components == 1 && info->jpeg_color_space == JCS_GRAYSCALE) ||
                        (info->num_components == 3 &&
                         (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB));
    return info->progressive_mode && !info->arith_code && info->data_precision == 8 && layout;
}

// Whether libjpeg's decode of a multi-scan file would pass the limits at any
// scale: the coefficients it keeps with the file and the least bitmap
// beside them fit the memory, and its data (all the file after the header,
// as far as can be told before the scans are read) the work.
bool LibjpegCanDecode(const jpeg_decompress_struct* info, int64_t fileBytes, int64_t dataBytes)
{
    const int32_t width = JpegSideInEighths(int32_t(info->image_width), 1);
    const int32_t height = JpegSideInEighths(int32_t(info->image_height), 1);
    const bool grey = info->num_components == 1;
    return fileBytes + CoefficientBytes(info) + kJpegWorkingMemory + BitmapBytes(width, height, grey ? 1 : 4) +
                   PreviewImagesBytes(width, height, grey) <=
               kJpegDecodeBudget &&
           dataBytes * kJpegScanByteCost <= kMaxJpegWork;
}

Outcome Decode(const QByteArray& compressed, QSize wanted, TDecodeStop* stop, QImage::Format colourFormat,
               bool fromDcAlone = true);

// A progressive file at an eighth of its size from its DC coefficients,
// once libjpeg has judged its markers as its own decode would; nothing when
// the file is not of a kind that is read so.
std::optional<Outcome> DecodeFromDcAlone(const QByteArray& compressed, QSize wanted, TDecodeStop* stop,
                                         const jpeg_decompress_struct* info, QImage::Format format, bool largest)
{
    const QByteArray skeleton = JpegSkeleton(compressed);
    if (skeleton.isEmpty())
        return std::nullopt;
    Outcome outcome;
    const Outcome judged = Decode(skeleton, QSize(1, 1), nullptr, format, false);
    if (judged.code != 0) {
        outcome.code = judged.code;
        outcome.image = NeutralPixel(format);
        return outcome;
    }
    TDcPreview decoded =
        DecodeJpegDcPreview(compressed, wanted, stop, info->jpeg_color_space == JCS_YCbCr, format);
    if (!decoded.handled)
        return std::nullopt;
    outcome.code = decoded.stopped ? kJpegStopped : decoded.code;
    outcome.image = std::move(decoded.image);
    outcome.largest = largest;
    return outcome;
}

Outcome Decode(const QByteArray& compressed, QSize wanted, TDecodeStop* stop, QImage::Format colourFormat,
               bool fromDcAlone)
{
    Outcome outcome;
    if (compressed.isEmpty()) {
        outcome.largest = true;
        return outcome;
    }
    Decompressor decompressor;
    jpeg_decompress_struct* const info = decompressor.Info();
    if (!decompressor.ReadHeader(compressed)) {
        outcome.code = decompressor.Code();
        return outcome;
    }
    const bool multipleScans = decompressor.LimitScans(compressed, stop);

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
    // The largest scale leaves room for the file, the coefficients a
    // multi-scan file keeps and the preview's images; the preview may want
    // less.
    const int32_t imageWidth = int32_t(info->image_width), imageHeight = int32_t(info->image_height);
    const int largestEighths =
        8 / JpegDecodeScale(imageWidth, imageHeight, gray, multipleScans ? CoefficientBytes(info) : 0,
                            compressed.size());
    // A progressive file wanted at an eighth of its size or less, or one
    // that libjpeg could not decode within the limits at any size, is shown
    // from its DC coefficients at an eighth.
    if (fromDcAlone && multipleScans && DcAloneCanShow(info)) {
        const int32_t eighthWidth = JpegSideInEighths(imageWidth, 1), eighthHeight = JpegSideInEighths(imageHeight, 1);
        const bool beyondLibjpeg = !LibjpegCanDecode(info, compressed.size(), decompressor.BytesAfterHeader());
        if (beyondLibjpeg || (eighthWidth >= wanted.width() && eighthHeight >= wanted.height())) {
            const bool whole = ReductionFactor(eighthWidth, wanted.width()) == 1 &&
                               ReductionFactor(eighthHeight, wanted.height()) == 1;
            std::optional<Outcome> decoded = DecodeFromDcAlone(compressed, wanted, stop, info, format,
                                                               whole && (beyondLibjpeg || largestEighths == 1));
            if (decoded)
                return std::move(*decoded);
        }
    }
    const int eighths = JpegPreviewEighths(imageWidth, imageHeight, wanted, largestEighths);
    info->scale_num = unsigned(eighths);
    info->scale_denom = 8;
    if (!TryCalcOutputDimensions(info)) {
        outcome.code = decompressor.Code();
        return outcome;
    }
    const int width = int(info->output_width), height = int(info->output_height);
    const int factorAcross = ReductionFactor(width, wanted.width());
    const int factorDown = ReductionFactor(height, wanted.height());
    const int copyWidth = ReducedSide(width, factorAcross), copyHeight = ReducedSide(height, factorDown);
    outcome.largest = eighths == largestEighths && factorAcross == 1 && factorDown == 1;
    // libjpeg gets what the file, the kept copy and the preview's images of
    // it leave of the budget.
    decompressor.LimitMemory(kJpegDecodeBudget - compressed.size() -
                             BitmapBytes(copyWidth, copyHeight, bytesPerPixel) -
                             PreviewImagesBytes(copyWidth, copyHeight, gray));

    // A file that libjpeg refuses as it starts (components it cannot show,
    // coefficients beyond its share, a limit passed while the scans of a
    // multi-scan file are read), or a single scan beyond the limits, gets no
    // copy of its size.
    if (!TryStart(info) || !decompressor.ChargeCurrentScan()) {
        outcome.code = decompressor.Abandon();
        if (outcome.code != kJpegStopped)
            outcome.image = NeutralPixel(format);
        return outcome;
    }

    // Made only now, uninitialised: every row is either decoded or filled.
    QImage copy = NewLargeBitmap(copyWidth, copyHeight, format);
    if (copy.isNull()) {
        decompressor.Abandon();
        outcome.code = JERR_OUT_OF_MEMORY;
        outcome.image = NeutralPixel(format);
        return outcome;
    }
    if (gray)
        SetGrayColourTable(copy);

    TDecodedRows sink(copy, width, height, factorAcross, factorDown, bytesPerPixel, cmyk, gray);
    const int rowsPerRead = std::clamp(info->max_v_samp_factor * info->min_DCT_scaled_size, 1, kMaxDecodedRowsAtOnce);
    JSAMPROW rows[kMaxDecodedRowsAtOnce];
    while (int(info->output_scanline) < height) {
        const int top = int(info->output_scanline);
        const int count = std::min(rowsPerRead, height - top);
        sink.Prepare(top, count, rows);
        JDIMENSION read = 0;
        if (!TryReadRows(info, rows, JDIMENSION(count), &read)) {
            // libjpeg fails as it reads its input, before it writes the rows
            // of that call.
            outcome.code = decompressor.Abandon();
            if (outcome.code == kJpegStopped)
                return outcome;
            sink.FillRest(top);
            outcome.image = std::move(copy);
            return outcome;
        }
        sink.Take(top, int(read), rows, info->saw_Adobe_marker, format);
        if (read == 0) { // only a suspending data source does this; ours never suspends
            sink.FillRest(top);
            outcome.image = std::move(copy);
            return outcome;
        }
    }
    outcome.image = std::move(copy);
    if (!TryFinish(info))
        outcome.code = decompressor.Code();
    return outcome;
}

// The code as the error a user reads.
std::exception_ptr Failure(int code)
{
    return std::make_exception_ptr(code < 0 ? EJPEG(code, JpegLimitMessage(code)) : EJPEG(code));
}

} // namespace

std::string JpegLimitMessage(int code)
{
    if (code == kJpegTooManyScans)
        return "JPEG image has more than " + std::to_string(kMaxJpegScans) + " scans";
    if (code == kJpegTooMuchScanWork)
        return "JPEG image has too many scans for its size";
    if (code == kJpegTooSlow)
        return "JPEG image takes too long to decode";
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

int32_t JpegSideInEighths(int32_t side, int eighths)
{
    return int32_t((int64_t{side} * eighths + 7) / 8);
}

int JpegScaleDenominator(int32_t width, int32_t height, int bytesPerPixel, int64_t maxBytes)
{
    for (int denominator : {1, 2, 4})
        if (BitmapBytes(ScaledJpegSide(width, denominator), ScaledJpegSide(height, denominator), bytesPerPixel) <=
            maxBytes)
            return denominator;
    return 8;
}

int JpegDecodeScale(int32_t width, int32_t height, bool grey, int64_t coefficientBytes, int64_t fileBytes)
{
    const int bytesPerPixel = grey ? 1 : (kJpegColourFormat == QImage::Format_RGB32 ? 4 : 3);
    for (int denominator = JpegScaleDenominator(width, height, bytesPerPixel); denominator < 8; denominator *= 2) {
        const int32_t scaledWidth = ScaledJpegSide(width, denominator);
        const int32_t scaledHeight = ScaledJpegSide(height, denominator);
        const int64_t bitmap = BitmapBytes(scaledWidth, scaledHeight, bytesPerPixel);
        const int64_t preview = PreviewImagesBytes(scaledWidth, scaledHeight, grey);
        if (int64_t{scaledWidth} * scaledHeight <= kMaxJpegBitmapPixels &&
            fileBytes + bitmap + preview + kJpegWorkingMemory + coefficientBytes <= kJpegDecodeBudget)
            return denominator;
    }
    return 8;
}

int JpegPreviewEighths(int32_t width, int32_t height, QSize wanted, int largestEighths)
{
    const int64_t wantedWidth = 2 * int64_t{std::max(wanted.width(), 0)};
    const int64_t wantedHeight = 2 * int64_t{std::max(wanted.height(), 0)};
    for (int eighths = 1; eighths < largestEighths; ++eighths)
        if (JpegSideInEighths(width, eighths) >= wantedWidth && JpegSideInEighths(height, eighths) >= wantedHeight)
            return eighths;
    return std::clamp(largestEighths, 1, 8);
}

TDecodedPixels DecodeJpeg(const QByteArray& compressed, QSize wanted, TDecodeStop& stop, QImage::Format colourFormat)
{
    Outcome outcome = Decode(compressed, wanted, &stop, colourFormat);
    TDecodedPixels decoded;
    if (outcome.code == kJpegStopped) {
        decoded.stopped = true;
        return decoded;
    }
    decoded.image = std::move(outcome.image);
    decoded.largest = outcome.largest;
    if (outcome.code != 0)
        decoded.failure = Failure(outcome.code);
    return decoded;
}

int DecodeJpegBitmap(const QByteArray& compressed, QImage::Format colourFormat, QImage& bitmap)
{
    // More than any picture has: its largest scale, and nothing averaged.
    const QSize whole(65535, 65535);
    Outcome outcome = Decode(compressed, whole, nullptr, colourFormat, false);
    bitmap = std::move(outcome.image);
    return outcome.code;
}

TJPEGImage::TJPEGImage(int32_t width, int32_t height, TPhotoOrientation orientation, QColorSpace colourSpace)
    : width_(width), height_(height), orientation_(orientation), colourSpace_(std::move(colourSpace))
{
}

std::unique_ptr<TJPEGImage> TJPEGImage::FromBytes(const QByteArray& compressed)
{
    if (compressed.isEmpty())
        return std::unique_ptr<TJPEGImage>(new TJPEGImage(0, 0, TPhotoOrientation::AsStored, QColorSpace()));
    const TJpegHeader header = ReadJpegHeader(compressed);
    if (header.code != 0)
        throw EJPEG(header.code);
    // The preview shows colour photos through RGB; a profile describes those
    // values only when the file holds them as YCbCr or RGB.
    QColorSpace colourSpace;
    if (header.colour && !header.iccProfile.isEmpty()) {
        colourSpace = QColorSpace::fromIccProfile(header.iccProfile);
        if (!colourSpace.isValid() || colourSpace == QColorSpace(QColorSpace::SRgb))
            colourSpace = QColorSpace();
    }
    const TPhotoOrientation orientation =
        header.exif.isEmpty()
            ? TPhotoOrientation::AsStored
            : ExifOrientation(reinterpret_cast<const uint8_t*>(header.exif.constData()), size_t(header.exif.size()));
    return std::unique_ptr<TJPEGImage>(new TJPEGImage(header.width, header.height, orientation, std::move(colourSpace)));
}

TDecodedPixels TJPEGImage::Decode(const QByteArray& bytes, QSize wanted, TDecodeStop& stop) const
{
    return DecodeJpeg(bytes, wanted, stop);
}

std::unique_ptr<TPicture> JpegPicture(QByteArray compressed)
{
    std::unique_ptr<TJPEGImage> reader = TJPEGImage::FromBytes(compressed);
    return std::make_unique<TPicture>(std::move(compressed), std::move(reader));
}
