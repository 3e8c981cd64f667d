#pragma once
// Shrinks a picture as its rows arrive, one by one from the decoder, so that
// a picture far larger than the preview needs never lies in memory whole:
// each pixel of the result is the mean of a block of the picture's pixels,
// each byte of a pixel averaged on its own.
#include <QImage>
#include <cstdint>
#include <vector>

// How many pixels across (or down) each pixel of the result averages, so
// that the result keeps at least twice `wanted` of `decoded` pixels: enough
// for the preview to scale from smoothly, and for it to grow a little.
int ReductionFactor(int decoded, int wanted);

// The side of the result: `side` pixels in blocks of `factor`, the last one
// perhaps smaller.
int ReducedSide(int side, int factor);

class TRowReducer {
public:
    // Into `target`, already made ReducedSide(width, factorAcross) x
    // ReducedSide(height, factorDown) in a format of `bytesPerPixel` bytes a
    // pixel (8, 24 or 32 bits), from rows `width` pixels wide of that same
    // layout. Both factors at least 1.
    TRowReducer(QImage& target, int width, int height, int bytesPerPixel, int factorAcross, int factorDown);

    // The next row of the picture.
    void AddRow(const uchar* row);

    // The target's rows written so far.
    int RowsDone() const { return rowsDone_; }

    // Ends early, after a failure: a row of the result part-way is made of
    // the rows it has, and the rows after it take `neutral` in every byte.
    void FillRest(uchar neutral);

private:
    void WriteRow(int rowsSummed);

    QImage& target_;
    int width_;
    int height_;
    int bytesPerPixel_;
    int factorAcross_;
    int factorDown_;
    int rowsAdded_ = 0;
    int rowsInBlock_ = 0;
    int rowsDone_ = 0;
    std::vector<uint32_t> sums_;  // a row of the result, every byte summed
};
