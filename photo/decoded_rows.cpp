#include "decoded_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Grey copies get an 8-bit colour map of this many greys.
constexpr int kGrayLevels = 236;

// What is not decoded (after a failure) shows as mid grey.
constexpr uchar kNeutralGray = 128;
constexpr int kNeutralGrayIndex = 118; // the map's entry for 128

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

} // namespace

// The map of evenly spaced greys, the one libjpeg's one-pass quantizer
// builds.
void SetGrayColourTable(QImage& bitmap)
{
    QList<QRgb> table(kGrayLevels);
    for (int i = 0; i < kGrayLevels; ++i) {
        const int gray = (i * 255 + (kGrayLevels - 1) / 2) / (kGrayLevels - 1);
        table[i] = qRgb(gray, gray, gray);
    }
    bitmap.setColorTable(table);
}

namespace {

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

QImage NeutralPixel(QImage::Format format)
{
    QImage pixel(1, 1, format);
    if (format == QImage::Format_Indexed8)
        SetGrayColourTable(pixel);
    FillNeutral(pixel, 0, 1);
    return pixel;
}

TDecodedRows::TDecodedRows(QImage& copy, int width, int height, int factorAcross, int factorDown, int bytesPerPixel,
                           bool cmyk, bool gray)
    : copy_(copy), width_(width), bytesPerPixel_(bytesPerPixel), cmyk_(cmyk), gray_(gray),
      reduced_(factorAcross > 1 || factorDown > 1)
{
    if (reduced_)
        reducer_.emplace(copy, width, height, bytesPerPixel, factorAcross, factorDown);
    if (cmyk_)
        cmykRows_.resize(size_t(width) * 4 * kMaxDecodedRowsAtOnce);
    if (reduced_)
        rows_.resize(size_t(width) * size_t(bytesPerPixel) * kMaxDecodedRowsAtOnce);
}

void TDecodedRows::Prepare(int top, int count, unsigned char** rows)
{
    for (int i = 0; i < count; ++i) {
        if (cmyk_)
            rows[i] = cmykRows_.data() + size_t(width_) * 4 * size_t(i);
        else
            rows[i] = Target(top, i);
    }
}

void TDecodedRows::Take(int top, int read, unsigned char* const* rows, bool invertedInks, QImage::Format format)
{
    for (int i = 0; i < read; ++i) {
        if (cmyk_)
            CmykToRgb(rows[i], Target(top, i), width_, format, invertedInks);
        if (reducer_) {
            const int before = reducer_->RowsDone();
            reducer_->AddRow(Target(top, i));
            if (gray_)
                MapGrays(copy_, before, reducer_->RowsDone());
        }
    }
    if (gray_ && !reducer_)
        MapGrays(copy_, top, top + read);
}

void TDecodedRows::FillRest(int top)
{
    if (!reducer_) {
        FillNeutral(copy_, top, copy_.height());
        return;
    }
    const int before = reducer_->RowsDone();
    reducer_->FillRest(kNeutralGray);
    if (gray_)
        MapGrays(copy_, before, copy_.height());
}

unsigned char* TDecodedRows::Target(int top, int i)
{
    if (reduced_)
        return rows_.data() + size_t(width_) * size_t(bytesPerPixel_) * size_t(i);
    return copy_.scanLine(top + i);
}
