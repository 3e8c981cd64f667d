#include "row_reducer.h"

#include <algorithm>
#include <cstring>

namespace {

// A block of at most 256 x 256 pixels keeps every byte's sum within 32 bits.
// Coarser factors are never needed: 65500 pixels, the most a side can have,
// in blocks of 256 leave 256.
constexpr int kMaxFactor = 256;

// Adds a row's bytes into the sums of its blocks; the number of bytes a
// pixel is fixed here, so that the loops unroll.
template <int N>
void SumRow(const uchar* row, int width, int factor, uint32_t* sum)
{
    for (int x = 0; x < width; x += factor, sum += N) {
        const int end = std::min(width, x + factor);
        const uchar* pixel = row + size_t(x) * N;
        uint32_t block[N] = {};
        for (int i = x; i < end; ++i, pixel += N)
            for (int c = 0; c < N; ++c)
                block[c] += pixel[c];
        for (int c = 0; c < N; ++c)
            sum[c] += block[c];
    }
}

}  // namespace

int ReductionFactor(int decoded, int wanted)
{
    return std::clamp(decoded / std::max(1, 2 * std::max(wanted, 0)), 1, kMaxFactor);
}

int ReducedSide(int side, int factor) { return (side + factor - 1) / factor; }

TRowReducer::TRowReducer(QImage& target, int width, int height, int bytesPerPixel, int factorAcross, int factorDown)
    : target_(target), width_(width), height_(height), bytesPerPixel_(bytesPerPixel),
      factorAcross_(std::clamp(factorAcross, 1, kMaxFactor)), factorDown_(std::clamp(factorDown, 1, kMaxFactor)),
      sums_(size_t(ReducedSide(width, factorAcross_)) * size_t(bytesPerPixel), 0)
{
}

void TRowReducer::AddRow(const uchar* row)
{
    if (rowsAdded_ >= height_)
        return;
    ++rowsAdded_;
    switch (bytesPerPixel_) {
    case 1: SumRow<1>(row, width_, factorAcross_, sums_.data()); break;
    case 3: SumRow<3>(row, width_, factorAcross_, sums_.data()); break;
    default: SumRow<4>(row, width_, factorAcross_, sums_.data()); break;
    }
    if (++rowsInBlock_ == factorDown_ || rowsAdded_ == height_)
        WriteRow(rowsInBlock_);
}

void TRowReducer::WriteRow(int rowsSummed)
{
    if (rowsDone_ >= target_.height())
        return;
    const int n = bytesPerPixel_;
    uchar* out = target_.scanLine(rowsDone_);
    const uint32_t* sum = sums_.data();
    for (int x = 0; x < width_; x += factorAcross_, sum += n, out += n) {
        const uint32_t count = uint32_t(std::min(width_, x + factorAcross_) - x) * uint32_t(rowsSummed);
        for (int c = 0; c < n; ++c)
            out[c] = uchar((sum[c] + count / 2) / count);
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
    rowsInBlock_ = 0;
    ++rowsDone_;
}

void TRowReducer::FillRest(uchar neutral)
{
    if (rowsInBlock_ > 0)
        WriteRow(rowsInBlock_);
    const size_t bytes = size_t(ReducedSide(width_, factorAcross_)) * size_t(bytesPerPixel_);
    for (; rowsDone_ < target_.height(); ++rowsDone_)
        std::memset(target_.scanLine(rowsDone_), neutral, bytes);
    rowsAdded_ = height_;
}
