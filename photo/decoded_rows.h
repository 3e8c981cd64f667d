#pragma once
// Where a decoder's rows go: into the decoded copy a picture keeps, averaged
// down as they arrive where the copy is smaller than the decoder's output,
// grey levels turned into the 236 greys of the copy's map, CMYK inks into
// RGB, and what was not decoded mid grey.
#include <QImage>
#include <optional>
#include <vector>

#include "row_reducer.h"

// The most rows handed over at once: libjpeg hands out at most one row of
// iMCUs per call, the largest vertical sampling factor times the scaled
// block height, 4 x 8 rows.
constexpr int kMaxDecodedRowsAtOnce = 32;

// What a copy of which nothing was decoded holds: one mid-grey pixel, which
// the preview stretches like any photo.
QImage NeutralPixel(QImage::Format format);

// The map of evenly spaced greys of a grey copy (Format_Indexed8), set
// before decoding so that a failed start still shows grey.
void SetGrayColourTable(QImage& copy);

class TDecodedRows {
public:
    // Into `copy`, made ReducedSide(width, factorAcross) x
    // ReducedSide(height, factorDown), from rows `width` pixels wide of
    // `bytesPerPixel` bytes (as the copy's format has), or of four inks
    // each (`cmyk`), or of grey levels (`gray`, for a Format_Indexed8 copy).
    TDecodedRows(QImage& copy, int width, int height, int factorAcross, int factorDown, int bytesPerPixel, bool cmyk,
                 bool gray);

    // Where the decoder is to write its next `count` rows (at most
    // kMaxDecodedRowsAtOnce) from row `top` on.
    void Prepare(int top, int count, unsigned char** rows);

    // After the decoder wrote `read` rows from row `top` on. Adobe's writers
    // store the inks inverted, which is what `invertedInks` says.
    void Take(int top, int read, unsigned char* const* rows, bool invertedInks, QImage::Format format);

    // After a failure from row `top` on: what is not decoded is mid grey.
    void FillRest(int top);

private:
    // Where row `top` + `i` of the decoder's output lands before it is kept.
    unsigned char* Target(int top, int i);

    QImage& copy_;
    int width_;
    int bytesPerPixel_;
    bool cmyk_;
    bool gray_;
    bool reduced_;
    std::optional<TRowReducer> reducer_;
    std::vector<unsigned char> cmykRows_;
    std::vector<unsigned char> rows_;
};
