#pragma once
// The picture file a fuzz target loads: its first byte picks the extension
// from the program's own table (picture_extensions.h), among the kinds the
// target reads, so that the targets cannot drift from the program.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

#include "picture.h"
#include "picture_extensions.h"

struct TFuzzPicture {
    std::string path; // in the fuzz folder
    TPictureKind kind;
};

// Of the table's extensions of these kinds, in the table's order, the one at
// selector modulo their count: in lower case, or in upper case when
// selector divided by the count is odd (the extension is compared without
// regard to case).
TFuzzPicture FuzzPicture(uint8_t selector, std::initializer_list<TPictureKind> kinds);

// The input after its first byte written as a photo of one of these kinds
// (FuzzPicture) and loaded as the program loads it: nothing when the program
// refuses it as no valid picture (EInvalidGraphic), otherwise a photo with
// pixels both ways, as the program promises. Anything else thrown escapes
// and aborts. `size` is at least 1.
std::unique_ptr<TPicture> LoadFuzzPhoto(const uint8_t* data, size_t size, std::initializer_list<TPictureKind> kinds);

// A promise of the program's that the input broke: printed, and the run
// aborts, which the fuzzer reports.
void Require(bool kept, const char* promise);

// What drawing a picture as the preview first draws it, then decoding it
// whole, gave. On the way the promises the preview relies on are required:
// the preview's copy has the preview's size, at most one decode fails
// (EInvalidGraphic), and the whole bitmap is made once and kept.
struct TFuzzDraws {
    const QImage* whole = nullptr;
    bool failed = false;
    bool failedAsJpeg = false;  // with EJPEG
    QSize previewDecoded;       // the decoded copy the preview's draw left
};
TFuzzDraws DrawAsThePreviewThenWhole(TPicture& picture);
