#pragma once
// The picture file a fuzz target loads: its first byte picks the extension
// from the program's own table (picture_extensions.h), among the kinds the
// target reads, so that the targets cannot drift from the program.
#include <cstdint>
#include <initializer_list>
#include <string>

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

// A promise of the program's that the input broke: printed, and the run
// aborts, which the fuzzer reports.
void Require(bool kept, const char* promise);
